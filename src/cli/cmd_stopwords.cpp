// vardex-cli stopwords IN OUT --list FILE [--threads N]
// Step 3: a copy of the corpus IN whose bag-of-words documents and word map
// no longer contain the words of the stop-word list (one word per line,
// 8-bit text): each as written and, one word in small letters, as its
// lemma or stem too (--as-written: only as written).
#include <iostream>

#include "cli/cli_progress.h"
#include "cli/cli_status.h"
#include "cli/commands/stopwords.h"
#include "prep/stop_words.h"

namespace vardex::cli {

void RunStopWords(const StopOptions& o) {
  std::vector<std::string> words;
  if (!LoadWordList(o.list, words)) {
    Fail("Cannot read file " + o.list);
    return;
  }
  TStopWordsRemover stage(o.in, o.out, words, o.threads);
  stage.SetMatchLemmas(!o.asWritten);
  stage.SetOnProgress(ExecutionPercentPrinter());
  if (!stage.Execute()) {
    Fail(stage.ErrorText());
    return;
  }
  for (const auto& note : stage.Notes()) std::cerr << "Warning: " << note << "\n";
  std::cout << "Number of stop words:" << words.size() << "\n";
  std::cout << "Lemmas of listed words removed too: " << stage.LemmaForms() << "\n";
  std::cout << "Documents: " << stage.DocumentsWritten() << "\n";
  std::cout << "Words removed: " << stage.WordsRemoved() << "\n";
  std::cout << "Word map entries kept: " << stage.WordMapKept() << ", removed: " << stage.WordMapRemoved() << "\n";
}

}  // namespace vardex::cli
