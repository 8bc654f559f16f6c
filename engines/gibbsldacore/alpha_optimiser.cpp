#include "alpha_optimiser.h"

#include <algorithm>
#include <cmath>

namespace gibbslda {

namespace {
constexpr double kShape = 1.001;  // Gamma(shape, scale) prior of each alpha_k
constexpr double kScale = 1.0;
}  // namespace

double OptimiseAlpha(std::vector<double>& alpha, const AlphaHistograms& h, int iterations) {
  const int K = static_cast<int>(alpha.size());
  double sum = 0;
  for (double a : alpha) sum += a;
  for (int it = 0; it < iterations; ++it) {
    // sum_d [psi(n_d + sum) - psi(sum)] as sum_n length[n] * sum_{i<n} 1 / (sum + i)
    double denominator = 0, digamma = 0;
    for (size_t n = 1; n < h.length.size(); ++n) {
      digamma += 1.0 / (sum + static_cast<double>(n) - 1.0);
      denominator += static_cast<double>(h.length[n]) * digamma;
    }
    denominator += 1.0 / kScale;
    double newSum = 0, change = 0;
    for (int k = 0; k < K; ++k) {
      const double old = alpha[k];
      const auto& hist = h.topicCount[k];
      double numerator = 0;
      digamma = 0;
      for (size_t c = 1; c < hist.size(); ++c) {
        digamma += 1.0 / (old + static_cast<double>(c) - 1.0);
        numerator += static_cast<double>(hist[c]) * digamma;
      }
      // maximiser of the bound sum_k (old_k numerator_k + shape - 1) log a_k - (denominator + 1/scale) sum_k a_k
      const double v = std::clamp((old * numerator + kShape - 1.0) / denominator, kMinAlpha, kMaxAlpha);
      change = std::max(change, std::abs(v - old) / old);
      alpha[k] = v;
      newSum += v;
    }
    sum = newSum;
    if (change < 1e-5) break;
  }
  return sum;
}

}  // namespace gibbslda
