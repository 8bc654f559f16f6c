// Reduced copies of a corpus, written next to it:
//  - by words ("_ww.vdlda"): the documents holding at least one listed word;
//  - by length ("_we.vdlda"): the documents with more than T words.
// Kept documents are renumbered 0, 1, 2, ... in the order of the source's
// bag-of-words records; their bag-of-words records carry the same numbers;
// the source's word map is copied unchanged.
#pragma once
#include <string>
#include <vector>

#include "corpus/word_and_freq.h"
#include "platform/progress.h"

namespace vardex {

struct CorpusFilterResult {
  bool ok = false;
  std::string outFile;
  int sourceDocuments = 0;  // bag-of-words records of the source
  int keptDocuments = 0;
  std::string error;  // why it failed (the half-written output is removed)
};

// The source name with its extension replaced by the suffix ("_ww.vdlda").
std::string FilteredCorpusName(const std::string& source, const std::string& suffix);

// The identifiers of a word list: for every line the wfuID of the first
// word-map entry whose word equals it, ignoring the case of Latin letters
// A-Z only; 0 when none matches.
std::vector<uint32_t> WordListIdentifiers(const std::vector<std::string>& lines,
                                          const std::vector<TWordAndFreq>& wordMap);

CorpusFilterResult FilterCorpusByWords(const std::string& source, const std::vector<TWordAndFreq>& wordMap,
                                       const std::vector<std::string>& wordLines, IProgress& progress);
CorpusFilterResult ExcludeShortDocuments(const std::string& source, const std::vector<TWordAndFreq>& wordMap,
                                         int threshold, IProgress& progress);

}  // namespace vardex
