// The HDP sampler on generated corpora of many shapes - documents of 1 to
// 50,000 tokens, vocabularies of 10 to 100,000 words, empty documents, topic
// counts around the Stirling cache's row limits, many new topics - for many
// seeds, with and without hyperparameter sampling. Every step of the run
// frame is followed by the check of all caches against the token topics; the
// sanitized build runs this too, where a stray index is a report.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "hdp/hdp_output.h"
#include "hdp/hdp_sampler.h"
#include "hdp_sampler_check.h"
#include "test_support.h"

using namespace vardex::hdp;
using vardex::test::CheckInvariants;
using vardex::test::MakeRng;

namespace {

struct Shape {
  const char* name;
  int docs;
  int minLen, maxLen;  // tokens per document, log-uniform in between
  int vocab;           // V; the last word always occurs once, so V is exact
  double skew;         // word w = V * u^skew: 1 uniform, larger piles onto the first words
  int emptyDocs;       // documents without tokens, spread among the others
  double eta, gamma, alpha;
  double priorA, priorB;  // shape and scale of the priors of gamma and alpha
  int seeds;
  int sweeps;
};

// Documents as (word, count) entries in the order an LDA-C file lists them.
std::vector<std::vector<std::pair<int, int>>> Generate(const Shape& s, unsigned seed) {
  std::mt19937_64 gen(seed * 7919u + 17u);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<std::vector<std::pair<int, int>>> docs;
  const double logLo = std::log(static_cast<double>(s.minLen)), logHi = std::log(static_cast<double>(s.maxLen));
  std::vector<int> counts(static_cast<size_t>(s.vocab));
  std::vector<int> used;
  for (int d = 0; d < s.docs; ++d) {
    const int len =
        std::clamp(static_cast<int>(std::lround(std::exp(logLo + (logHi - logLo) * unit(gen)))), s.minLen, s.maxLen);
    used.clear();
    for (int i = 0; i < len; ++i) {
      const int w = std::min(s.vocab - 1, static_cast<int>(s.vocab * std::pow(unit(gen), s.skew)));
      if (counts[w]++ == 0) used.push_back(w);
    }
    std::vector<std::pair<int, int>> entries;
    for (int w : used) {
      entries.push_back({w, counts[w]});
      counts[w] = 0;
    }
    docs.push_back(std::move(entries));
  }
  docs.push_back({{s.vocab - 1, 1}});
  for (int e = 0; e < s.emptyDocs; ++e) {
    const size_t at = static_cast<size_t>(gen() % (docs.size() + 1));
    docs.insert(docs.begin() + static_cast<std::ptrdiff_t>(at), std::vector<std::pair<int, int>>{});
  }
  return docs;
}

// The sticks and the smoothing weights: each weight is alpha pi_k / (n_k +
// V eta) as the last change of topic k left it; after a sweep (`sums`) the
// running sums of the smoothing and of every document's weights agree with
// the weights. The compaction drops topics without touching those sums: the
// next sweep's stick resampling makes them anew before any draw.
void CheckSticksAndSmoothing(const HdpSampler& s, bool sums) {
  const HdpState& st = s.state();
  double piSum = st.pi_left, smoothSum = 0;
  EXPECT_TRUE(st.pi_left >= 0 && st.pi_left <= 1) << st.pi_left;
  for (int k = 0; k < st.num_topics; ++k) {
    ASSERT_TRUE(st.pi[k] >= 0 && st.pi[k] <= 1) << "topic " << k << " pi " << st.pi[k];
    piSum += st.pi[k];
    const double expect = st.alpha * st.pi[k] / (st.topic_counts[k] + st.size_vocab * st.eta);
    EXPECT_EQ(s.Smooth(k), expect) << "topic " << k;
    smoothSum += s.Smooth(k);
  }
  EXPECT_LE(piSum, 1 + 1e-9);  // less than 1 when the compaction dropped topics
  if (!sums) return;
  EXPECT_NEAR(s.SmoothSum(), smoothSum, 1e-9 * (1 + smoothSum));
  for (int d = 0; d < s.num_docs(); ++d) {
    double sum = 0;
    for (int k : s.DocTopics(d)) sum += s.DocTopicWeight(k, d);
    EXPECT_NEAR(s.DocWeightSum(d), sum, 1e-9 * (1 + sum)) << "document " << d;
  }
}

// The run frame's calls in its order, with every check after every step.
void RunShape(const Shape& shape, unsigned seed, bool hyper, const vardex::test::TempDir& dir) {
  SCOPED_TRACE(std::string(shape.name) + ", seed " + std::to_string(seed) + (hyper ? ", hyper" : ""));
  const Corpus corpus = vardex::test::MakeCorpus(Generate(shape, seed));
  ASSERT_EQ(corpus.size_vocab, shape.vocab);
  auto rng = MakeRng(seed);
  HdpSampler s(shape.eta, shape.gamma, shape.alpha, corpus.size_vocab, rng.get());
  s.SetupDocStates(corpus);
  EXPECT_EQ(s.Sweep(false, false), corpus.num_total_words);
  ASSERT_NO_FATAL_FAILURE(CheckInvariants(s, true));
  for (int sweep = 1; sweep <= shape.sweeps; ++sweep) {
    s.Sweep(true, true);
    ASSERT_NO_FATAL_FAILURE(CheckInvariants(s, true));
    ASSERT_NO_FATAL_FAILURE(CheckSticksAndSmoothing(s, true));
    const double likelihood = s.Likelihood();
    EXPECT_TRUE(std::isfinite(likelihood)) << likelihood;
    EXPECT_LT(likelihood, 0);
    const int before = s.state().num_topics;
    s.Compact();
    ASSERT_NO_FATAL_FAILURE(CheckInvariants(s, true));
    ASSERT_EQ(static_cast<int>(s.LastCompactionMap().size()), before);
    for (int k = 0; k < s.state().num_topics; ++k) ASSERT_GT(s.state().topic_counts[k], 0) << "topic " << k;
    ASSERT_NO_FATAL_FAILURE(CheckSticksAndSmoothing(s, false));
    if (hyper) {
      s.SampleGamma(shape.priorA, shape.priorB);
      s.SampleAlpha(shape.priorA, shape.priorB);
      const double g = s.state().gamma, a = s.state().alpha;
      ASSERT_TRUE(std::isfinite(g) && g > 0) << "gamma " << g;
      ASSERT_TRUE(std::isfinite(a) && a > 0) << "alpha " << a;
    }
  }
  // The final snapshot of the state, where its files stay small.
  HdpState& st = s.state();
  if (static_cast<int64_t>(st.num_topics) * st.size_vocab > 2'000'000) return;
  st.num_docs = s.num_docs();
  st.doc_states = &s.doc_states();
  const std::string base = dir.file("final");
  ASSERT_TRUE(WriteSnapshot(st, base, true));
  int64_t tokens = 0;
  int32_t longest = 0;
  for (int k = 0; k < st.num_topics; ++k) {
    tokens += st.topic_counts[k];
    longest = std::max(longest, st.topic_counts[k]);
  }
  EXPECT_EQ(tokens, corpus.num_total_words);
  const std::string table = vardex::test::ReadFile(base + ".ds.csv");
  EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 1 + longest);
}

// Spread over the seeds of every shape: enough runs to meet each rare path,
// few sweeps each, so that the sanitized build runs it in seconds.
const Shape kShapes[] = {
    // name                               docs   len            V  skew  empty  eta   gamma alpha  priors   seeds sweeps
    {"single tokens, 10 words", 300, 1, 1, 10, 1.0, 0, 0.01, 1.0, 1.0, 1.0, 1.0, 8, 4},
    {"short documents, 100,000 words", 400, 1, 40, 100000, 1.0, 0, 0.01, 1.0, 1.0, 1.0, 1.0, 4, 3},
    {"one document of 50,000 tokens", 1, 50000, 50000, 10, 1.0, 0, 0.01, 1.0, 1.0, 1.0, 1.0, 2, 2},
    {"1 to 50,000 tokens, 2,000 words", 10, 1, 50000, 2000, 3.0, 2, 0.05, 1.0, 1.0, 1.0, 1.0, 2, 2},
    {"topic counts near 1,024", 16, 1040, 1090, 1000, 60.0, 0, 0.01, 1.0, 1.0, 1.0, 1.0, 10, 2},
    {"long documents, Zipf words", 40, 500, 5000, 20000, 4.0, 3, 0.01, 1.0, 1.0, 1.0, 1.0, 2, 2},
    {"many new topics", 500, 1, 8, 5000, 1.0, 5, 0.01, 40.0, 10.0, 1.0, 1.0, 4, 3},
    {"weak priors, small eta", 120, 5, 300, 300, 2.0, 10, 0.001, 0.2, 0.1, 0.5, 2.0, 8, 3},
    {"strong smoothing, large alpha", 100, 2, 200, 50, 1.0, 1, 2.0, 5.0, 50.0, 2.0, 5.0, 6, 3},
};

class HdpShapes : public ::testing::TestWithParam<bool> {};

TEST_P(HdpShapes, EveryCacheStaysInStepOnEveryShape) {
  const bool hyper = GetParam();
  vardex::test::TempDir dir;
  for (const Shape& shape : kShapes)
    for (int i = 0; i < shape.seeds; ++i) {
      RunShape(shape, 1000u + static_cast<unsigned>(i) * 37u + (hyper ? 1u : 0u), hyper, dir);
      if (HasFatalFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(Hyper, HdpShapes, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& info) {
  return info.param ? std::string("Sampled") : std::string("Fixed");
});

// A document with one word 1,040 times (and a vocabulary of 1,000, so that
// new topics are rare): its first sweep draws the tables of a topic with
// more tokens than the Stirling cache keeps whole rows for, but fewer than
// reach its first checkpoint - the row that crashed the first sweep of a
// real corpus for some seeds.
TEST(HdpShapes, ATopicJustAboveTheWholeStirlingRows) {
  for (unsigned seed = 1; seed <= 8; ++seed) {
    SCOPED_TRACE(seed);
    const Corpus corpus = vardex::test::MakeCorpus({{{0, 1040}}, {{999, 1}}});
    auto rng = MakeRng(seed);
    HdpSampler s(0.01, 1.0, 1.0, corpus.size_vocab, rng.get());
    s.SetupDocStates(corpus);
    s.Sweep(false, false);
    ASSERT_NO_FATAL_FAILURE(CheckInvariants(s, true));
    int32_t largest = 0;
    for (int k = 0; k < s.state().num_topics; ++k) largest = std::max(largest, s.DocTopicCount(k, 0));
    EXPECT_GT(largest, 1024);
    s.Sweep(true, true);
    ASSERT_NO_FATAL_FAILURE(CheckInvariants(s, true));
  }
}

}  // namespace
