#include "lda_sampler.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <ctime>

namespace gibbslda {

namespace {

constexpr int64_t kMinBlockTokens = 4096;         // smaller blocks are not cut
constexpr int kMaxBlocks = 64;                    // so at most 64 threads find work
constexpr int64_t kWarmMinSampleTokens = 100000;  // the warm start needs a sample this large
constexpr int kAlphaBurnIn = 10;                  // full sweeps before alpha is first re-estimated
constexpr int kPipe = 6;                          // pipeline distance in tokens
constexpr int64_t kStopCheckTokens = 20000;
// Document proposals are a position in the document, or kPriorFlag + a topic
// drawn from the prior; word proposals in flight are an alias entry, or
// kPriorFlag + a topic drawn from the dense beta table.
constexpr uint32_t kPriorFlag = 0x80000000u;

inline void Prefetch(const void* p) { __builtin_prefetch(p); }

double ProcessCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return ts.tv_sec + 1e-9 * ts.tv_nsec;
}

template <bool kShared>
inline void AddCount(int32_t& cell, int32_t v) {
  if constexpr (kShared)
    std::atomic_ref<int32_t>(cell).fetch_add(v, std::memory_order_relaxed);
  else
    cell += v;
}

}  // namespace

// ---------------------------------------------------------------- set-up

void Sampler::Load(const int32_t* lengths, const int32_t* const* docs, int nfixed, const GibbsFixedTopic* fixed) {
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
  m_topics.assign(total, kNone);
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

// Contiguous blocks of about equal token counts; how many depends on the corpus only.
void Sampler::MakeBlocks() {
  const int M = P.M;
  const int64_t total = m_docStart[M];
  const int B = static_cast<int>(std::clamp<int64_t>(total / kMinBlockTokens, 1, kMaxBlocks));
  m_blocks.clear();
  int d = 0;
  for (int b = 0; b < B && d < M; ++b) {
    const int begin = d;
    const int64_t goal = total * (b + 1) / B;
    if (b == B - 1)
      d = M;
    else
      while (d < M && m_docStart[d + 1] <= goal) ++d;
    if (d == begin && d < M) ++d;  // a document larger than a block is a block of its own
    m_blocks.push_back(Block{begin, d});
    m_maxBlockTokens = std::max(m_maxBlockTokens, m_docStart[d] - m_docStart[begin]);
  }
  if (d < M) {  // (cannot happen: the last block takes the rest)
    m_blocks.back().docEnd = M;
    m_maxBlockTokens = std::max(m_maxBlockTokens, m_docStart[M] - m_docStart[m_blocks.back().docBegin]);
  }
}

// Everything is allocated here, on the calling thread, so that running out of
// memory surfaces as an exception of the call.
void Sampler::Allocate() {
  const int T = P.T, K = P.K, V = P.V, M = P.M;
  m_gwk.assign(static_cast<size_t>(V) * K, 0);
  m_gk.assign(K, 0);
  m_gkNext.assign(K, 0);
  m_alpha.assign(K, P.alpha);
  m_alphaSum = P.alpha * K;
  m_alphaTable.resize(K);
  int64_t maxLen = 0;
  for (int d = 0; d < M; ++d) maxLen = std::max(maxLen, m_docStart[d + 1] - m_docStart[d]);
  m_workers.resize(T);
  for (auto& w : m_workers) {
    w.nwk.assign(static_cast<size_t>(V) * K, 0);
    w.nk.assign(K, 0);
    w.ndk.assign(K, 0);
    w.p.assign(K, 0.0);
    w.old.resize(m_maxBlockTokens);
    if (!m_exact) w.props.resize(maxLen);
    w.alias.Reserve(K);
  }
  if (!m_exact) {
    m_wordTables.assign(V, WordTable{0, 0.0, 0, 0});
    int64_t off = 0;
    for (int w = 0; w < V; ++w) {
      m_wordTables[w].offset = off;
      off += std::min<int64_t>(K, m_wordFreq[w]);
    }
    m_alias.resize(off);
    m_dense.resize(K);
    m_invGk.assign(K, 0.0);
  }
}

// Random topics for every token (or, during a warm start, for the sample's),
// each block from its own stream; the shared counts are their sum.
void Sampler::RandomStart() {
  const int K = P.K, B = static_cast<int>(m_blocks.size());
  std::atomic<int> next{0};
  RunParallel(P.T, [&](int t) {
    Worker& w = m_workers[t];
    for (int b; (b = next.fetch_add(1)) < B;) {
      w.rng.SeedStream(P.seed, kStart, 0, b);
      std::fill(w.nk.begin(), w.nk.end(), 0);
      for (int d = m_blocks[b].docBegin; d < m_blocks[b].docEnd; ++d) {
        if (!Active(d)) continue;
        for (int64_t i = m_docStart[d]; i < m_docStart[d + 1]; ++i) {
          const uint32_t wd = m_words[i];
          const int f = m_fixedOf[wd];
          const uint32_t k =
              f >= 0 ? m_fixedSets[f].topics[w.rng.Below(m_fixedSets[f].count)] : w.rng.Below(static_cast<uint32_t>(K));
          m_topics[i] = k;
          std::atomic_ref<int32_t>(m_gwk[static_cast<size_t>(wd) * K + k]).fetch_add(1, std::memory_order_relaxed);
          ++w.nk[k];
        }
      }
      for (int k = 0; k < K; ++k)
        if (w.nk[k]) std::atomic_ref<int64_t>(m_gkNext[k]).fetch_add(w.nk[k], std::memory_order_relaxed);
    }
  });
}

// ---------------------------------------------------------------- one sweep

void Sampler::RunSweep(Phase phase, int sweep) {
  const int B = static_cast<int>(m_blocks.size());
  m_gkNext = m_gk;
  std::atomic<int> next{0};
  RunParallel(P.T, [&](int t) {
    Worker& w = m_workers[t];
    for (int b; (b = next.fetch_add(1)) < B;) {
      if (m_stopped.load(std::memory_order_relaxed)) return;
      SampleBlock(w, b, phase, sweep);
      if (P.T > 1)
        PublishBlock<true>(w, b);
      else
        PublishBlock<false>(w, b);
    }
  });
  if (m_stopped.load()) return;
  const auto m0 = Clock::now();
  Merge();
  m_stats.mergeSeconds += Seconds(m0, Clock::now());
}

void Sampler::SampleBlock(Worker& w, int b, Phase phase, int sweep) {
  const Block& blk = m_blocks[b];
  const int64_t t0 = m_docStart[blk.docBegin], t1 = m_docStart[blk.docEnd];
  std::memcpy(w.old.data(), &m_topics[t0], sizeof(uint32_t) * (t1 - t0));
  std::memcpy(w.nk.data(), m_gk.data(), sizeof(int64_t) * P.K);
  w.rng.SeedStream(P.seed, phase + 8 * m_level, sweep, b);
  for (int d = blk.docBegin; d < blk.docEnd; ++d) {
    const int64_t begin = m_docStart[d];
    const int n = static_cast<int>(m_docStart[d + 1] - begin);
    if (n == 0) continue;
    if (phase == kSample && !Active(d)) continue;
    if (phase == kFill) {
      if (m_entryLevel[d] != m_level) continue;
      FillDocument(w, begin, n);
    } else if (P.granlda) {
      SampleGranulated(w, begin, n);
    } else {
      SampleDocument(w, begin, n);
    }
    w.sinceCheck += n;
    if (w.sinceCheck >= kStopCheckTokens) {
      w.sinceCheck = 0;
      if (StopRequested()) return;
    }
  }
}

// Adds the block's changes to the shared counts and takes them out of the
// worker's copy, which then holds the sweep's start counts again.
template <bool kShared>
void Sampler::PublishBlock(Worker& w, int b) {
  const int K = P.K;
  const Block& blk = m_blocks[b];
  const int64_t t0 = m_docStart[blk.docBegin], t1 = m_docStart[blk.docEnd];
  const uint32_t* old = w.old.data() - t0;
  int32_t* local = w.nwk.data();
  int32_t* shared = m_gwk.data();
  constexpr int kAhead = 16;
  for (int64_t i = t0; i < t1; ++i) {
    if (i + kAhead < t1) {
      const int64_t j = i + kAhead;
      if (old[j] != m_topics[j]) {
        const size_t row = static_cast<size_t>(m_words[j]) * K;
        Prefetch(shared + row + m_topics[j]);
        if (old[j] != kNone) Prefetch(shared + row + old[j]);
      }
    }
    const uint32_t o = old[i], n = m_topics[i];
    if (o == n) continue;
    const size_t row = static_cast<size_t>(m_words[i]) * K;
    if (n != kNone) {
      --local[row + n];
      AddCount<kShared>(shared[row + n], 1);
    }
    if (o != kNone) {
      ++local[row + o];
      AddCount<kShared>(shared[row + o], -1);
    }
  }
  for (int k = 0; k < K; ++k) {
    const int64_t d = w.nk[k] - m_gk[k];
    if (d == 0) continue;
    if constexpr (kShared)
      std::atomic_ref<int64_t>(m_gkNext[k]).fetch_add(d, std::memory_order_relaxed);
    else
      m_gkNext[k] += d;
  }
}

// ---------------------------------------------------------------- token draws

inline uint32_t Sampler::DrawFromAlpha(Rng& rng) {
  if (!m_asymmetric) return rng.Below(static_cast<uint32_t>(P.K));
  return DrawAlias(m_alphaTable.data(), P.K, rng.Uniform() * P.K);
}

uint32_t Sampler::DrawFixed(Worker& w, const int32_t* nwk_w, int f) {
  const FixedSet& set = m_fixedSets[f];
  double cum[5];
  double sum = 0;
  for (int j = 0; j < set.count; ++j) {
    const uint32_t k = set.topics[j];
    sum += (w.ndk[k] + m_alpha[k]) * (nwk_w[k] + P.beta) / (w.nk[k] + m_Vbeta);
    cum[j] = sum;
  }
  const double u = w.rng.Uniform() * sum;
  for (int j = 0; j < set.count - 1; ++j)
    if (u < cum[j]) return set.topics[j];
  return set.topics[set.count - 1];
}

uint32_t Sampler::DrawExact(Worker& w, const int32_t* nwk_w) {
  const int K = P.K;
  double* p = w.p.data();
  double sum = 0;
  for (int k = 0; k < K; ++k) {
    sum += (w.ndk[k] + m_alpha[k]) * (nwk_w[k] + P.beta) / (w.nk[k] + m_Vbeta);
    p[k] = sum;
  }
  const double u = w.rng.Uniform() * sum;
  int k = 0;
  while (k < K - 1 && p[k] <= u) ++k;
  return static_cast<uint32_t>(k);
}

// The Metropolis-Hastings chain of one token whose counts have been removed;
// s is its old topic, still in zs. Word proposal k ~ (n_wk + beta) / (n_k + V beta)
// from the sweep's tables: with the current counts in the ratio the acceptance
// is (n_dk + alpha_k) / (n_dt + alpha_t). Document proposal k ~ n_dk + alpha_k
// (the token itself counted with its old topic).
uint32_t Sampler::Chain(Worker& w, uint32_t wd, uint32_t s, const uint32_t* zs, const Proposal& prop) {
  const int32_t* nwk_w = &w.nwk[static_cast<size_t>(wd) * P.K];
  const int32_t* ndk = w.ndk.data();
  const int64_t* nk = w.nk.data();
  const double* alpha = m_alpha.data();
  const double beta = P.beta, Vbeta = m_Vbeta;
  auto target = [&](uint32_t k) { return (ndk[k] + alpha[k]) * (nwk_w[k] + beta) / (nk[k] + Vbeta); };
  uint32_t t = s;
  double pt = -1;  // target(t), computed when needed
  for (int c = 0; c < m_steps; ++c) {
    {
      const uint32_t k = prop.word[c];
      if (k != t) {
        const double a = ndk[k] + alpha[k], b = ndk[t] + alpha[t];
        if (a >= b || w.rng.Uniform() * b < a) {
          t = k;
          pt = -1;
        }
      }
    }
    {
      const uint32_t d = prop.doc[c];
      const uint32_t k = d < kPriorFlag ? zs[d] : d - kPriorFlag;
      if (k != t) {
        if (pt < 0) pt = target(t);
        const double pk = target(k);
        const double qt = ndk[t] + (t == s ? 1 : 0) + alpha[t];
        const double qk = ndk[k] + (k == s ? 1 : 0) + alpha[k];
        const double a = pk * qt;
        const double b = pt * qk;
        if (a >= b || w.rng.Uniform() * b < a) {
          t = k;
          pt = pk;
        }
      }
    }
  }
  return t;
}

// Stage 1 of a word proposal: the alias entry to read (its index in m_alias), or
// kPriorFlag + topic for a draw from the dense beta table.
void Sampler::DrawWordEntries(Worker& w, uint32_t wd, Proposal& prop) {
  const WordTable& wt = m_wordTables[wd];
  const double propMass = wt.mass + m_denseMass;
  for (int c = 0; c < m_steps; ++c) {
    const double u = w.rng.Uniform() * propMass;
    if (u < wt.mass) {
      const double x = u / wt.mass * wt.count;
      const int i = std::min(static_cast<int>(x), wt.count - 1);
      prop.word[c] = static_cast<uint32_t>(wt.offset + i);
      prop.frac[c] = static_cast<float>(x - i);
    } else {
      prop.word[c] = kPriorFlag + DrawAlias(m_dense.data(), P.K, (u - wt.mass) / m_denseMass * P.K);
    }
  }
}

// Stage 2: the proposed topics.
void Sampler::ResolveWordEntries(Proposal& prop) {
  for (int c = 0; c < m_steps; ++c) {
    const uint32_t e = prop.word[c];
    if (e >= kPriorFlag) {
      prop.word[c] = e - kPriorFlag;
    } else {
      const AliasEntry& a = m_alias[e];
      prop.word[c] = prop.frac[c] < a.prob ? a.topic : a.alias;
    }
  }
}

void Sampler::DrawDocProposals(Worker& w, int n, Proposal& prop) {
  const double docMass = n + m_alphaSum;
  for (int c = 0; c < m_steps; ++c) {
    const double u = w.rng.Uniform() * docMass;
    prop.doc[c] =
        u < n ? static_cast<uint32_t>(std::min(static_cast<int>(u), n - 1)) : kPriorFlag + DrawFromAlpha(w.rng);
  }
}

// Position i of a document: a new topic drawn one token at a time (the exact,
// fixed-word and granulated paths).
uint32_t Sampler::Resample(Worker& w, uint32_t* zs, const uint32_t* ws, int n, int i) {
  const uint32_t wd = ws[i], s = zs[i];
  int32_t* nwk_w = &w.nwk[static_cast<size_t>(wd) * P.K];
  --w.ndk[s];
  --nwk_w[s];
  --w.nk[s];
  uint32_t t;
  const int f = m_fixedOf[wd];
  if (f >= 0) {
    t = DrawFixed(w, nwk_w, f);
  } else if (m_exact) {
    t = DrawExact(w, nwk_w);
  } else {
    Proposal prop;
    DrawWordEntries(w, wd, prop);
    ResolveWordEntries(prop);
    DrawDocProposals(w, n, prop);
    t = Chain(w, wd, s, zs, prop);
  }
  ++w.ndk[t];
  ++nwk_w[t];
  ++w.nk[t];
  zs[i] = t;
  return t;
}

void Sampler::SampleDocument(Worker& w, int64_t begin, int n) {
  const int K = P.K;
  uint32_t* zs = &m_topics[begin];
  const uint32_t* ws = &m_words[begin];
  int32_t* ndk = w.ndk.data();
  int32_t* nwk = w.nwk.data();
  int64_t* nk = w.nk.data();
  for (int i = 0; i < n; ++i) ++ndk[zs[i]];

  if (m_exact) {
    for (int i = 0; i < n; ++i) {
      if (i + kPipe < n) Prefetch(nwk + static_cast<size_t>(ws[i + kPipe]) * K);
      Resample(w, zs, ws, n, i);
    }
  } else {
    // Pipeline, so that the random reads of a token are in flight while
    // earlier tokens are sampled: at i + 3D its word's table head is fetched,
    // at i + 2D its word proposals pick their alias entries (fetched), at i + D
    // they are resolved, its document proposals drawn and the count cells
    // they need fetched, at i it is sampled. The word tables do not change
    // during a sweep, so drawing them early changes nothing but the order of
    // the random draws.
    Proposal* props = w.props.data();
    for (int i = 0; i < n + 3 * kPipe; ++i) {
      if (i < n) Prefetch(&m_wordTables[ws[i]]);
      const int a = i - kPipe;
      if (a >= 0 && a < n) {
        DrawWordEntries(w, ws[a], props[a]);
        for (int c = 0; c < m_steps; ++c)
          if (props[a].word[c] < kPriorFlag) Prefetch(&m_alias[props[a].word[c]]);
      }
      const int j = i - 2 * kPipe;
      if (j >= 0 && j < n) {
        ResolveWordEntries(props[j]);
        DrawDocProposals(w, n, props[j]);
        const int32_t* row = nwk + static_cast<size_t>(ws[j]) * K;
        Prefetch(row + zs[j]);
        for (int c = 0; c < m_steps; ++c) {
          const uint32_t d = props[j].doc[c];
          Prefetch(row + (d < kPriorFlag ? zs[d] : d - kPriorFlag));
        }
      }
      const int q = i - 3 * kPipe;
      if (q >= 0) {
        const uint32_t wd = ws[q], s = zs[q];
        int32_t* nwk_w = nwk + static_cast<size_t>(wd) * K;
        --ndk[s];
        --nwk_w[s];
        --nk[s];
        const int f = m_fixedOf[wd];
        const uint32_t t = f >= 0 ? DrawFixed(w, nwk_w, f) : Chain(w, wd, s, zs, props[q]);
        ++ndk[t];
        ++nwk_w[t];
        ++nk[t];
        zs[q] = t;
      }
    }
  }
  for (int i = 0; i < n; ++i) ndk[zs[i]] = 0;
}

// Granulate LDA: windows of 2W + 1 positions at a random offset; one position
// of each window is sampled and the others take its topic (a fixed word whose
// list lacks that topic is sampled within its own list).
void Sampler::SampleGranulated(Worker& w, int64_t begin, int n) {
  const int K = P.K;
  uint32_t* zs = &m_topics[begin];
  const uint32_t* ws = &m_words[begin];
  int32_t* ndk = w.ndk.data();
  int32_t* nwk = w.nwk.data();
  int64_t* nk = w.nk.data();
  for (int i = 0; i < n; ++i) ++ndk[zs[i]];
  const int W = P.granwnd;
  const int G = 2 * W + 1;
  const int off = static_cast<int>(w.rng.Below(static_cast<uint32_t>(G)));
  for (int b = off - G; b < n; b += G) {
    const int lo = std::max(b, 0), hi = std::min(b + G, n);
    if (lo >= hi) continue;
    const int c = std::clamp(b + W, lo, hi - 1);
    const uint32_t t = Resample(w, zs, ws, n, c);
    for (int j = lo; j < hi; ++j) {
      if (j == c) continue;
      const uint32_t wd = ws[j], s = zs[j];
      const int f = m_fixedOf[wd];
      if (f >= 0 && !Allowed(f, t)) {
        Resample(w, zs, ws, n, j);
        continue;
      }
      if (s == t) continue;
      int32_t* nwk_w = nwk + static_cast<size_t>(wd) * K;
      --ndk[s];
      --nwk_w[s];
      --nk[s];
      ++ndk[t];
      ++nwk_w[t];
      ++nk[t];
      zs[j] = t;
    }
  }
  for (int i = 0; i < n; ++i) ndk[zs[i]] = 0;
}

// First topics of a document outside the warm-start sample, one token after
// the other: a draw from the word's topics (the sweep's tables), then MH steps
// that alternate document proposals (the tokens assigned before it, or the
// prior) and word proposals against the current counts. The word proposals
// are drawn ahead, as in SampleDocument, so that their memory reads overlap.
void Sampler::FillDocument(Worker& w, int64_t begin, int n) {
  const int K = P.K;
  uint32_t* zs = &m_topics[begin];
  const uint32_t* ws = &m_words[begin];
  int32_t* ndk = w.ndk.data();
  int32_t* nwk = w.nwk.data();
  int64_t* nk = w.nk.data();
  const double* alpha = m_alpha.data();
  auto assign = [&](int i, uint32_t t) {
    zs[i] = t;
    ++ndk[t];
    ++nwk[static_cast<size_t>(ws[i]) * K + t];
    ++nk[t];
  };
  if (m_exact) {
    for (int i = 0; i < n; ++i) {
      const int32_t* nwk_w = nwk + static_cast<size_t>(ws[i]) * K;
      const int f = m_fixedOf[ws[i]];
      assign(i, f >= 0 ? DrawFixed(w, nwk_w, f) : DrawExact(w, nwk_w));
    }
  } else {
    Proposal* props = w.props.data();
    for (int i = 0; i < n + 3 * kPipe; ++i) {
      if (i < n) Prefetch(&m_wordTables[ws[i]]);
      const int a = i - kPipe;
      if (a >= 0 && a < n) {
        DrawWordEntries(w, ws[a], props[a]);
        for (int c = 0; c < m_steps; ++c)
          if (props[a].word[c] < kPriorFlag) Prefetch(&m_alias[props[a].word[c]]);
      }
      const int j = i - 2 * kPipe;
      if (j >= 0 && j < n) {
        ResolveWordEntries(props[j]);
        const int32_t* row = nwk + static_cast<size_t>(ws[j]) * K;
        for (int c = 0; c < m_steps; ++c) Prefetch(row + props[j].word[c]);
      }
      const int q = i - 3 * kPipe;
      if (q < 0) continue;
      const uint32_t wd = ws[q];
      const int32_t* nwk_w = nwk + static_cast<size_t>(wd) * K;
      const int f = m_fixedOf[wd];
      if (f >= 0) {
        assign(q, DrawFixed(w, nwk_w, f));
        continue;
      }
      const Proposal& prop = props[q];
      auto phi = [&](uint32_t k) { return (nwk_w[k] + P.beta) / (nk[k] + m_Vbeta); };
      uint32_t t = prop.word[0];
      for (int c = 0; c < m_steps; ++c) {
        // document proposal k ~ n_dk + alpha_k over the tokens before q: the
        // acceptance is the ratio of the word parts
        const double u = w.rng.Uniform() * (q + m_alphaSum);
        const uint32_t k = u < q ? zs[std::min(static_cast<int>(u), q - 1)] : DrawFromAlpha(w.rng);
        if (k != t) {
          const double x = phi(k), y = phi(t);
          if (x >= y || w.rng.Uniform() * y < x) t = k;
        }
        if (c + 1 < m_steps) {
          const uint32_t k2 = prop.word[c + 1];
          if (k2 != t) {
            const double x = ndk[k2] + alpha[k2], y = ndk[t] + alpha[t];
            if (x >= y || w.rng.Uniform() * y < x) t = k2;
          }
        }
      }
      assign(q, t);
    }
  }
  for (int i = 0; i < n; ++i) ndk[zs[i]] = 0;
}

// ---------------------------------------------------------------- between sweeps

// Word rows w0 .. w1-1: the alias table of each word from its shared row.
void Sampler::MergeWords(Worker& w, int w0, int w1) {
  const int K = P.K;
  auto& s = w.alias;
  for (int wd = w0; wd < w1; ++wd) {
    if (m_wordFreq[wd] == 0) continue;
    const int32_t* g = &m_gwk[static_cast<size_t>(wd) * K];
    s.topics.clear();
    s.weights.clear();
    double mass = 0;
    for (int k = 0; k < K; ++k) {
      if (g[k] > 0) {
        const double v = g[k] * m_invGk[k];
        s.topics.push_back(static_cast<uint32_t>(k));
        s.weights.push_back(v);
        mass += v;
      }
    }
    const int cnt = static_cast<int>(s.topics.size());
    m_wordTables[wd].count = cnt;
    m_wordTables[wd].mass = mass;
    if (cnt > 0) BuildAlias(s.topics.data(), s.weights.data(), cnt, mass, &m_alias[m_wordTables[wd].offset], s);
  }
}

// After a sweep: the new topic totals, the proposal tables and the workers' copies.
void Sampler::Merge() {
  const int T = P.T, K = P.K, V = P.V;
  m_gk = m_gkNext;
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
    BuildAlias(topics.data(), weights.data(), K, m_denseMass, m_dense.data(), m_workers[0].alias);
  }
  const size_t cells = static_cast<size_t>(V) * K;
  RunParallel(T, [&](int t) {
    if (!m_exact)
      MergeWords(m_workers[t], static_cast<int>(SliceBegin(V, t, T)), static_cast<int>(SliceBegin(V, t + 1, T)));
    std::memcpy(m_workers[t].nwk.data(), m_gwk.data(), sizeof(int32_t) * cells);
  });
}

// Minka's fixed point on the histograms of the documents' topic counts.
void Sampler::ReestimateAlpha() {
  const int K = P.K, M = P.M;
  AlphaHistograms h;
  h.topicCount.assign(K, {});
  std::vector<int32_t> ndk(K, 0);
  for (int d = 0; d < M; ++d) {
    const int64_t b = m_docStart[d], e = m_docStart[d + 1];
    if (b == e) continue;
    const size_t n = static_cast<size_t>(e - b);
    if (h.length.size() <= n) h.length.resize(n + 1, 0);
    ++h.length[n];
    for (int64_t i = b; i < e; ++i) ++ndk[m_topics[i]];
    for (int64_t i = b; i < e; ++i) {
      const uint32_t k = m_topics[i];
      const int32_t c = ndk[k];
      if (c == 0) continue;
      auto& hist = h.topicCount[k];
      if (hist.size() <= static_cast<size_t>(c)) hist.resize(c + 1, 0);
      ++hist[c];
      ndk[k] = 0;
    }
  }
  m_alphaSum = OptimiseAlpha(m_alpha, h);
  m_asymmetric = true;
  std::vector<uint32_t> topics(K);
  for (int k = 0; k < K; ++k) topics[k] = static_cast<uint32_t>(k);
  BuildAlias(topics.data(), m_alpha.data(), K, m_alphaSum, m_alphaTable.data(), m_workers[0].alias);
}

// ---------------------------------------------------------------- output

void Sampler::Send(int iteration) {
  if (!m_target) return;
  if (m_alphaSink) m_alphaSink(m_alpha);
  const int T = P.T, K = P.K, V = P.V, M = P.M;
  const uintptr_t iterBits = static_cast<uintptr_t>(iteration) << 8;
  // Theta: M rows of K.
  m_rowBuf.assign(static_cast<size_t>(M) * K, 0.0);
  m_rows.resize(std::max(M, K));
  RunParallel(T, [&](int t) {
    const int d0 = static_cast<int>(SliceBegin(M, t, T)), d1 = static_cast<int>(SliceBegin(M, t + 1, T));
    for (int d = d0; d < d1; ++d) {
      double* row = &m_rowBuf[static_cast<size_t>(d) * K];
      const int64_t b = m_docStart[d], e = m_docStart[d + 1];
      for (int64_t i = b; i < e; ++i) row[m_topics[i]] += 1.0;
      const double denom = static_cast<double>(e - b) + m_alphaSum;
      for (int k = 0; k < K; ++k) row[k] = (row[k] + m_alpha[k]) / denom;
    }
  });
  for (int d = 0; d < M; ++d) m_rows[d] = &m_rowBuf[static_cast<size_t>(d) * K];
  VdSend(m_target, WM_LDADATAREADY, 1 | iterBits, reinterpret_cast<intptr_t>(m_rows.data()));
  // Phi: K rows of V.
  m_rowBuf.assign(static_cast<size_t>(K) * V, 0.0);
  RunParallel(T, [&](int t) {
    const int w0 = static_cast<int>(SliceBegin(V, t, T)), w1 = static_cast<int>(SliceBegin(V, t + 1, T));
    for (int w = w0; w < w1; ++w) {
      const int32_t* g = &m_gwk[static_cast<size_t>(w) * K];
      for (int k = 0; k < K; ++k) m_rowBuf[static_cast<size_t>(k) * V + w] = (g[k] + P.beta) / (m_gk[k] + m_Vbeta);
    }
  });
  for (int k = 0; k < K; ++k) m_rows[k] = &m_rowBuf[static_cast<size_t>(k) * V];
  VdSend(m_target, WM_LDADATAREADY, 2 | iterBits, reinterpret_cast<intptr_t>(m_rows.data()));
  std::vector<double>().swap(m_rowBuf);
  std::vector<double*>().swap(m_rows);
}

void Sampler::Publish() {
  if (m_sink) m_sink(m_stats);
}

bool Sampler::StopRequested() {
  if (m_stopped.load(std::memory_order_relaxed)) return true;
  if (m_stop && m_stop->IsSet()) {
    m_stopped.store(true);
    return true;
  }
  return false;
}

// ---------------------------------------------------------------- the run

int Sampler::Run(const int32_t* lengths, const int32_t* const* docs, int nfixed, const GibbsFixedTopic* fixed) {
  const auto t0 = Clock::now();
  m_Vbeta = P.V * P.beta;
  m_exact = P.K <= P.opt.exactMaxK;
  m_steps = std::clamp(P.opt.mhSteps, 1, kMaxMHSteps);
  Load(lengths, docs, nfixed, fixed);
  MakeBlocks();
  P.T = std::clamp(P.T, 1, static_cast<int>(std::max<size_t>(m_blocks.size(), 1)));  // a thread per block at most
  Allocate();
  const int64_t tokens = m_docStart[P.M];
  // Warm start: the samples of its levels, if the first one is large enough.
  std::vector<std::pair<int, int>> levels;  // (share, sweeps)
  if (P.opt.warmStart && P.opt.warmSweeps > 0 && P.opt.warmShare >= 2) {
    levels.emplace_back(P.opt.warmShare, P.opt.warmSweeps);
    if (P.opt.warmShare2 >= 2 && P.opt.warmShare2 < P.opt.warmShare && P.opt.warmSweeps2 > 0)
      levels.emplace_back(P.opt.warmShare2, P.opt.warmSweeps2);
    int64_t first = 0;
    for (int d = 0; d < P.M; d += P.opt.warmShare) first += m_docStart[d + 1] - m_docStart[d];
    if (first < kWarmMinSampleTokens) levels.clear();
  }
  if (!levels.empty()) {
    m_entryLevel.assign(P.M, static_cast<uint8_t>(levels.size()));
    for (int d = 0; d < P.M; ++d)
      for (size_t l = 0; l < levels.size(); ++l)
        if (d % levels[l].first == 0) {
          m_entryLevel[d] = static_cast<uint8_t>(l);
          break;
        }
  }
  m_level = 0;
  m_stats = GibbsRunStats{};
  m_stats.threads = P.T;
  m_stats.tokens = tokens;
  m_stats.blocks = static_cast<int32_t>(m_blocks.size());
  RandomStart();
  Merge();
  const auto t1 = Clock::now();
  m_stats.setupSeconds = Seconds(t0, t1);
  m_stats.mergeSeconds = 0;
  Publish();
  auto stopped = [&] {
    if (!m_stopped.load() && !StopRequested()) return false;
    if (m_stop) m_stop->WaitFor(std::chrono::milliseconds(0));  // consume the auto-reset signal
    return true;
  };
  for (size_t l = 0; l < levels.size(); ++l) {
    m_level = static_cast<int>(l);
    if (l > 0) {
      if (stopped()) return 1;
      RunSweep(kFill, 0);  // the documents that join at this level
    }
    for (int s = 1; s <= levels[l].second; ++s) {
      if (stopped()) return 1;
      RunSweep(kSample, s);
    }
    m_stats.warmSweeps += levels[l].second;
  }
  if (!levels.empty()) {
    if (stopped()) return 1;
    m_level = static_cast<int>(levels.size());
    RunSweep(kFill, 0);  // all other documents
    m_entryLevel.clear();
    m_level = 0;
  }
  const auto t2 = Clock::now();
  m_stats.startSeconds = Seconds(t1, t2);
  m_stats.mergeSeconds = 0;
  Publish();
  double sampling = 0, sending = 0, samplingCpu = 0;
  int lastSent = -1;
  for (int it = 1; it <= P.niters; ++it) {
    if (stopped()) return 1;
    const auto s0 = Clock::now();
    const double c0 = ProcessCpuSeconds();
    RunSweep(kFull, it);
    if (stopped()) return 1;
    if (P.opt.optimizeAlpha > 0 && it >= kAlphaBurnIn && it % P.opt.optimizeAlpha == 0) ReestimateAlpha();
    const auto s1 = Clock::now();
    sampling += Seconds(s0, s1);
    samplingCpu += ProcessCpuSeconds() - c0;
    m_stats.samplingCpuSeconds = samplingCpu;
    // The figures of sweep `it` are out before its matrices are.
    m_stats.samplingSeconds = sampling;
    m_stats.iterations = it;
    Publish();
    if (P.savestep > 0 && it % P.savestep == 0 && it < P.niters) {
      Send(it);
      lastSent = it;
    }
    sending += Seconds(s1, Clock::now());
    m_stats.sendSeconds = sending;
  }
  if (stopped()) return 1;
  const int last = std::max(P.niters, 0);
  if (lastSent != last) {
    const auto s1 = Clock::now();
    Send(last);
    m_stats.sendSeconds = sending + Seconds(s1, Clock::now());
  }
  Publish();
  return 0;
}

}  // namespace gibbslda
