// Finding the collocations of a corpus before its vocabulary is built: the
// lemmas of every document are read as the vocabulary step reads them
// (lower case, in text order), their adjacent pairs counted, and the pairs of
// two different lemmas met at least minCount times with an npmi of at least
// the threshold (prep/collocations.h) chosen, the best first. A pair never
// crosses documents; a lemma of digits only, the "{00000}" of a text without
// lemmas, and a lemma the caller leaves out (a stop word) join nothing.
//
// Memory: one table of the distinct lemmas and one of the distinct adjacent
// pairs per counting thread.
#pragma once
#include <atomic>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "prep/collocations.h"
#include "prep/joined_pairs.h"

namespace vardex {

struct TCollocationSettings {
  bool enabled = false;  // off: the vocabulary joins nothing
  double npmi = kDefaultCollocationNpmi;
  int minCount = kDefaultCollocationMinCount;
};

// Lemmas (8-bit, lower case) that may be part of a pair; empty: all but the
// ones above.
using TLemmaFilter = std::function<bool(std::string_view lemma)>;

// The filter that leaves out the listed words (8-bit, any letter case; a
// stop-word list): a lemma listed joins no pair.
TLemmaFilter LemmaFilterExcluding(const std::vector<std::string>& words);

// False, with one sentence in error, when the corpus cannot be read, or
// kStoppedText when cancel was set. threads 0 = one per processor.
bool FindCorpusCollocations(const std::string& corpusFile, const TCollocationSettings& settings, int threads,
                            TJoinedPairs& out, std::string& error, const TLemmaFilter& allowed = {},
                            const std::atomic<bool>* cancel = nullptr);

}  // namespace vardex
