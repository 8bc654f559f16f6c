// The word pairs a vocabulary run joins into one word: each pair of lemmas
// ("государственный", "дума") becomes the word "государственный_дума" with
// the identifier of that text, wherever the two follow each other in a
// document. Chosen by FindCorpusCollocations (prep/collocation_finder.h) or
// taken over from another run (new texts prepared as a model's corpus was).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "corpus/word_and_freq.h"

namespace vardex {

class TJoinedPairs {
public:
  struct Pair {
    uint32_t a = 0, b = 0;  // the identifiers of the two lemmas
    uint32_t id = 0;        // the identifier of the joined word
    std::string word;       // "a_b", 8-bit, lower case
    long long count = 0;    // times the two followed each other
    double npmi = 0;        // their score (prep/collocations.h)
  };
  // The text of the joined word of two lemmas ("a_b").
  static std::string JoinedWord(std::string_view a, std::string_view b);

  // The pairs of a word map built with collocations: every word "a_b" (its
  // count the word's frequency, its score not known: NaN).
  static TJoinedPairs FromWordMap(const std::vector<TWordAndFreq>& wordMap);
  // The same from the word map of a corpus file; false, with one sentence in
  // error, when it cannot be read or has no word map.
  static bool ReadFromCorpus(const std::string& corpusFile, TJoinedPairs& out, std::string& error);

  // Adds the pair of two lemmas (8-bit, lower case); a pair already there is
  // kept as it was.
  void Add(std::string_view a, std::string_view b, long long count, double npmi);
  bool empty() const { return m_pairs.empty(); }
  size_t size() const { return m_pairs.size(); }
  // In the order added (the best first when chosen by the finder).
  const std::vector<Pair>& Pairs() const { return m_pairs; }
  // Keeps the pairs whose joined word `keep` accepts (by identifier).
  void KeepOnly(const std::function<bool(uint32_t id)>& keep);
  // The pair whose joined word has this identifier, or null.
  const Pair* FindById(uint32_t id) const;

  // Joins the pairs among one document's lemmas, left to right ("a b c"
  // with the pairs a b and b c gives "a_b c"): ids[from ...] are the
  // document's identifiers, `text` its lemmas one after another and ends[i]
  // the end in `text` of the lemma of ids[from + i]. All three are rewritten.
  // `forms` (optional): the written form of each of the document's lemmas
  // (forms[i] for ids[from + i]), rewritten too; a joined pair is written as
  // its two forms with a space between ("государственной думы"), or not at
  // all when one of them is unknown (empty).
  void Join(std::vector<uint32_t>& ids, size_t from, std::string& text, std::vector<size_t>& ends,
            std::vector<std::string>* forms = nullptr) const;

private:
  static uint64_t Key(uint32_t a, uint32_t b) { return (uint64_t{a} << 32) | b; }
  std::vector<Pair> m_pairs;
  std::unordered_map<uint64_t, size_t> m_byLemmas;
  std::unordered_map<uint32_t, size_t> m_byId;
};

}  // namespace vardex
