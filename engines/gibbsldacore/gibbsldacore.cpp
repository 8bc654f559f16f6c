// gibbsldacore: collapsed Gibbs sampling for LDA, parallel over document blocks.
//
// Sampling. For K <= kExactMaxK every token is drawn from its exact conditional
//   p(k) ~ (n_dk + alpha) (n_wk + beta) / (n_k + V beta).
// For larger K each token runs a short Metropolis-Hastings chain that alternates
// two O(1) proposals (as in LightLDA): the word proposal
//   q_w(k) ~ (n_wk + beta) / (n_k + V beta)
// drawn from alias tables built once per sweep (a sparse table over the word's
// non-zero topics plus one dense table for the beta part shared by all words), and
// the document proposal q_d(k) ~ n_dk + alpha, drawn by picking the topic of a
// random token of the document (or a uniform topic). The cost per token does not
// depend on K.
//
// Parallelism. Documents are cut into T contiguous blocks of about equal token
// counts. Every thread samples its block against its own copy of the word-topic
// counts (AD-LDA); after each sweep the copies are merged exactly: the new global
// count is the old one plus the sum of the threads' changes. The merge and the
// rebuild of the alias tables run in parallel over word ranges. Each thread has its
// own random generator seeded from the run's seed and its index, so a run is
// reproducible for the same seed, data, parameters and thread count.
//
// Memory. Tokens take 8 bytes (word index and topic, 32 bits each); the document-
// topic counts are not stored but rebuilt per document in a K-sized scratch array;
// the word-topic counts are dense int32 arrays (T + 1 copies); the alias tables
// take at most 12 bytes per token.
#include "gibbsldacore.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr int kExactMaxK = 8;    // exact sampling up to this many topics
constexpr int kMHCycles = 2;     // word + document proposal pairs per token
constexpr int kMaxThreads = 64;  // more are read as this many
constexpr uint64_t kDefaultSeed = 20240601;

std::atomic<uint64_t> g_seed{kDefaultSeed};
std::mutex g_statsMutex;
GibbsRunStats g_stats{};

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

uint64_t SplitMix(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// xoshiro256**: fast, good quality, tiny state.
struct Rng {
  uint64_t s[4];
  void Seed(uint64_t seed) {
    for (auto& v : s) v = SplitMix(seed);
  }
  static uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
  uint64_t Next() {
    const uint64_t result = Rotl(s[1] * 5, 7) * 9;
    const uint64_t t = s[1] << 17;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = Rotl(s[3], 45);
    return result;
  }
  // Uniform in [0, 1).
  double Uniform() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }
  // Uniform in [0, n).
  uint32_t Below(uint32_t n) {
    return static_cast<uint32_t>(((Next() >> 32) * static_cast<uint64_t>(n)) >> 32);
  }
};

struct AliasEntry {
  uint32_t topic;
  uint32_t alias;
  float prob;  // keep `topic` when the fraction is below it
};

// Vose's alias method over n weights; writes n entries. `small`/`large` are scratch.
void BuildAlias(const uint32_t* topics, const double* weights, int n, double total, AliasEntry* out,
                std::vector<double>& scaled, std::vector<int>& small, std::vector<int>& large) {
  scaled.resize(n);
  small.clear();
  large.clear();
  for (int i = 0; i < n; ++i) {
    scaled[i] = weights[i] * n / total;
    (scaled[i] < 1.0 ? small : large).push_back(i);
  }
  while (!small.empty() && !large.empty()) {
    int s = small.back();
    small.pop_back();
    int l = large.back();
    out[s] = AliasEntry{topics[s], topics[l], static_cast<float>(scaled[s])};
    scaled[l] = (scaled[l] + scaled[s]) - 1.0;
    if (scaled[l] < 1.0) {
      large.pop_back();
      small.push_back(l);
    }
  }
  for (int i : large) out[i] = AliasEntry{topics[i], topics[i], 1.0f};
  for (int i : small) out[i] = AliasEntry{topics[i], topics[i], 1.0f};
}

inline uint32_t DrawAlias(const AliasEntry* table, int n, double x /* in [0, n) */) {
  int i = static_cast<int>(x);
  if (i >= n) i = n - 1;
  const AliasEntry& e = table[i];
  return (x - i) < e.prob ? e.topic : e.alias;
}

template <typename Fn>
void RunParallel(int T, Fn&& fn) {
  if (T <= 1) {
    fn(0);
    return;
  }
  std::vector<std::thread> pool;
  pool.reserve(T - 1);
  for (int t = 1; t < T; ++t) pool.emplace_back([&fn, t] { fn(t); });
  fn(0);
  for (auto& th : pool) th.join();
}

// Proposals of one token: word-proposal topics, and document proposals as a
// position in the document or kUniformFlag + a uniform topic.
constexpr uint32_t kUniformFlag = 0x80000000u;
constexpr int kPipe = 6;  // pipeline distance in tokens
struct Proposal {
  uint32_t word[kMHCycles];
  uint32_t doc[kMHCycles];
  float frac[kMHCycles];
};

inline void Prefetch(const int32_t* p, int count) {
  for (int i = 0; i < count; i += 16) __builtin_prefetch(p + i);
}

class Sampler {
public:
  struct Params {
    int T, K, V, M, niters, savestep, granlda, granwnd;
    double alpha, beta;
    uint64_t seed;
  };

  Sampler(const Params& p, const VdNotifyTarget* target, vardex::Event* stop)
      : P(p), m_target(target), m_stop(stop) {}

  int Run(const int32_t* lengths, const int32_t* const* docs, int nfixed, const GibbsFixedTopic* fixed);

private:
  struct ThreadState {
    int docBegin = 0, docEnd = 0;
    std::vector<int32_t> nwk;   // V x K, this thread's copy
    std::vector<int64_t> nk;    // K
    std::vector<int32_t> ndk;   // K scratch, zero between documents
    std::vector<double> p;      // K scratch for exact sampling
    std::vector<Proposal> props;  // per position of the current document
    Rng rng;
    int64_t sinceCheck = 0;
    // alias-build scratch
    std::vector<uint32_t> aTopics;
    std::vector<double> aWeights, aScaled;
    std::vector<int> aSmall, aLarge;
  };

  void Load(const int32_t* lengths, const int32_t* const* docs, int nfixed, const GibbsFixedTopic* fixed);
  void Initialise();
  void Sweep(ThreadState& ts);
  void SampleDocument(ThreadState& ts, int64_t begin, int n);
  uint32_t DrawTopic(ThreadState& ts, uint32_t w, uint32_t s, const uint32_t* zs, int n);
  uint32_t DrawFixed(ThreadState& ts, uint32_t w, const int32_t* nwk_w, int f);
  uint32_t Chain(ThreadState& ts, uint32_t w, uint32_t s, const uint32_t* zs, int n, const Proposal* prop);
  void DrawWordProposals(ThreadState& ts, uint32_t w, Proposal& prop);
  void DrawWordEntries(ThreadState& ts, uint32_t w, Proposal& prop);
  void ResolveWordEntries(Proposal& prop);
  void DrawDocProposals(ThreadState& ts, int n, Proposal& prop);
  void Merge();
  void MergeWords(ThreadState& ts, int w0, int w1);
  void Send(int iteration);
  bool StopRequested() {
    if (m_stopped.load(std::memory_order_relaxed)) return true;
    if (m_stop && m_stop->IsSet()) {
      m_stopped.store(true);
      return true;
    }
    return false;
  }
  bool Allowed(int f, uint32_t k) const {
    const auto& set = m_fixedSets[f];
    for (int j = 0; j < set.count; ++j)
      if (set.topics[j] == k) return true;
    return false;
  }

  Params P;
  const VdNotifyTarget* m_target;
  vardex::Event* m_stop;
  std::atomic<bool> m_stopped{false};
  double m_Vbeta = 0, m_Kalpha = 0;
  bool m_exact = false;

  std::vector<int64_t> m_docStart;   // M + 1
  std::vector<uint32_t> m_words;     // token word indices
  std::vector<uint32_t> m_topics;    // token topics
  std::vector<int64_t> m_wordFreq;   // V
  struct FixedSet {
    int count = 0;
    uint32_t topics[5];
  };
  std::vector<int32_t> m_fixedOf;    // V: index into m_fixedSets or -1
  std::vector<FixedSet> m_fixedSets;

  std::vector<int32_t> m_gwk;        // V x K merged counts (read-only during a sweep; unused with one thread)
  std::vector<int64_t> m_gk;         // K merged
  std::vector<ThreadState> m_ts;

  // word-proposal tables (built from the merged counts)
  struct WordTable {
    int64_t offset;  // first entry in m_alias (capacity min(K, freq))
    double mass;     // sum_k n_wk / (n_k + V beta)
    int32_t count;   // entries in use
    int32_t pad;
  };
  std::vector<WordTable> m_words24;  // V
  std::vector<AliasEntry> m_alias;
  std::vector<AliasEntry> m_dense;   // K: beta / (n_k + V beta)
  double m_denseMass = 0;
  std::vector<double> m_invGk;       // 1 / (n_k + V beta) of the merged counts

  std::vector<double> m_rowBuf;
  std::vector<double*> m_rows;
};

void Sampler::Load(const int32_t* lengths, const int32_t* const* docs, int nfixed,
                   const GibbsFixedTopic* fixed) {
  const int M = P.M, V = P.V;
  m_docStart.assign(M + 1, 0);
  m_wordFreq.assign(V, 0);
  int64_t total = 0;
  for (int d = 0; d < M; ++d) {
    const int n = lengths[d] > 0 && docs[d] ? lengths[d] : 0;
    for (int i = 0; i < n; ++i) {
      const int32_t w = docs[d][i];
      if (w >= 0 && w < V) ++total;
    }
    m_docStart[d + 1] = total;
  }
  m_words.resize(total);
  m_topics.resize(total);
  int64_t pos = 0;
  for (int d = 0; d < M; ++d) {
    const int n = lengths[d] > 0 && docs[d] ? lengths[d] : 0;
    for (int i = 0; i < n; ++i) {
      const int32_t w = docs[d][i];
      if (w >= 0 && w < V) {
        m_words[pos++] = static_cast<uint32_t>(w);
        ++m_wordFreq[w];
      }
    }
  }
  m_fixedOf.assign(V, -1);
  for (int r = 0; r < nfixed && fixed; ++r) {
    const int32_t w = fixed[r].word;
    if (w < 0 || w >= V || m_fixedOf[w] >= 0) continue;
    FixedSet set;
    for (int j = 0; j < 5; ++j) {
      const int32_t k = fixed[r].topics[j];
      if (k < 0 || k >= P.K) continue;
      bool seen = false;
      for (int q = 0; q < set.count; ++q) seen |= set.topics[q] == static_cast<uint32_t>(k);
      if (!seen) set.topics[set.count++] = static_cast<uint32_t>(k);
    }
    if (set.count == 0) continue;
    m_fixedOf[w] = static_cast<int32_t>(m_fixedSets.size());
    m_fixedSets.push_back(set);
  }
}

void Sampler::Initialise() {
  const int T = P.T, K = P.K, V = P.V, M = P.M;
  m_ts.resize(T);
  // Contiguous document blocks of about equal token counts.
  const int64_t total = m_docStart[M];
  int d = 0;
  for (int t = 0; t < T; ++t) {
    ThreadState& ts = m_ts[t];
    ts.docBegin = d;
    const int64_t goal = total * (t + 1) / T;
    if (t == T - 1) d = M;
    else
      while (d < M && m_docStart[d + 1] <= goal) ++d;
    ts.docEnd = d;
    uint64_t sm = P.seed ^ (0xA0761D6478BD642Full * static_cast<uint64_t>(t + 1));
    ts.rng.Seed(SplitMix(sm));
    ts.ndk.assign(K, 0);
    ts.p.assign(K, 0.0);
  }
  // Random start: each block with its own generator, counted into its own
  // copy of the counts; the first merge sums the copies.
  // (Everything is allocated here, on the calling thread, so that running out
  // of memory surfaces as an exception of the call.)
  if (T > 1) m_gwk.assign(static_cast<size_t>(V) * K, 0);
  m_gk.assign(K, 0);
  for (auto& ts : m_ts) {
    ts.nwk.assign(static_cast<size_t>(V) * K, 0);
    ts.nk.assign(K, 0);
    ts.aTopics.reserve(K);
    ts.aWeights.reserve(K);
    ts.aScaled.reserve(K);
    ts.aSmall.reserve(K);
    ts.aLarge.reserve(K);
  }
  int64_t maxLen = 0;
  for (int d = 0; d < M; ++d) maxLen = std::max(maxLen, m_docStart[d + 1] - m_docStart[d]);
  if (!m_exact && !P.granlda)
    for (auto& ts : m_ts) ts.props.resize(maxLen);
  RunParallel(T, [&](int t) {
    ThreadState& ts = m_ts[t];
    const int64_t b = m_docStart[ts.docBegin], e = m_docStart[ts.docEnd];
    for (int64_t i = b; i < e; ++i) {
      const int f = m_fixedOf[m_words[i]];
      m_topics[i] = f >= 0 ? m_fixedSets[f].topics[ts.rng.Below(m_fixedSets[f].count)]
                           : ts.rng.Below(static_cast<uint32_t>(K));
    }
    int32_t* nwk = ts.nwk.data();
    for (int64_t i = b; i < e; ++i) {
      if (i + 16 < e) __builtin_prefetch(nwk + static_cast<size_t>(m_words[i + 16]) * K + m_topics[i + 16]);
      ++nwk[static_cast<size_t>(m_words[i]) * K + m_topics[i]];
      ++ts.nk[m_topics[i]];
    }
  });
  if (!m_exact) {
    m_words24.assign(V, WordTable{0, 0.0, 0, 0});
    int64_t off = 0;
    for (int w = 0; w < V; ++w) {
      m_words24[w].offset = off;
      off += std::min<int64_t>(K, m_wordFreq[w]);
    }
    m_alias.resize(off);
    m_dense.resize(K);
    m_invGk.assign(K, 0.0);
  }
}

// Exact draw among the topics a fixed word may take.
uint32_t Sampler::DrawFixed(ThreadState& ts, uint32_t, const int32_t* nwk_w, int f) {
  const FixedSet& set = m_fixedSets[f];
  double cum[5];
  double sum = 0;
  for (int j = 0; j < set.count; ++j) {
    const uint32_t k = set.topics[j];
    sum += (ts.ndk[k] + P.alpha) * (nwk_w[k] + P.beta) / (ts.nk[k] + m_Vbeta);
    cum[j] = sum;
  }
  const double u = ts.rng.Uniform() * sum;
  for (int j = 0; j < set.count - 1; ++j)
    if (u < cum[j]) return set.topics[j];
  return set.topics[set.count - 1];
}

// The new topic of a token whose counts have been removed; s is its old topic.
uint32_t Sampler::DrawTopic(ThreadState& ts, uint32_t w, uint32_t s, const uint32_t* zs, int n) {
  const int K = P.K;
  const int32_t* nwk_w = &ts.nwk[static_cast<size_t>(w) * K];
  const int f = m_fixedOf[w];
  if (f >= 0) return DrawFixed(ts, w, nwk_w, f);
  const int32_t* ndk = ts.ndk.data();
  const int64_t* nk = ts.nk.data();
  const double alpha = P.alpha, beta = P.beta, Vbeta = m_Vbeta;
  if (m_exact) {
    double* p = ts.p.data();
    double sum = 0;
    for (int k = 0; k < K; ++k) {
      sum += (ndk[k] + alpha) * (nwk_w[k] + beta) / (nk[k] + Vbeta);
      p[k] = sum;
    }
    const double u = ts.rng.Uniform() * sum;
    int k = 0;
    while (k < K - 1 && p[k] <= u) ++k;
    return static_cast<uint32_t>(k);
  }
  return Chain(ts, w, s, zs, n, nullptr);
}

// The Metropolis-Hastings chain of one token (counts of the token removed).
// prop: the token's proposals drawn ahead by the pipeline; null draws them here.
// Word proposal k ~ (n_wk + beta) / (n_k + V beta) from the sweep's tables: with
// the current counts in the ratio the acceptance is (n_dk + alpha) / (n_dt + alpha).
// Document proposal k ~ n_dk + alpha (the token itself counted with its old topic).
uint32_t Sampler::Chain(ThreadState& ts, uint32_t w, uint32_t s, const uint32_t* zs, int n, const Proposal* prop) {
  const int K = P.K;
  const int32_t* nwk_w = &ts.nwk[static_cast<size_t>(w) * K];
  const int32_t* ndk = ts.ndk.data();
  const int64_t* nk = ts.nk.data();
  const double alpha = P.alpha, beta = P.beta, Vbeta = m_Vbeta;
  Proposal local;
  if (!prop) {
    DrawWordProposals(ts, w, local);
    DrawDocProposals(ts, n, local);
    prop = &local;
  }
  auto target = [&](uint32_t k) { return (ndk[k] + alpha) * (nwk_w[k] + beta) / (nk[k] + Vbeta); };
  uint32_t t = s;
  double pt = -1;  // target(t), computed when needed
  for (int c = 0; c < kMHCycles; ++c) {
    {
      const uint32_t k = prop->word[c];
      if (k != t) {
        const double a = ndk[k] + alpha, b = ndk[t] + alpha;
        if (a >= b || ts.rng.Uniform() * b < a) {
          t = k;
          pt = -1;
        }
      }
    }
    {
      const uint32_t d = prop->doc[c];
      const uint32_t k = d < kUniformFlag ? zs[d] : d - kUniformFlag;
      if (k != t) {
        if (pt < 0) pt = target(t);
        const double pk = target(k);
        const double qt = ndk[t] + (t == s ? 1 : 0) + alpha;
        const double qk = ndk[k] + (k == s ? 1 : 0) + alpha;
        const double a = pk * qt;
        const double b = pt * qk;
        if (a >= b || ts.rng.Uniform() * b < a) {
          t = k;
          pt = pk;
        }
      }
    }
  }
  return t;
}

// Stage 1 of a word proposal: the alias entry to read (its index in m_alias), or
// kUniformFlag + topic for a draw from the dense beta table.
void Sampler::DrawWordEntries(ThreadState& ts, uint32_t w, Proposal& prop) {
  const WordTable& wt = m_words24[w];
  const double propMass = wt.mass + m_denseMass;
  for (int c = 0; c < kMHCycles; ++c) {
    const double u = ts.rng.Uniform() * propMass;
    if (u < wt.mass) {
      const double x = u / wt.mass * wt.count;
      int i = std::min(static_cast<int>(x), wt.count - 1);
      prop.word[c] = static_cast<uint32_t>(wt.offset + i);
      prop.frac[c] = static_cast<float>(x - i);
    } else {
      prop.word[c] = kUniformFlag + DrawAlias(m_dense.data(), P.K, (u - wt.mass) / m_denseMass * P.K);
    }
  }
}

// Stage 2: the proposed topics.
void Sampler::ResolveWordEntries(Proposal& prop) {
  for (int c = 0; c < kMHCycles; ++c) {
    const uint32_t e = prop.word[c];
    if (e >= kUniformFlag) {
      prop.word[c] = e - kUniformFlag;
    } else {
      const AliasEntry& a = m_alias[e];
      prop.word[c] = prop.frac[c] < a.prob ? a.topic : a.alias;
    }
  }
}

void Sampler::DrawWordProposals(ThreadState& ts, uint32_t w, Proposal& prop) {
  DrawWordEntries(ts, w, prop);
  ResolveWordEntries(prop);
}

void Sampler::DrawDocProposals(ThreadState& ts, int n, Proposal& prop) {
  const double docMass = n + m_Kalpha;
  for (int c = 0; c < kMHCycles; ++c) {
    const double u = ts.rng.Uniform() * docMass;
    prop.doc[c] = u < n ? static_cast<uint32_t>(std::min(static_cast<int>(u), n - 1))
                        : kUniformFlag + ts.rng.Below(static_cast<uint32_t>(P.K));
  }
}

void Sampler::SampleDocument(ThreadState& ts, int64_t begin, int n) {
  const int K = P.K;
  uint32_t* zs = &m_topics[begin];
  const uint32_t* ws = &m_words[begin];
  int32_t* ndk = ts.ndk.data();
  int32_t* nwk = ts.nwk.data();
  int64_t* nk = ts.nk.data();
  for (int i = 0; i < n; ++i) ++ndk[zs[i]];

  auto resample = [&](int i) -> uint32_t {
    const uint32_t w = ws[i], s = zs[i];
    int32_t* nwk_w = nwk + static_cast<size_t>(w) * K;
    --ndk[s];
    --nwk_w[s];
    --nk[s];
    const uint32_t t = DrawTopic(ts, w, s, zs, n);
    ++ndk[t];
    ++nwk_w[t];
    ++nk[t];
    zs[i] = t;
    return t;
  };

  if (!P.granlda && m_exact) {
    for (int i = 0; i < n; ++i) {
      if (i + kPipe < n) Prefetch(nwk + static_cast<size_t>(ws[i + kPipe]) * K, K);
      resample(i);
    }
  } else if (!P.granlda) {
    // Pipeline, so that the random reads of a token are in flight while
    // earlier tokens are sampled: at i + 3D its word's table head is fetched,
    // at i + 2D its word proposals pick their alias entries (fetched), at i + D
    // they are resolved, its document proposals drawn and the count cells
    // they need fetched, at i it is sampled. The word tables do not change during a sweep, so drawing
    // them early changes nothing but the order of the random draws.
    Proposal* props = ts.props.data();
    for (int i = 0; i < n + 3 * kPipe; ++i) {
      if (i < n) __builtin_prefetch(&m_words24[ws[i]]);
      const int a = i - kPipe;
      if (a >= 0 && a < n) {
        DrawWordEntries(ts, ws[a], props[a]);
        for (int c = 0; c < kMHCycles; ++c)
          if (props[a].word[c] < kUniformFlag) __builtin_prefetch(&m_alias[props[a].word[c]]);
      }
      const int j = i - 2 * kPipe;
      if (j >= 0 && j < n) {
        const uint32_t w = ws[j];
        ResolveWordEntries(props[j]);
        DrawDocProposals(ts, n, props[j]);
        const int32_t* row = nwk + static_cast<size_t>(w) * K;
        __builtin_prefetch(row + zs[j]);
        for (int c = 0; c < kMHCycles; ++c) {
          const uint32_t d = props[j].doc[c];
          __builtin_prefetch(row + (d < kUniformFlag ? zs[d] : d - kUniformFlag));
        }
      }
      const int q = i - 3 * kPipe;
      if (q >= 0) {
        const uint32_t w = ws[q], s0 = zs[q];
        int32_t* nwk_w = nwk + static_cast<size_t>(w) * K;
        --ndk[s0];
        --nwk_w[s0];
        --nk[s0];
        const int f = m_fixedOf[w];
        const uint32_t t = f >= 0 ? DrawFixed(ts, w, nwk_w, f) : Chain(ts, w, s0, zs, n, &props[q]);
        ++ndk[t];
        ++nwk_w[t];
        ++nk[t];
        zs[q] = t;
      }
    }
  } else {
    const int W = P.granwnd;
    const int G = 2 * W + 1;
    const int off = static_cast<int>(ts.rng.Below(static_cast<uint32_t>(G)));
    for (int b = off - G; b < n; b += G) {
      const int lo = std::max(b, 0), hi = std::min(b + G, n);
      if (lo >= hi) continue;
      const int c = std::clamp(b + W, lo, hi - 1);
      const uint32_t t = resample(c);
      for (int j = lo; j < hi; ++j) {
        if (j == c) continue;
        const uint32_t w = ws[j], s = zs[j];
        const int f = m_fixedOf[w];
        if (f >= 0 && !Allowed(f, t)) {
          resample(j);
          continue;
        }
        if (s == t) continue;
        int32_t* nwk_w = nwk + static_cast<size_t>(w) * K;
        --ndk[s];
        --nwk_w[s];
        --nk[s];
        ++ndk[t];
        ++nwk_w[t];
        ++nk[t];
        zs[j] = t;
      }
    }
  }
  for (int i = 0; i < n; ++i) ndk[zs[i]] = 0;
}

void Sampler::Sweep(ThreadState& ts) {
  for (int d = ts.docBegin; d < ts.docEnd; ++d) {
    const int64_t begin = m_docStart[d];
    const int n = static_cast<int>(m_docStart[d + 1] - begin);
    if (n == 0) continue;
    SampleDocument(ts, begin, n);
    ts.sinceCheck += n;
    if (ts.sinceCheck >= 20000) {
      ts.sinceCheck = 0;
      if (StopRequested()) return;
    }
  }
}

// Word rows w0 .. w1-1: new merged counts into the global and every thread copy,
// then the word's alias table from the merged row.
void Sampler::MergeWords(ThreadState& ts, int w0, int w1) {
  const int T = P.T, K = P.K;
  for (int w = w0; w < w1; ++w) {
    if (m_wordFreq[w] == 0) continue;
    int32_t* g = T > 1 ? &m_gwk[static_cast<size_t>(w) * K] : &m_ts[0].nwk[static_cast<size_t>(w) * K];
    if (T > 1) {
      for (int k = 0; k < K; ++k) {
        int32_t v = g[k];
        for (int t = 0; t < T; ++t) v += m_ts[t].nwk[static_cast<size_t>(w) * K + k] - g[k];
        g[k] = v;
      }
      for (int t = 0; t < T; ++t) std::memcpy(&m_ts[t].nwk[static_cast<size_t>(w) * K], g, sizeof(int32_t) * K);
    }
    if (m_exact) continue;
    ts.aTopics.clear();
    ts.aWeights.clear();
    double mass = 0;
    for (int k = 0; k < K; ++k) {
      if (g[k] > 0) {
        const double v = g[k] * m_invGk[k];
        ts.aTopics.push_back(static_cast<uint32_t>(k));
        ts.aWeights.push_back(v);
        mass += v;
      }
    }
    const int cnt = static_cast<int>(ts.aTopics.size());
    m_words24[w].count = cnt;
    m_words24[w].mass = mass;
    if (cnt > 0)
      BuildAlias(ts.aTopics.data(), ts.aWeights.data(), cnt, mass, &m_alias[m_words24[w].offset], ts.aScaled,
                 ts.aSmall, ts.aLarge);
  }
}

void Sampler::Merge() {
  const int T = P.T, K = P.K, V = P.V;
  for (int k = 0; k < K; ++k) {
    int64_t v = m_gk[k];
    for (int t = 0; t < T; ++t) v += m_ts[t].nk[k] - m_gk[k];
    m_gk[k] = v;
  }
  for (auto& ts : m_ts) ts.nk = m_gk;
  if (!m_exact) {
    std::vector<uint32_t> topics(K);
    std::vector<double> weights(K);
    m_denseMass = 0;
    for (int k = 0; k < K; ++k) {
      m_invGk[k] = 1.0 / (m_gk[k] + m_Vbeta);
      topics[k] = static_cast<uint32_t>(k);
      weights[k] = P.beta * m_invGk[k];
      m_denseMass += weights[k];
    }
    std::vector<double> scaled;
    std::vector<int> small, large;
    BuildAlias(topics.data(), weights.data(), K, m_denseMass, m_dense.data(), scaled, small, large);
  }
  RunParallel(T, [&](int t) {
    const int w0 = static_cast<int>(static_cast<int64_t>(V) * t / T);
    const int w1 = static_cast<int>(static_cast<int64_t>(V) * (t + 1) / T);
    MergeWords(m_ts[t], w0, w1);
  });
}

void Sampler::Send(int iteration) {
  if (!m_target) return;
  const int T = P.T, K = P.K, V = P.V, M = P.M;
  const uintptr_t iterBits = static_cast<uintptr_t>(iteration) << 8;
  // Theta: M rows of K.
  m_rowBuf.assign(static_cast<size_t>(M) * K, 0.0);
  m_rows.resize(std::max(M, K));
  RunParallel(T, [&](int t) {
    const int d0 = static_cast<int>(static_cast<int64_t>(M) * t / T);
    const int d1 = static_cast<int>(static_cast<int64_t>(M) * (t + 1) / T);
    for (int d = d0; d < d1; ++d) {
      double* row = &m_rowBuf[static_cast<size_t>(d) * K];
      const int64_t b = m_docStart[d], e = m_docStart[d + 1];
      for (int64_t i = b; i < e; ++i) row[m_topics[i]] += 1.0;
      const double denom = static_cast<double>(e - b) + m_Kalpha;
      for (int k = 0; k < K; ++k) row[k] = (row[k] + P.alpha) / denom;
    }
  });
  for (int d = 0; d < M; ++d) m_rows[d] = &m_rowBuf[static_cast<size_t>(d) * K];
  VdSend(m_target, WM_LDADATAREADY, 1 | iterBits, reinterpret_cast<intptr_t>(m_rows.data()));
  // Phi: K rows of V.
  m_rowBuf.assign(static_cast<size_t>(K) * V, 0.0);
  RunParallel(T, [&](int t) {
    const int w0 = static_cast<int>(static_cast<int64_t>(V) * t / T);
    const int w1 = static_cast<int>(static_cast<int64_t>(V) * (t + 1) / T);
    for (int w = w0; w < w1; ++w) {
      const int32_t* g = (T > 1 ? m_gwk.data() : m_ts[0].nwk.data()) + static_cast<size_t>(w) * K;
      for (int k = 0; k < K; ++k)
        m_rowBuf[static_cast<size_t>(k) * V + w] = (g[k] + P.beta) / (m_gk[k] + m_Vbeta);
    }
  });
  for (int k = 0; k < K; ++k) m_rows[k] = &m_rowBuf[static_cast<size_t>(k) * V];
  VdSend(m_target, WM_LDADATAREADY, 2 | iterBits, reinterpret_cast<intptr_t>(m_rows.data()));
  std::vector<double>().swap(m_rowBuf);
  std::vector<double*>().swap(m_rows);
}

int Sampler::Run(const int32_t* lengths, const int32_t* const* docs, int nfixed, const GibbsFixedTopic* fixed) {
  const auto t0 = Clock::now();
  m_Vbeta = P.V * P.beta;
  m_Kalpha = P.K * P.alpha;
  m_exact = P.K <= kExactMaxK;
  Load(lengths, docs, nfixed, fixed);
  Initialise();
  Merge();  // sums the threads' start counts; the first alias tables
  const auto t1 = Clock::now();
  {
    std::lock_guard lock(g_statsMutex);
    g_stats = GibbsRunStats{Seconds(t0, t1), 0.0, 0.0, 0, P.T, static_cast<int64_t>(m_words.size())};
  }
  double sampling = 0, sending = 0;
  int lastSent = -1;
  for (int it = 1; it <= P.niters; ++it) {
    if (StopRequested()) break;
    const auto s0 = Clock::now();
    RunParallel(P.T, [&](int t) { Sweep(m_ts[t]); });
    if (m_stopped.load()) break;
    Merge();
    const auto s1 = Clock::now();
    sampling += Seconds(s0, s1);
    if (P.savestep > 0 && it % P.savestep == 0 && it < P.niters) {
      Send(it);
      lastSent = it;
    }
    const auto s2 = Clock::now();
    sending += Seconds(s1, s2);
    std::lock_guard lock(g_statsMutex);
    g_stats.samplingSeconds = sampling;
    g_stats.sendSeconds = sending;
    g_stats.iterations = it;
  }
  if (m_stopped.load() || StopRequested()) {
    if (m_stop) m_stop->WaitFor(std::chrono::milliseconds(0));  // consume the auto-reset signal
    return 1;
  }
  const int last = std::max(P.niters, 0);
  if (lastSent != last) {
    const auto s1 = Clock::now();
    Send(last);
    std::lock_guard lock(g_statsMutex);
    g_stats.sendSeconds = sending + Seconds(s1, Clock::now());
  }
  return 0;
}

}  // namespace

extern "C" {

int32_t gibbsldaCalc(const VdNotifyTarget* hwnd, vardex::Event* stopEvent, int threads, double alpha,
                     double beta, int K, int niters, int savestep, int twords, int M, int V,
                     const int32_t* lengths, const int32_t* const* docs, int nfixed,
                     const GibbsFixedTopic* fixed, int granlda, int granwnd) {
  (void)twords;
  if (K < 1 || V < 1 || M < 0 || !(alpha > 0) || !(beta > 0) || !std::isfinite(alpha) ||
      !std::isfinite(beta) || (M > 0 && (!lengths || !docs)) || nfixed < 0 || (nfixed > 0 && !fixed))
    return 2;
  if (static_cast<int64_t>(K) * V > (int64_t{1} << 40)) return 2;
  Sampler::Params p{};
  p.T = std::clamp(threads, 1, kMaxThreads);
  p.K = K;
  p.V = V;
  p.M = M;
  p.niters = niters;
  p.savestep = savestep;
  p.granlda = granlda ? 1 : 0;
  p.granwnd = std::max(1, granwnd);
  p.alpha = alpha;
  p.beta = beta;
  p.seed = g_seed.load();
  if (M > 0 && p.T > M) p.T = M;
  try {
    Sampler sampler(p, hwnd, stopEvent);
    return sampler.Run(lengths, docs, nfixed, fixed);
  } catch (const std::bad_alloc&) {
    return 3;
  }
}

void gibbsldaVersion(uint32_t* versionMS, uint32_t* versionLS) {
  if (versionMS) *versionMS = 0x00020000u;
  if (versionLS) *versionLS = 0x00000001u;
}

void gibbsldaSetSeed(uint64_t seed) { g_seed.store(seed); }

void gibbsldaGetRunStats(GibbsRunStats* stats) {
  if (!stats) return;
  std::lock_guard lock(g_statsMutex);
  *stats = g_stats;
}

}  // extern "C"
