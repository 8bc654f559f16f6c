// The computations of the topic overview on small hand-built models whose
// results can be worked out on paper: Jensen-Shannon distances, classical
// MDS (up to rotation and reflection), token shares and relevance.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "analysis/topic_mds.h"
#include "analysis/topic_overview.h"

namespace vardex {
namespace {

double PlaneDistance(const MdsResult& r, int i, int j) {
  const double dx = r.coords[static_cast<size_t>(i) * 2] - r.coords[static_cast<size_t>(j) * 2];
  const double dy = r.coords[static_cast<size_t>(i) * 2 + 1] - r.coords[static_cast<size_t>(j) * 2 + 1];
  return std::hypot(dx, dy);
}

// Two topics over five words; shares 1/2 each.
//   topic 1: w0 .5, w1 .3, w2 .1, w4 .1      (w1 and w4 only here)
//   topic 2: w0 .1, w2 .4, w3 .5             (w3 only here)
// p(w) = .30, .15, .25, .25, .05
TopicModel TwoTopics() {
  TopicModel m;
  m.K = 2;
  m.V = 5;
  m.words = {"w0", "w1", "w2", "w3", "w4"};
  m.phi = {.5, .3, .1, 0,  .1,  //
           .1, 0,  .4, .5, 0};
  m.shares = {.5, .5};
  return m;
}

TEST(TopicOverview, JensenShannonDistanceOfHandComputedPairs) {
  struct Case {
    std::vector<double> p, q;
    double distance;
  } cases[] = {
      {{.5, .5, 0, 0}, {.5, .5, 0, 0}, 0.0},            // equal
      {{.5, .5, 0, 0}, {0, 0, .5, .5}, 1.0},            // disjoint: 1 bit
      {{.5, .5, 0, 0}, {.5, 0, .5, 0}, std::sqrt(.5)},  // half shared: 1/2 bit
      // M = (.75, .25): (log2(4/3) + (.5 log2(2/3) + .5)) / 2 = 0.3112781 bits
      {{1, 0}, {.5, .5}, std::sqrt(0.5 * (std::log2(4.0 / 3) + 0.5 * std::log2(2.0 / 3) + 0.5))},
      {{0, 0}, {.5, .5}, 1.0},  // a topic without words is as far as can be
      {{0, 0}, {0, 0}, 0.0},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(JensenShannonDistance(c.p, c.q), c.distance, 1e-12);
    EXPECT_NEAR(JensenShannonDistance(c.q, c.p), c.distance, 1e-12);
  }
}

TEST(TopicOverview, DistanceMatrixIsSymmetricAndTheSameOnSeveralThreads) {
  // Three topics: 1 and 2 disjoint, 3 shares half of its words with each.
  const std::vector<double> phi = {.5, .5, 0,  0,   //
                                   0,  0,  .5, .5,  //
                                   .5, 0,  .5, 0};
  for (int threads : {1, 3}) {
    const auto d = JensenShannonDistances(phi, 3, 4, threads);
    ASSERT_EQ(d.size(), 9u);
    const double expected[9] = {0, 1, std::sqrt(.5), 1, 0, std::sqrt(.5), std::sqrt(.5), std::sqrt(.5), 0};
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(d[static_cast<size_t>(i)], expected[i], 1e-12) << i;
  }
  // Large enough to be shared out among threads: the same matrix.
  const int K = 20, V = 6000;
  std::vector<double> big(static_cast<size_t>(K) * V);
  unsigned s = 7;
  for (double& v : big) v = ((s = s * 1103515245u + 12345u) >> 16) % 100 < 30 ? 1.0 + (s >> 20) % 7 : 0.0;
  for (int k = 0; k < K; ++k) NormalizeDistribution(std::span<double>(big.data() + static_cast<size_t>(k) * V, V));
  EXPECT_EQ(JensenShannonDistances(big, K, V, 1), JensenShannonDistances(big, K, V, 2));
}

TEST(TopicOverview, MdsGivesBackAPlaneConfigurationUpToRotationAndReflection) {
  // A rectangle with one point inside: its distances hold in a plane exactly.
  const double pts[5][2] = {{0, 0}, {3, 0}, {3, 1}, {0, 1}, {1, 0.25}};
  std::vector<double> d(25);
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 5; ++j)
      d[static_cast<size_t>(i) * 5 + j] = std::hypot(pts[i][0] - pts[j][0], pts[i][1] - pts[j][1]);
  const MdsResult r = ClassicalMds(d, 5, 2);
  ASSERT_EQ(r.coords.size(), 10u);
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 5; ++j)
      EXPECT_NEAR(PlaneDistance(r, i, j), d[static_cast<size_t>(i) * 5 + j], 1e-9) << i << "," << j;
  // Centred, the wider axis first.
  double sx = 0, sy = 0;
  for (int i = 0; i < 5; ++i)
    sx += r.coords[static_cast<size_t>(i) * 2], sy += r.coords[static_cast<size_t>(i) * 2 + 1];
  EXPECT_NEAR(sx, 0, 1e-9);
  EXPECT_NEAR(sy, 0, 1e-9);
  EXPECT_GT(r.eigenvalues[0], r.eigenvalues[1]);
  EXPECT_GT(r.eigenvalues[1], 0);
  // The same matrix always gives the same picture.
  EXPECT_EQ(ClassicalMds(d, 5, 2).coords, r.coords);
}

TEST(TopicOverview, MdsOfTopicDistancesAndDegenerateSizes) {
  // The three topics above form a right isosceles triangle (1, .707, .707):
  // the map keeps their distances.
  TopicModel m;
  m.K = 3;
  m.V = 4;
  m.words = {"a", "b", "c", "d"};
  m.phi = {.5, .5, 0, 0, 0, 0, .5, .5, .5, 0, .5, 0};
  m.shares = {.3, .3, .4};
  const TopicOverview o = BuildTopicOverview(m, 1);
  ASSERT_EQ(o.x.size(), 3u);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      EXPECT_NEAR(std::hypot(o.x[static_cast<size_t>(i)] - o.x[static_cast<size_t>(j)],
                             o.y[static_cast<size_t>(i)] - o.y[static_cast<size_t>(j)]),
                  o.distances[static_cast<size_t>(i) * 3 + j], 1e-9);

  // One topic sits at the origin; two lie on the first axis, 1 apart.
  EXPECT_EQ(ClassicalMds({0}, 1, 2).coords, (std::vector<double>{0, 0}));
  const MdsResult two = ClassicalMds({0, 1, 1, 0}, 2, 2);
  EXPECT_NEAR(PlaneDistance(two, 0, 1), 1.0, 1e-12);
  EXPECT_EQ(two.coords[1], 0.0);
  EXPECT_EQ(two.coords[3], 0.0);
}

TEST(TopicOverview, MetricMdsSpreadsNearlyEquidistantTopicsAndKeepsAPlaneExact) {
  // Two groups of five (two languages of five themes): 0.9 apart within a
  // group, 1 across. No plane holds these distances; metric MDS must come
  // closer than the classical placement and keep every pair well apart.
  const int n = 10;
  std::vector<double> d(n * n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) d[static_cast<size_t>(i) * n + j] = i == j ? 0 : (i / 5 == j / 5 ? 0.9 : 1.0);
  const MdsResult classical = ClassicalMds(d, n, 2);
  const MdsResult metric = MetricMds(d, n, 2);
  EXPECT_LT(MdsStress(d, metric), MdsStress(d, classical));
  double closest = 1e9;
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j) closest = std::min(closest, PlaneDistance(metric, i, j));
  EXPECT_GT(closest, 0.25);
  EXPECT_EQ(MetricMds(d, n, 2).coords, metric.coords);  // no random start

  // Distances a plane holds: the refinement keeps them.
  const double pts[5][2] = {{0, 0}, {3, 0}, {3, 1}, {0, 1}, {1, 0.25}};
  std::vector<double> e(25);
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 5; ++j)
      e[static_cast<size_t>(i) * 5 + j] = std::hypot(pts[i][0] - pts[j][0], pts[i][1] - pts[j][1]);
  const MdsResult exact = MetricMds(e, 5, 2);
  EXPECT_LT(MdsStress(e, exact), 1e-9);
  EXPECT_NEAR(PlaneDistance(exact, 0, 2), std::hypot(3, 1), 1e-9);

  // The overview places its topics by either layout from the same distances.
  TopicOverview o = BuildTopicOverview(TwoTopics(), 1, TopicMapLayout::Metric);
  EXPECT_EQ(o.layout, TopicMapLayout::Metric);
  EXPECT_NEAR(std::hypot(o.x[0] - o.x[1], o.y[0] - o.y[1]), o.distances[1], 1e-9);
  PlaceTopics(o, TopicMapLayout::Classical);
  EXPECT_EQ(o.layout, TopicMapLayout::Classical);
  EXPECT_NEAR(std::hypot(o.x[0] - o.x[1], o.y[0] - o.y[1]), o.distances[1], 1e-9);
  EXPECT_NEAR(o.stress, 0, 1e-12);
  TopicMapLayout layout = TopicMapLayout::Classical;
  EXPECT_TRUE(ParseTopicMapLayout("metric", layout));
  EXPECT_EQ(layout, TopicMapLayout::Metric);
  EXPECT_FALSE(ParseTopicMapLayout("tsne", layout));
}

TEST(TopicOverview, SharesWeighTopicsByDocumentLength) {
  // Documents of 10, 30 and 60 tokens; theta (1, 0), (.5, .5), (0, 1):
  // topic 1 holds 10 + 15 = 25 tokens, topic 2 15 + 60 = 75.
  const std::vector<double> lengths = {10, 30, 60};
  const std::vector<float> t1 = {1, .5f, 0}, t2 = {0, .5f, 1};
  EXPECT_DOUBLE_EQ(TopicTokenMass(t1, lengths), 25);
  EXPECT_DOUBLE_EQ(TopicTokenMass(t2, lengths), 75);
  const auto shares = SharesFromMasses({25, 75});
  EXPECT_DOUBLE_EQ(shares[0], .25);
  EXPECT_DOUBLE_EQ(shares[1], .75);
  // Nothing to weigh with: equal shares rather than a division by zero.
  EXPECT_EQ(SharesFromMasses({0, 0, 0, 0}), (std::vector<double>{.25, .25, .25, .25}));
  // Rows that do not quite sum to 1 (single floats) are scaled; rows that
  // cannot be a distribution become zeros.
  std::vector<double> row = {1, 3};
  EXPECT_TRUE(NormalizeDistribution(row));
  EXPECT_EQ(row, (std::vector<double>{.25, .75}));
  row = {1, -1};
  EXPECT_FALSE(NormalizeDistribution(row));
  EXPECT_EQ(row, (std::vector<double>{0, 0}));
}

TEST(TopicOverview, RelevanceRanksByProbabilityAtOneAndByLiftAtZero) {
  const TopicModel m = TwoTopics();
  const auto pw = OverallWordProbabilities(m);
  const std::vector<double> expectedPw = {.3, .15, .25, .25, .05};
  for (int w = 0; w < 5; ++w) EXPECT_NEAR(pw[static_cast<size_t>(w)], expectedPw[static_cast<size_t>(w)], 1e-15);

  auto words = [&](int k, double lambda) {
    std::vector<int> ids;
    for (const RankedWord& r : TopWordsByRelevance(m, pw, k, lambda, 30)) ids.push_back(r.word);
    return ids;
  };
  // lambda = 1: by p(w|k), the word missing from the topic left out; equal
  // probabilities (w2, w4) by word index.
  EXPECT_EQ(words(0, 1.0), (std::vector<int>{0, 1, 2, 4}));
  // lambda = 0: by lift p(w|k)/p(w): w1 and w4 occur only in topic 1 (lift
  // 2 each; the more probable first), then w0 (5/3), w2 (0.4).
  EXPECT_EQ(words(0, 0.0), (std::vector<int>{1, 4, 0, 2}));
  EXPECT_EQ(words(1, 0.0), (std::vector<int>{3, 2, 0}));
  EXPECT_EQ(words(1, 1.0), (std::vector<int>{3, 2, 0}));

  const auto top = TopWordsByRelevance(m, pw, 0, 0.0, 1);
  ASSERT_EQ(top.size(), 1u);
  EXPECT_NEAR(top[0].relevance, std::log(2.0), 1e-12);
  EXPECT_DOUBLE_EQ(top[0].pwk, .3);
  EXPECT_NEAR(TopWordsByRelevance(m, pw, 0, 1.0, 1)[0].relevance, std::log(.5), 1e-12);
  // In between: the weighted sum of both logarithms.
  EXPECT_NEAR(Relevance(.3, .15, .6), .6 * std::log(.3) + .4 * std::log(2.0), 1e-12);
  EXPECT_EQ(Relevance(0, .15, .6), -std::numeric_limits<double>::infinity());
  // Out of range: nothing.
  EXPECT_TRUE(TopWordsByRelevance(m, pw, 2, .6, 30).empty());
  EXPECT_TRUE(TopWordsByRelevance(m, pw, 0, .6, 0).empty());
}

}  // namespace
}  // namespace vardex
