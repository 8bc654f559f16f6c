// Small corpora with full metadata blocks for the repair and table-export
// tests: every document has its own 21 fields (or no block at all).
#pragma once
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "corpus/binary_doc.h"
#include "corpus/meta_block.h"
#include "corpus/word_id.h"
#include "corpus/word_map_index.h"

namespace vardex::test {

using MetaFields = std::array<std::string, kMetaFieldCount>;

struct MetaDoc {
  std::string orig;
  std::vector<std::string> words;    // the bag of words, by word text
  std::optional<MetaFields> fields;  // none: the document has no block
};

// Fields from a sparse list: {{0, "author"}, {3, "x"}}.
inline MetaFields Meta(std::initializer_list<std::pair<int, std::string>> sparse) {
  MetaFields f{};
  for (const auto& [k, v] : sparse) f[static_cast<size_t>(k)] = v;
  return f;
}

// The documents get docids 0..n-1. Their bag-of-words records follow in
// `recordOrder` (default 0..n-1), then one-word records for docids that have
// no document, then the word map of `vocabulary`.
struct MetaCorpusSpec {
  std::vector<MetaDoc> docs;
  std::vector<std::string> vocabulary;
  std::vector<int> recordOrder = {};        // positions in docs; default 0..n-1
  std::vector<int> extraRecordDocids = {};  // records (one word each) for docids without a document
};

inline void WriteMetaCorpus(const std::string& file, const MetaCorpusSpec& spec) {
  {
    TBinaryDoc w(file, true);
    for (size_t i = 0; i < spec.docs.size(); ++i) {
      const auto& d = spec.docs[i];
      std::string lem;
      for (const auto& word : d.words) lem += "{" + word + "}";
      std::string block = d.fields ? BuildMetaBlock(*d.fields) : std::string();
      w.AddDocuments(static_cast<int>(i), d.orig, lem, block.empty() ? nullptr : block.data(),
                     static_cast<int>(block.size()));
    }
  }
  std::vector<int> order = spec.recordOrder;
  if (order.empty())
    for (size_t i = 0; i < spec.docs.size(); ++i) order.push_back(static_cast<int>(i));
  TBinaryDoc r(file, false);
  for (int d : order) {
    std::vector<uint32_t> ids;
    for (const auto& word : spec.docs[static_cast<size_t>(d)].words) ids.push_back(WordId(word));
    r.AddLDADocumentBinary(ids.data(), static_cast<int>(ids.size()), d);
  }
  for (int docid : spec.extraRecordDocids) {
    uint32_t id = WordId(spec.vocabulary.empty() ? std::string("x") : spec.vocabulary[0]);
    r.AddLDADocumentBinary(&id, 1, docid);
  }
  std::vector<TWordAndFreq> wm;
  for (const auto& v : spec.vocabulary) wm.push_back(MakeWordAndFreq(WordId(v), 1, v, 0.5));
  r.AddLDAWordmapBinary(wm.data(), static_cast<int>(wm.size()));
}

inline std::vector<TWordAndFreq> ReadWordMapOf(const std::string& file) {
  TBinaryDoc doc(file, false);
  std::vector<TWordAndFreq> wm;
  ReadWordMap(doc, wm);
  return wm;
}

// The bag-of-words records of a corpus in stored order.
struct BagRecord {
  int docid;
  std::vector<uint32_t> words;
  bool operator==(const BagRecord&) const = default;
};
inline std::vector<BagRecord> ReadBagRecords(const std::string& file) {
  TBinaryDoc doc(file, false);
  std::vector<BagRecord> out;
  const int n = doc.GetLDADocumentsBinaryCount();
  for (int k = 0; k < n; ++k) {
    int id = 0, size = 0;
    if (!(k == 0 ? doc.GetLDADocumentBinaryFirst(id, size) : doc.GetLDADocumentBinaryNext(id, size))) break;
    BagRecord rec{id, std::vector<uint32_t>(static_cast<size_t>(size))};
    if (size > 0 && !doc.GetLDADocumentBinary(rec.words.data(), size)) break;
    out.push_back(std::move(rec));
  }
  return out;
}

}  // namespace vardex::test
