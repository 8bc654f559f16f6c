// vardex-cli vocab: step 2.2, word identifiers, frequencies and bag-of-words of a corpus.
#pragma once

#include <string>

namespace vardex::cli {

struct VocabOptions {
  std::string in, out, freqCsv, grid;
  int threads = 0;
};

void RunVocab(const VocabOptions& o);

}  // namespace vardex::cli
