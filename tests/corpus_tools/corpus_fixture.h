// Builds small corpora for the viewer, filter and export tests.
#pragma once
#include <string>
#include <vector>

#include "corpus/binary_doc.h"
#include "corpus/meta_block.h"
#include "corpus/word_id.h"

namespace vardex::test {

struct FixtureDoc {
  std::string orig;
  std::vector<std::string> words;  // the bag of words, by word text
  std::string author = {};
};

// Writes the documents (docids 0..n-1), then their bag-of-words records in
// the given order of document numbers, then a word map of `vocabulary`.
inline void WriteCorpus(const std::string& file, const std::vector<FixtureDoc>& docs,
                        const std::vector<std::string>& vocabulary, std::vector<int> recordOrder = {}) {
  {
    TBinaryDoc w(file, true);
    for (size_t i = 0; i < docs.size(); ++i) {
      std::array<std::string, kMetaFieldCount> fields{};
      fields[0] = docs[i].author;
      fields[3] = "f3-" + std::to_string(i);
      std::string block = BuildMetaBlock(fields);
      std::string lem;
      for (const auto& word : docs[i].words) lem += word + " ";
      w.AddDocuments(static_cast<int>(i), docs[i].orig, lem, block.data(), static_cast<int>(block.size()));
    }
  }
  if (recordOrder.empty())
    for (size_t i = 0; i < docs.size(); ++i) recordOrder.push_back(static_cast<int>(i));
  TBinaryDoc r(file, false);
  for (int d : recordOrder) {
    std::vector<uint32_t> ids;
    for (const auto& word : docs[static_cast<size_t>(d)].words) ids.push_back(WordId(word));
    r.AddLDADocumentBinary(ids.data(), static_cast<int>(ids.size()), d);
  }
  std::vector<TWordAndFreq> wm;
  for (const auto& v : vocabulary) wm.push_back(MakeWordAndFreq(WordId(v), 1, v, 0.5));
  r.AddLDAWordmapBinary(wm.data(), static_cast<int>(wm.size()));
}

}  // namespace vardex::test
