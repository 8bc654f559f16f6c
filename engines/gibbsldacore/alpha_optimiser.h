// Asymmetric document-topic prior for the Gibbs sampler: Minka's fixed-point
// update of a Dirichlet prior from Dirichlet-multinomial counts, computed on
// count histograms (Wallach's method, as Mallet does), with a weak Gamma prior
// on every alpha_k so that a topic no document uses keeps a positive alpha_k.
#pragma once
#include <cstdint>
#include <vector>

namespace gibbslda {

// Histograms of the current topic assignments.
struct AlphaHistograms {
  // topicCount[k][c]: documents in which topic k holds exactly c tokens (c >= 1).
  std::vector<std::vector<int64_t>> topicCount;
  // length[n]: documents of n tokens (n >= 1).
  std::vector<int64_t> length;
};

// Updates alpha (K values) in place by up to `iterations` fixed-point steps and
// returns the new sum. Every alpha_k stays within [kMinAlpha, kMaxAlpha].
double OptimiseAlpha(std::vector<double>& alpha, const AlphaHistograms& h, int iterations = 20);

inline constexpr double kMinAlpha = 1e-6;
inline constexpr double kMaxAlpha = 1e3;

}  // namespace gibbslda
