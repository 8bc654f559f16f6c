// The corrected or reduced copy of a corpus shared by the viewer's filters
// and the repair commands. Two passes over the source's bag-of-words records
// in stored order:
//  1. for every record with at least one word that the rule keeps, the
//     document (original text, lemmatized text, metadata block, possibly
//     changed by the rule) is added to the output;
//  2. the output is closed and reopened, and the kept records' word
//     identifiers are appended unchanged; then the word map.
// Records without words are never copied. Kept documents are numbered 0, 1,
// 2, ... in record order in both passes, or keep their own docids.
// The output is written under a temporary name and renamed when complete:
// a copy that fails leaves no file.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "corpus/word_and_freq.h"
#include "platform/progress.h"

namespace vardex {

struct CorpusCopyRule {
  bool keepDocids = false;  // false: renumber 0, 1, 2, ...
  // Decides by the record's words before the document is read (empty: keep).
  std::function<bool(const uint32_t* words, int size)> keepWords;
  // Sees the document's metadata block (empty when it has none) and may
  // change it; false drops the document (empty: keep it as it is).
  std::function<bool(std::string& meta)> editMeta;
};

struct CorpusCopyResult {
  bool ok = false;
  std::string outFile;
  int sourceRecords = 0;  // bag-of-words records of the source
  int keptDocuments = 0;
  int changedDocuments = 0;  // kept documents whose metadata block the rule changed
  std::string error;         // why it failed (no output is left then)
};

// Copies `source` to `outFile` under `rule`. The word map written is
// `wordMap` when given (the one the viewer holds), else the source's own.
// Progress: maximum 2 x records, one step per record in each pass.
CorpusCopyResult CopyCorpus(const std::string& source, const std::string& outFile,
                            const std::vector<TWordAndFreq>* wordMap, const CorpusCopyRule& rule, IProgress& progress);

}  // namespace vardex
