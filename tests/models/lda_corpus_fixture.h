// Small corpus files with a bag-of-words section for the model-tab tests:
// documents of one of `topics` generated topics (words "t<k>w<i>"), each with
// an original text and metadata, and the word map of all topic words.
#pragma once
#include <array>
#include <random>
#include <string>
#include <vector>

#include "corpus/binary_doc.h"
#include "corpus/meta_block.h"
#include "corpus/word_and_freq.h"
#include "corpus/word_id.h"

namespace vardex::test {

inline std::string TopicWord(int topic, int i, const std::string& prefix = "t") {
  std::string w(prefix);
  w += std::to_string(topic);
  w += 'w';
  w += std::to_string(i);
  return w;
}

struct LdaCorpusSpec {
  int documents = 40;
  int topics = 4;
  int wordsPerTopic = 10;
  int length = 30;
  unsigned seed = 5;
  bool withBags = true;
  // Identifiers appended to document 3 that the word map lacks.
  std::vector<uint32_t> unknownIds;
  // Word-map entries added after the topic words (text, identifier).
  std::vector<std::pair<std::string, uint32_t>> extraWords;
  // Documents that mix topics d % topics and (d + 1) % topics, each token
  // from the second one with a probability drawn per document (uniform in
  // 0 .. mix); 0: every document has one topic.
  double mix = 0;
  // The first letter of every topic word (8-bit text).
  std::string prefix = "t";
};

// Writes the corpus; returns the number of words in its word map.
inline int WriteLdaCorpus(const std::string& path, const LdaCorpusSpec& s = {}) {
  {
    TBinaryDoc bd(path, true);
    for (int d = 0; d < s.documents; ++d) {
      std::array<std::string, kMetaFieldCount> fields{};
      fields[0] = "author" + std::to_string(d);
      fields[3] = "field3-" + std::to_string(d);
      const std::string meta = BuildMetaBlock(fields);
      const std::string orig =
          "Original text of document " + std::to_string(d) + " that is longer than fifty characters in all, surely.";
      bd.AddDocuments(d, orig, "lem", meta.data(), static_cast<int>(meta.size()));
    }
  }
  if (!s.withBags) return 0;
  TBinaryDoc bd(path, false);
  std::mt19937 rng(s.seed);
  std::uniform_int_distribution<int> pick(0, s.wordsPerTopic - 1);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int d = 0; d < s.documents; ++d) {
    std::vector<uint32_t> ids;
    const double second = s.mix > 0 ? s.mix * unit(rng) : 0.0;
    for (int i = 0; i < s.length; ++i) {
      const int topic = second > 0 && unit(rng) < second ? (d + 1) % s.topics : d % s.topics;
      ids.push_back(WordId(TopicWord(topic, pick(rng), s.prefix)));
    }
    if (d == 3) ids.insert(ids.end(), s.unknownIds.begin(), s.unknownIds.end());
    bd.AddLDADocumentBinary(ids.data(), static_cast<int>(ids.size()), d);
  }
  std::vector<TWordAndFreq> wm;
  for (int t = 0; t < s.topics; ++t)
    for (int i = 0; i < s.wordsPerTopic; ++i)
      wm.push_back(MakeWordAndFreq(WordId(TopicWord(t, i, s.prefix)), 100, TopicWord(t, i, s.prefix)));
  for (const auto& [w, id] : s.extraWords) wm.push_back(MakeWordAndFreq(id, 1, w));
  bd.AddLDAWordmapBinary(wm.data(), static_cast<int>(wm.size()));
  return static_cast<int>(wm.size());
}

}  // namespace vardex::test
