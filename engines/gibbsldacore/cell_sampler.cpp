#include "cell_sampler.h"

#include <algorithm>
#include <cstring>

namespace gibbslda {

namespace {

constexpr int kPipe = 6;   // pipeline distance in tokens
constexpr int kRing = 32;  // slots of the pipeline, at least 3 * kPipe + 1, a power of two
static_assert(kRing >= 3 * kPipe + 1 && (kRing & (kRing - 1)) == 0);
constexpr int64_t kStopCheckTokens = 20000;
constexpr uint64_t kWindowStream = 9;  // the stream of Granulate LDA's window offsets
// Document proposals are a position in the document, or kPriorFlag + a topic
// drawn from the prior; word proposals in flight are an alias entry, or
// kPriorFlag + a topic drawn from the dense beta table.
constexpr uint32_t kPriorFlag = 0x80000000u;

inline void Prefetch(const void* p) { __builtin_prefetch(p); }

bool Allowed(const FixedSet& set, uint32_t k) {
  for (int j = 0; j < set.count; ++j)
    if (set.topics[j] == k) return true;
  return false;
}

}  // namespace

void CellSampler::Prepare(int K, int64_t maxDocsPerBlock) {
  m_K = K;
  m_nk.assign(K, 0);
  m_scratch.assign(K, 0);
  m_scratch32.assign(K, 0);
  m_p.assign(K, 0.0);
  m_alias.Reserve(K);
  m_runs.reserve(static_cast<size_t>(maxDocsPerBlock));
}

bool CellSampler::CheckStop(int n, StopCheck& stop) {
  m_sinceCheck += n;
  if (m_sinceCheck < kStopCheckTokens) return false;
  m_sinceCheck = 0;
  return stop();
}

// ---------------------------------------------------------------- the cell

bool CellSampler::Relevant(const DocBlockState& db, const CellJob& job, int ld) const {
  if (!db.entryLevel) return job.phase != kFill;
  const int level = db.entryLevel[ld];
  return job.phase == kFill ? level == job.level : (job.phase == kFull || level <= job.level);
}

bool CellSampler::Run(const SweepModel& m, DocBlockState& db, WordBlockState& wb, const CellJob& job,
                      const int64_t* totals, StopCheck& stop) {
  m_ = &m;
  std::memcpy(m_nk.data(), totals, sizeof(int64_t) * m_K);
  m_rng.SeedStream(m.seed, static_cast<uint64_t>(job.phase) + 8 * static_cast<uint64_t>(job.level), job.sweep,
                   job.cell);
  if (job.phase == kStart) {
    Start(db, wb, job);
    return true;
  }
  if (!m.exact && job.subRound == 0) BuildTables(m, wb);
  if (db.textOrder) return Granulated(db, wb, job, stop);
  CollectRuns(db, wb, job);
  const bool fill = job.phase == kFill;
  if (!(m.exact ? Plain(db, wb, fill, stop) : Pipelined(db, wb, fill, stop))) return false;
  return LongDocuments(db, wb, fill, stop);
}

// The runs of the cell: for each taking part document, its tokens in the word block.
void CellSampler::CollectRuns(DocBlockState& db, const WordBlockState& wb, const CellJob& job) {
  m_runs.clear();
  m_longRuns.clear();
  const int nDocs = db.docEnd - db.docBegin;
  constexpr int kAhead = 8;
  for (int ld = 0; ld < nDocs; ++ld) {
    if (ld + kAhead < nDocs)
      Prefetch(db.words + (db.docStart[ld + kAhead] - db.tokenBase) + (job.subRound == 0 ? 0 : db.cursor[ld + kAhead]));
    const int64_t begin = db.docStart[ld] - db.tokenBase;
    const int n = static_cast<int>(db.docStart[ld + 1] - db.docStart[ld]);
    if (n == 0) continue;
    if (job.subRound == 0) db.cursor[ld] = 0;
    if (!Relevant(db, job, ld)) continue;
    const uint32_t* ws = db.words + begin;
    const int a = static_cast<int>(db.cursor[ld]);
    int e = a;
    while (e < n && ws[e] >= wb.wordBegin && ws[e] < wb.wordEnd) ++e;
    db.cursor[ld] = static_cast<uint32_t>(e);
    if (e == a) continue;
    if (n > kMaxShortCountTokens)
      m_longRuns.push_back(DocRun{begin, n, a, e, nullptr});
    else
      m_runs.push_back(DocRun{begin, n, a, e, db.countRow[ld] >= 0 ? db.counts + db.countRow[ld] : nullptr});
  }
}

// The topic counts of a run's document: its kept row, or the scratch counted
// from its topics (the scratch holds one document at a time).
uint16_t* CellSampler::CountsOf(const DocBlockState& db, const DocRun& r) {
  if (r.counts) return r.counts;
  if (m_scratchBegin != r.begin) {
    ReleaseScratch(db);
    const uint16_t* zs = db.topics + r.begin;
    for (int i = 0; i < r.n; ++i)
      if (zs[i] != kNoTopic) ++m_scratch[zs[i]];
    m_scratchBegin = r.begin;
    m_scratchN = r.n;
  }
  return m_scratch.data();
}

void CellSampler::ReleaseScratch(const DocBlockState& db) {
  if (m_scratchBegin < 0) return;
  if (m_scratchN > m_K) {
    std::fill(m_scratch.begin(), m_scratch.end(), 0);
  } else {
    const uint16_t* zs = db.topics + m_scratchBegin;
    for (int i = 0; i < m_scratchN; ++i)
      if (zs[i] != kNoTopic) m_scratch[zs[i]] = 0;
  }
  m_scratchBegin = -1;
}

// The 32-bit counts of a document too long for 16-bit ones.
int32_t* CellSampler::LongCounts(const DocBlockState& db, const DocRun& r) {
  const uint16_t* zs = db.topics + r.begin;
  for (int i = 0; i < r.n; ++i)
    if (zs[i] != kNoTopic) ++m_scratch32[zs[i]];
  return m_scratch32.data();
}

void CellSampler::ReleaseLong(const DocBlockState&, const DocRun&) {
  std::fill(m_scratch32.begin(), m_scratch32.end(), 0);
}

bool CellSampler::LongDocuments(DocBlockState& db, WordBlockState& wb, bool fill, StopCheck& stop) {
  for (const DocRun& r : m_longRuns) {
    int32_t* ndk = LongCounts(db, r);
    for (int pos = r.a; pos < r.e; ++pos)
      if (fill)
        FillOne(db, wb, r, ndk, pos);
      else
        Resample(db, wb, r, ndk, pos);
    ReleaseLong(db, r);
    if (CheckStop(r.e - r.a, stop)) return false;
  }
  return true;
}

// The random start: the taking part tokens of the cell get random topics (a
// fixed word one of its list) and are counted.
void CellSampler::Start(DocBlockState& db, WordBlockState& wb, const CellJob& job) {
  const int K = m_K;
  int64_t* nk = m_nk.data();
  auto start = [&](const uint32_t* ws, uint16_t* zs, uint16_t* row, int i) {
    const uint32_t wd = ws[i];
    const int f = m_->fixedOf[wd];
    const uint32_t k =
        f >= 0 ? m_->fixedSets[f].topics[m_rng.Below(m_->fixedSets[f].count)] : m_rng.Below(static_cast<uint32_t>(K));
    zs[i] = static_cast<uint16_t>(k);
    ++wb.nwk[static_cast<size_t>(wd - wb.wordBegin) * K + k];
    if (row) ++row[k];
    ++nk[k];
  };
  if (!db.textOrder) {
    CollectRuns(db, wb, job);
    for (const auto* runs : {&m_runs, &m_longRuns})
      for (const DocRun& r : *runs)
        for (int i = r.a; i < r.e; ++i) start(db.words + r.begin, db.topics + r.begin, r.counts, i);
    return;
  }
  const int nDocs = db.docEnd - db.docBegin;
  for (int ld = 0; ld < nDocs; ++ld) {
    const int64_t begin = db.docStart[ld] - db.tokenBase;
    const int n = static_cast<int>(db.docStart[ld + 1] - db.docStart[ld]);
    if (n == 0 || !Relevant(db, job, ld)) continue;
    const uint32_t* ws = db.words + begin;
    uint16_t* row = db.countRow[ld] >= 0 && n <= kMaxShortCountTokens ? db.counts + db.countRow[ld] : nullptr;
    for (int i = 0; i < n; ++i)
      if (ws[i] >= wb.wordBegin && ws[i] < wb.wordEnd) start(ws, db.topics + begin, row, i);
  }
}

// Exact sampling (small K): one token after the other.
bool CellSampler::Plain(DocBlockState& db, WordBlockState& wb, bool fill, StopCheck& stop) {
  for (const DocRun& r : m_runs) {
    uint16_t* ndk = CountsOf(db, r);
    for (int pos = r.a; pos < r.e; ++pos)
      if (fill)
        FillOne(db, wb, r, ndk, pos);
      else
        Resample(db, wb, r, ndk, pos);
    if (CheckStop(r.e - r.a, stop)) {
      ReleaseScratch(db);
      return false;
    }
  }
  ReleaseScratch(db);
  return true;
}

// The Metropolis-Hastings sampler over all tokens of the cell, pipelined so
// that the random reads of a token are in flight while earlier tokens are
// sampled: at i its word's table head is fetched, at i + D its word proposals
// pick their alias entries (fetched), at i + 2D they are resolved, its
// document proposals drawn and the count cells they need fetched, at i + 3D
// it is sampled. The word tables do not change during the sweep, so drawing
// them early changes nothing but the order of the random draws.
bool CellSampler::Pipelined(DocBlockState& db, WordBlockState& wb, bool fill, StopCheck& stop) {
  const int K = m_K, D = kPipe, steps = m_->steps;
  int64_t total = 0;
  for (const DocRun& r : m_runs) total += r.e - r.a;
  if (total == 0) return true;
  const uint32_t w0 = wb.wordBegin;
  int32_t* nwk = wb.nwk;
  int64_t* nk = m_nk.data();
  size_t feedRun = 0;
  int feedPos = m_runs[0].a;
  bool ok = true;
  for (int64_t i = 0; i < total + 3 * D; ++i) {
    if (i < total) {
      while (feedPos >= m_runs[feedRun].e) feedPos = m_runs[++feedRun].a;
      Slot& s = m_ring[i & (kRing - 1)];
      s.run = static_cast<int32_t>(feedRun);
      s.pos = feedPos++;
      Prefetch(&wb.tables[db.words[m_runs[feedRun].begin + s.pos] - w0]);
    }
    const int64_t a = i - D;
    if (a >= 0 && a < total) {
      Slot& s = m_ring[a & (kRing - 1)];
      const DocRun& r = m_runs[s.run];
      DrawWordEntries(wb, db.words[r.begin + s.pos], s.prop);
      for (int c = 0; c < steps; ++c)
        if (s.prop.word[c] < kPriorFlag) Prefetch(&wb.alias[s.prop.word[c]]);
      if (!fill) {
        const uint16_t* zs = db.topics + r.begin;
        DrawDocProposals(r.n, s.prop);
        for (int c = 0; c < steps; ++c)
          if (s.prop.doc[c] < kPriorFlag) Prefetch(zs + s.prop.doc[c]);
      }
    }
    const int64_t j = i - 2 * D;
    if (j >= 0 && j < total) {
      Slot& s = m_ring[j & (kRing - 1)];
      const DocRun& r = m_runs[s.run];
      ResolveWordEntries(wb, s.prop);
      const int32_t* row = nwk + static_cast<size_t>(db.words[r.begin + s.pos] - w0) * K;
      const uint16_t* ndk = r.counts ? r.counts : m_scratch.data();
      for (int c = 0; c < steps; ++c) {
        Prefetch(row + s.prop.word[c]);
        Prefetch(ndk + s.prop.word[c]);
      }
      if (!fill) {
        const uint16_t* zs = db.topics + r.begin;
        Prefetch(row + zs[s.pos]);
        Prefetch(ndk + zs[s.pos]);
        for (int c = 0; c < steps; ++c) {
          const uint32_t d = s.prop.doc[c];
          const uint32_t k = d < kPriorFlag ? zs[d] : d - kPriorFlag;
          Prefetch(row + k);
          Prefetch(ndk + k);
        }
      }
    }
    const int64_t q = i - 3 * D;
    if (q < 0) continue;
    const Slot& s = m_ring[q & (kRing - 1)];
    const DocRun& r = m_runs[s.run];
    uint16_t* ndk = CountsOf(db, r);
    uint16_t* zs = db.topics + r.begin;
    const uint32_t wd = db.words[r.begin + s.pos];
    int32_t* nwk_w = nwk + static_cast<size_t>(wd - w0) * K;
    const int f = m_->fixedOf[wd];
    uint32_t t;
    if (fill) {
      t = f >= 0 ? DrawFixed(ndk, nwk_w, f) : FillChain(ndk, nwk_w, zs, s.pos, s.prop);
    } else {
      const uint32_t old = zs[s.pos];
      --ndk[old];
      --nwk_w[old];
      --nk[old];
      t = f >= 0 ? DrawFixed(ndk, nwk_w, f) : Chain(ndk, nwk_w, old, zs, s.prop);
    }
    ++ndk[t];
    ++nwk_w[t];
    ++nk[t];
    zs[s.pos] = static_cast<uint16_t>(t);
    if ((q & 4095) == 4095 && CheckStop(4096, stop)) {
      ok = false;
      break;
    }
  }
  ReleaseScratch(db);
  return ok;
}

// Granulate LDA (text order): every sweep cuts each document into windows of
// 2W + 1 positions at a random offset; the middle position of a window is
// sampled and the other positions take its topic (a fixed word whose list
// lacks that topic is sampled within its list). A cell handles the positions
// whose words are in its word block, each when its block's turn comes.
bool CellSampler::Granulated(DocBlockState& db, WordBlockState& wb, const CellJob& job, StopCheck& stop) {
  const int G = 2 * m_->granwnd + 1;
  const int nDocs = db.docEnd - db.docBegin;
  for (int ld = 0; ld < nDocs; ++ld) {
    const int64_t begin = db.docStart[ld] - db.tokenBase;
    const int n = static_cast<int>(db.docStart[ld + 1] - db.docStart[ld]);
    if (n == 0 || !Relevant(db, job, ld)) continue;
    const int off = static_cast<int>(
        StreamHash(m_->seed, kWindowStream, static_cast<uint64_t>(job.sweep), static_cast<uint64_t>(db.docBegin + ld)) %
        static_cast<uint64_t>(G));
    int done;
    if (n > kMaxShortCountTokens) {
      const DocRun r{begin, n, 0, n, nullptr};
      done = GranulatedDocument(db, wb, r, LongCounts(db, r), off);
      ReleaseLong(db, r);
    } else {
      const DocRun r{begin, n, 0, n, db.countRow[ld] >= 0 ? db.counts + db.countRow[ld] : nullptr};
      done = GranulatedDocument(db, wb, r, CountsOf(db, r), off);
    }
    if (CheckStop(done, stop)) {
      ReleaseScratch(db);
      return false;
    }
  }
  ReleaseScratch(db);
  return true;
}

// The positions of one document whose words are in the word block; returns their number.
template <typename C>
int CellSampler::GranulatedDocument(DocBlockState& db, WordBlockState& wb, const DocRun& r, C* ndk, int off) {
  const int K = m_K, W = m_->granwnd, G = 2 * m_->granwnd + 1, n = r.n;
  const uint32_t* ws = db.words + r.begin;
  uint16_t* zs = db.topics + r.begin;
  int64_t* nk = m_nk.data();
  int done = 0;
  for (int p = 0; p < n; ++p) {
    const uint32_t wd = ws[p];
    if (wd < wb.wordBegin || wd >= wb.wordEnd) continue;
    ++done;
    const int b = off - G + (p - off + G) / G * G;  // the window of p: [b, b + G)
    const int lo = std::max(b, 0), hi = std::min(b + G, n);
    const int c = std::clamp(b + W, lo, hi - 1);
    const uint32_t t = zs[c];
    const int f = m_->fixedOf[wd];
    if (p == c || (f >= 0 && !Allowed(m_->fixedSets[f], t))) {
      Resample(db, wb, r, ndk, p);
      continue;
    }
    const uint32_t s = zs[p];
    if (s == t) continue;
    int32_t* nwk_w = wb.nwk + static_cast<size_t>(wd - wb.wordBegin) * K;
    --ndk[s];
    --nwk_w[s];
    --nk[s];
    ++ndk[t];
    ++nwk_w[t];
    ++nk[t];
    zs[p] = static_cast<uint16_t>(t);
  }
  return done;
}

// ---------------------------------------------------------------- token draws

inline uint32_t CellSampler::DrawFromAlpha() {
  if (!m_->asymmetric) return m_rng.Below(static_cast<uint32_t>(m_K));
  return DrawAlias(m_->alphaTable, m_K, m_rng.Uniform() * m_K);
}

template <typename C>
uint32_t CellSampler::DrawFixed(const C* ndk, const int32_t* nwk_w, int f) {
  const FixedSet& set = m_->fixedSets[f];
  const double* alpha = m_->alpha;
  double cum[5];
  double sum = 0;
  for (int j = 0; j < set.count; ++j) {
    const uint32_t k = set.topics[j];
    sum += (ndk[k] + alpha[k]) * (nwk_w[k] + m_->beta) / (m_nk[k] + m_->Vbeta);
    cum[j] = sum;
  }
  const double u = m_rng.Uniform() * sum;
  for (int j = 0; j < set.count - 1; ++j)
    if (u < cum[j]) return set.topics[j];
  return set.topics[set.count - 1];
}

template <typename C>
uint32_t CellSampler::DrawExact(const C* ndk, const int32_t* nwk_w) {
  const int K = m_K;
  const double* alpha = m_->alpha;
  const int64_t* nk = m_nk.data();
  double* p = m_p.data();
  double sum = 0;
  for (int k = 0; k < K; ++k) {
    sum += (ndk[k] + alpha[k]) * (nwk_w[k] + m_->beta) / (nk[k] + m_->Vbeta);
    p[k] = sum;
  }
  const double u = m_rng.Uniform() * sum;
  int k = 0;
  while (k < K - 1 && p[k] <= u) ++k;
  return static_cast<uint32_t>(k);
}

// The Metropolis-Hastings chain of one token whose counts have been removed;
// s is its old topic, still in zs. Word proposal k ~ (n_wk + beta) / (n_k + V beta)
// from the sweep's tables: with the current counts in the ratio the acceptance
// is (n_dk + alpha_k) / (n_dt + alpha_t). Document proposal k ~ n_dk + alpha_k
// (the token itself counted with its old topic).
template <typename C>
uint32_t CellSampler::Chain(const C* ndk, const int32_t* nwk_w, uint32_t s, const uint16_t* zs, const Proposal& prop) {
  const int64_t* nk = m_nk.data();
  const double* alpha = m_->alpha;
  const double beta = m_->beta, Vbeta = m_->Vbeta;
  auto target = [&](uint32_t k) { return (ndk[k] + alpha[k]) * (nwk_w[k] + beta) / (nk[k] + Vbeta); };
  uint32_t t = s;
  double pt = -1;  // target(t), computed when needed
  for (int c = 0; c < m_->steps; ++c) {
    {
      const uint32_t k = prop.word[c];
      if (k != t) {
        const double a = ndk[k] + alpha[k], b = ndk[t] + alpha[t];
        if (a >= b || m_rng.Uniform() * b < a) {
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
        if (a >= b || m_rng.Uniform() * b < a) {
          t = k;
          pt = pk;
        }
      }
    }
  }
  return t;
}

// The first topic of a token at position q of a document whose tokens before
// q have topics (and the others none yet): a draw from its word's topics,
// then MH steps that alternate document proposals (the tokens before it, or
// the prior) and word proposals against the current counts.
template <typename C>
uint32_t CellSampler::FillChain(const C* ndk, const int32_t* nwk_w, const uint16_t* zs, int q, const Proposal& prop) {
  const int64_t* nk = m_nk.data();
  const double* alpha = m_->alpha;
  auto phi = [&](uint32_t k) { return (nwk_w[k] + m_->beta) / (nk[k] + m_->Vbeta); };
  uint32_t t = prop.word[0];
  for (int c = 0; c < m_->steps; ++c) {
    // document proposal k ~ n_dk + alpha_k over the tokens before q: the
    // acceptance is the ratio of the word parts
    const double u = m_rng.Uniform() * (q + m_->alphaSum);
    const uint32_t k = u < q ? zs[std::min(static_cast<int>(u), q - 1)] : DrawFromAlpha();
    if (k != t) {
      const double x = phi(k), y = phi(t);
      if (x >= y || m_rng.Uniform() * y < x) t = k;
    }
    if (c + 1 < m_->steps) {
      const uint32_t k2 = prop.word[c + 1];
      if (k2 != t) {
        const double x = ndk[k2] + alpha[k2], y = ndk[t] + alpha[t];
        if (x >= y || m_rng.Uniform() * y < x) t = k2;
      }
    }
  }
  return t;
}

// Stage 1 of a word proposal: the alias entry to read (its index in the
// block's entries), or kPriorFlag + topic for a draw from the dense beta table.
void CellSampler::DrawWordEntries(const WordBlockState& wb, uint32_t wd, Proposal& prop) {
  const WordTable& wt = wb.tables[wd - wb.wordBegin];
  const double propMass = wt.mass + m_->denseMass;
  for (int c = 0; c < m_->steps; ++c) {
    const double u = m_rng.Uniform() * propMass;
    if (u < wt.mass) {
      const double x = u / wt.mass * wt.count;
      const int i = std::min(static_cast<int>(x), wt.count - 1);
      prop.word[c] = wt.offset + static_cast<uint32_t>(i);
      prop.frac[c] = static_cast<float>(x - i);
    } else {
      prop.word[c] = kPriorFlag + DrawAlias(m_->dense, m_K, (u - wt.mass) / m_->denseMass * m_K);
    }
  }
}

// Stage 2: the proposed topics.
void CellSampler::ResolveWordEntries(const WordBlockState& wb, Proposal& prop) {
  for (int c = 0; c < m_->steps; ++c) {
    const uint32_t e = prop.word[c];
    if (e >= kPriorFlag) {
      prop.word[c] = e - kPriorFlag;
    } else {
      const AliasEntry& a = wb.alias[e];
      prop.word[c] = prop.frac[c] < a.prob ? a.topic : a.alias;
    }
  }
}

void CellSampler::DrawDocProposals(int n, Proposal& prop) {
  const double docMass = n + m_->alphaSum;
  for (int c = 0; c < m_->steps; ++c) {
    const double u = m_rng.Uniform() * docMass;
    prop.doc[c] = u < n ? static_cast<uint32_t>(std::min(static_cast<int>(u), n - 1)) : kPriorFlag + DrawFromAlpha();
  }
}

// One token at position pos of a run's document, drawn anew (exact, fixed or
// one MH chain without the pipeline).
template <typename C>
uint32_t CellSampler::Resample(DocBlockState& db, WordBlockState& wb, const DocRun& r, C* ndk, int pos) {
  uint16_t* zs = db.topics + r.begin;
  const uint32_t wd = db.words[r.begin + pos], s = zs[pos];
  int32_t* nwk_w = wb.nwk + static_cast<size_t>(wd - wb.wordBegin) * m_K;
  --ndk[s];
  --nwk_w[s];
  --m_nk[s];
  uint32_t t;
  const int f = m_->fixedOf[wd];
  if (f >= 0) {
    t = DrawFixed(ndk, nwk_w, f);
  } else if (m_->exact) {
    t = DrawExact(ndk, nwk_w);
  } else {
    Proposal prop;
    DrawWordEntries(wb, wd, prop);
    ResolveWordEntries(wb, prop);
    DrawDocProposals(r.n, prop);
    t = Chain(ndk, nwk_w, s, zs, prop);
  }
  ++ndk[t];
  ++nwk_w[t];
  ++m_nk[t];
  zs[pos] = static_cast<uint16_t>(t);
  return t;
}

// The first topic of the token at pos (the tokens before it have theirs).
template <typename C>
uint32_t CellSampler::FillOne(DocBlockState& db, WordBlockState& wb, const DocRun& r, C* ndk, int pos) {
  uint16_t* zs = db.topics + r.begin;
  const uint32_t wd = db.words[r.begin + pos];
  int32_t* nwk_w = wb.nwk + static_cast<size_t>(wd - wb.wordBegin) * m_K;
  uint32_t t;
  const int f = m_->fixedOf[wd];
  if (f >= 0) {
    t = DrawFixed(ndk, nwk_w, f);
  } else if (m_->exact) {
    t = DrawExact(ndk, nwk_w);
  } else {
    Proposal prop;
    DrawWordEntries(wb, wd, prop);
    ResolveWordEntries(wb, prop);
    t = FillChain(ndk, nwk_w, zs, pos, prop);
  }
  ++ndk[t];
  ++nwk_w[t];
  ++m_nk[t];
  zs[pos] = static_cast<uint16_t>(t);
  return t;
}

// ---------------------------------------------------------------- proposal tables

void CellSampler::BuildTables(const SweepModel& m, WordBlockState& wb) {
  const int K = m_K;
  auto& s = m_alias;
  for (uint32_t wd = wb.wordBegin; wd < wb.wordEnd; ++wd) {
    const uint32_t lw = wd - wb.wordBegin;
    WordTable& table = wb.tables[lw];
    table.count = 0;
    table.mass = 0;
    if (wb.wordFreq[lw] == 0) continue;
    const int32_t* g = wb.nwk + static_cast<size_t>(lw) * K;
    s.topics.clear();
    s.weights.clear();
    double mass = 0;
    for (int k = 0; k < K; ++k) {
      if (g[k] > 0) {
        const double v = g[k] * m.invTotals[k];
        s.topics.push_back(static_cast<uint32_t>(k));
        s.weights.push_back(v);
        mass += v;
      }
    }
    const int cnt = static_cast<int>(s.topics.size());
    table.count = cnt;
    table.mass = mass;
    if (cnt > 0) BuildAlias(s.topics.data(), s.weights.data(), cnt, mass, wb.alias + table.offset, s);
  }
}

}  // namespace gibbslda
