// Quality figures of a topic model on hand-computed corpora.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "models/topic_quality.h"

namespace vardex {
namespace {

std::vector<TldaDocument> Docs(const std::vector<std::vector<int32_t>>& words) {
  std::vector<TldaDocument> docs;
  for (const auto& w : words) docs.push_back(TldaDocument{w, {}, static_cast<int32_t>(w.size())});
  return docs;
}

TEST(TopicCoherence, HandComputedUMassAndNpmi) {
  // D(0) = 3, D(1) = 2, D(2) = 2, D(0,1) = 2, D(0,2) = 1, D(1,2) = 1 of N = 4
  // documents (repeated words count once).
  const auto docs = Docs({{0, 1, 1}, {0, 1, 2}, {0}, {2, 2}});
  const std::vector<std::vector<int32_t>> top = {{0, 1, 2}, {2, 1}};
  const TCoherence c = TopicCoherence(top, docs, 3);
  // Topic 1: UMass pairs log(3/3), log(2/3), log(2/2); NPMI pairs
  // log(.5/(.75*.5))/-log(.5), log(.25/(.75*.5))/-log(.25), log(.25/.25)/-log(.25).
  const double umass1 = (0 + std::log(2.0 / 3) + 0) / 3;
  const double npmi1 = (std::log(0.5 / 0.375) / -std::log(0.5) + std::log(0.25 / 0.375) / -std::log(0.25) + 0) / 3;
  // Topic 2: log((1 + 1) / 2) = 0 and log(.25 / .25) = 0.
  EXPECT_NEAR(c.umass, (umass1 + 0) / 2, 1e-12);
  EXPECT_NEAR(c.npmi, (npmi1 + 0) / 2, 1e-12);
}

TEST(TopicCoherence, TrainingDocumentsOnlyAndTheLimits) {
  const auto docs = Docs({{0, 1}, {0, 1, 2}, {0}, {2}});
  const std::vector<char> use = {1, 0, 1, 1};  // document 1 held out: N = 3
  // [0, 1]: D(0) = 2, D(1) = 1, D(0,1) = 1. [1, 2]: never together: NPMI -1.
  // [0, 3]: word 3 is in no training document: the pair is left out, the
  // topic has no figure.
  const TCoherence c = TopicCoherence({{0, 1}, {1, 2}, {0, 3}}, docs, 4, &use);
  EXPECT_NEAR(c.umass, (std::log(2.0 / 2) + std::log(1.0 / 1)) / 2, 1e-12);
  EXPECT_NEAR(c.npmi, (std::log((1.0 / 3) / (2.0 / 9)) / std::log(3.0) + -1.0) / 2, 1e-12);
  // Two words in every document: NPMI 1.
  EXPECT_NEAR(TopicCoherence({{0, 1}}, Docs({{0, 1}, {1, 0}}), 2).npmi, 1.0, 1e-12);
  EXPECT_TRUE(std::isnan(TopicCoherence({{5, 6}}, docs, 7).umass));
}

TEST(SelectHeldOut, TenPercentFixedBySeed) {
  const auto a = SelectHeldOut(100, 7);
  EXPECT_EQ(std::count(a.begin(), a.end(), 1), 10);
  EXPECT_EQ(SelectHeldOut(100, 7), a);
  EXPECT_NE(SelectHeldOut(100, 8), a);
  const auto nine = SelectHeldOut(9, 1);
  EXPECT_EQ(std::count(nine.begin(), nine.end(), 1), 1);
  const auto two = SelectHeldOut(2, 1);
  EXPECT_EQ(std::count(two.begin(), two.end(), 1), 1);
  const auto one = SelectHeldOut(1, 1);
  EXPECT_EQ(std::count(one.begin(), one.end(), 1), 0);
}

TEST(CompletionPerplexity, HandComputed) {
  // One topic: the mixture is 1 and every test token has probability phi_w.
  const float phi1[] = {0.75f, 0.25f};
  const auto docs = Docs({{0, 0, 1, 1}, {1, 1, 1}, {0}});
  // Document 0: observed w0 w1, tested w0 w1; document 2 has one token only.
  const double p = CompletionPerplexity(phi1, 1, 2, 0.1, docs, {1, 0, 1});
  EXPECT_NEAR(p, std::exp(-(std::log(0.75) + std::log(0.25)) / 2), 1e-6);
  // A uniform Phi gives the vocabulary size, whatever the mixture.
  std::vector<float> uniform(3 * 5, 0.2f);
  EXPECT_NEAR(CompletionPerplexity(uniform.data(), 3, 5, 0.5, Docs({{0, 1, 2, 3, 4, 0}}), {1}), 5.0, 1e-5);
  EXPECT_TRUE(std::isnan(CompletionPerplexity(phi1, 1, 2, 0.1, docs, {0, 0, 1})));
}

TEST(FoldInTheta, FollowsTheWordsOfTheDocument) {
  // Topic 0 owns word 0, topic 1 owns word 1.
  const float phi[] = {0.9f, 0.1f, 0.1f, 0.9f};
  const int32_t words[] = {0, 0, 0, 1};
  const auto theta = FoldInTheta(phi, 2, 2, 0.01, words, 4);
  EXPECT_NEAR(theta[0] + theta[1], 1.0, 1e-9);
  EXPECT_GT(theta[0], 0.7);
}

TEST(QualityReport, HeaderAndLines) {
  TTopicQualityRow a{12, 0.5, 0.01, 1000, -1.25, 0.0625, 1234.56789, 2.5};
  TTopicQualityRow b{4, 0.1, 0.1, 200, -0.5, std::nan(""), std::nan(""), 0.125};
  a.trainedPercent = 90;  // 10 % held out for the perplexity
  EXPECT_EQ(QualityCsvLine(a), "12;0.5;0.01;1000;-1.250000;0.062500;1234.5679;2.500;90%");
  EXPECT_EQ(QualityCsvLine(b), "4;0.1;0.1;200;-0.500000;;;0.125;100%");
}

}  // namespace
}  // namespace vardex
