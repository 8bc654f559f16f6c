// The model data of the model tabs: the bag-of-words of a corpus file held in
// memory, one array of word-map indices per document, and the corpus's word
// map (the model word map). The run controllers hand these arrays to the
// engines as they are.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "corpus/word_and_freq.h"
#include "platform/progress.h"

namespace vardex {

// One document: its words as indices into the model word map (after the load).
struct TldaDocument {
  std::vector<int32_t> words;
  std::u16string rawstr;  // cleared by the load; not used by the runs
  int32_t wlen = 0;       // number of entries of words
};

// The in-memory corpus, indexed by the corpus's document identifier. The run
// controllers take the counts from the array lengths, not from M and V.
struct TldaDataset {
  std::vector<TldaDocument> docs;
  int32_t M = 0;
  int32_t V = 0;
};

// The share of one identifier-conversion thread: documents s .. e (inclusive).
struct TLoadLDAThrdParams {
  int32_t s = 0;
  int32_t e = -1;
  std::vector<TldaDocument>* docs = nullptr;
  std::atomic<int32_t> done{0};  // documents converted so far (read for progress)
  int64_t tokens = 0;            // entries seen
  int64_t unknown = 0;           // entries whose identifier is not in the word map
};

// The document ranges of T conversion threads over B documents: thread i gets
// q*i .. q*i + q - 1 (q = B div T), the last one also the remainder. Ranges
// may be empty (s > e) when T > B. T below 1 counts as 1.
std::vector<std::pair<int32_t, int32_t>> LoadLDAThreadRanges(int32_t B, int T);

struct TModelReadResult {
  enum class Status {
    Ok,
    OldFormat,  // no bag-of-words section: "This file has old format; it is not supported."
    Damaged,    // a bag-of-words record or the word map cannot be read
    Error,      // the corpus file cannot be opened (the reader's message)
  };
  Status status = Status::Error;
  std::string error;       // for Damaged and Error
  int32_t documents = 0;   // documents by number: the highest number + 1 (B without gaps)
  int32_t records = 0;     // B, the bag-of-words records
  int32_t words = 0;       // W, the model word map's length
  int64_t tokens = 0;      // entries of all documents
  int64_t unknownIds = 0;  // entries left unconverted (identifier not in the word map)
  bool ok() const { return status == Status::Ok; }
};

inline constexpr char kOldFormatMessage[] = "This file has old format; it is not supported.";

// Reads the bag-of-words section and the word map of a corpus file into
// `docs` and `wordMap` (both replaced) and converts every word identifier
// into the index of the first word-map entry that holds it, on `threads`
// threads (an identifier that no entry holds is left unchanged). While the
// threads run, progress gets the maximum B and, every 500 ms, the number of
// documents converted, followed by Pump(). On failure docs and wordMap are
// left empty.
TModelReadResult ReadModelData(const std::string& file, int threads, std::vector<TldaDocument>& docs,
                               std::vector<TWordAndFreq>& wordMap, IProgress& progress);

// Replaces every identifier of the documents from p.s to p.e by its word-map
// index (the share of one conversion thread).
class WordMapIndex;
void ConvertDocumentIds(TLoadLDAThrdParams& p, const WordMapIndex& index);

}  // namespace vardex
