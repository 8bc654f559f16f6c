/*
 * Computes what the topic overview shows: distances between topics, their places on a plane, the
 * corpus-wide probability of each word, and ranked word lists per topic. NormalizeDistribution and
 * SharesFromMasses prepare a model's rows and shares, and the later steps rely on those being set.
 * BuildTopicOverview then runs distances, placement and word probabilities in turn. The ranking
 * functions take those word probabilities as input, so a list can be made again at another lambda
 * without repeating that work.
 */
#include "analysis/topic_overview.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <numeric>
#include <thread>

#include "analysis/topic_mds.h"
#include "platform/worker_threads.h"
#include "models/topic_exclusivity.h"

namespace vardex {
namespace {

// Recognizes the row of zeros that NormalizeDistribution leaves for a topic without a usable
// distribution.
bool AllZero(std::span<const double> p) {
  return std::all_of(p.begin(), p.end(), [](double v) { return v == 0.0; });
}

// Sort key of a relevance: 10 significant digits, so that values equal up to
// rounding tie (the lift of words found in one topic only is the same for all).
long double RelevanceKey(double r) {
  // Infinities are returned as they are and zero is handled apart, since neither has a usable
  // decimal exponent. For -2.34567890123 the exponent is 0 and the scale 1e9, giving -2.345678901.
  if (!std::isfinite(r)) return r;
  if (r == 0.0) return 0.0L;
  const int exp10 = static_cast<int>(std::floor(std::log10(std::abs(r))));
  const long double scale = std::pow(10.0L, 9 - exp10);
  return std::round(static_cast<long double>(r) * scale) / scale;
}

}  // namespace

// One bad value clears the whole row, since the remaining values would not be a distribution the
// file described. A row 1, 3 becomes 0.25, 0.75; an empty or all-zero row returns false.
bool NormalizeDistribution(std::span<double> row) {
  double sum = 0;
  for (double v : row) {
    if (!std::isfinite(v) || v < 0) {
      std::fill(row.begin(), row.end(), 0.0);
      return false;
    }
    sum += v;
  }
  if (!(sum > 0) || !std::isfinite(sum)) {
    std::fill(row.begin(), row.end(), 0.0);
    return false;
  }
  for (double& v : row) v /= sum;
  return true;
}

double JensenShannonDistance(std::span<const double> p, std::span<const double> q) {
  const size_t n = std::min(p.size(), q.size());
  const bool zp = AllZero(p), zq = AllZero(q);
  // Two empty topics are at distance 0, and an empty one is at the maximum, 1, from any other. The
  // sum below would give only sqrt(0.5) for an empty row against a distribution.
  if (zp || zq) return zp && zq ? 0.0 : 1.0;
  // Sum of p log(2p / (p + q)) + q log(2q / (p + q)), halved: the divergence in nats.
  double sum = 0;
  for (size_t w = 0; w < n; ++w) {
    const double a = p[w], b = q[w];
    if (a <= 0 && b <= 0) continue;
    const double m = a + b;
    // A zero probability contributes nothing and must skip its logarithm. For p = (1, 0) and q =
    // (0, 1) the sum is 2 log 2, so the divergence is 1 bit and the distance 1.
    if (a > 0) sum += a * std::log(2.0 * a / m);
    if (b > 0) sum += b * std::log(2.0 * b / m);
  }
  const double bits = 0.5 * sum / std::log(2.0);
  // Rounding can take nearly equal rows slightly below 0, where the square root would be NaN.
  return std::sqrt(std::clamp(bits, 0.0, 1.0));
}

std::vector<double> JensenShannonDistances(std::span<const double> phi, int K, int V, int threads) {
  std::vector<double> d(static_cast<size_t>(std::max(0, K)) * std::max(0, K), 0.0);
  if (K < 2 || V < 0 || phi.size() < static_cast<size_t>(K) * V) return d;
  auto row = [&](int k) { return phi.subspan(static_cast<size_t>(k) * V, static_cast<size_t>(V)); };
  if (threads <= 0) threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  // Rows are handed out one at a time; row i computes its pairs (i, j > i).
  std::atomic<int> next{0};
  // No lock is needed: the counter gives each i to one thread, and that thread alone writes the
  // cells (i, j) and (j, i) for j > i. Single rows are handed out because early ones have more
  // pairs than late ones. The diagonal stays 0.
  auto work = [&] {
    for (int i = next++; i < K - 1; i = next++)
      for (int j = i + 1; j < K; ++j) {
        const double v = JensenShannonDistance(row(i), row(j));
        d[static_cast<size_t>(i) * K + j] = v;
        d[static_cast<size_t>(j) * K + i] = v;
      }
  };
  // Small jobs stay on the calling thread: 10 topics of 10,000 words give 1,000,000, while 20
  // topics give 4,000,000 and use workers. The cast keeps the product from overflowing an int.
  const long long work_size = static_cast<long long>(K) * K * V;
  threads = std::min(threads, K - 1);
  if (threads <= 1 || work_size < 2'000'000) {
    work();
    return d;
  }
  RunOnWorkerThreads(WorkerThreadCount(threads, K - 1), [&](int) { work(); });
  return d;
}

double TopicTokenMass(std::span<const float> thetaOfTopic, std::span<const double> docLengths) {
  const size_t n = std::min(thetaOfTopic.size(), docLengths.size());
  double sum = 0;
  for (size_t d = 0; d < n; ++d) {
    const double t = thetaOfTopic[d];
    if (std::isfinite(t) && t > 0) sum += docLengths[d] * t;
  }
  return sum;
}

std::vector<double> SharesFromMasses(std::vector<double> masses) {
  if (masses.empty()) return masses;
  // Unlike NormalizeDistribution, a bad mass is zeroed alone and the other topics keep theirs: 3,
  // -1, 1 becomes 0.75, 0, 0.25.
  for (double& m : masses)
    if (!std::isfinite(m) || m < 0) m = 0;
  const double total = std::accumulate(masses.begin(), masses.end(), 0.0);
  if (!(total > 0)) {
    std::fill(masses.begin(), masses.end(), 1.0 / static_cast<double>(masses.size()));
    return masses;
  }
  for (double& m : masses) m /= total;
  return masses;
}

// Averages the topics' word probabilities, weighted by share. With shares 0.75 and 0.25, a word at
// 0.04 and 0.08 gets 0.03 + 0.02 = 0.05.
std::vector<double> OverallWordProbabilities(const TopicModel& m) {
  std::vector<double> pw(static_cast<size_t>(std::max(0, m.V)), 0.0);
  for (int k = 0; k < m.K && static_cast<size_t>(k) < m.shares.size(); ++k) {
    const double s = m.shares[static_cast<size_t>(k)];
    if (s <= 0) continue;
    const double* row = m.Row(k);
    for (int w = 0; w < m.V; ++w) pw[static_cast<size_t>(w)] += s * row[w];
  }
  return pw;
}

double Relevance(double pwk, double pw, double lambda) {
  if (!(pwk > 0) || !(pw > 0)) return -std::numeric_limits<double>::infinity();
  const double lp = std::log(pwk);
  // Lambda 1 ranks by probability in the topic, lambda 0 by lift, pwk / pw. For pwk 0.04, pw 0.01
  // and lambda 0.6 this is 0.6 * -3.219 + 0.4 * 1.386, about -1.377.
  return lambda * lp + (1.0 - lambda) * (lp - std::log(pw));
}

std::vector<RankedWord> TopWordsByRelevance(const TopicModel& m, const std::vector<double>& wordProb, int k,
                                            double lambda, int n) {
  std::vector<RankedWord> all;
  if (k < 0 || k >= m.K || n <= 0 || wordProb.size() < static_cast<size_t>(m.V)) return all;
  const double* row = m.Row(k);
  for (int w = 0; w < m.V; ++w) {
    if (!(row[w] > 0)) continue;
    const double pw = wordProb[static_cast<size_t>(w)];
    all.push_back({w, Relevance(row[w], pw, lambda), row[w], pw});
  }
  std::vector<long double> keys(all.size());
  // Rounded keys are compared instead of testing with a tolerance, which would not be transitive
  // and so not a valid sort order. Ties fall to the higher probability, then the lower word index,
  // so the order is always the same.
  for (size_t i = 0; i < all.size(); ++i) keys[i] = RelevanceKey(all[i].relevance);
  std::vector<size_t> order(all.size());
  std::iota(order.begin(), order.end(), size_t{0});
  const size_t take = std::min(order.size(), static_cast<size_t>(n));
  std::partial_sort(order.begin(), order.begin() + static_cast<ptrdiff_t>(take), order.end(), [&](size_t a, size_t b) {
    if (keys[a] != keys[b]) return keys[a] > keys[b];
    if (all[a].pwk != all[b].pwk) return all[a].pwk > all[b].pwk;
    return all[a].word < all[b].word;
  });
  std::vector<RankedWord> top;
  top.reserve(take);
  for (size_t i = 0; i < take; ++i) top.push_back(all[order[i]]);
  return top;
}

std::vector<double> WordTopicSums(const TopicModel& m) {
  std::vector<const double*> rows;
  // The row pointers refer to the model's own matrix, which must outlive the call.
  for (int k = 0; k < m.K; ++k) rows.push_back(m.Row(k));
  return WordTopicSums(rows.data(), m.K, m.V);
}

std::vector<RankedWord> TopWordsByFrex(const TopicModel& m, const std::vector<double>& sums,
                                       const std::vector<double>& wordProb, int k, double weight, int n,
                                       double lambda) {
  std::vector<RankedWord> top;
  if (k < 0 || k >= m.K || n <= 0 || sums.size() < static_cast<size_t>(m.V) ||
      wordProb.size() < static_cast<size_t>(m.V))
    return top;
  const double* row = m.Row(k);
  // Scores are computed for the full row, and words of zero probability are dropped afterwards.
  // Lambda does not affect this order; it just fills in the relevance reported with each word.
  const std::vector<double> frex = FrexScores(row, m.V, weight, sums);
  std::vector<int> order;
  for (int w = 0; w < m.V; ++w)
    if (row[w] > 0) order.push_back(w);
  const size_t take = std::min(order.size(), static_cast<size_t>(n));
  std::partial_sort(order.begin(), order.begin() + static_cast<ptrdiff_t>(take), order.end(), [&](int a, int b) {
    if (frex[static_cast<size_t>(a)] != frex[static_cast<size_t>(b)])
      return frex[static_cast<size_t>(a)] > frex[static_cast<size_t>(b)];
    if (row[a] != row[b]) return row[a] > row[b];
    return a < b;
  });
  top.reserve(take);
  for (size_t i = 0; i < take; ++i) {
    const int w = order[i];
    const double pw = wordProb[static_cast<size_t>(w)];
    top.push_back({w, Relevance(row[w], pw, lambda), row[w], pw, frex[static_cast<size_t>(w)]});
  }
  return top;
}

const char* TopicMapLayoutName(TopicMapLayout layout) {
  return layout == TopicMapLayout::Metric ? "metric" : "classical";
}

bool ParseTopicMapLayout(const std::string& text, TopicMapLayout& layout) {
  if (text == "classical") {
    layout = TopicMapLayout::Classical;
  } else if (text == "metric") {
    layout = TopicMapLayout::Metric;
  } else {
    // An unknown name leaves the caller's layout unchanged.
    return false;
  }
  return true;
}

void PlaceTopics(TopicOverview& o, TopicMapLayout layout) {
  // The matrix holds K x K distances, so K is the root of its size: 25 cells mean 5 topics. Since
  // the distances are the sole input, the layout can be switched later without computing them
  // again.
  const int K = static_cast<int>(std::lround(std::sqrt(static_cast<double>(o.distances.size()))));
  const MdsResult mds =
      layout == TopicMapLayout::Metric ? MetricMds(o.distances, K, 2) : ClassicalMds(o.distances, K, 2);
  o.layout = layout;
  o.x.assign(static_cast<size_t>(K), 0.0);
  o.y.assign(static_cast<size_t>(K), 0.0);
  // Without coordinates all topics stay at the origin.
  for (int k = 0; k < K && !mds.coords.empty(); ++k) {
    o.x[static_cast<size_t>(k)] = mds.coords[static_cast<size_t>(k) * 2];
    o.y[static_cast<size_t>(k)] = mds.coords[static_cast<size_t>(k) * 2 + 1];
  }
  o.stress = MdsStress(o.distances, mds);
}

TopicOverview BuildTopicOverview(const TopicModel& m, int threads, TopicMapLayout layout) {
  TopicOverview o;
  o.distances = JensenShannonDistances(m.phi, m.K, m.V, threads);
  PlaceTopics(o, layout);
  o.wordProb = OverallWordProbabilities(m);
  return o;
}

}  // namespace vardex
