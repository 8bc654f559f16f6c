// vardex-cli vocab IN [--out OUT] [--threads N] [--freq-csv FILE]
// Step 2.2: word identifiers, frequencies, TF-IDF and the bag-of-words
// section of a corpus; writes the word grid file "freq_calc.bin" as well,
// beside the processed corpus unless --grid names another file.
#include <filesystem>
#include <iostream>

#include "cli/cli_progress.h"
#include "cli/command_registry.h"
#include "prep/vocabulary.h"

namespace vardex::cli {
namespace {

struct VocabOptions {
  std::string in, out, freqCsv, grid;
  int threads = 0;
};

void RunVocab(const VocabOptions& o) {
  TVocabularyBuilder stage(o.in, o.out, o.threads);
  const std::string corpus = o.out.empty() ? o.in : o.out;
  const std::string freqFile =
      !o.grid.empty() ? o.grid : (std::filesystem::absolute(corpus).parent_path() / kFreqCalcFileName).string();
  stage.SetGridFile(freqFile);
  stage.SetOnProgress(ExecutionPercentPrinter());
  if (!stage.Execute()) {
    Fail(stage.ErrorText());
    return;
  }
  long long total = 0;
  if (!WriteFreqCalcFile(freqFile, stage.WordMap(), &total)) {
    Fail("Cannot write file " + freqFile);
    return;
  }
  if (!o.freqCsv.empty() && !WriteFreqCalcCsv(freqFile, o.freqCsv)) {
    Fail("Cannot write file " + o.freqCsv);
    return;
  }
  if (stage.Reused()) std::cout << "Existing word map reused: " << stage.WorkFileName() << "\n";
  std::cout << "Documents: " << stage.DocumentsWritten() << "\n";
  std::cout << "Total word number: " << total << "\n";
  std::cout << "Number of unic words: " << stage.exitcode() << "\n";
  std::cout << "Word grid file: " << freqFile << "\n";
}

Registrar reg([](CLI::App& root) {
  auto opts = std::make_shared<VocabOptions>();
  CLI::App* cmd = root.add_subcommand(
      "vocab", "Step 2.2: word identifiers, frequencies, TF-IDF and bag-of-words of a corpus");
  cmd->add_option("IN", opts->in, "corpus file (.vdlda)")->required()->check(CLI::ExistingFile);
  cmd->add_option("--out", opts->out, "process a copy written to this file instead of IN");
  cmd->add_option("--threads", opts->threads, "counting threads (0 = one per processor)")
      ->check(CLI::NonNegativeNumber);
  cmd->add_option("--freq-csv", opts->freqCsv, "also export the word list as semicolon CSV");
  cmd->add_option("--grid", opts->grid, "the word grid file (default: freq_calc.bin beside the processed corpus)");
  cmd->callback([opts] { RunVocab(*opts); });
});

}  // namespace
}  // namespace vardex::cli
