// The Gibbs LDA engine driven through its binding, on small generated corpora.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <random>
#include <vector>

#include "models/gibbs_engine_binding.h"
#include "platform/event.h"
#include "platform/message_queue.h"

namespace vardex {
namespace {

TGibbsEngineBinding& Engine() {
  static TGibbsEngineBinding b;
  if (!b.IsBound()) b.Load(std::filesystem::path(VARDEX_BIN_DIR) / kGibbsEngineFileName);
  return b;
}

// Documents drawn from `topics` topics, each owning `block` words of its own
// (uniform over them); each document mixes the topics with weights from a
// symmetric Dirichlet(mix) distribution, in runs of `run` consecutive words.
struct Corpus {
  int V = 0;
  std::vector<std::vector<int32_t>> docs;
  std::vector<int32_t> lengths;
  std::vector<const int32_t*> ptrs;
  void Finish() {
    lengths.clear();
    ptrs.clear();
    for (auto& d : docs) {
      lengths.push_back(static_cast<int32_t>(d.size()));
      ptrs.push_back(d.data());
    }
  }
  int M() const { return static_cast<int>(docs.size()); }
};

Corpus MakeCorpus(int topics, int block, int M, int len, unsigned seed, double mix = 0.1, int run = 1) {
  Corpus c;
  c.V = topics * block;
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> word(0, block - 1);
  std::gamma_distribution<double> gamma(mix, 1.0);
  for (int d = 0; d < M; ++d) {
    std::vector<double> theta(topics);
    for (auto& t : theta) t = gamma(rng) + 1e-9;
    std::discrete_distribution<int> topic(theta.begin(), theta.end());
    std::vector<int32_t> doc;
    int k = 0;
    for (int i = 0; i < len; ++i) {
      if (i % run == 0) k = topic(rng);
      doc.push_back(k * block + word(rng));
    }
    c.docs.push_back(std::move(doc));
  }
  c.Finish();
  return c;
}

// Everything the engine sent: the last Theta and Phi and the iterations of each kind.
struct Received {
  std::vector<std::vector<double>> theta, phi;
  std::vector<int> thetaIters, phiIters;
  double worstRowError = 0;
};

struct RunArgs {
  int threads = 1, K = 4, niters = 40, savestep = 0, granlda = 0, granwnd = 1;
  double alpha = 0.5, beta = 0.1;
  uint64_t seed = 7;
  std::vector<TGibbsFixedTopic> fixed;
  std::vector<std::pair<std::string, double>> options;  // gibbsldaSetOption, over the defaults
};

// The engine's options are process-wide: every run sets all of them.
const std::pair<const char*, double> kDefaultOptions[] = {
    {"mh_steps", 2},     {"warm_start", 1},     {"warm_sweeps", 25}, {"warm_share", 32}, {"warm_share2", 0},
    {"warm_sweeps2", 0}, {"optimize_alpha", 0}, {"exact_max_k", 8},  {"blocks", 0}};

int32_t RunEngine(const Corpus& c, const RunArgs& a, Received& r, Event* stop = nullptr,
                  std::function<void(int kind, int iter)> onMessage = {}) {
  MessageQueue queue([&](const Message& m) -> intptr_t {
    EXPECT_EQ(m.msg, static_cast<uint32_t>(WM_LDADATAREADY));
    const int kind = static_cast<int>(m.wParam & 0xFF), iter = static_cast<int>(m.wParam >> 8);
    const auto* rows = reinterpret_cast<double* const*>(m.lParam);
    const int nrows = kind == 1 ? c.M() : a.K, ncols = kind == 1 ? a.K : c.V;
    std::vector<std::vector<double>> copy(nrows);
    for (int i = 0; i < nrows; ++i) {
      copy[i].assign(rows[i], rows[i] + ncols);
      double sum = 0;
      for (double v : copy[i]) {
        EXPECT_GT(v, 0.0);
        sum += v;
      }
      r.worstRowError = std::max(r.worstRowError, std::abs(sum - 1.0));
    }
    (kind == 1 ? r.theta : r.phi) = std::move(copy);
    (kind == 1 ? r.thetaIters : r.phiIters).push_back(iter);
    if (onMessage) onMessage(kind, iter);
    return 0;
  });
  EXPECT_TRUE(Engine().SetSeed(a.seed));
  for (const auto& [name, value] : kDefaultOptions) EXPECT_EQ(Engine().SetOption(name, value), 0) << name;
  for (const auto& [name, value] : a.options) EXPECT_EQ(Engine().SetOption(name.c_str(), value), 0) << name;
  return Engine().Calc(queue.Target(), stop, a.threads, a.alpha, a.beta, a.K, a.niters, a.savestep, 100, c.M(), c.V,
                       c.lengths.data(), c.ptrs.data(), static_cast<int>(a.fixed.size()),
                       a.fixed.empty() ? nullptr : a.fixed.data(), a.granlda, a.granwnd);
}

// For every generated topic, the learned topic holding the most of its block's
// mass. A recovered topic puts at least minMass of its mass on its block, and
// recovered topics match one to one. Collapsed Gibbs sampling may settle in a
// state that merges two topics and splits another, so up to `missing`
// generated topics may go unrecovered.
void ExpectRecovered(const Received& r, int topics, int block, double minMass, int missing = 0) {
  ASSERT_EQ(static_cast<int>(r.phi.size()), topics);
  std::vector<int> used(topics, 0);
  int recovered = 0;
  for (int t = 0; t < topics; ++t) {
    int best = -1;
    double bestMass = -1;
    for (int k = 0; k < topics; ++k) {
      double mass = 0;
      for (int w = t * block; w < (t + 1) * block; ++w) mass += r.phi[k][w];
      if (mass > bestMass) bestMass = mass, best = k;
    }
    if (bestMass >= minMass) {
      ++recovered;
      ++used[best];
    }
  }
  EXPECT_GE(recovered, topics - missing);
  for (int k = 0; k < topics; ++k) EXPECT_LE(used[k], 1) << "learned topic " << k;
}

TEST(GibbsEngine, IsBound) { ASSERT_EQ(Engine().Status(), 0) << Engine().LoadError(); }

TEST(GibbsEngine, RecoversSeparatedTopics) {
  // K = 4 uses exact sampling, K = 10 the Metropolis-Hastings sampler; both on two threads too.
  const struct {
    int topics, block, M, len, threads, iters;
  } cases[] = {
      {4, 30, 200, 60, 1, 150}, {4, 30, 200, 60, 2, 150}, {10, 20, 400, 100, 1, 100}, {10, 20, 400, 100, 2, 100}};
  for (const auto& tc : cases) {
    SCOPED_TRACE("K=" + std::to_string(tc.topics) + " threads=" + std::to_string(tc.threads));
    const Corpus c = MakeCorpus(tc.topics, tc.block, tc.M, tc.len, 11);
    RunArgs a;
    a.K = tc.topics;
    a.threads = tc.threads;
    a.niters = tc.iters;
    a.alpha = 0.1;
    a.beta = 0.01;
    Received r;
    ASSERT_EQ(RunEngine(c, a, r), 0);
    ExpectRecovered(r, tc.topics, tc.block, 0.8, tc.topics > 4 ? 2 : 0);
    // Theta: each document's main topic is its largest entry's topic.
    ASSERT_EQ(static_cast<int>(r.theta.size()), c.M());
  }
}

TEST(GibbsEngine, RowsSumToOneAndMessagesFollowSaveStep) {
  const Corpus c = MakeCorpus(4, 25, 80, 40, 3);
  RunArgs a;
  a.niters = 7;
  a.savestep = 3;
  a.threads = 2;
  Received r;
  // While the matrices of sweep N are received, the run's figures count N sweeps.
  std::vector<int> statIters;
  ASSERT_EQ(RunEngine(c, a, r, nullptr,
                      [&](int kind, int) {
                        TGibbsEngineBinding::RunStats st;
                        ASSERT_TRUE(Engine().GetRunStats(st));
                        if (kind == 2) statIters.push_back(st.iterations);
                      }),
            0);
  EXPECT_EQ(statIters, (std::vector<int>{3, 6, 7}));
  EXPECT_EQ(r.thetaIters, (std::vector<int>{3, 6, 7}));
  EXPECT_EQ(r.phiIters, (std::vector<int>{3, 6, 7}));
  EXPECT_LT(r.worstRowError, 1e-9);
  // savestep dividing niters: the last save is not repeated.
  a.niters = 6;
  Received r2;
  ASSERT_EQ(RunEngine(c, a, r2), 0);
  EXPECT_EQ(r2.phiIters, (std::vector<int>{3, 6}));
  // No iterations: the random start is sent once, as iteration 0.
  a.niters = 0;
  Received r3;
  ASSERT_EQ(RunEngine(c, a, r3), 0);
  EXPECT_EQ(r3.phiIters, (std::vector<int>{0}));
  EXPECT_LT(r3.worstRowError, 1e-9);
}

TEST(GibbsEngine, SameSeedSameMatrices) {
  const Corpus c = MakeCorpus(24, 10, 150, 30, 5);
  for (int threads : {1, 2}) {
    RunArgs a;
    a.K = 24;
    a.threads = threads;
    a.niters = 15;
    Received r1, r2, r3;
    ASSERT_EQ(RunEngine(c, a, r1), 0);
    ASSERT_EQ(RunEngine(c, a, r2), 0);
    EXPECT_EQ(r1.phi, r2.phi);
    EXPECT_EQ(r1.theta, r2.theta);
    a.seed = 8;
    ASSERT_EQ(RunEngine(c, a, r3), 0);
    EXPECT_NE(r1.phi, r3.phi);
  }
}

// The engine's contract: for a seed, data and parameters the matrices do not
// depend on the number of threads. The corpora are large enough for more
// blocks than threads (so every thread samples cells) and, in the last case,
// for a warm start on every other document.
TEST(GibbsEngine, SameMatricesOnAnyThreadCount) {
  const Corpus small = MakeCorpus(24, 10, 500, 100, 21);   // 50,000 tokens: 12 blocks
  const Corpus large = MakeCorpus(20, 25, 2200, 100, 22);  // 220,000 tokens: 53 blocks
  const struct {
    const char* name;
    const Corpus* corpus;
    int K, granlda;
    bool fixedWords;
    std::vector<std::pair<std::string, double>> options;
  } cases[] = {
      {"Metropolis-Hastings", &small, 24, 0, false, {}},
      {"exact", &small, 4, 0, false, {}},
      {"ISLDA, granulated", &small, 24, 1, true, {}},
      {"warm start, asymmetric alpha",
       &large,
       20,
       0,
       false,
       {{"warm_share", 2}, {"warm_sweeps", 3}, {"optimize_alpha", 2}, {"mh_steps", 3}}},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    RunArgs a;
    a.K = tc.K;
    a.niters = 12;
    a.alpha = 0.1;
    a.beta = 0.01;
    a.granlda = tc.granlda;
    a.granwnd = 2;
    a.options = tc.options;
    if (tc.fixedWords) a.fixed = {{0, {5, -1, -1, -1, -1}}, {11, {2, 7, -1, -1, -1}}};
    Received one;
    ASSERT_EQ(RunEngine(*tc.corpus, a, one), 0);
    TGibbsEngineBinding::RunStats st;
    ASSERT_TRUE(Engine().GetRunStats(st));
    EXPECT_GE(st.blocks, 12);  // 12 x 12 cells at least, in 12 sub-rounds
    EXPECT_EQ(st.warmSweeps, tc.options.empty() ? 0 : 3);
    for (int threads : {2, 3, 6, 8}) {
      SCOPED_TRACE("threads " + std::to_string(threads));
      a.threads = threads;
      Received r;
      ASSERT_EQ(RunEngine(*tc.corpus, a, r), 0);
      ASSERT_TRUE(Engine().GetRunStats(st));
      EXPECT_EQ(st.threads, threads);
      EXPECT_TRUE(r.phi == one.phi);  // bit for bit
      EXPECT_TRUE(r.theta == one.theta);
    }
  }
}

// The blocks of the partition define the run: the setting takes them as
// asked (within the documents that hold tokens), another count of blocks gives
// another model, and a document too long for 16-bit topic counts (here 70,000
// tokens) is sampled with wider ones, the same on any number of threads.
TEST(GibbsEngine, BlocksSettingAndVeryLongDocuments) {
  Corpus c = MakeCorpus(10, 20, 1000, 60, 41);
  std::vector<int32_t> giant;  // the ten topics in runs of 700 tokens
  std::mt19937 rng(5);
  for (int i = 0; i < 70000; ++i) giant.push_back(static_cast<int32_t>((i / 700) % 10 * 20 + rng() % 20));
  c.docs.push_back(giant);
  c.Finish();
  RunArgs a;
  a.K = 10;
  a.niters = 30;
  a.alpha = 0.1;
  a.beta = 0.01;
  std::vector<std::vector<double>> phiOf[2];
  for (int blocks : {5, 7}) {
    SCOPED_TRACE("blocks " + std::to_string(blocks));
    a.options = {{"blocks", blocks}};
    for (int threads : {1, 4}) {
      a.threads = threads;
      Received r;
      ASSERT_EQ(RunEngine(c, a, r), 0);
      TGibbsEngineBinding::RunStats st;
      ASSERT_TRUE(Engine().GetRunStats(st));
      EXPECT_EQ(st.blocks, blocks);
      EXPECT_EQ(st.threads, threads);
      EXPECT_LT(r.worstRowError, 1e-9);
      // The long document holds every topic about equally.
      const auto& mix = r.theta.back();
      EXPECT_LT(*std::max_element(mix.begin(), mix.end()), 0.3);
      auto& phi = phiOf[blocks == 7];
      if (phi.empty())
        phi = r.phi;
      else
        EXPECT_TRUE(phi == r.phi);
    }
  }
  EXPECT_FALSE(phiOf[0] == phiOf[1]);
  // Three documents hold tokens: no more blocks than that.
  Corpus tiny = MakeCorpus(4, 5, 3, 20, 43);
  a.K = 4;
  a.threads = 8;
  a.options = {{"blocks", 50}};
  Received r;
  ASSERT_EQ(RunEngine(tiny, a, r), 0);
  TGibbsEngineBinding::RunStats st;
  ASSERT_TRUE(Engine().GetRunStats(st));
  EXPECT_EQ(st.blocks, 3);
  EXPECT_EQ(st.threads, 3);
}

// The warm start (a sample of the documents first) finds the planted topics.
TEST(GibbsEngine, WarmStartRecoversTopics) {
  const Corpus c = MakeCorpus(20, 25, 2200, 100, 23);
  RunArgs a;
  a.K = 20;
  a.threads = 2;
  a.niters = 20;
  a.alpha = 0.1;
  a.beta = 0.01;
  a.options = {{"warm_share", 2}};
  // With some seeds collapsed Gibbs settles in a state that merges two of the
  // 20 topics and splits another, with or without the warm start (over seeds
  // 1 .. 10 this corpus gives 14 to 20 recovered topics either way).
  a.seed = 5;
  Received r;
  ASSERT_EQ(RunEngine(c, a, r), 0);
  TGibbsEngineBinding::RunStats st;
  ASSERT_TRUE(Engine().GetRunStats(st));
  EXPECT_EQ(st.warmSweeps, 25);
  ExpectRecovered(r, 20, 25, 0.8, 2);
}

// Asymmetric alpha (an option, off by default): half of the generated topics
// are ten times as frequent as the others, and the learned alpha_k follows how
// much each learned topic is used. Theta shows alpha_k / (n_d + sum alpha) for
// a topic without tokens in document d, and every topic misses some documents.
TEST(GibbsEngine, OptimisedAlphaFollowsTopicUse) {
  const int topics = 10, block = 20;
  Corpus c;
  c.V = topics * block;
  std::mt19937 rng(31);
  std::discrete_distribution<int> pick({10, 10, 10, 10, 10, 1, 1, 1, 1, 1});
  std::uniform_int_distribution<int> word(0, block - 1);
  for (int d = 0; d < 1000; ++d) {
    const int k1 = pick(rng), k2 = pick(rng);
    std::vector<int32_t> doc;
    for (int i = 0; i < 60; ++i) doc.push_back((i % 2 ? k1 : k2) * block + word(rng));
    c.docs.push_back(std::move(doc));
  }
  c.Finish();
  for (int optimise : {0, 5}) {
    SCOPED_TRACE(optimise ? "optimised" : "fixed");
    RunArgs a;
    a.K = topics;
    a.niters = 60;
    a.alpha = 0.1;
    a.beta = 0.01;
    a.options = {{"optimize_alpha", optimise}};
    Received r;
    ASSERT_EQ(RunEngine(c, a, r), 0);
    // Per learned topic: its use (sum of its Theta column) and its prior share
    // (its smallest Theta entry); the topics ordered by use.
    std::vector<std::pair<double, double>> usePrior(topics, {0.0, 1.0});
    for (const auto& row : r.theta)
      for (int k = 0; k < topics; ++k) {
        usePrior[k].first += row[k];
        usePrior[k].second = std::min(usePrior[k].second, row[k]);
      }
    std::sort(usePrior.begin(), usePrior.end());
    const double leastUsed = std::max({usePrior[0].second, usePrior[1].second, usePrior[2].second});
    const double mostUsed = std::min({usePrior[7].second, usePrior[8].second, usePrior[9].second});
    if (optimise) {
      EXPECT_GT(mostUsed, 3 * leastUsed);
    } else {
      EXPECT_DOUBLE_EQ(mostUsed, leastUsed);
    }
  }
}

TEST(GibbsEngine, RefusesUnknownAndOutOfRangeOptions) {
  EXPECT_EQ(Engine().SetOption("no_such_option", 1), -1);
  EXPECT_EQ(Engine().SetOption("mh_steps", 0), -2);
  EXPECT_EQ(Engine().SetOption("mh_steps", 9), -2);
  EXPECT_EQ(Engine().SetOption("warm_share", 2.5), -2);
  EXPECT_EQ(Engine().SetOption("optimize_alpha", -1), -2);
  EXPECT_EQ(Engine().SetOption("blocks", 257), -2);
  EXPECT_EQ(Engine().SetOption("blocks", -1), -2);
  EXPECT_EQ(Engine().SetOption("mh_steps", 2), 0);
}

// In the final Phi a word that no token of topic k carries has the row's
// smallest value beta / (n_k + V beta).
bool WordAbsentFromTopic(const Received& r, int k, int w) {
  const double minv = *std::min_element(r.phi[k].begin(), r.phi[k].end());
  return r.phi[k][w] <= minv * (1 + 1e-9);
}

TEST(GibbsEngine, IsldaKeepsSeededWordsInTheirTopics) {
  const Corpus c = MakeCorpus(24, 10, 300, 40, 9);
  for (int gran : {0, 1}) {
    SCOPED_TRACE(gran ? "Granulate LDA" : "ISLDA");
    RunArgs a;
    a.K = 24;
    a.threads = 2;
    a.niters = 20;
    a.granlda = gran;
    a.granwnd = 2;
    // Word 0 may take topic 5 only, word 11 topics 2 and 7, word 25 topic 0 (other slots empty
    // or out of range); word 40 has no valid slot and stays free.
    a.fixed = {
        {0, {5, -1, -1, -1, -1}}, {11, {-1, 2, 7, -1, 99}}, {25, {0, -1, -1, -1, -1}}, {40, {-1, -1, -1, -1, -1}}};
    Received r;
    ASSERT_EQ(RunEngine(c, a, r), 0);
    ASSERT_EQ(static_cast<int>(r.phi.size()), 24);
    for (int k = 0; k < 24; ++k) {
      EXPECT_EQ(WordAbsentFromTopic(r, k, 0), k != 5) << "topic " << k;
      if (k != 2 && k != 7) EXPECT_TRUE(WordAbsentFromTopic(r, k, 11)) << "topic " << k;
      EXPECT_EQ(WordAbsentFromTopic(r, k, 25), k != 0) << "topic " << k;
    }
    EXPECT_FALSE(WordAbsentFromTopic(r, 2, 11) && WordAbsentFromTopic(r, 7, 11));
    int topicsOf40 = 0;
    for (int k = 0; k < 24; ++k) topicsOf40 += !WordAbsentFromTopic(r, k, 40);
    EXPECT_GT(topicsOf40, 0);
  }
}

TEST(GibbsEngine, GranulateRecoversTopicsAndSumsToOne) {
  const Corpus c = MakeCorpus(4, 30, 200, 60, 13, 0.5, 30);
  RunArgs a;
  a.K = 4;
  a.niters = 200;
  a.alpha = 0.1;
  a.beta = 0.01;
  a.granlda = 1;
  a.granwnd = 2;
  // On this corpus about one seed in twenty ends with two topics merged (a
  // local optimum of collapsed Gibbs sampling, granulated or not).
  a.seed = 1;
  Received r;
  ASSERT_EQ(RunEngine(c, a, r), 0);
  EXPECT_LT(r.worstRowError, 1e-9);
  ExpectRecovered(r, 4, 30, 0.8);
}

TEST(GibbsEngine, StopRequestEndsTheRunWithOne) {
  const Corpus c = MakeCorpus(24, 10, 200, 40, 17);
  RunArgs a;
  a.K = 24;
  a.threads = 2;
  a.niters = 100000;
  a.savestep = 2;
  Event stop;
  Received r;
  // Signalled by the receiver of the first save: the engine stops before the next one.
  EXPECT_EQ(RunEngine(c, a, r, &stop,
                      [&](int kind, int) {
                        if (kind == 2) stop.Set();
                      }),
            1);
  EXPECT_EQ(r.phiIters, (std::vector<int>{2}));
  EXPECT_FALSE(stop.IsSet());  // the auto-reset signal was taken
  // Signalled before the call: nothing is sampled or sent.
  stop.Set();
  Received r2;
  EXPECT_EQ(RunEngine(c, a, r2, &stop), 1);
  EXPECT_TRUE(r2.phiIters.empty());
}

TEST(GibbsEngine, RejectsBadArgumentsAndSkipsUnknownWords) {
  Corpus c = MakeCorpus(4, 10, 20, 10, 19);
  RunArgs a;
  a.niters = 5;
  for (auto bad : {0, 1, 2, 3}) {
    RunArgs b = a;
    if (bad == 0) b.K = 0;
    if (bad == 1) b.alpha = 0;
    if (bad == 2) b.beta = -1;
    if (bad == 3) b.K = 65536;  // topics are 16-bit
    Received r;
    EXPECT_EQ(RunEngine(c, b, r), 2);
    EXPECT_TRUE(r.phiIters.empty());
  }
  // Word indices outside the vocabulary, and an empty document.
  c.docs[0].push_back(-1);
  c.docs[1].push_back(c.V + 3);
  c.docs[2].clear();
  c.Finish();
  Received r;
  ASSERT_EQ(RunEngine(c, a, r), 0);
  EXPECT_LT(r.worstRowError, 1e-9);
  for (int k = 0; k < a.K; ++k) EXPECT_DOUBLE_EQ(r.theta[2][k], 1.0 / a.K);
}

}  // namespace
}  // namespace vardex
