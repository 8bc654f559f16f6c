// Collocations: two words that follow each other more often than chance
// ("государственный дума"), scored by normalized pointwise mutual
// information over the tokens, as gensim's Phrases scores them with "npmi":
//
//   npmi(a, b) = log(p(a b) / (p(a) p(b))) / -log p(a b),
//   p(x) = count(x) / N, p(a b) = count(a b) / N, N = tokens
//
// 1 for words that only ever occur together, 0 for words that meet as
// often as chance has them meet, below 0 for words that avoid each other.
// Pairs never cross documents. The vocabulary step joins the selected pairs
// into one token; the topic labels take adjacent pairs as candidates.
#pragma once
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

namespace vardex {

inline constexpr double kDefaultCollocationNpmi = 0.5;
inline constexpr int kDefaultCollocationMinCount = 20;

// npmi of a pair met `pair` times whose words occur a and b times among
// `tokens` tokens; -1 when the pair never occurs.
double PairNpmi(long long pair, long long a, long long b, long long tokens);

// Tokens and adjacent pairs of token sequences (any 32-bit values).
class TPairCounter {
public:
  // One document's tokens in text order.
  void Add(const uint32_t* ids, size_t n);
  void Merge(const TPairCounter& other);
  long long Tokens() const { return m_tokens; }
  long long Count(uint32_t id) const;
  long long PairCount(uint32_t a, uint32_t b) const;
  // fn(a, b, count) for every pair met, in no particular order.
  void ForEachPair(const std::function<void(uint32_t, uint32_t, long long)>& fn) const;

private:
  static uint64_t Key(uint32_t a, uint32_t b) { return (uint64_t{a} << 32) | b; }
  std::unordered_map<uint32_t, long long> m_counts;
  std::unordered_map<uint64_t, long long> m_pairs;
  long long m_tokens = 0;
};

struct TCollocation {
  uint32_t a = 0, b = 0;
  long long count = 0;
  double npmi = 0;
};

// Pairs of two different words met at least minCount times whose npmi is at
// least `threshold`; `allowed` (optional) must accept both words. The best
// first: npmi descending, then count descending, then the values.
std::vector<TCollocation> SelectCollocations(const TPairCounter& counter, double threshold, int minCount,
                                             const std::function<bool(uint32_t)>& allowed = {});

// The tokens of a sequence with the pairs of `joined` (pair key -> the value
// of the joined token) joined, left to right: where a pair starts at token
// i, tokens i and i + 1 become the joined value and the next pair may start
// at i + 2 ("a b c" with pairs a b and b c gives "ab c").
using TCollocationMap = std::unordered_map<uint64_t, uint32_t>;
inline uint64_t CollocationKey(uint32_t a, uint32_t b) { return (uint64_t{a} << 32) | b; }
std::vector<uint32_t> JoinCollocations(const uint32_t* ids, size_t n, const TCollocationMap& joined);

}  // namespace vardex
