// vardex-cli stopwords: step 3, a copy of a corpus without the listed words.
#pragma once

#include <string>

namespace vardex::cli {

struct StopOptions {
  std::string in, out, list;
  int threads = 0;
  bool asWritten = false;  // no lemmas of the listed words
};

void RunStopWords(const StopOptions& o);

}  // namespace vardex::cli
