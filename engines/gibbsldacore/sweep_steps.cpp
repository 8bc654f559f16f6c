/*
 * Computes what a sampling run needs around its sweeps: the dense word proposal, the warm-start
 * schedule, the alpha update and the rows of Theta. The functions keep no state between calls and
 * write into the caller's buffers. For alpha, each part of the corpus is counted into histograms,
 * these are added together, and only the sum goes to UpdateAlpha.
 */
#include "sweep_steps.h"

#include <algorithm>

namespace gibbslda {

double BuildDenseProposal(const int64_t* nk, int K, double beta, double Vbeta, double* invTotals, AliasEntry* dense) {
  std::vector<uint32_t> topics(K);
  std::vector<double> weights(K);
  double mass = 0;
  for (int k = 0; k < K; ++k) {
    invTotals[k] = 1.0 / (nk[k] + Vbeta);
    topics[k] = static_cast<uint32_t>(k);
    // Left unnormalised, since BuildAlias divides by the mass: totals 3 and 1 with beta 0.5 and
    // Vbeta 1 give weights 0.125 and 0.25, mass 0.375.
    weights[k] = beta * invTotals[k];
    mass += weights[k];
  }
  AliasScratch scratch;
  BuildAlias(topics.data(), weights.data(), K, mass, dense, scratch);
  return mass;
}

std::vector<std::pair<int, int>> WarmLevels(int warmStart, int warmShare, int warmSweeps, int warmShare2,
                                            int warmSweeps2, bool granulate) {
  std::vector<std::pair<int, int>> levels;
  // A share of 1 would sample every document, and 0 would divide by zero in EntryLevel.
  if (!warmStart || granulate || warmSweeps <= 0 || warmShare < 2) return levels;
  levels.emplace_back(warmShare, warmSweeps);
  if (warmShare2 >= 2 && warmShare2 < warmShare && warmSweeps2 > 0) levels.emplace_back(warmShare2, warmSweeps2);
  return levels;
}

uint8_t EntryLevel(int d, const std::vector<std::pair<int, int>>& levels) {
  // The first match wins: with shares 32 and 8, document 64 joins at level 0, document 8 at 1 and
  // document 5 at 2.
  for (size_t l = 0; l < levels.size(); ++l)
    if (d % levels[l].first == 0) return static_cast<uint8_t>(l);
  return static_cast<uint8_t>(levels.size());
}

void CountTopicHistograms(const int64_t* docStart, int n, const uint16_t* topics, int K, AlphaHistograms& h) {
  if (h.topicCount.size() < static_cast<size_t>(K)) h.topicCount.resize(K);
  std::vector<int32_t> ndk(K, 0);
  // Positions count from the corpus start, but topics begins at this slice's first token.
  const int64_t base = n > 0 ? docStart[0] : 0;
  for (int d = 0; d < n; ++d) {
    const int64_t s = docStart[d] - base, e = docStart[d + 1] - base;
    if (s == e) continue;
    const size_t len = static_cast<size_t>(e - s);
    if (h.length.size() <= len) h.length.resize(len + 1, 0);
    ++h.length[len];
    for (int64_t i = s; i < e; ++i) ++ndk[topics[i]];
    // Zeroing each count once recorded stops repeats and clears ndk for the next document without
    // a pass over K: topics 2, 5, 2 record a 2 and a 1, and the last token is skipped.
    for (int64_t i = s; i < e; ++i) {
      const uint16_t k = topics[i];
      const int32_t c = ndk[k];
      if (c == 0) continue;
      auto& hist = h.topicCount[k];
      if (hist.size() <= static_cast<size_t>(c)) hist.resize(c + 1, 0);
      ++hist[c];
      ndk[k] = 0;
    }
  }
}

void AddTopicHistograms(AlphaHistograms& dst, const AlphaHistograms& src) {
  if (dst.length.size() < src.length.size()) dst.length.resize(src.length.size(), 0);
  for (size_t n = 0; n < src.length.size(); ++n) dst.length[n] += src.length[n];
  if (dst.topicCount.size() < src.topicCount.size()) dst.topicCount.resize(src.topicCount.size());
  for (size_t k = 0; k < src.topicCount.size(); ++k) {
    auto& d = dst.topicCount[k];
    const auto& s = src.topicCount[k];
    if (d.size() < s.size()) d.resize(s.size(), 0);
    for (size_t c = 0; c < s.size(); ++c) d[c] += s[c];
  }
}

double UpdateAlpha(std::vector<double>& alpha, const AlphaHistograms& h, AliasEntry* alphaTable) {
  const int K = static_cast<int>(alpha.size());
  // Changes alpha in place, so the table must be built afterwards, from the new values and their
  // sum.
  const double sum = OptimiseAlpha(alpha, h);
  std::vector<uint32_t> topics(K);
  for (int k = 0; k < K; ++k) topics[k] = static_cast<uint32_t>(k);
  AliasScratch scratch;
  BuildAlias(topics.data(), alpha.data(), K, sum, alphaTable, scratch);
  return sum;
}

void ThetaRow(const uint16_t* topics, int64_t n, const double* alpha, double alphaSum, int K, double* row) {
  std::fill(row, row + K, 0.0);
  for (int64_t i = 0; i < n; ++i) row[topics[i]] += 1.0;
  // An empty document gets alpha_k / alphaSum.
  const double denom = static_cast<double>(n) + alphaSum;
  for (int k = 0; k < K; ++k) row[k] = (row[k] + alpha[k]) / denom;
}

}  // namespace gibbslda
