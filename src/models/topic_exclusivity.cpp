/*
 * Measures how strongly words belong to single topics of a topic-word matrix. FrexScores takes one
 * topic's row and the column sums that WordTopicSums builds once for all topics, turns probability
 * and exclusivity into rank shares through Ecdf and joins the two. TopicExclusivity works straight
 * from the rows and needs no sums.
 */
#include "models/topic_exclusivity.h"

#include <algorithm>
#include <numeric>

namespace vardex {

namespace {

// The empirical distribution function at every value: the share of values
// at or below it.
std::vector<double> Ecdf(const std::vector<double>& values) {
  const size_t n = values.size();
  std::vector<size_t> order(n);
  std::iota(order.begin(), order.end(), size_t{0});
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return values[a] < values[b]; });
  std::vector<double> out(n);
  // Walks the sorted order in runs of equal values, so that ties share the rank of their last
  // member: 0.1, 0.3, 0.3, 0.6 give 0.25, 0.75, 0.75, 1.
  for (size_t i = 0; i < n;) {
    size_t j = i;
    while (j < n && values[order[j]] == values[order[i]]) ++j;
    const double share = static_cast<double>(j) / static_cast<double>(n);
    for (size_t t = i; t < j; ++t) out[order[t]] = share;
    i = j;
  }
  return out;
}

}  // namespace

std::vector<double> WordTopicSums(const double* const* rows, int K, int V) {
  std::vector<double> sums(static_cast<size_t>(std::max(V, 0)), 0.0);
  for (int k = 0; k < K; ++k)
    for (int w = 0; w < V; ++w) sums[static_cast<size_t>(w)] += rows[k][w];
  return sums;
}

std::vector<double> TopicExclusivity(const double* const* rows, int K,
                                     const std::vector<std::vector<int32_t>>& topWords) {
  std::vector<double> out(static_cast<size_t>(std::max(K, 0)), 0.0);
  for (int k = 0; k < K && static_cast<size_t>(k) < topWords.size(); ++k) {
    double sum = 0;
    int n = 0;
    for (int32_t w : topWords[static_cast<size_t>(k)]) {
      double all = 0;
      for (int j = 0; j < K; ++j) all += rows[j][w];
      // A word that is zero in every topic has no share; it is left out of n as well, so it does
      // not lower the mean.
      if (!(all > 0)) continue;
      sum += rows[k][w] / all;
      ++n;
    }
    out[static_cast<size_t>(k)] = n > 0 ? sum / n : 0.0;
  }
  return out;
}

std::vector<double> FrexScores(const double* row, int V, double weight, const std::vector<double>& sums) {
  std::vector<double> phi(row, row + V), excl(static_cast<size_t>(V), 0.0);
  for (int w = 0; w < V; ++w) {
    const double all = sums[static_cast<size_t>(w)];
    excl[static_cast<size_t>(w)] = all > 0 ? phi[static_cast<size_t>(w)] / all : 0.0;
  }
  const std::vector<double> F = Ecdf(phi), E = Ecdf(excl);
  std::vector<double> out(static_cast<size_t>(V), 0.0);
  weight = std::clamp(weight, 0.0, 1.0);
  for (int w = 0; w < V; ++w) {
    // Each value counts itself in Ecdf, so e and f are at least 1/V and both divisions are
    // defined. With weight 0.5, e = 0.5 and f = 1 the score is 1 / (1 + 0.5) = 0.67.
    if (!(phi[static_cast<size_t>(w)] > 0)) continue;
    const double e = E[static_cast<size_t>(w)], f = F[static_cast<size_t>(w)];
    out[static_cast<size_t>(w)] = 1.0 / (weight / e + (1.0 - weight) / f);
  }
  return out;
}

}  // namespace vardex
