// The collapsed Gibbs sampler behind gibbsldaCalc.
//
// Sampling. For K <= exactMaxK (an option, 8 by default) every token is drawn from its exact conditional
//   p(k) ~ (n_dk + alpha_k) (n_wk + beta) / (n_k + V beta).
// For larger K each token runs a short Metropolis-Hastings chain that alternates
// two O(1) proposals (as in LightLDA): the word proposal
//   q_w(k) ~ (n_wk + beta) / (n_k + V beta)
// drawn from alias tables built once per sweep (a sparse table over the word's
// non-zero topics plus one dense table for the beta part shared by all words), and
// the document proposal q_d(k) ~ n_dk + alpha_k, drawn by picking the topic of a
// random token of the document (or a topic from the prior). The cost per token
// does not depend on K.
//
// Same result on any number of threads. The documents are cut into blocks of
// about equal token counts; their number depends only on the corpus. In a
// sweep every block is sampled against the counts of the start of the sweep
// plus its own changes, with a random stream of its own (seed, sweep, block).
// A thread takes the next free block, samples it on its own copy of the
// word-topic counts, then adds the block's changes to the shared counts (integer
// additions, so their order does not matter) and takes them out of its copy
// again. After the sweep every copy is refreshed from the shared counts and the
// word-proposal tables are rebuilt from them (in parallel over words). Nothing
// depends on which thread sampled which block, so a seed gives bit-identical
// matrices on 1, 2, 3 or 64 threads.
//
// Warm start. From a random start collapsed Gibbs spends its first dozens of
// sweeps breaking the symmetry of the topics, and that number of sweeps hardly
// depends on the size of the corpus. On large corpora the engine therefore
// first samples every warmShare-th document only (a random start and warmSweeps
// sweeps on about 1/warmShare of the tokens), then gives the other documents'
// tokens their first topics by one sequential pass against the counts learned so
// far (each token: a draw from its word's topics, then a few MH steps with the
// document's tokens assigned before it), and then runs the full sweeps.
//
// Memory. Tokens take 8 bytes (word index and topic). The document-topic counts
// are not stored but rebuilt per document in a K-sized scratch array. The
// word-topic counts are dense int32 arrays, one shared and one per thread; the
// alias tables take at most 12 bytes per token.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "alpha_optimiser.h"
#include "gibbsldacore.h"
#include "sampler_support.h"

namespace gibbslda {

inline constexpr int kMaxMHSteps = 8;

// Settings outside gibbsldaCalc's argument list (gibbsldaSetOption).
struct EngineOptions {
  int mhSteps = 2;        // word + document proposal pairs per token, 1 .. kMaxMHSteps
  int warmStart = 1;      // 1: warm start on large corpora; 0: random start
  int warmSweeps = 25;    // sweeps on the sample
  int warmShare = 32;     // the sample: every warmShare-th document
  int warmShare2 = 0;     // a second, larger sample (every warmShare2-th document too); 0: none
  int warmSweeps2 = 0;    // sweeps on the second sample
  int optimizeAlpha = 0;  // sweeps between re-estimates of an asymmetric alpha; 0: alpha stays fixed
  int exactMaxK = 8;      // exact (dense) sampling up to this many topics, MH above
};

struct RunParams {
  int T = 1, K = 1, V = 1, M = 0, niters = 0, savestep = 0, granlda = 0, granwnd = 1;
  double alpha = 0.1, beta = 0.01;
  uint64_t seed = 0;
  EngineOptions opt;
};

class Sampler {
public:
  using StatsSink = std::function<void(const GibbsRunStats&)>;
  // Receives the prior of the matrices about to be sent (K values).
  using AlphaSink = std::function<void(const std::vector<double>&)>;
  void SetAlphaSink(AlphaSink sink) { m_alphaSink = std::move(sink); }
  Sampler(const RunParams& p, const VdNotifyTarget* target, vardex::Event* stop, StatsSink sink)
      : P(p), m_target(target), m_stop(stop), m_sink(std::move(sink)) {}

  // 0 all sweeps ran, 1 stopped; throws std::bad_alloc when memory runs out
  // before sampling starts.
  int Run(const int32_t* lengths, const int32_t* const* docs, int nfixed, const GibbsFixedTopic* fixed);

private:
  enum Phase : int { kStart = 0, kSample = 1, kFill = 2, kFull = 3 };
  static constexpr uint32_t kNone = 0xFFFFFFFFu;  // a token without a topic yet

  struct Proposal {
    uint32_t word[kMaxMHSteps];
    uint32_t doc[kMaxMHSteps];
    float frac[kMaxMHSteps];
  };
  struct Block {
    int docBegin, docEnd;
  };
  struct Worker {
    std::vector<int32_t> nwk;     // V x K: the sweep's start counts plus the current block's changes
    std::vector<int64_t> nk;      // K, likewise
    std::vector<int32_t> ndk;     // K scratch, zero between documents
    std::vector<double> p;        // K scratch for exact sampling
    std::vector<Proposal> props;  // per position of the current document
    std::vector<uint32_t> old;    // topics of the current block before it was sampled
    AliasScratch alias;
    Rng rng;
    int64_t sinceCheck = 0;
  };
  struct FixedSet {
    int count = 0;
    uint32_t topics[5];
  };
  struct WordTable {
    int64_t offset;  // first entry in m_alias (capacity min(K, freq))
    double mass;     // sum_k n_wk / (n_k + V beta)
    int32_t count;   // entries in use
    int32_t pad;
  };

  void Load(const int32_t* lengths, const int32_t* const* docs, int nfixed, const GibbsFixedTopic* fixed);
  void MakeBlocks();
  void Allocate();
  void RandomStart();
  void RunSweep(Phase phase, int sweep);
  void SampleBlock(Worker& w, int b, Phase phase, int sweep);
  template <bool kShared>
  void PublishBlock(Worker& w, int b);
  void SampleDocument(Worker& w, int64_t begin, int n);
  void SampleGranulated(Worker& w, int64_t begin, int n);
  void FillDocument(Worker& w, int64_t begin, int n);
  uint32_t Resample(Worker& w, uint32_t* zs, const uint32_t* ws, int n, int i);
  uint32_t DrawExact(Worker& w, const int32_t* nwk_w);
  uint32_t DrawFixed(Worker& w, const int32_t* nwk_w, int f);
  uint32_t Chain(Worker& w, uint32_t wd, uint32_t s, const uint32_t* zs, const Proposal& prop);
  void DrawWordEntries(Worker& w, uint32_t wd, Proposal& prop);
  void ResolveWordEntries(Proposal& prop);
  void DrawDocProposals(Worker& w, int n, Proposal& prop);
  uint32_t DrawFromAlpha(Rng& rng);
  void Merge();
  void MergeWords(Worker& w, int w0, int w1);
  void ReestimateAlpha();
  void Send(int iteration);
  void Publish();
  bool StopRequested();
  // During the warm start: the documents of the current sample.
  bool Active(int d) const { return m_entryLevel.empty() || m_entryLevel[d] <= m_level; }
  bool Allowed(int f, uint32_t k) const {
    const auto& set = m_fixedSets[f];
    for (int j = 0; j < set.count; ++j)
      if (set.topics[j] == k) return true;
    return false;
  }

  RunParams P;
  const VdNotifyTarget* m_target;
  vardex::Event* m_stop;
  StatsSink m_sink;
  AlphaSink m_alphaSink;
  GibbsRunStats m_stats{};
  std::atomic<bool> m_stopped{false};
  double m_Vbeta = 0;
  bool m_exact = false;
  int m_steps = 2;
  // Warm start: the level at which each document joins (0 the first sample, 1
  // the second, the last level all others); empty without a warm start.
  std::vector<uint8_t> m_entryLevel;
  int m_level = 0;

  // corpus
  std::vector<int64_t> m_docStart;  // M + 1
  std::vector<uint32_t> m_words;    // token word indices
  std::vector<uint32_t> m_topics;   // token topics
  std::vector<int64_t> m_wordFreq;  // V
  std::vector<int32_t> m_fixedOf;   // V: index into m_fixedSets or -1
  std::vector<FixedSet> m_fixedSets;
  std::vector<Block> m_blocks;
  int64_t m_maxBlockTokens = 0;

  // prior
  std::vector<double> m_alpha;  // K
  double m_alphaSum = 0;
  bool m_asymmetric = false;  // alpha differs between topics
  std::vector<AliasEntry> m_alphaTable;

  // counts
  std::vector<int32_t> m_gwk;  // V x K shared counts (read by nobody during a sweep)
  std::vector<int64_t> m_gk;   // K, at the start of the sweep
  std::vector<int64_t> m_gkNext;
  std::vector<Worker> m_workers;

  // word-proposal tables, built from the shared counts after each sweep
  std::vector<WordTable> m_wordTables;  // V
  std::vector<AliasEntry> m_alias;
  std::vector<AliasEntry> m_dense;  // K: beta / (n_k + V beta)
  double m_denseMass = 0;
  std::vector<double> m_invGk;  // 1 / (n_k + V beta)

  std::vector<double> m_rowBuf;
  std::vector<double*> m_rows;
};

}  // namespace gibbslda
