// The Gibbs sampler of the HDP library: Stirling numbers, token and table
// draws, cache invariants, compaction and hyperparameter sampling.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numeric>
#include <random>

#include <gsl/gsl_randist.h>

#include "hdp/hdp_corpus.h"
#include "hdp/hdp_sampler.h"
#include "hdp_sampler_check.h"

using namespace vardex::hdp;
using vardex::test::CheckInvariants;
using vardex::test::MakeCorpus;
using vardex::test::MakeRng;

namespace {

Corpus SmallCorpus() {
  std::vector<std::vector<std::pair<int, int>>> docs;
  for (int d = 0; d < 40; ++d) {
    const int base = (d % 4) * 10;
    docs.push_back({{base + d % 7, 3}, {base + 1, 2}, {base + (d * 3) % 10, 4}, {(d * 7) % 40, 1}});
  }
  docs.push_back({});  // a document without tokens
  return MakeCorpus(docs);
}

}  // namespace

TEST(HdpStirling, FirstRowsAndKnownValues) {
  StirlingCache c;
  const double z = StirlingCache::kLogZero;
  EXPECT_EQ(c.LogS(0, 0), 0.0);
  EXPECT_EQ(c.LogS(1, 0), z);
  EXPECT_EQ(c.LogS(1, 1), 0.0);
  EXPECT_EQ(c.LogS(2, 0), z);
  EXPECT_EQ(c.LogS(2, 1), 0.0);
  EXPECT_EQ(c.LogS(2, 2), 0.0);
  EXPECT_EQ(c.RowCount(), 3);
  // Unsigned Stirling numbers of the first kind: s(3,1)=2, s(3,2)=3, s(4,2)=11, s(5,3)=35, s(6,1)=120.
  EXPECT_NEAR(c.LogS(3, 1), std::log(2.0), 1e-12);
  EXPECT_NEAR(c.LogS(3, 2), std::log(3.0), 1e-12);
  EXPECT_NEAR(c.LogS(4, 2), std::log(11.0), 1e-12);
  EXPECT_NEAR(c.LogS(5, 3), std::log(35.0), 1e-12);
  EXPECT_NEAR(c.LogS(6, 1), std::log(120.0), 1e-12);
  for (int n = 0; n < 30; ++n) {
    EXPECT_EQ(c.LogS(n, n), 0.0);
    EXPECT_EQ(c.LogS(n, n + 1), z);
    EXPECT_EQ(c.LogS(n, n + 5), z);
  }
  // Rows are kept: asking again computes nothing new.
  const int rows = c.RowCount();
  c.LogS(12, 4);
  EXPECT_EQ(c.RowCount(), rows);
}

TEST(HdpStirling, CutAndRecomputedRowsHoldTheBitsOfTheWholeTable) {
  StirlingCache whole(100000);   // every row kept whole, as computed from row 0 up
  StirlingCache small(8, 3, 2);  // rows above 8 cut, checkpoints every 3 rows, 2 recent rows
  std::mt19937 gen(3);
  for (int i = 0; i < 600; ++i) {
    const int n = static_cast<int>(gen() % 400);
    const int width = 1 + static_cast<int>(gen() % 40);
    const double* a = whole.Row(n);
    const double* b = small.Row(n, width);
    for (int m = 0; m <= std::min(n, width); ++m) ASSERT_EQ(a[m], b[m]) << "n " << n << " m " << m;
  }
  EXPECT_EQ(small.LogS(300, 7), whole.LogS(300, 7));
  EXPECT_EQ(small.LogS(300, 300), 0.0);  // a whole long row on request
  EXPECT_EQ(small.LogS(300, 299), whole.LogS(300, 299));
  EXPECT_EQ(small.RowCount(), 9);  // only rows 0 .. 8 are kept whole
}

TEST(HdpStirling, AFreshCacheGivesEveryLongRowFirst) {
  // The first row asked of a cache may lie above the whole rows, before the
  // first checkpoint: it starts from the last whole row, which nothing has
  // computed yet (the fault of a 1,040-token topic in the first sweep).
  StirlingCache whole(100000);
  for (int first = 0; first <= 30; ++first)
    for (int width : {1, 2, 5, 40}) {
      StirlingCache small(8, 3, 2);
      const double* b = small.Row(first, width);
      const double* a = whole.Row(first);
      for (int m = 0; m <= std::min(first, width); ++m)
        ASSERT_EQ(a[m], b[m]) << "first row " << first << " width " << width << " m " << m;
      // Rows after it, up and down, in the order a long document meets them.
      for (int n : {first + 1, first + 3, first / 2, first + 7, 9, 8, 12}) {
        const double* c = small.Row(n, width + 3);
        const double* d = whole.Row(n);
        for (int m = 0; m <= std::min(n, width + 3); ++m)
          ASSERT_EQ(d[m], c[m]) << "first row " << first << " then " << n << " m " << m;
      }
    }
  // The sampler's own cache, first asked for a row between its whole rows and
  // its first checkpoint.
  for (int n : {1025, 1040, 1055, 1056, 1057}) {
    StirlingCache fresh;
    EXPECT_EQ(fresh.LogS(n, 3), whole.LogS(n, 3)) << n;
    EXPECT_EQ(fresh.LogS(n, 1), whole.LogS(n, 1)) << n;
  }
}

TEST(HdpStirling, TableDrawSkipsOnlyTermsThatAreZero) {
  StirlingCache whole(5000);
  for (double a : {1e-4, 0.01, 0.3, 1.0, 4.0, 30.0, 300.0}) {
    for (int n : {65, 200, 1000, 4000}) {
      const int top = TableDrawColumns(a, n);
      ASSERT_GE(top, 1);
      ASSERT_LE(top, n);
      const double base = std::lgamma(a) - std::lgamma(a + n), logA = std::log(a);
      const double* row = whole.Row(n);
      for (int m = top + 1; m <= n; ++m)
        ASSERT_EQ(std::exp(base + m * logA + row[m]), 0.0) << a << " " << n << " " << m;
      if (a <= 4.0 && n >= 1000) {
        EXPECT_LT(top, 400) << a << " " << n;  // long rows need few columns
      }
    }
  }
  EXPECT_EQ(TableDrawColumns(0.0, 100), 100);  // no bound: the whole row
}

TEST(HdpSampler, MemoryFollowsTheTokensNotTheLongestDocument) {
  // One document of 30,000 tokens: a whole Stirling table up to its topic
  // counts would take gigabytes; the caches stay at a few megabytes.
  std::vector<std::pair<int, int>> doc;
  for (int w = 0; w < 300; ++w) doc.push_back({w, 100});
  Corpus c = MakeCorpus({doc});
  auto rng = MakeRng(9);
  HdpSampler s(0.5, 1.0, 1.0, c.size_vocab, rng.get());
  s.SetupDocStates(c);
  s.Sweep(false, false);
  for (int i = 0; i < 3; ++i) {
    s.Sweep(true, true);
    s.Compact();
  }
  int largest = 0;
  for (int k = 0; k < s.state().num_topics; ++k) largest = std::max(largest, s.DocTopicCount(k, 0));
  EXPECT_GT(largest, 2000);
  EXPECT_LT(s.CacheBytes(), 32u << 20);
  CheckInvariants(s, true);
}

TEST(HdpSampler, FirstTokenOfAnEmptyModelFoundsTopicZero) {
  Corpus c = MakeCorpus({{{3, 2}}, {{1, 1}}});
  auto rng = MakeRng(3);
  HdpSampler s(0.01, 1.0, 1.0, c.size_vocab, rng.get());
  s.SetupDocStates(c);
  s.SampleSticks();
  EXPECT_DOUBLE_EQ(s.state().pi_left, 1.0);  // K = 0: all mass left
  EXPECT_EQ(s.state().num_topics, 0);
  DocState& ds = s.doc_states()[0];
  EXPECT_EQ(s.SampleToken(ds, ds.tokens[0], false), 0);
  EXPECT_EQ(s.state().num_topics, 1);
  EXPECT_EQ(s.state().topic_counts[0], 1);
  EXPECT_GT(s.state().pi[0], 0.0);
  EXPECT_NEAR(s.state().pi[0] + s.state().pi_left, 1.0, 1e-12);
}

TEST(HdpSampler, TablesOfSmallCountsAreTheCounts) {
  Corpus c = MakeCorpus({{{0, 1}, {1, 1}}});
  auto rng = MakeRng(4);
  HdpSampler s(0.01, 1.0, 1.0, c.size_vocab, rng.get());
  s.SetupDocStates(c);
  s.SampleSticks();
  s.UpdateToken(0, 0, 0, +1);  // topic 0 gets one token, topic 1 founded and emptied again
  s.UpdateToken(0, 1, 1, +1);
  s.UpdateToken(0, 1, 1, -1);
  ASSERT_EQ(s.state().num_topics, 2);
  s.SampleTables(s.doc_states()[0]);
  EXPECT_EQ(s.DocTopicTables(0, 0), 1);
  EXPECT_EQ(s.DocTopicTables(1, 0), 0);
  EXPECT_EQ(s.state().topic_tables[0], 1);
  EXPECT_EQ(s.state().topic_tables[1], 0);
}

TEST(HdpSampler, SweepsKeepEveryCacheInStep) {
  Corpus c = SmallCorpus();
  auto rng = MakeRng(11);
  HdpSampler s(0.05, 1.0, 1.0, c.size_vocab, rng.get());
  s.SetupDocStates(c);
  EXPECT_EQ(s.Sweep(false, false), c.num_total_words);  // every token counts as changed
  CheckInvariants(s, true);
  for (int i = 0; i < 5; ++i) {
    s.Sweep(true, true);
    CheckInvariants(s, true);
    s.Likelihood();
    s.Compact();
    CheckInvariants(s, true);
    for (int k = 0; k < s.state().num_topics; ++k) EXPECT_GT(s.state().topic_counts[k], 0);
    s.SampleGamma(1.0, 1.0);
    s.SampleAlpha(1.0, 1.0);
    EXPECT_GT(s.state().gamma, 0.0);
    EXPECT_GT(s.state().alpha, 0.0);
    EXPECT_TRUE(std::isfinite(s.state().alpha));
  }
  // The empty document keeps its (empty) token array and takes part in every loop.
  bool foundEmpty = false;
  for (const DocState& ds : s.doc_states()) foundEmpty |= ds.tokens.empty() && ds.length == 0;
  EXPECT_TRUE(foundEmpty);
}

TEST(HdpSampler, CapacityGrowsToTwiceKPlusOne) {
  // 120 documents of distinct words; assigning each to its own topic passes 100 slots.
  std::vector<std::vector<std::pair<int, int>>> docs;
  for (int d = 0; d < 120; ++d) docs.push_back({{d, 1}});
  Corpus c = MakeCorpus(docs);
  auto rng = MakeRng(5);
  HdpSampler s(0.01, 1.0, 1.0, c.size_vocab, rng.get());
  s.SetupDocStates(c);
  s.SampleSticks();
  EXPECT_EQ(s.capacity(), 100);
  for (int d = 0; d < 120; ++d) {
    s.doc_states()[d].tokens[0].topic = d;
    s.UpdateToken(d, d, d, +1);
    if (d == 98) {
      EXPECT_EQ(s.capacity(), 100);
    }
  }
  EXPECT_EQ(s.capacity(), 201);  // grown once, when K reached 100
  for (DocState& ds : s.doc_states()) s.SampleTables(ds);
  CheckInvariants(s, true);
}

TEST(HdpSampler, CompactionMapsSurvivorsDownInOrder) {
  // Five documents, document i holding two tokens of word i, each on topic i.
  Corpus c = MakeCorpus({{{0, 2}}, {{1, 2}}, {{2, 2}}, {{3, 2}}, {{4, 2}}});
  auto rng = MakeRng(7);
  HdpSampler s(0.01, 1.0, 1.0, c.size_vocab, rng.get());
  s.SetupDocStates(c);
  s.SampleSticks();
  for (int d = 0; d < 5; ++d)
    for (Token& t : s.doc_states()[d].tokens) {
      t.topic = d;
      s.UpdateToken(d, t.word, d, +1);
    }
  ASSERT_EQ(s.state().num_topics, 5);
  // Topics 1 and 3 lose all their tokens (to topics 0 and 2).
  for (int d : {1, 3})
    for (Token& t : s.doc_states()[d].tokens) {
      s.UpdateToken(d, t.word, t.topic, -1);
      t.topic = d - 1;
      s.UpdateToken(d, t.word, t.topic, +1);
    }
  for (DocState& ds : s.doc_states()) s.SampleTables(ds);
  const std::vector<double> piBefore(s.state().pi.begin(), s.state().pi.begin() + 5);
  const double before = s.Likelihood();  // five slots, two of them empty

  s.Compact();
  EXPECT_EQ(s.LastCompactionMap(), (std::vector<int32_t>{0, -1, 1, -1, 2}));
  EXPECT_EQ(s.state().num_topics, 3);
  EXPECT_EQ(s.state().topic_counts[0], 4);
  EXPECT_EQ(s.state().topic_counts[1], 4);
  EXPECT_EQ(s.state().topic_counts[2], 2);
  EXPECT_EQ(s.state().pi[1], piBefore[2]);
  EXPECT_EQ(s.state().pi[2], piBefore[4]);
  EXPECT_EQ(s.doc_states()[4].tokens[0].topic, 2);
  EXPECT_EQ(s.doc_states()[3].tokens[0].topic, 1);
  EXPECT_EQ(s.DocTopicCount(2, 4), 2);
  EXPECT_EQ(s.DocTopics(4), (std::vector<int32_t>{2}));
  EXPECT_EQ(s.state().word_topics[4][0].topic, 2);
  CheckInvariants(s, true);
  // The empty slots contributed nothing: the same state gives the same likelihood.
  EXPECT_EQ(s.Likelihood(), before);

  // Nothing to remove: the map is the identity and nothing moves.
  s.Compact();
  EXPECT_EQ(s.LastCompactionMap(), (std::vector<int32_t>{0, 1, 2}));
  EXPECT_EQ(s.state().num_topics, 3);
}

TEST(HdpSampler, LikelihoodOfASmallStateByHand) {
  // One document of two tokens of word 0 on topic 0; V = 2.
  Corpus c = MakeCorpus({{{0, 2}}, {{1, 0}}});
  auto rng = MakeRng(9);
  const double eta = 0.5, alpha = 2.0;
  HdpSampler s(eta, 1.0, alpha, c.size_vocab, rng.get());
  s.SetupDocStates(c);
  s.SampleSticks();
  for (Token& t : s.doc_states()[0].tokens) {
    t.topic = 0;
    s.UpdateToken(0, 0, 0, +1);
  }
  const double pi0 = s.state().pi[0];
  double expect = 2 * std::lgamma(alpha);
  expect -= std::lgamma(alpha + 2);
  expect += std::lgamma(alpha * pi0 + 2) - std::lgamma(alpha * pi0);
  expect -= std::lgamma(alpha + 0);
  expect += std::lgamma(2 * eta) - std::lgamma(2 + 2 * eta);
  expect += std::lgamma(2 + eta) - std::lgamma(eta);
  EXPECT_NEAR(s.Likelihood(), expect, 1e-9);
}

TEST(HdpSampler, SameSeedSameDraws) {
  auto run = [](unsigned long seed) {
    Corpus c = SmallCorpus();
    auto rng = MakeRng(seed);
    HdpSampler s(0.05, 1.0, 1.0, c.size_vocab, rng.get());
    s.SetupDocStates(c);
    s.Sweep(false, false);
    for (int i = 0; i < 3; ++i) {
      s.Sweep(true, true);
      s.Compact();
      s.SampleGamma(1, 1);
      s.SampleAlpha(1, 1);
    }
    std::vector<int32_t> topics;
    for (const DocState& ds : s.doc_states())
      for (const Token& t : ds.tokens) topics.push_back(t.topic * 1000 + ds.doc_id);
    topics.push_back(static_cast<int32_t>(s.state().alpha * 1e6));
    return topics;
  };
  EXPECT_EQ(run(21), run(21));
  EXPECT_NE(run(21), run(22));
}

TEST(HdpSampler, ShuffleIsThePermutationOfGsl) {
  for (size_t n : {0u, 1u, 2u, 7u, 100u}) {
    std::vector<int> a(n), b(n);
    std::iota(a.begin(), a.end(), 0);
    b = a;
    auto r1 = MakeRng(42), r2 = MakeRng(42);
    GslShuffle(r1.get(), a.data(), a.size());
    if (n > 0) gsl_ran_shuffle(r2.get(), b.data(), b.size(), sizeof(int));
    EXPECT_EQ(a, b) << n;
    EXPECT_EQ(gsl_rng_get(r1.get()), gsl_rng_get(r2.get())) << n;  // the same number of draws
  }
}
