/*
 * Runs collapsed Gibbs sampling over the partitioned corpus and sends the resulting matrices. Run
 * loads the corpus, allocates the state, gives tokens their first topics, does the optional warm
 * start and then the counted sweeps, with Send at the save steps and at the end. A sweep is B
 * sub-rounds; in sub-round r, document block i meets word block (i + r) % B, so parallel cells
 * share neither documents nor words. What they do share, the topic totals m_nk, stays frozen
 * during a sub-round while changes gather in m_nkNext. A stop request is latched in m_stopped, and
 * Run checks it before it goes on.
 */
#include "lda_sampler.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <numeric>

namespace gibbslda {

namespace {

constexpr int kMaxThreads = 64;

// Adds up the CPU time of all threads of the process, so with several busy threads it grows faster
// than the wall clock.
double ProcessCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return ts.tv_sec + 1e-9 * ts.tv_nsec;
}

}  // namespace

// Lets the cells poll StopRequested through the StopCheck interface; it holds a reference, so the
// sampler must outlive it.
class Sampler::Stop : public StopCheck {
public:
  explicit Stop(Sampler& s) : m_s(s) {}
  bool operator()() override { return m_s.StopRequested(); }

private:
  Sampler& m_s;
};

// ---------------------------------------------------------------- set-up

void Sampler::Load(const int32_t* lengths, const int32_t* const* docs, int nfixed, const GibbsFixedTopic* fixed) {
  BuildPartition(lengths, docs, P.M, P.V, P.opt.blocks, kAutoMaxBlocks, P.granlda != 0, m_part, *m_pool);
  // -1 marks a freely sampled word; other values index m_fixedSets. The array goes by internal
  // word, so it can be filled only once the partition exists.
  m_fixedOf.assign(P.V, -1);
  for (int r = 0; r < nfixed && fixed; ++r) {
    const int32_t w = fixed[r].word;
    if (w < 0 || w >= P.V) continue;
    const uint32_t internal = m_part.internalOf[w];
    if (m_fixedOf[internal] >= 0) continue;
    FixedSet set;
    for (int j = 0; j < 5; ++j) {
      const int32_t k = fixed[r].topics[j];
      if (k < 0 || k >= P.K) continue;
      bool seen = false;
      // Repeated topics are dropped: with K = 10, the slots 3, 3, 12, -1, 5 leave the set {3, 5}.
      for (int q = 0; q < set.count; ++q) seen |= set.topics[q] == static_cast<uint16_t>(k);
      if (!seen) set.topics[set.count++] = static_cast<uint16_t>(k);
    }
    // A record without a valid topic does not claim its word, so a later record for the same word
    // can still count.
    if (set.count == 0) continue;
    m_fixedOf[internal] = static_cast<int32_t>(m_fixedSets.size());
    m_fixedSets.push_back(set);
  }
}

// Everything is allocated here, on the calling thread, so that running out of
// memory surfaces as an exception of the call.
void Sampler::Allocate() {
  const int K = P.K, V = P.V, M = P.M, B = m_blocks;
  const int64_t tokens = m_part.Tokens();
  m_topics.assign(tokens, kNoTopic);
  m_cursor.assign(M, 0);
  // Kept document-topic rows: the longest documents first, within the budget.
  m_countRow.assign(M, -1);
  {
    std::vector<int> order;
    order.reserve(M);
    for (int d = 0; d < M; ++d) {
      const int64_t n = m_part.docStart[d + 1] - m_part.docStart[d];
      if (n > 0 && n <= kMaxShortCountTokens) order.push_back(d);
    }
    auto len = [&](int d) { return m_part.docStart[d + 1] - m_part.docStart[d]; };
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return len(a) > len(b); });
    const int64_t rowBytes = static_cast<int64_t>(K) * sizeof(uint16_t);
    const int64_t rows = std::min<int64_t>(static_cast<int64_t>(order.size()),
                                           kKeptCountBytesPerToken * tokens / std::max<int64_t>(rowBytes, 1));
    // 0 only marks a document as chosen; the loop over the blocks below replaces it with the row's
    // real offset. Documents left at -1 have no kept row.
    for (int64_t r = 0; r < rows; ++r) m_countRow[order[r]] = 0;
    // The rows in document order, each document block's from a cache line of
    // its own, so that two threads never write to one line.
    constexpr int64_t kLine = 64 / sizeof(uint16_t);
    int64_t at = 0;
    for (int i = 0; i < B; ++i) {
      // Rounds up to a multiple of 32 counters: with K = 20, three rows end at 60 and the next
      // block's rows start at 64.
      at = (at + kLine - 1) / kLine * kLine;
      for (int d = m_part.docBegin[i]; d < m_part.docBegin[i + 1]; ++d)
        if (m_countRow[d] == 0) {
          m_countRow[d] = at;
          at += K;
        }
    }
    m_counts.assign(static_cast<size_t>(at), 0);
  }
  m_nwk.assign(static_cast<size_t>(V) * K, 0);
  m_nk.assign(K, 0);
  m_nkNext.assign(K, 0);
  m_alpha.assign(K, P.alpha);
  m_alphaSum = P.alpha * K;
  m_alphaTable.resize(K);
  // With few topics each token is drawn from its exact conditional, so the alias tables, the dense
  // proposal and the inverse totals stay empty.
  const bool exact = K <= P.opt.exactMaxK;
  m_aliasBase.assign(B + 1, 0);
  if (!exact) {
    m_tables.assign(V, WordTable{0, 0, 0.0});
    for (int j = 0; j < B; ++j) {
      uint32_t off = 0;
      for (uint32_t w = m_part.wordBegin[j]; w < m_part.wordBegin[j + 1]; ++w) {
        // Offsets count from the start of the word's block, and m_aliasBase[j] holds where block j
        // starts in m_alias; WordBlock adds the two parts back together.
        m_tables[w].offset = off;
        off += static_cast<uint32_t>(WordTableCapacity(K, m_part.wordFreq[w]));
      }
      m_aliasBase[j + 1] = m_aliasBase[j] + off;
    }
    m_alias.resize(m_aliasBase[B]);
    m_dense.resize(K);
    m_invTotals.assign(K, 0.0);
  }
  int maxDocs = 0;
  for (int i = 0; i < B; ++i) maxDocs = std::max(maxDocs, m_part.docBegin[i + 1] - m_part.docBegin[i]);
  m_cells.resize(m_pool->Size());
  for (auto& c : m_cells) c.Prepare(K, maxDocs);

  // The model keeps raw pointers into the sampler's vectors, so it is filled after Load and the
  // allocations above; resizing one of these vectors later would leave a dangling pointer. Plain
  // values such as alphaSum are copies and have to be refreshed by hand.
  SweepModel& m = m_model;
  m.K = K;
  m.beta = P.beta;
  m.Vbeta = m_Vbeta;
  m.alpha = m_alpha.data();
  m.alphaSum = m_alphaSum;
  m.asymmetric = false;
  m.alphaTable = m_alphaTable.data();
  m.exact = exact;
  m.steps = std::clamp(P.opt.mhSteps, 1, kMaxMHSteps);
  m.dense = m_dense.data();
  m.invTotals = m_invTotals.data();
  m.fixedOf = m_fixedOf.data();
  m.fixedSets = m_fixedSets.data();
  m.granwnd = P.granwnd;
  m.seed = P.seed;
}

// The order of the cells in each sub-round: the largest first, so that the
// threads end a sub-round at about the same time (any order gives the same result).
void Sampler::PlanSubRounds() {
  const int B = m_blocks;
  m_subRounds.assign(B, {});
  for (int r = 0; r < B; ++r) {
    auto& order = m_subRounds[r];
    order.resize(B);
    std::iota(order.begin(), order.end(), 0);
    // Document block i meets word block (i + r) % B: with B = 4 and r = 1, the cells are (0,1),
    // (1,2), (2,3) and (3,0), a different word block for each i.
    auto size = [&](int i) { return m_part.cellTokens[static_cast<size_t>(i) * B + (i + r) % B]; };
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return size(a) > size(b); });
  }
}

// A view of one document block, with its arrays shifted to start at the block. The values in
// docStart remain corpus-wide offsets, so tokenBase has to be subtracted to index words and
// topics. counts is not shifted, because countRow already holds offsets into the whole array.
DocBlockState Sampler::DocBlock(int i) {
  DocBlockState s;
  s.docBegin = m_part.docBegin[i];
  s.docEnd = m_part.docBegin[i + 1];
  s.docStart = m_part.docStart.data() + s.docBegin;
  s.tokenBase = m_part.docStart[s.docBegin];
  s.words = m_part.words.data() + s.tokenBase;
  s.topics = m_topics.data() + s.tokenBase;
  s.cursor = m_cursor.data() + s.docBegin;
  s.countRow = m_countRow.data() + s.docBegin;
  s.counts = m_counts.data();
  // Null outside a warm start, when no document has an entry level.
  s.entryLevel = m_entryLevel.empty() ? nullptr : m_entryLevel.data() + s.docBegin;
  s.textOrder = m_part.textOrder;
  return s;
}

// A view of one word block: its slice of the count matrix, K counters per word, and its tables. In
// one sub-round no two cells get the same j, which is why these counts can be changed without
// locks.
WordBlockState Sampler::WordBlock(int j) {
  WordBlockState s;
  s.wordBegin = m_part.wordBegin[j];
  s.wordEnd = m_part.wordBegin[j + 1];
  s.nwk = m_nwk.data() + static_cast<size_t>(s.wordBegin) * P.K;
  s.tables = m_tables.empty() ? nullptr : m_tables.data() + s.wordBegin;
  s.alias = m_alias.data() + m_aliasBase[j];
  s.wordFreq = m_part.wordFreq.data() + s.wordBegin;
  return s;
}

// ---------------------------------------------------------------- one sweep

// The dense part of the word proposals, from the totals at the sweep's start.
void Sampler::PrepareSweep() {
  // The proposal is built from the totals once per sweep, although m_nk moves on after each
  // sub-round; exact sampling does not use it.
  if (m_model.exact) return;
  m_model.denseMass = BuildDenseProposal(m_nk.data(), P.K, P.beta, m_Vbeta, m_invTotals.data(), m_dense.data());
}

// P sub-rounds; false when a stop request ended it.
bool Sampler::RunSweep(Phase phase, int sweep) {
  const int B = m_blocks, K = P.K;
  const auto m0 = Clock::now();
  if (phase != kStart) PrepareSweep();
  double serial = Seconds(m0, Clock::now());
  Stop stop(*this);
  const int T = m_pool->Size();
  std::vector<std::atomic<uint8_t>> taken(B);
  for (int r = 0; r < B; ++r) {
    // Both arrays start equal. Cells read m_nk and add their differences to m_nkNext: from a total
    // of 100, changes of +3 and -5 give 98 in any order, so the outcome does not depend on thread
    // timing.
    m_nkNext = m_nk;
    for (auto& f : taken) f.store(0, std::memory_order_relaxed);
    const auto& order = m_subRounds[r];
    // Each thread first takes the cells of its own document blocks (i = t, t + T, ...),
    // whose data it touched in the sub-round before, then any cell left.
    m_pool->Run([&](int t) {
      CellSampler& cell = m_cells[t];
      auto runCell = [&](int i) {
        // The exchange lets exactly one thread win the cell. A cell already taken returns true so
        // that the caller moves on to the next; false means a stop.
        if (taken[i].exchange(1, std::memory_order_acq_rel)) return true;
        if (m_stopped.load(std::memory_order_relaxed)) return false;
        const int j = (i + r) % B;
        DocBlockState db = DocBlock(i);
        WordBlockState wb = WordBlock(j);
        CellJob job;
        job.phase = phase;
        job.level = m_level;
        job.sweep = sweep;
        job.subRound = r;
        // A number unique to the pair of blocks and independent of the thread that runs it.
        job.cell = static_cast<uint64_t>(i) * B + j;
        // The totals are passed with the job instead of being kept in the model, because the swap
        // after the sub-round changes which buffer m_nk owns.
        if (!cell.Run(m_model, db, wb, job, m_nk.data(), stop)) return false;
        const int64_t* after = cell.Totals().data();
        for (int k = 0; k < K; ++k) {
          const int64_t d = after[k] - m_nk[k];
          // Several threads may change the same topic's total, so the addition is atomic. Relaxed
          // order is enough, as the sums are read after the pool's run has ended.
          if (d != 0) std::atomic_ref<int64_t>(m_nkNext[k]).fetch_add(d, std::memory_order_relaxed);
        }
        return true;
      };
      for (int n = 0; n < B; ++n)
        if (order[n] % T == t && !runCell(order[n])) return;
      for (int n = 0; n < B; ++n)
        if (!runCell(order[n])) return;
    });
    // After a stop some cells are missing or cut short, so the totals no longer match the topics;
    // Run must return without sending.
    if (m_stopped.load()) return false;
    const auto s0 = Clock::now();
    m_nk.swap(m_nkNext);
    serial += Seconds(s0, Clock::now());
  }
  m_stats.mergeSeconds += serial;
  return true;
}

// Minka's fixed point on the histograms of the documents' topic counts.
void Sampler::ReestimateAlpha() {
  // Each worker fills histograms of its own from pieces of 256 documents, and these are added up
  // before alpha is updated. It must run between sweeps, when no cell is changing m_topics.
  const int K = P.K, M = P.M, T = m_pool->Size();
  std::vector<AlphaHistograms> parts(T);
  std::atomic<int> next{0};
  constexpr int kGrain = 256;
  m_pool->Run([&](int t) {
    AlphaHistograms& h = parts[t];
    h.topicCount.assign(K, {});
    for (int b; (b = next.fetch_add(kGrain)) < M;) {
      const int e = std::min(M, b + kGrain);
      CountTopicHistograms(m_part.docStart.data() + b, e - b, m_topics.data() + m_part.docStart[b], K, h);
    }
  });
  // Integer sums: the same whichever worker counted which document.
  AlphaHistograms h;
  h.topicCount.assign(K, {});
  for (const auto& part : parts) AddTopicHistograms(h, part);
  m_alphaSum = UpdateAlpha(m_alpha, h, m_alphaTable.data());
  m_asymmetric = true;
  // The model shares alpha and its table by pointer, but holds the sum and the flag by value.
  m_model.alphaSum = m_alphaSum;
  m_model.asymmetric = true;
}

// ---------------------------------------------------------------- output

void Sampler::Send(int iteration, bool last) {
  if (!m_target) return;
  if (m_alphaSink) m_alphaSink(m_alpha);
  const int K = P.K, V = P.V, M = P.M;
  if (last) {
    // Only the topics, the word-topic counts and the totals are needed now:
    // what else the sweeps used goes before the matrices are built.
    Release(m_part.words);
    Release(m_counts);
    Release(m_countRow);
    Release(m_cursor);
    Release(m_alias);
    Release(m_tables);
  }
  const uintptr_t iterBits = static_cast<uintptr_t>(iteration) << 8;
  // Theta: M rows of K.
  m_rowBuf.assign(static_cast<size_t>(M) * K, 0.0);
  // Sized for the larger of the two matrices, as the row pointers are reused too.
  m_rows.resize(std::max(M, K));
  m_pool->For(M, 256, [&](int64_t d0, int64_t d1) {
    for (int64_t d = d0; d < d1; ++d) {
      const int64_t b = m_part.docStart[d], e = m_part.docStart[d + 1];
      ThetaRow(m_topics.data() + b, e - b, m_alpha.data(), m_alphaSum, K, &m_rowBuf[static_cast<size_t>(d) * K]);
    }
  });
  for (int d = 0; d < M; ++d) m_rows[d] = &m_rowBuf[static_cast<size_t>(d) * K];
  VdSend(m_target, WM_LDADATAREADY, 1 | iterBits, reinterpret_cast<intptr_t>(m_rows.data()));
  // Phi: K rows of V, in the caller's word order.
  m_rowBuf.assign(static_cast<size_t>(K) * V, 0.0);
  m_pool->For(V, 1024, [&](int64_t w0, int64_t w1) {
    for (int64_t w = w0; w < w1; ++w) {
      const int32_t* g = &m_nwk[static_cast<size_t>(w) * K];
      // Turns the counts from word rows into topic rows and back to the caller's numbering: k = 2,
      // V = 1000 and col = 7 land at 2007. originalOf is a permutation, so threads write to
      // different columns.
      const size_t col = m_part.originalOf[w];
      for (int k = 0; k < K; ++k) m_rowBuf[static_cast<size_t>(k) * V + col] = PhiValue(g[k], P.beta, m_nk[k], m_Vbeta);
    }
  });
  for (int k = 0; k < K; ++k) m_rows[k] = &m_rowBuf[static_cast<size_t>(k) * V];
  VdSend(m_target, WM_LDADATAREADY, 2 | iterBits, reinterpret_cast<intptr_t>(m_rows.data()));
  Release(m_rowBuf);
  Release(m_rows);
}

void Sampler::Publish() {
  if (m_sink) m_sink(m_stats);
}

// Called from several threads at once. The latch comes first, so that once one thread has seen the
// event the others stop without asking it again.
bool Sampler::StopRequested() {
  if (m_stopped.load(std::memory_order_relaxed)) return true;
  if (m_stop && m_stop->IsSet()) {
    m_stopped.store(true);
    return true;
  }
  return false;
}

// Sums the arrays that grow with the tokens, documents or words; the small ones sized by topics or
// blocks are left out.
int64_t Sampler::StateBytes() const {
  int64_t b = BytesOf(m_part.docStart) + BytesOf(m_part.words) + BytesOf(m_part.internalOf) +
              BytesOf(m_part.originalOf) + BytesOf(m_part.wordFreq) + BytesOf(m_part.cellTokens);
  b += BytesOf(m_topics) + BytesOf(m_cursor) + BytesOf(m_countRow) + BytesOf(m_counts) + BytesOf(m_fixedOf);
  b += BytesOf(m_nwk) + BytesOf(m_tables) + BytesOf(m_alias) + BytesOf(m_entryLevel);
  return b;
}

// ---------------------------------------------------------------- the run

int Sampler::Run(const int32_t* lengths, const int32_t* const* docs, int nfixed, const GibbsFixedTopic* fixed) {
  // Returns 0 when done and 1 when stopped. m_Vbeta must be set before Allocate, which copies it
  // into the model.
  const auto t0 = Clock::now();
  m_Vbeta = P.V * P.beta;
  int T = std::clamp(P.T, 1, kMaxThreads);
  m_pool = std::make_unique<WorkerPool>(T);
  Load(lengths, docs, nfixed, fixed);
  m_blocks = m_part.P;
  // P is known only after Load, so the pool is first made for the requested threads and then made
  // smaller: 16 threads on 6 blocks become 6.
  if (T > m_blocks) {  // a sub-round has no more cells than blocks
    T = m_blocks;
    m_pool = std::make_unique<WorkerPool>(T);
  }
  P.T = T;
  Allocate();
  PlanSubRounds();
  const int64_t tokens = m_part.Tokens();
  // Warm start: the samples of its levels, if the first one is large enough.
  std::vector<std::pair<int, int>> levels = WarmLevels(P.opt.warmStart, P.opt.warmShare, P.opt.warmSweeps,
                                                       P.opt.warmShare2, P.opt.warmSweeps2, P.granlda != 0);
  if (!levels.empty()) {
    int64_t first = 0;
    // Counts the sample's tokens, documents 0, n, 2n and so on, before any warm-start work is
    // done.
    for (int d = 0; d < P.M; d += P.opt.warmShare) first += m_part.docStart[d + 1] - m_part.docStart[d];
    if (first < kWarmMinSampleTokens) levels.clear();
  }
  if (!levels.empty()) {
    m_entryLevel.resize(P.M);
    for (int d = 0; d < P.M; ++d) m_entryLevel[d] = EntryLevel(d, levels);
  }
  m_level = 0;
  m_stats = GibbsRunStats{};
  m_stats.threads = P.T;
  m_stats.tokens = tokens;
  m_stats.blocks = m_blocks;
  m_stats.stateBytes = StateBytes();
  // Needs no PrepareSweep, as there are no counts yet to build a proposal from.
  RunSweep(kStart, 0);
  const auto t1 = Clock::now();
  m_stats.setupSeconds = Seconds(t0, t1);
  m_stats.mergeSeconds = 0;
  Publish();
  auto stopped = [&] {
    // RunSweep's result is not looked at in Run; this check after it, and before the next sweep or
    // send, ends the run instead.
    if (!m_stopped.load() && !StopRequested()) return false;
    if (m_stop) m_stop->WaitFor(std::chrono::milliseconds(0));  // consume the auto-reset signal
    return true;
  };
  for (size_t l = 0; l < levels.size(); ++l) {
    m_level = static_cast<int>(l);
    // The first level has no fill pass: the starting sweep already ran with m_level at 0.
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
    // One past the last level, so that the documents outside the samples join now.
    m_level = static_cast<int>(levels.size());
    RunSweep(kFill, 0);  // all other documents
    Release(m_entryLevel);
    m_level = 0;
  }
  const auto t2 = Clock::now();
  m_stats.startSeconds = Seconds(t1, t2);
  // Reset so that the reported merge time covers the counted sweeps alone.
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
    // Reached only after a completed sweep. With an interval of 4 and a burn-in of 10, alpha
    // changes after sweeps 12, 16, 20 and so on.
    if (P.opt.optimizeAlpha > 0 && it >= kAlphaBurnIn && it % P.opt.optimizeAlpha == 0) {
      const auto a0 = Clock::now();
      ReestimateAlpha();
      m_stats.mergeSeconds += Seconds(a0, Clock::now());
    }
    const auto s1 = Clock::now();
    sampling += Seconds(s0, s1);
    samplingCpu += ProcessCpuSeconds() - c0;
    m_stats.samplingCpuSeconds = samplingCpu;
    // The figures of sweep `it` are out before its matrices are.
    m_stats.samplingSeconds = sampling;
    m_stats.iterations = it;
    Publish();
    // The last sweep is left to the final send, which may release the sweep arrays: savestep 50
    // with 200 sweeps sends here at 50, 100 and 150.
    if (P.savestep > 0 && it % P.savestep == 0 && it < P.niters) {
      Send(it, false);
      lastSent = it;
    }
    sending += Seconds(s1, Clock::now());
    m_stats.sendSeconds = sending;
  }
  if (stopped()) return 1;
  // Without any sweeps, the matrices of the starting topics go out as iteration 0.
  const int last = std::max(P.niters, 0);
  if (lastSent != last) {
    const auto s1 = Clock::now();
    Send(last, true);
    m_stats.sendSeconds = sending + Seconds(s1, Clock::now());
  }
  Publish();
  return 0;
}

}  // namespace gibbslda
