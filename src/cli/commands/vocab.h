// vardex-cli vocab: step 2.2, word identifiers, frequencies and bag-of-words of a corpus.
#pragma once

#include <string>
#include <vector>

#include "prep/collocation_finder.h"

namespace vardex::cli {

struct VocabOptions {
  std::string in, out, freqCsv, grid;
  int threads = 0;
  TCollocationSettings collocations;
  std::vector<std::string> pairStopWords;  // lists of words that join no pair
  std::string pairsOf;                     // join the pairs of this corpus's word map instead
};

void RunVocab(const VocabOptions& o);

}  // namespace vardex::cli
