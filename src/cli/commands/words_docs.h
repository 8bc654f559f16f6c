// vardex-cli words-docs: the "word-doc data" export of the documents window.
#pragma once

#include <string>

namespace vardex::cli {

struct WordsDocsArgs {
  std::string theta, corpus, topics, words, out;
  int rows = 100;
  int threads = 0;
};

void RunWordsDocs(const WordsDocsArgs& a);

}  // namespace vardex::cli
