// Collocation scores, selection and joining.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "prep/collocations.h"

namespace vardex {
namespace {

TEST(Collocations, NpmiAsPhrasesScoresIt) {
  // 100 tokens; a 10 times, b 10 times, "a b" 5 times.
  const double pab = 0.05, pa = 0.1, pb = 0.1;
  EXPECT_NEAR(PairNpmi(5, 10, 10, 100), std::log(pab / (pa * pb)) / -std::log(pab), 1e-12);
  EXPECT_NEAR(PairNpmi(10, 10, 10, 100), 1.0, 1e-12);  // never apart
  EXPECT_EQ(PairNpmi(0, 10, 10, 100), -1.0);
  EXPECT_EQ(PairNpmi(3, 0, 10, 100), -1.0);
}

TEST(Collocations, SelectedByCountAndScoreNeverAcrossDocuments) {
  TPairCounter c;
  const std::vector<uint32_t> d1 = {1, 2, 3, 1, 2, 4}, d2 = {2, 1, 2}, d3 = {3};
  c.Add(d1.data(), d1.size());
  c.Add(d2.data(), d2.size());
  c.Add(d3.data(), d3.size());
  EXPECT_EQ(c.Tokens(), 10);
  EXPECT_EQ(c.Count(2), 4);
  EXPECT_EQ(c.PairCount(1, 2), 3);
  EXPECT_EQ(c.PairCount(2, 1), 1);
  EXPECT_EQ(c.PairCount(4, 2), 0);  // the end of d1 and the start of d2 do not meet
  EXPECT_EQ(c.PairCount(2, 3), 1);
  const auto sel = SelectCollocations(c, -1.0, 2);
  ASSERT_EQ(sel.size(), 1u);
  EXPECT_EQ(sel[0].a, 1u);
  EXPECT_EQ(sel[0].b, 2u);
  EXPECT_EQ(sel[0].count, 3);
  EXPECT_NEAR(sel[0].npmi, PairNpmi(3, 3, 4, 10), 1e-12);
  EXPECT_TRUE(SelectCollocations(c, 0.99, 1).empty());
  // A word that is not allowed (a number, a stop word) joins nothing.
  EXPECT_TRUE(SelectCollocations(c, -1.0, 2, [](uint32_t w) { return w != 2; }).empty());
  // The best first.
  const auto all = SelectCollocations(c, -1.0, 1);
  for (size_t i = 1; i < all.size(); ++i) EXPECT_GE(all[i - 1].npmi, all[i].npmi);
}

TEST(Collocations, JoinedLeftToRight) {
  const TCollocationMap joined = {{CollocationKey(1, 2), 12}, {CollocationKey(2, 3), 23}};
  const std::vector<uint32_t> in = {1, 2, 3, 2, 3, 2, 1, 2};
  EXPECT_EQ(JoinCollocations(in.data(), in.size(), joined), (std::vector<uint32_t>{12, 3, 23, 2, 12}));
  EXPECT_TRUE(JoinCollocations(nullptr, 0, joined).empty());
}

}  // namespace
}  // namespace vardex
