// vardex-cli stopwords IN OUT --list FILE [--threads N]
// Step 3: a copy of the corpus IN whose bag-of-words documents and word map
// no longer contain the words of the stop-word list (one word per line,
// 8-bit text, compared exactly as written).
#include <iostream>

#include "cli/cli_progress.h"
#include "cli/command_registry.h"
#include "prep/stop_words.h"

namespace vardex::cli {
namespace {

struct StopOptions {
  std::string in, out, list;
  int threads = 0;
};

void RunStop(const StopOptions& o) {
  std::vector<std::string> words;
  if (!LoadWordList(o.list, words)) {
    Fail("Cannot read file " + o.list);
    return;
  }
  TStopWordsRemover stage(o.in, o.out, words, o.threads);
  stage.SetOnProgress(ExecutionPercentPrinter());
  if (!stage.Execute()) {
    Fail(stage.ErrorText());
    return;
  }
  std::cout << "Number of stop words:" << words.size() << "\n";
  std::cout << "Documents: " << stage.DocumentsWritten() << "\n";
  std::cout << "Words removed: " << stage.WordsRemoved() << "\n";
  std::cout << "Word map entries kept: " << stage.WordMapKept() << ", removed: " << stage.WordMapRemoved()
            << "\n";
}

Registrar reg([](CLI::App& root) {
  auto opts = std::make_shared<StopOptions>();
  CLI::App* cmd = root.add_subcommand("stopwords", "Step 3: remove stop words into a new corpus file");
  cmd->add_option("IN", opts->in, "corpus file after step 2.2")->required()->check(CLI::ExistingFile);
  cmd->add_option("OUT", opts->out, "output corpus file")->required();
  cmd->add_option("--list", opts->list, "stop-word list, one word per line")->required()->check(CLI::ExistingFile);
  cmd->add_option("--threads", opts->threads, "threads (0 = one per processor)")->check(CLI::NonNegativeNumber);
  cmd->callback([opts] { RunStop(*opts); });
});

}  // namespace
}  // namespace vardex::cli
