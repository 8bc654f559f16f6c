// A small "_bigartm" corpus and its ".dwdict" file for the BigARTM tests:
// planted topics, a planted author -> topic link and a city dictionary.
#pragma once
#include <array>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "corpus/binary_doc.h"
#include "corpus/meta_block.h"
#include "corpus/word_id.h"
#include "models/artm_dicts.h"
#include "models/lda_corpus_fixture.h"

namespace vardex::test {

inline constexpr int kTopics = 4;
inline constexpr int kDocs = 48;

// A "_bigartm" corpus: document d is about topic d % 4 (words t<k>w<i>), its
// author (dictionary 1, "Field 3") is author<d % 4> and its city (dictionary
// 2, "Field 7") is city<d % 2>; the city dictionary holds a third city that
// no document names.
inline void WriteArtmCorpus(const std::string& path, const std::string& dictFile) {
  {
    TBinaryDoc bd(path, true);
    for (int d = 0; d < kDocs; ++d) {
      std::array<std::string, kMetaFieldCount> fields{};
      fields[3] = "author" + std::to_string(d % kTopics);
      fields[7] = "city" + std::to_string(d % 2);
      const std::string meta = BuildMetaBlock(fields);
      bd.AddDocuments(d, "Text " + std::to_string(d), "lem", meta.data(), static_cast<int>(meta.size()));
    }
  }
  TBinaryDoc bd(path, false);
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> pick(0, 9);
  for (int d = 0; d < kDocs; ++d) {
    std::vector<uint32_t> ids;
    for (int i = 0; i < 30; ++i) ids.push_back(WordId(TopicWord(d % kTopics, pick(rng))));
    ids.push_back(0xFFFFFFFFu);
    ids.push_back(static_cast<uint32_t>(d % kTopics));
    ids.push_back(0xFFFFFFFFu);
    ids.push_back(static_cast<uint32_t>(d % 2));
    bd.AddLDADocumentBinary(ids.data(), static_cast<int>(ids.size()), d);
  }
  std::vector<TWordAndFreq> wm;
  for (int t = 0; t < kTopics; ++t)
    for (int i = 0; i < 10; ++i) wm.push_back(MakeWordAndFreq(WordId(TopicWord(t, i)), 100, TopicWord(t, i)));
  bd.AddLDAWordmapBinary(wm.data(), static_cast<int>(wm.size()));

  DwDictFile f;
  f.dateField = 3;
  DwDict authors{"Field 3", {}}, cities{"Field 7", {}};
  for (int a = 0; a < kTopics; ++a) authors.words.push_back(MakeDwDictWord("author" + std::to_string(a)));
  for (const char* c : {"city0", "city1", "unusedcity"}) cities.words.push_back(MakeDwDictWord(c));
  f.dicts = {authors, cities};
  std::string error;
  if (!WriteDwDictFile(dictFile, f, &error)) throw std::runtime_error(error);
}

}  // namespace vardex::test
