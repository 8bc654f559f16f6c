// vardex-cli compare A.csv B.csv --out-dir DIR: the comparison tab on two
// word-topic CSV exports. Writes the two solution files, the joint
// dictionary, the distance matrix (similarities), the topic match list, the
// Jaccard word lists and the one-to-one matching into DIR, and prints the
// one-to-one matching: which topic of A is which topic of B.
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <memory>

#include "analysis/solution_compare.h"
#include "analysis/solution_jaccard.h"
#include "cli/cli_progress.h"
#include "cli/cli_status.h"
#include "cli/commands/compare.h"
#include "platform/format_settings.h"
#include "results/result_export.h"

namespace vardex::cli {
namespace {
namespace fs = std::filesystem;

}  // namespace

// Loads both CSV exports into binary solution files, hands the pair to the distance calculation,
// then writes and prints what comes back. Each stage needs the result of the one before, so the
// first failure is reported through Fail and ends the command. Files that earlier stages have
// already written stay in the output folder.
void RunCompare(const CompareArgs& args) {
  std::error_code ec;
  fs::create_directories(args.outDir, ec);
  // A folder that already exists is no error for create_directories, so its return value is not
  // used; the error code and the is_directory test decide together.
  if (ec || !fs::is_directory(args.outDir)) {
    Fail("cannot create the output folder " + args.outDir + (ec ? ": " + ec.message() : std::string()));
    return;
  }
  const auto out = [&](const char* name) { return (fs::path(args.outDir) / name).string(); };

  TClusterSolutionInfo info[2];
  const std::string csv[2] = {args.a, args.b};
  const char* base[2] = {kFirstSolutionName, kSecondSolutionName};
  // Index 0 is A and index 1 is B from here on. The order matters, because topic1 in the matches
  // belongs to info[0] and topic2 to info[1].
  for (int i = 0; i < 2; ++i) {
    TerminalProgress progress(i == 0 ? "Loading the first solution" : "Loading the second solution");
    const SolutionLoadResult r = LoadClusterSolution(csv[i], out(base[i]) + std::string(".bin"), &progress);
    progress.Finish();
    if (!r.ok) {
      Fail(r.error);
      return;
    }
    info[i] = r.info;
    std::cout << (i == 0 ? "First" : "Second") << " solution: " << r.info.Topics() << " topics, " << r.info.rows
              << " words (" << r.info.dataFile << ")\n";
  }

  KlbRunOptions options;
  options.jointDicFile = out(kJointDicFileName);
  options.jaccardDepth = args.depth;
  options.threads = args.threads;
  TerminalProgress progress("Calculation of KLB distance");
  const KlbRunResult r = RunKlbDistance(info[0], info[1], options, &progress);
  progress.Finish();
  if (!r.ok) {
    Fail(r.error);
    return;
  }
  std::cout << "Joint dictionary: " << r.jointRows << " words (" << options.jointDicFile << ")\n";
  std::cout << "Largest distance: " << FormatGeneral15(r.dMax) << "\n";

  // The formatted matches are used three times: saved as the topic list, passed to ExportJaccard
  // as the pairs to work on, and printed below. All three therefore show the same text in the same
  // order.
  std::vector<std::string> lines;
  for (const TTopicMatch& m : r.matches) lines.push_back(FormatTopicMatch(m));
  std::string error;
  const std::string matrixFile = out("kl_matrix.csv"), listFile = out("topic_to_topic.txt");
  const std::string jaccardFile = out("jaccard.csv"), oneToOneFile = out("one_to_one.csv");
  // The || chain stops at the first export that fails, so error still holds that export's message
  // and the later files are not written.
  if (!ExportKlbMatrix(r.matrix, matrixFile, error) || !SaveTopicMatchList(lines, listFile, error) ||
      !ExportOneToOne(r.oneToOne, oneToOneFile, error)) {
    Fail(error);
    return;
  }
  const JaccardExportResult j = ExportJaccard(info[0], info[1], lines, args.depth, jaccardFile);
  if (!j.ok) {
    Fail(j.error);
    return;
  }

  std::cout << "Best match of every topic of the first solution (topic, similarity %, topic of the second):\n";
  for (const std::string& line : lines) std::cout << "  " << line << "\n";
  std::cout << "One-to-one matching (topic of the first = topic of the second, similarity %, Jaccard index of "
               "the top "
            << r.jaccardDepth << " words):\n";
  // Collects the similarities for the mean: two pairs with 80 and 60 give 140 / 2 = 70.
  double sum = 0;
  for (const TTopicPair& p : r.oneToOne) {
    // setw holds for one output only, but std::left stays in force until it is changed; without
    // std::right the similarity column and the next row's first topic would be left-aligned too.
    std::cout << "  " << std::setw(4) << p.topic1 << " = " << std::setw(4) << std::left << p.topic2 << std::right
              << "  " << std::setw(8) << FormatFloatFixed(p.similarity, 6, 3) << "  "
              << FormatFloatFixed(p.jaccard, 5, 4) << "\n";
    sum += p.similarity;
  }
  // With no pairs the mean would be 0 divided by 0, so the line is left out.
  if (!r.oneToOne.empty())
    std::cout << "Mean similarity of the matched topics: " << FormatFloatFixed(sum / r.oneToOne.size(), 6, 3) << " %\n";
  std::cout << "Files: " << matrixFile << ", " << listFile << ", " << jaccardFile << ", " << oneToOneFile << "\n";
}

}  // namespace vardex::cli
