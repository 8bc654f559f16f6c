/*
 * Samples a topic for each token of a corpus divided over several processes and passes the
 * resulting matrices to the sink on the first process. Run sizes the local arrays, makes the start
 * and warm-up sweeps and then the full ones, saving along the way. A sweep is B sub-rounds, in
 * which threads sample cells that share neither documents nor words. During a sub-round the topic
 * totals in m_nk stand still while changes gather in m_delta; these are then summed over the
 * processes, and the word blocks move on. The processes must make their collective calls in the
 * same order, so a decision to stop is itself exchanged before it is acted on.
 */
#include "lda_mpi/distributed_sampler.h"

#include <algorithm>
#include <atomic>
#include <numeric>

#include "sweep_steps.h"

namespace vardex::ldampi {

using namespace gibbslda;

namespace {
constexpr int kMaxThreads = 64;
constexpr int64_t kThetaPieceDocs = 4096;  // Theta rows per message to the first process
}  // namespace

// Keeps a reference to the volatile flag, so each call reads its present value and a stop request
// made in the middle of a cell can be noticed.
class DistributedSampler::Stop : public StopCheck {
public:
  explicit Stop(const volatile int& flag) : m_flag(flag) {}
  bool operator()() override { return m_flag != 0; }

private:
  const volatile int& m_flag;
};

DistributedSampler::DistributedSampler(const SamplerSetup& setup, LocalCorpus& corpus, RankComm& comm,
                                       const volatile int& stop)
    : S(setup), C(corpus), m_comm(comm), m_stopFlag(stop) {}

DistributedSampler::~DistributedSampler() = default;

// The same arrays as the engine's, for this process's share.
void DistributedSampler::Allocate() {
  const int K = S.K, B = C.B;
  const int nDocs = C.docHi - C.docLo;
  const int64_t tokens = static_cast<int64_t>(C.words.size());
  m_topics.assign(static_cast<size_t>(tokens), kNoTopic);
  m_cursor.assign(static_cast<size_t>(nDocs), 0);
  // Kept document-topic rows: the longest documents of this process within
  // its budget (which documents keep rows changes the speed, not the draws).
  m_countRow.assign(static_cast<size_t>(nDocs), -1);
  {
    auto len = [&](int ld) { return C.docStart[ld + 1] - C.docStart[ld]; };
    std::vector<int> order;
    // Kept rows hold 16-bit counts, so a document longer than kMaxShortCountTokens goes without
    // one, as does an empty document.
    for (int ld = 0; ld < nDocs; ++ld)
      if (len(ld) > 0 && len(ld) <= kMaxShortCountTokens) order.push_back(ld);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return len(a) > len(b); });
    const int64_t rowBytes = static_cast<int64_t>(K) * sizeof(uint16_t);
    // The budget grows with the local tokens. With K = 40 a row takes 80 bytes, so a budget of
    // 8,000 bytes keeps rows for the 100 longest eligible documents.
    const int64_t rows = std::min<int64_t>(static_cast<int64_t>(order.size()),
                                           kKeptCountBytesPerToken * tokens / std::max<int64_t>(rowBytes, 1));
    // Zero is only a mark for "gets a row" here; the loop below replaces it with the row's offset
    // in m_counts. Documents left at -1 have no row.
    for (int64_t r = 0; r < rows; ++r) m_countRow[order[r]] = 0;
    constexpr int64_t kLine = 64 / sizeof(uint16_t);
    int64_t at = 0;
    for (int i = C.blockLo; i < C.blockHi; ++i) {
      // Each document block starts at a multiple of 32 counters (64 bytes): if one block's rows
      // end at 40, the next block's begin at 64. Different threads work on different blocks, hence
      // the spacing.
      at = (at + kLine - 1) / kLine * kLine;
      for (int d = C.docBegin[i]; d < C.docBegin[i + 1]; ++d)
        if (m_countRow[d - C.docLo] == 0) {
          m_countRow[d - C.docLo] = at;
          at += K;
        }
    }
    m_counts.assign(static_cast<size_t>(at), 0);
  }
  m_fixedOf.assign(static_cast<size_t>(C.V), -1);
  m_alpha.assign(K, S.alpha);
  m_alphaSum = S.alpha * K;
  m_alphaTable.resize(K);
  m_nk.assign(K, 0);
  m_delta.assign(static_cast<size_t>(K) + 1, 0);
  // With few topics (up to exactMaxK) the run does without the word tables and the dense proposal:
  // InitTables returns at once, RunSweep builds no dense table and PassWordBlocks sends only
  // counts.
  m_exact = K <= S.exactMaxK;
  m_aliasSize.assign(B, 0);
  // Computed for all B blocks, not just the held ones, because InitTables must size the buffers of
  // blocks that arrive later from other processes.
  for (int j = 0; j < B; ++j)
    for (uint32_t w = C.wordBegin[j]; w < C.wordBegin[j + 1]; ++w)
      m_aliasSize[j] += WordTableCapacity(K, C.wordFreq[w]);
  m_blocks.assign(B, {});
  for (int j = C.blockLo; j < C.blockHi; ++j) {
    WordBlockData& b = m_blocks[j];
    b.nwk.assign(static_cast<size_t>(C.wordBegin[j + 1] - C.wordBegin[j]) * K, 0);
    InitTables(j, b);
  }
  if (!m_exact) {
    m_dense.resize(K);
    m_invTotals.assign(K, 0.0);
  }
  int maxDocs = 0;
  for (int i = C.blockLo; i < C.blockHi; ++i) maxDocs = std::max(maxDocs, C.docBegin[i + 1] - C.docBegin[i]);
  m_cells.resize(m_pool->Size());
  for (auto& c : m_cells) c.Prepare(K, maxDocs);

  // The model keeps bare pointers into these vectors, so they must not be reallocated from here
  // on. Scalars are copies and need setting again when they change: RunSweep renews denseMass, and
  // ReestimateAlpha renews alphaSum.
  SweepModel& m = m_model;
  m.K = K;
  m.beta = S.beta;
  m.Vbeta = m_Vbeta;
  m.alpha = m_alpha.data();
  m.alphaSum = m_alphaSum;
  m.asymmetric = false;
  m.alphaTable = m_alphaTable.data();
  m.exact = m_exact;
  m.steps = std::clamp(S.mhSteps, 1, kMaxMHSteps);
  m.dense = m_dense.data();
  m.invTotals = m_invTotals.data();
  m.fixedOf = m_fixedOf.data();
  m.fixedSets = m_fixedSets.data();
  m.granwnd = 1;
  m.seed = S.seed;
}

// A word block's tables (their offsets; the entries are built in sub-round 0).
void DistributedSampler::InitTables(int j, WordBlockData& b) const {
  if (m_exact) return;
  b.tables.assign(C.wordBegin[j + 1] - C.wordBegin[j], WordTable{0, 0, 0.0});
  uint32_t off = 0;
  for (uint32_t w = C.wordBegin[j]; w < C.wordBegin[j + 1]; ++w) {
    // Offsets count from the start of the block's own alias array, so they stay valid when the
    // block moves to another process. Capacities of 4, 8 and 4, for instance, give offsets 0, 4
    // and 12.
    b.tables[w - C.wordBegin[j]].offset = off;
    off += static_cast<uint32_t>(WordTableCapacity(S.K, C.wordFreq[w]));
  }
  b.alias.resize(static_cast<size_t>(m_aliasSize[j]));
}

// Builds a view of document block i, which must be one of this process's. Three numberings meet
// here: docBegin is corpus-wide, ld counts local documents and lt local tokens. If the local
// tokens start at 1000 and the block at 1500, words and topics begin at local position 500. The
// counts pointer is not advanced, because countRow holds offsets into the whole array.
DocBlockState DistributedSampler::DocBlock(int i) {
  DocBlockState s;
  s.docBegin = C.docBegin[i];
  s.docEnd = C.docBegin[i + 1];
  const int ld = s.docBegin - C.docLo;
  s.docStart = C.docStart.data() + ld;
  s.tokenBase = C.docStart[ld];
  const int64_t lt = s.tokenBase - C.TokenLo();
  s.words = C.words.data() + lt;
  s.topics = m_topics.data() + lt;
  s.cursor = m_cursor.data() + ld;
  s.countRow = m_countRow.data() + ld;
  s.counts = m_counts.data();
  s.entryLevel = m_entryLevel.empty() ? nullptr : m_entryLevel.data() + ld;
  s.textOrder = false;
  return s;
}

// Block j must be held at this moment, since PassWordBlocks leaves an empty entry for a block that
// has moved on. wordFreq is indexed by internal word over the whole vocabulary, so it is advanced
// to the block's first word.
WordBlockState DistributedSampler::WordBlock(int j) {
  WordBlockData& b = m_blocks[j];
  WordBlockState s;
  s.wordBegin = C.wordBegin[j];
  s.wordEnd = C.wordBegin[j + 1];
  s.nwk = b.nwk.data();
  s.tables = b.tables.empty() ? nullptr : b.tables.data();
  s.alias = b.alias.data();
  s.wordFreq = C.wordFreq.data() + s.wordBegin;
  return s;
}

// After sub-round r the word block of this process's first document block
// goes to the previous process; the next process's comes in. The tables go
// along while later sub-rounds of the sweep read them.
void DistributedSampler::PassWordBlocks(int r, bool withTables) {
  const int R = m_comm.Size(), p = m_comm.Rank(), B = C.B;
  if (R == 1) return;
  // With B = 8 and two processes, after sub-round 0 process 0 gives away block 0 and receives
  // block 4, ready for its cells with blocks 1 to 4. After all B sub-rounds each block is back
  // where it began, which the next sweep and Send rely on.
  const int out = (C.blockLo + r) % B, in = (C.blockHi + r) % B;
  const int to = (p + R - 1) % R, from = (p + 1) % R;
  WordBlockData& o = m_blocks[out];
  WordBlockData incoming;
  incoming.nwk.resize(static_cast<size_t>(C.wordBegin[in + 1] - C.wordBegin[in]) * S.K);
  m_comm.Exchange(to, o.nwk.data(), o.nwk.size() * sizeof(int32_t), from, incoming.nwk.data(),
                  incoming.nwk.size() * sizeof(int32_t));
  // Sizes the receiving buffers. If tables travel, they overwrite these offsets; if not, the fresh
  // offsets are what the next sub-round 0 builds on.
  InitTables(in, incoming);
  if (!m_exact && withTables) {
    m_comm.Exchange(to, o.tables.data(), o.tables.size() * sizeof(WordTable), from, incoming.tables.data(),
                    incoming.tables.size() * sizeof(WordTable));
    m_comm.Exchange(to, o.alias.data(), o.alias.size() * sizeof(AliasEntry), from, incoming.alias.data(),
                    incoming.alias.size() * sizeof(AliasEntry));
  }
  // With more than one process nobody holds all B blocks, so out and in differ and emptying one
  // cannot destroy the other.
  m_blocks[out] = WordBlockData{};
  m_blocks[in] = std::move(incoming);
}

// Samples each pair of a local document block and a word block once. False is returned on all
// processes in the same sub-round; by then topics may have changed without m_nk following, so the
// state must not be sampled or saved afterwards.
bool DistributedSampler::RunSweep(Phase phase, int sweep) {
  const int B = C.B, K = S.K;
  // Built once per sweep from totals that are equal on all processes, then left unchanged through
  // the sub-rounds. In the start sweep the totals are still zero, so there is nothing to build
  // from.
  if (phase != kStart && !m_exact)
    m_model.denseMass = BuildDenseProposal(m_nk.data(), K, S.beta, m_Vbeta, m_invTotals.data(), m_dense.data());
  Stop stop(m_stopFlag);
  const int T = m_pool->Size();
  const int nb = C.blockHi - C.blockLo;
  std::vector<std::atomic<uint8_t>> taken(static_cast<size_t>(nb));
  std::vector<int> order(static_cast<size_t>(nb));
  for (int r = 0; r < B; ++r) {
    std::fill(m_delta.begin(), m_delta.end(), 0);
    for (auto& f : taken) f.store(0, std::memory_order_relaxed);
    // Largest cell first (any order gives the same result).
    std::iota(order.begin(), order.end(), C.blockLo);
    auto size = [&](int i) { return C.cellTokens[static_cast<size_t>(i - C.blockLo) * B + (i + r) % B]; };
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return size(a) > size(b); });
    std::atomic<bool> halted{false};
    m_pool->Run([&](int t) {
      CellSampler& cell = m_cells[t];
      auto runCell = [&](int i) {
        // The exchange lets exactly one thread have the cell: the first sees 0 and samples it, a
        // later one sees 1 and moves on. A false result, by contrast, ends the thread's work in
        // this sub-round.
        if (taken[i - C.blockLo].exchange(1, std::memory_order_acq_rel)) return true;
        if (halted.load(std::memory_order_relaxed)) return false;
        const int j = (i + r) % B;
        DocBlockState db = DocBlock(i);
        WordBlockState wb = WordBlock(j);
        CellJob job;
        job.phase = phase;
        job.level = m_level;
        job.sweep = sweep;
        job.subRound = r;
        job.cell = static_cast<uint64_t>(i) * B + j;
        if (!cell.Run(m_model, db, wb, job, m_nk.data(), stop)) {
          halted.store(true);
          return false;
        }
        const int64_t* after = cell.Totals().data();
        for (int k = 0; k < K; ++k) {
          // The cell's totals are m_nk plus its own changes. If m_nk[k] is 100 and two cells end
          // at 103 and 98, m_delta[k] becomes 3 - 2 = 1. Integer addition gives the same sum in
          // whatever order the threads finish.
          const int64_t d = after[k] - m_nk[k];
          if (d != 0) std::atomic_ref<int64_t>(m_delta[k]).fetch_add(d, std::memory_order_relaxed);
        }
        return true;
      };
      // A thread first takes the blocks assigned to it by number, the same ones in each sub-round,
      // so it tends to return to data it used lately. The second loop then picks up cells that
      // slower threads have not begun.
      for (int n = 0; n < nb; ++n)
        if ((order[n] - C.blockLo) % T == t && !runCell(order[n])) return;
      for (int n = 0; n < nb; ++n)
        if (!runCell(order[n])) return;
    });
    const auto x0 = Clock::now();
    // The stop flag travels in the extra slot of the sum. If a process left on its own flag alone,
    // the others would wait for it in the next exchange.
    m_delta[K] = halted.load() || m_stopFlag ? 1 : 0;
    m_comm.Sum(m_delta.data(), K + 1);
    if (m_delta[K] > 0) return false;
    for (int k = 0; k < K; ++k) m_nk[k] += m_delta[k];
    PassWordBlocks(r, phase != kStart && r + 1 < B);
    if (phase == kFull) m_fig.exchangeSeconds += Seconds(x0, Clock::now());
  }
  return true;
}

// Renews alpha from histograms of document lengths and topic counts. They are summed over the
// processes first, so that each one computes the new values from the same input.
void DistributedSampler::ReestimateAlpha() {
  const int K = S.K;
  AlphaHistograms h;
  h.topicCount.assign(K, {});
  CountTopicHistograms(C.docStart.data(), C.docHi - C.docLo, m_topics.data(), K, h);
  // Summed over the processes at the largest sizes (zero counts add nothing).
  std::vector<int64_t> sizes(static_cast<size_t>(K) + 1);
  sizes[0] = static_cast<int64_t>(h.length.size());
  for (int k = 0; k < K; ++k) sizes[k + 1] = static_cast<int64_t>(h.topicCount[k].size());
  m_comm.Max(sizes.data(), K + 1);
  std::vector<int64_t> flat;
  flat.reserve(static_cast<size_t>(std::accumulate(sizes.begin(), sizes.end(), int64_t{0})));
  // Padding to the agreed sizes puts each entry at the same position in everybody's flat array.
  // With sizes 3, 2 and 4, lengths start at 0, topic 0 at 3 and topic 1 at 5, nine entries in all.
  h.length.resize(sizes[0], 0);
  flat.insert(flat.end(), h.length.begin(), h.length.end());
  for (int k = 0; k < K; ++k) {
    h.topicCount[k].resize(sizes[k + 1], 0);
    flat.insert(flat.end(), h.topicCount[k].begin(), h.topicCount[k].end());
  }
  m_comm.Sum(flat.data(), static_cast<int64_t>(flat.size()));
  size_t at = 0;
  std::copy_n(flat.begin(), h.length.size(), h.length.begin());
  at += h.length.size();
  for (int k = 0; k < K; ++k) {
    std::copy_n(flat.begin() + at, h.topicCount[k].size(), h.topicCount[k].begin());
    at += h.topicCount[k].size();
  }
  m_alphaSum = UpdateAlpha(m_alpha, h, m_alphaTable.data());
  m_model.alphaSum = m_alphaSum;
  m_model.asymmetric = true;
}

// Theta's rows and the word blocks' counts go to the first process, which
// builds the matrices as the engine does and hands them to the sink.
bool DistributedSampler::Send(int iteration, bool last, const MatrixSink& sink) {
  // Collective. Messages must match in order and size: Theta pieces by process, then word counts
  // by block. The first process receives in exactly the order in which the others send.
  const int K = S.K, V = C.V, M = C.M, R = m_comm.Size(), p = m_comm.Rank();
  if (last) {
    // No sweep follows the last save, so what the matrices don't need is freed before the large
    // buffers are allocated. The topics, docStart and the blocks' nwk are still read below.
    Release(C.words);
    Release(m_counts);
    Release(m_countRow);
    Release(m_cursor);
    for (auto& b : m_blocks) {
      Release(b.tables);
      Release(b.alias);
    }
  }
  int64_t ok = 1;
  const int nDocs = C.docHi - C.docLo;
  // The first process builds its rows in place in the whole matrix; the
  // others build and send theirs a piece at a time.
  auto thetaRows = [&](int64_t ld0, int64_t ld1, double* out) {
    // Row 0 of out is local document ld0, so a piece fills its buffer from the beginning whatever
    // its place in the share.
    m_pool->For(ld1 - ld0, 256, [&](int64_t d0, int64_t d1) {
      for (int64_t i = d0; i < d1; ++i) {
        const int64_t ld = ld0 + i;
        const int64_t b = C.docStart[ld] - C.TokenLo(), e = C.docStart[ld + 1] - C.TokenLo();
        ThetaRow(m_topics.data() + b, e - b, m_alpha.data(), m_alphaSum, K, out + static_cast<size_t>(i) * K);
      }
    });
  };
  std::vector<double> local;
  if (p == 0) {
    local.resize(static_cast<size_t>(M) * K);
    thetaRows(0, nDocs, local.data());
  }
  // The first document of every process, for where its rows go.
  std::vector<int64_t> firstDoc(static_cast<size_t>(R) + 1, 0);
  // The same cut that ReadLocalCorpus uses for blockLo: B = 8 on three processes gives first
  // blocks 0, 2 and 5. The two formulas must agree, or pieces would go to the wrong rows.
  for (int q = 0; q <= R; ++q) firstDoc[q] = C.docBegin[static_cast<int64_t>(C.B) * q / R];
  if (p == 0) {
    std::vector<double> buf;
    buf.swap(local);
    // Serves both matrices, first with M row pointers and then with K.
    std::vector<double*> rows(static_cast<size_t>(std::max(M, K)));
    for (int q = 1; q < R; ++q)
      for (int64_t d = firstDoc[q]; d < firstDoc[q + 1]; d += kThetaPieceDocs)
        m_comm.Receive(q, buf.data() + d * K,
                       static_cast<size_t>(std::min(kThetaPieceDocs, firstDoc[q + 1] - d)) * K * sizeof(double));
    for (int d = 0; d < M; ++d) rows[d] = &buf[static_cast<size_t>(d) * K];
    // A failed sink does not end the call here, because the other processes go on to send their
    // word counts and these must still be received.
    ok = sink(1, iteration, rows.data()) ? 1 : 0;
    Release(buf);
    // Phi: K rows of V, in the word map's order.
    std::vector<int32_t> nwk(static_cast<size_t>(V) * K);
    for (int q = 0; q < R; ++q) {
      const int jLo = static_cast<int>(static_cast<int64_t>(C.B) * q / R);
      const int jHi = static_cast<int>(static_cast<int64_t>(C.B) * (q + 1) / R);
      for (int j = jLo; j < jHi; ++j) {
        int32_t* dst = nwk.data() + static_cast<size_t>(C.wordBegin[j]) * K;
        const size_t n = static_cast<size_t>(C.wordBegin[j + 1] - C.wordBegin[j]) * K;
        if (q == 0)
          std::copy_n(m_blocks[j].nwk.data(), n, dst);
        else
          m_comm.Receive(q, dst, n * sizeof(int32_t));
      }
    }
    buf.assign(static_cast<size_t>(K) * V, 0.0);
    m_pool->For(V, 1024, [&](int64_t w0, int64_t w1) {
      for (int64_t w = w0; w < w1; ++w) {
        const int32_t* g = &nwk[static_cast<size_t>(w) * K];
        // Counts are stored by internal word; originalOf gives the word's column in the word map's
        // order.
        const size_t col = C.originalOf[w];
        for (int k = 0; k < K; ++k) buf[static_cast<size_t>(k) * V + col] = PhiValue(g[k], S.beta, m_nk[k], m_Vbeta);
      }
    });
    Release(nwk);
    for (int k = 0; k < K; ++k) rows[k] = &buf[static_cast<size_t>(k) * V];
    if (ok) ok = sink(2, iteration, rows.data()) ? 1 : 0;
  } else {
    local.resize(static_cast<size_t>(std::min<int64_t>(kThetaPieceDocs, nDocs)) * K);
    for (int64_t d = 0; d < nDocs; d += kThetaPieceDocs) {
      const int64_t n = std::min<int64_t>(kThetaPieceDocs, nDocs - d);
      thetaRows(d, d + n, local.data());
      m_comm.Send(0, local.data(), static_cast<size_t>(n) * K * sizeof(double));
    }
    Release(local);
    for (int j = C.blockLo; j < C.blockHi; ++j)
      m_comm.Send(0, m_blocks[j].nwk.data(), m_blocks[j].nwk.size() * sizeof(int32_t));
  }
  // Only the first process knows whether the sink succeeded; the broadcast makes all of them
  // continue or give up together.
  m_comm.Broadcast(&ok, sizeof ok, 0);
  return ok != 0;
}

int DistributedSampler::Run(const MatrixSink& sink) {
  m_Vbeta = C.V * S.beta;
  const int nb = C.blockHi - C.blockLo;
  // A document block is in one cell per sub-round, so threads beyond the number of local blocks
  // would have no work: 16 threads with 5 blocks become 5.
  const int T = std::clamp(std::min(S.threads, nb), 1, kMaxThreads);
  m_pool = std::make_unique<WorkerPool>(T);
  m_fig.threads = T;
  // Needs m_Vbeta and the pool already set, since it copies the one into the model and sizes
  // m_cells by the other.
  Allocate();
  // Warm start: the levels, when the first sample of the whole corpus is large enough.
  std::vector<std::pair<int, int>> levels =
      WarmLevels(S.warmStart, S.warmShare, S.warmSweeps, S.warmShare2, S.warmSweeps2, false);
  if (!levels.empty()) {
    int64_t first = 0;
    // The sample is chosen by corpus-wide document number (0, 32, 64 and so on for a share of 32),
    // and its tokens are summed over all processes, so the decision does not depend on how the
    // corpus is divided.
    for (int d = C.docLo; d < C.docHi; ++d)
      if (d % S.warmShare == 0) first += C.docStart[d - C.docLo + 1] - C.docStart[d - C.docLo];
    m_comm.Sum(&first, 1);
    if (first < kWarmMinSampleTokens) levels.clear();
  }
  if (!levels.empty()) {
    m_entryLevel.resize(static_cast<size_t>(C.docHi - C.docLo));
    for (int d = C.docLo; d < C.docHi; ++d) m_entryLevel[d - C.docLo] = EntryLevel(d, levels);
  }
  m_fig.stateBytes = BytesOf(m_topics) + BytesOf(m_cursor) + BytesOf(m_countRow) + BytesOf(m_counts) +
                     BytesOf(C.words) + BytesOf(C.docStart) + BytesOf(C.internalOf) + BytesOf(C.originalOf) +
                     BytesOf(C.wordFreq) + BytesOf(m_fixedOf) + BytesOf(m_entryLevel);
  for (const auto& b : m_blocks) m_fig.stateBytes += BytesOf(b.nwk) + BytesOf(b.tables) + BytesOf(b.alias);
  m_level = 0;
  if (!RunSweep(kStart, 0)) return 1;
  // The start sweep runs at level 0, so only later levels begin with a fill sweep. One level of 25
  // sweeps means a start sweep, 25 sample sweeps and a closing fill.
  for (size_t l = 0; l < levels.size(); ++l) {
    m_level = static_cast<int>(l);
    if (l > 0 && !RunSweep(kFill, 0)) return 1;
    for (int s = 1; s <= levels[l].second; ++s)
      if (!RunSweep(kSample, s)) return 1;
  }
  if (!levels.empty()) {
    m_level = static_cast<int>(levels.size());
    if (!RunSweep(kFill, 0)) return 1;
    // Once this is empty, DocBlock passes a null entryLevel, so it may be released only after the
    // last fill sweep.
    Release(m_entryLevel);
    m_level = 0;
  }
  for (int it = 1; it <= S.niters; ++it) {
    const auto s0 = Clock::now();
    const int64_t b0 = m_comm.BytesSent();
    if (!RunSweep(kFull, it)) return 1;
    m_fig.fullSweepSeconds += Seconds(s0, Clock::now());
    m_fig.fullSweepBytes += m_comm.BytesSent() - b0;
    m_fig.fullSweeps = it;
    // Alpha is renewed before saving, so a matrix saved in the same iteration already uses the new
    // values.
    if (S.optimizeAlpha > 0 && it >= kAlphaBurnIn && it % S.optimizeAlpha == 0) ReestimateAlpha();
    // The last iteration is left to the final Send below: 100 iterations with a savestep of 10
    // save here at 10 to 90.
    if (S.savestep > 0 && it % S.savestep == 0 && it < S.niters && !Send(it, false, sink)) return 2;
  }
  return Send(std::max(S.niters, 0), true, sink) ? 0 : 2;
}

}  // namespace vardex::ldampi
