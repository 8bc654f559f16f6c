// The generated corpus of the corpus-tool benchmarks: `docs` documents of
// `words` word identifiers each, drawn with a Zipf-like law from a vocabulary
// of 50,000 words "w0" ... "w49999", followed by the word map. Plain
// documents have the texts "o" and "l" and no metadata; rich ones have an
// original text of their words with punctuation, quotes, a TAB and a line
// break, and a metadata block (author, date, city, three numbers).
#pragma once
#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "corpus/binary_doc.h"
#include "corpus/meta_block.h"
#include "corpus/word_id.h"

namespace vardex::bench {

inline constexpr int kGeneratedVocabulary = 50000;

inline std::vector<TWordAndFreq> GeneratedWordMap() {
  std::vector<TWordAndFreq> wordMap;
  wordMap.reserve(kGeneratedVocabulary);
  for (int w = 0; w < kGeneratedVocabulary; ++w) {
    std::string word = "w" + std::to_string(w);
    wordMap.push_back(MakeWordAndFreq(WordId(word), 1, word, 0.0));
  }
  return wordMap;
}

// The bags are the same for plain and rich corpora of the same size.
inline void GenerateCorpus(const std::string& file, int docs, int words, bool rich) {
  const std::vector<TWordAndFreq> wordMap = GeneratedWordMap();
  auto draw = [](std::mt19937& rng) {
    double u = std::uniform_real_distribution<double>(0, 1)(rng);
    return static_cast<size_t>(std::pow(static_cast<double>(kGeneratedVocabulary), u)) - 1;
  };
  {
    TBinaryDoc w(file, true);
    std::string orig;
    std::array<std::string, kMetaFieldCount> fields{};
    for (int d = 0; d < docs; ++d) {
      if (!rich) {
        w.AddDocuments(d, "o", "l", nullptr, 0);
        continue;
      }
      // The text of the document's own bag (the same draws as below).
      std::mt19937 local(static_cast<uint32_t>(d) + 1);
      orig.clear();
      for (int i = 0; i < words; ++i) {
        orig += GetWordText(wordMap[draw(local)]);
        orig += i % 9 == 8 ? ". " : i == 3 ? " \"quoted\"; " : i == 5 ? "\t" : i == 20 ? "\r\n" : " ";
      }
      fields[0] = "user" + std::to_string(d % 5000);
      fields[1] = std::to_string(1 + d % 28) + ".0" + std::to_string(1 + d % 9) + ".2015 12:00:00";
      fields[2] = d % 3 ? "Tver" : "Moscow";
      fields[3] = std::to_string(d % 100);
      fields[4] = std::to_string(d % 7);
      fields[5] = std::to_string(d);
      const std::string block = BuildMetaBlock(fields);
      w.AddDocuments(d, orig, "", block.data(), static_cast<int>(block.size()));
    }
  }
  TBinaryDoc r(file, false);
  std::vector<uint32_t> bag(static_cast<size_t>(words));
  std::mt19937 rng(1);
  for (int d = 0; d < docs; ++d) {
    std::mt19937 local(static_cast<uint32_t>(d) + 1);
    for (auto& id : bag) id = wordMap[rich ? draw(local) : draw(rng)].wfuID;
    r.AddLDADocumentBinary(bag.data(), words, d);
  }
  r.AddLDAWordmapBinary(wordMap.data(), static_cast<int>(wordMap.size()));
}

}  // namespace vardex::bench
