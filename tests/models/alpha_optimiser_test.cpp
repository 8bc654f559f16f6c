// Minka's fixed point for the engine's asymmetric alpha, on counts drawn from a
// known Dirichlet-multinomial.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "alpha_optimiser.h"

namespace gibbslda {
namespace {

// In the result, topicCount[k][n] is the number of documents with n tokens of topic k, and
// length[n] the number of documents with n tokens.
AlphaHistograms Draw(const std::vector<double>& alpha, int docs, int length, unsigned seed) {
  const int K = static_cast<int>(alpha.size());
  std::mt19937_64 rng(seed);
  AlphaHistograms h;
  h.topicCount.assign(K, std::vector<int64_t>(length + 1, 0));
  h.length.assign(length + 1, 0);
  std::vector<double> theta(K);
  for (int d = 0; d < docs; ++d) {
    // Gamma draws divided by their sum form a Dirichlet draw, and discrete_distribution does that
    // division itself. The tiny addend keeps the weights from all being zero when a small alpha
    // underflows.
    for (int k = 0; k < K; ++k) theta[k] = std::gamma_distribution<double>(alpha[k], 1.0)(rng) + 1e-300;
    std::discrete_distribution<int> topic(theta.begin(), theta.end());
    std::vector<int> counts(K, 0);
    for (int i = 0; i < length; ++i) ++counts[topic(rng)];
    for (int k = 0; k < K; ++k)
      if (counts[k] > 0) ++h.topicCount[k][counts[k]];
    ++h.length[length];
  }
  return h;
}

TEST(AlphaOptimiser, RecoversTheGeneratingAlpha) {
  const std::vector<double> truth = {0.5, 0.3, 0.2, 0.1, 0.05, 0.05, 0.02, 0.02};
  const AlphaHistograms h = Draw(truth, 4000, 100, 3);
  std::vector<double> alpha(truth.size(), 0.1);  // a symmetric start
  const double sum = OptimiseAlpha(alpha, h, 500);
  double expectSum = 0;
  for (size_t k = 0; k < truth.size(); ++k) {
    // The tolerance is relative: 0.5 may be off by 0.075, but 0.02 only by 0.003.
    EXPECT_NEAR(alpha[k], truth[k], 0.15 * truth[k]) << "topic " << k;
    expectSum += alpha[k];
  }
  EXPECT_NEAR(sum, expectSum, 1e-9);
}

TEST(AlphaOptimiser, UnusedTopicKeepsAPositiveAlpha) {
  AlphaHistograms h;
  // Five documents have three tokens each, all of topic 0. Topic 1's histogram is an empty vector,
  // so the optimiser must not index into it.
  h.topicCount = {{0, 0, 0, 5}, {}};  // topic 1 never used
  h.length = {0, 0, 0, 5};
  std::vector<double> alpha = {0.1, 0.1};
  OptimiseAlpha(alpha, h);
  EXPECT_GT(alpha[0], alpha[1]);
  EXPECT_GE(alpha[1], kMinAlpha);
}

}  // namespace
}  // namespace gibbslda
