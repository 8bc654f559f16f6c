// vardex-cli words-docs SORTED_THETA CORPUS TOPICS.txt WORDS.txt OUT.csv: the
// "word-doc data" export of the documents window.
#include <iostream>
#include <memory>

#include "cli/cli_status.h"
#include "cli/commands/words_docs.h"
#include "results/words_docs_export.h"

namespace vardex::cli {

void RunWordsDocs(const WordsDocsArgs& a) {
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

}  // namespace vardex::cli
