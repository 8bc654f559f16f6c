/*
 * Counts tokens and adjacent pairs, scores the pairs and replaces chosen ones in a token sequence.
 * TPairCounter takes one document per Add, and counters filled apart add up through Merge.
 * SelectCollocations reads the sums as they stand, so it belongs after the last Add or Merge;
 * JoinCollocations needs only a map from pair keys to joined values.
 */
#include "prep/collocations.h"

#include <algorithm>
#include <cmath>

namespace vardex {

// Example: a pair met 10 times, its words 20 times each, among 1000 tokens gives log(0.01 /
// 0.0004) / -log(0.01) = 3.22 / 4.61, about 0.70.
double PairNpmi(long long pair, long long a, long long b, long long tokens) {
  if (pair <= 0 || a <= 0 || b <= 0 || tokens <= 0) return -1.0;
  const double n = static_cast<double>(tokens);
  const double pab = static_cast<double>(pair) / n;
  const double pa = static_cast<double>(a) / n, pb = static_cast<double>(b) / n;
  // At pab = 1 the divisor -log(pab) would be 0.
  if (pab >= 1.0) return 1.0;
  return std::log(pab / (pa * pb)) / -std::log(pab);
}

void TPairCounter::Add(const uint32_t* ids, size_t n) {
  m_tokens += static_cast<long long>(n);
  for (size_t i = 0; i < n; ++i) {
    ++m_counts[ids[i]];
    // The last token is counted but starts no pair, so no pair reaches into the next Add.
    if (i + 1 < n) ++m_pairs[Key(ids[i], ids[i + 1])];
  }
}

void TPairCounter::Merge(const TPairCounter& other) {
  m_tokens += other.m_tokens;
  for (const auto& [id, c] : other.m_counts) m_counts[id] += c;
  for (const auto& [key, c] : other.m_pairs) m_pairs[key] += c;
}

long long TPairCounter::Count(uint32_t id) const {
  const auto it = m_counts.find(id);
  return it == m_counts.end() ? 0 : it->second;
}

long long TPairCounter::PairCount(uint32_t a, uint32_t b) const {
  const auto it = m_pairs.find(Key(a, b));
  return it == m_pairs.end() ? 0 : it->second;
}

void TPairCounter::ForEachPair(const std::function<void(uint32_t, uint32_t, long long)>& fn) const {
  for (const auto& [key, c] : m_pairs) fn(static_cast<uint32_t>(key >> 32), static_cast<uint32_t>(key), c);
}

std::vector<TCollocation> SelectCollocations(const TPairCounter& counter, double threshold, int minCount,
                                             const std::function<bool(uint32_t)>& allowed) {
  std::vector<TCollocation> out;
  counter.ForEachPair([&](uint32_t a, uint32_t b, long long c) {
    if (a == b || c < minCount) return;
    if (allowed && (!allowed(a) || !allowed(b))) return;
    const double s = PairNpmi(c, counter.Count(a), counter.Count(b), counter.Tokens());
    if (s >= threshold) out.push_back({a, b, c, s});
  });
  // The words break the last ties and each pair comes once, so the order is total and does not
  // depend on that of the hash table.
  std::sort(out.begin(), out.end(), [](const TCollocation& x, const TCollocation& y) {
    if (x.npmi != y.npmi) return x.npmi > y.npmi;
    if (x.count != y.count) return x.count > y.count;
    return x.a != y.a ? x.a < y.a : x.b < y.b;
  });
  return out;
}

std::vector<uint32_t> JoinCollocations(const uint32_t* ids, size_t n, const TCollocationMap& joined) {
  std::vector<uint32_t> out;
  out.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    if (i + 1 < n) {
      const auto it = joined.find(CollocationKey(ids[i], ids[i + 1]));
      if (it != joined.end()) {
        out.push_back(it->second);
        // Together with the loop's own step this passes both tokens. The joined value is not
        // looked up again as the start of another pair.
        ++i;
        continue;
      }
    }
    out.push_back(ids[i]);
  }
  return out;
}

}  // namespace vardex
