// vardex-cli words-docs SORTED_THETA CORPUS TOPICS.txt WORDS.txt OUT.csv: the
// "word-doc data" export of the documents window.
#include <iostream>
#include <memory>

#include "cli/command_registry.h"
#include "results/words_docs_export.h"

namespace vardex::cli {
namespace {

struct WordsDocsArgs {
  std::string theta, corpus, topics, words, out;
  int rows = 100;
  int threads = 0;
};

void Run(const WordsDocsArgs& a) {
  TWordsDocsExport worker(a.out, a.theta, a.corpus, a.topics, a.words, a.rows, 0);
  if (a.threads > 0) worker.SetThreads(a.threads);
  int shown = -1;
  worker.OnProgress = [&shown](TWordsDocsExport*, int percent) {
    if (percent / 10 == shown) return;
    shown = percent / 10;
    std::cerr << "Execution: " << percent << "%\n";
  };
  if (!worker.Execute()) {
    Fail(worker.Error());
    return;
  }
  std::cout << "Wrote " << worker.LinesWritten() << " word lines to " << a.out << "\n";
}

Registrar registrar([](CLI::App& root) {
  auto a = std::make_shared<WordsDocsArgs>();
  auto* cmd = root.add_subcommand(
      "words-docs",
      "For every word of a list, the nine most probable documents of the listed topics that hold it as a lemma");
  cmd->add_option("SORTED_THETA", a->theta, "Sorted Theta file (vd_theta_sort_4.bin)")->required();
  cmd->add_option("CORPUS", a->corpus, "Corpus file (.vdlda)")->required();
  cmd->add_option("TOPICS", a->topics, "Topic numbers, one per line")->required();
  cmd->add_option("WORDS", a->words, "Words (lemmas), one per line")->required();
  cmd->add_option("OUT", a->out, "Semicolon file to write (.csv)")->required();
  cmd->add_option("--rows", a->rows, "Rows of the sorted Theta to search (default 100)")->check(CLI::NonNegativeNumber);
  cmd->add_option("--threads", a->threads, "Threads (default: one per processor)")->check(CLI::NonNegativeNumber);
  cmd->callback([a] { Run(*a); });
});

}  // namespace
}  // namespace vardex::cli
