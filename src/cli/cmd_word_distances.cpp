// vardex-cli word-distances CORPUS --phi-sorted P --theta-sorted T --topic N
// --words W --docs D --out-dir DIR: the window "Average distance between
// words" without the window: how far apart the W most probable words of a
// topic stand in its D most probable documents.
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <memory>

#include "analysis/word_distances.h"
#include "cli/cli_progress.h"
#include "cli/command_registry.h"
#include "platform/codepage.h"
#include "platform/format_settings.h"

namespace vardex::cli {
namespace {

// The parser writes directly into the fields of params, so options left out keep the defaults of
// AvgDistParams, and the whole struct is handed on to CalcAverageDist.
struct DistArgs {
  std::string corpus, phi, theta, outDir;
  AvgDistParams params;
};

// Prepares the output folder, runs the calculation with a terminal progress display and prints the
// table from the returned result. The two result files are named at the end from the same result.
void Run(const DistArgs& a) {
  std::error_code ec;
  // With an error_code the call does not throw, and a folder that already exists is no error. The
  // is_directory test then decides whether the path can be used; a reason is appended only if ec
  // holds one.
  std::filesystem::create_directories(a.outDir, ec);
  if (ec || !std::filesystem::is_directory(a.outDir)) {
    Fail("cannot create the output folder " + a.outDir + (ec ? ": " + ec.message() : std::string()));
    return;
  }
  TerminalProgress progress("Calculation of distance between words");
  const AvgDistResult r = CalcAverageDist(a.corpus, a.phi, a.theta, a.params, a.outDir, &progress);
  // Comes before the test of r.ok, so the progress display is finished before either an error or
  // the table is printed.
  progress.Finish();
  if (!r.ok) {
    Fail(r.error);
    return;
  }
  std::cout << "Topic " << a.params.topic << ": " << r.words << " words over " << r.documents
            << " documents (window " << a.params.window << ")\n";
  std::cout << "  word                 prob      avg dist\n";
  for (size_t i = 0; i < r.wordList.size(); ++i) {
    // wordList, probs and avgDist are read with the same index. Skipping an empty word therefore
    // leaves the pairing of the later ones intact.
    if (r.wordList[i].empty()) continue;
    // std::left is meant for the word alone; std::right is restored at once because stream
    // alignment persists.
    std::cout << "  " << std::left << std::setw(20) << Cp1251ToUtf8(r.wordList[i]) << std::right << " "
              << FormatFloatFixed(r.probs[i], 8, 5) << "  " << FormatFloatFixed(r.avgDist[i], 8, 5) << "\n";
  }
  std::cout << "Files: " << r.vectorsFile << ", " << r.matrixFile << "\n";
}

Registrar registrar([](CLI::App& root) {
  auto a = std::make_shared<DistArgs>();
  auto* cmd = root.add_subcommand(
      "word-distances",
      "Average distances, in lemma positions, between the most probable words of a topic in its most probable "
      "documents: writes wordsdocsdist.bin (word, probability, mean distance) and wordsdist.bin (the matrix)");
  cmd->add_option("CORPUS", a->corpus, "Corpus file of the model (.vdlda)")->required();
  cmd->add_option("--phi-sorted", a->phi, "Sorted Phi file (vd_phi_sort_3.bin)")->required();
  cmd->add_option("--theta-sorted", a->theta, "Sorted Theta file (vd_theta_sort_4.bin)")->required();
  cmd->add_option("--topic", a->params.topic, "Topic to interest (1-based)")->required();
  // The upper limit is enforced while parsing, so the calculation is not started with more than
  // kMaxDistanceWords words.
  cmd->add_option("--words", a->params.words, "Number of words to interest")->required()->check(
      CLI::Range(0, kMaxDistanceWords));
  cmd->add_option("--docs", a->params.docs, "Number of documents")->required();
  cmd->add_option("--max-dist", a->params.window, "Maximum distance allowed (default 10)");
  cmd->add_option("--out-dir", a->outDir, "Folder for the two result files")->required();
  cmd->callback([a] { Run(*a); });
});

}  // namespace
}  // namespace vardex::cli
