// The ARTM fit: offline EM over all documents per iteration, Phi and Theta
// regularized in their M-steps.
//
// Data. Every document becomes a list of entries (row, count): rows 0 .. V-1
// are the words, then the rows of dictionary 1, 2, ... (one modality each).
// Phi is held as R rows of Kp floats (Kp = K rounded up to 8, the padding
// zero), Theta as M rows of Kp floats (twice: the old and the next). Besides
// the document-major entries every row keeps the list of its entries
// (document, ratio) in document order.
//
// One iteration, with Phi and Theta of the previous one:
//   1. per document: p_dw = sum_t phi_wt theta_td for each entry; the entry's
//      ratio n_dw / p_dw goes to its place in the row lists, and the next
//      theta_td ~ theta_td * sum_w weight_m ratio phi_wt, plus the Theta
//      regularizers, clamped at 0 and normalised, into a second Theta (with
//      document_passes > 1, Theta is first refined that many times - 1 with
//      Phi fixed);
//   2. per row: n_wt = phi_wt * sum over its entries of ratio * theta_td, plus
//      the Phi regularizers; clamped at 0; column sums per modality;
//   3. per row: phi_wt = n_wt / (column sum of its modality).
// Each step reads only what the previous steps wrote and every sum runs in a
// fixed order: documents and rows are cut into blocks that depend on the
// data alone, partial sums of blocks are added in block order. So the result
// does not depend on the number of threads, which only share the blocks out.
#include "artm_engine.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <thread>

#include "artm_command.h"
#include "artm_kernels.h"

namespace bigartm {
namespace {

constexpr int kMaxThreads = 64;
constexpr int kMaxDictionaries = 5;
constexpr uint64_t kDefaultSeed = 1;
constexpr int kSeedCandidates = 16;  // documents looked at for each topic's start

std::mutex g_statsMutex;
BigArtmRunStats g_stats{};

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

uint64_t Mix(uint64_t z) {
  z += 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// The hot loops are built twice: for x86-64-v3 (AVX2, FMA) and for the base
// instruction set; the loader picks one per machine.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define ARTM_KERNEL __attribute__((target_clones("arch=x86-64-v3", "default")))
#else
#define ARTM_KERNEL
#endif

// Everything the kernels read and write (plain pointers, so that they can be
// free functions with several builds).
struct Ctx {
  int K = 0, Kp = 0, passes = 1;
  int64_t V = 0;
  const int64_t* docStart = nullptr;  // M + 1
  const uint32_t* eRow = nullptr;     // entries, document-major
  const float* eCount = nullptr;
  const uint32_t* ePos = nullptr;     // the entry's place in the row lists
  const int64_t* rowStart = nullptr;  // R + 1
  const uint32_t* lDoc = nullptr;     // row lists: document
  float* lRatio = nullptr;            //            ratio n_dw / p_dw
  const uint8_t* rowMod = nullptr;    // modality of each row
  const float* modWeight = nullptr;   // per modality
  const float* phi = nullptr;         // R x Kp
  float* nwt = nullptr;               // R x Kp
  float* theta = nullptr;             // M x Kp, of the iteration before
  float* thetaNext = nullptr;         // M x Kp, being made
  const float* addPhi = nullptr;      // modalities x Kp: smoothing (+) and sparsing (-)
  const float* addTheta = nullptr;    // Kp
  const float* addEth = nullptr;      // Kp, for ethnonym rows
  const uint8_t* isEth = nullptr;     // V flags, or null
  int nDec = 0;                       // decorrelators
  const float* decTau = nullptr;
  const uint8_t* decTopics = nullptr;  // nDec x Kp
  const uint8_t* decMods = nullptr;    // nDec x modalities
  int modalities = 1;
};

// Step 1 for the documents d0 .. d1-1: the entries' ratios into the row
// lists, the documents' next Theta into thetaNext; adds the words'
// log-likelihood and count.
ARTM_KERNEL void EStepBlock(const Ctx& c, int d0, int d1, float* scratch, double* ll, double* n) {
  const int Kp = c.Kp;
  float* acc = scratch;
  float* tmp = scratch + Kp;
  double sumLl = 0, sumN = 0;
  for (int d = d0; d < d1; ++d) {
    const int64_t b = c.docStart[d], e = c.docStart[d + 1];
    float* th = c.theta + static_cast<size_t>(d) * Kp;
    float* next = c.thetaNext + static_cast<size_t>(d) * Kp;
    if (b == e) {
      std::copy(th, th + Kp, next);
      continue;
    }
    for (int pass = 1; pass < c.passes; ++pass) {
      std::fill(acc, acc + Kp, 0.0f);
      for (int64_t i = b; i < e; ++i) {
        const float* f = c.phi + static_cast<size_t>(c.eRow[i]) * Kp;
        const float p = Dot(f, th, Kp);
        if (p > 0) Axpy(acc, c.modWeight[c.rowMod[c.eRow[i]]] * (c.eCount[i] / p), f, Kp);
      }
      UpdateTheta(th, acc, c.addTheta, c.K, tmp);
      std::copy(tmp, tmp + c.K, th);
    }
    std::fill(acc, acc + Kp, 0.0f);
    for (int64_t i = b; i < e; ++i) {
      const uint32_t row = c.eRow[i];
      if (i + 4 < e) __builtin_prefetch(c.phi + static_cast<size_t>(c.eRow[i + 4]) * Kp);
      const float* f = c.phi + static_cast<size_t>(row) * Kp;
      const float p = Dot(f, th, Kp);
      if (!(p > 0)) {
        c.lRatio[c.ePos[i]] = 0.0f;
        continue;
      }
      const float cnt = c.eCount[i];
      const float ratio = cnt / p;
      c.lRatio[c.ePos[i]] = ratio;
      Axpy(acc, c.modWeight[c.rowMod[row]] * ratio, f, Kp);
      if (row < c.V) {
        sumLl += cnt * std::log(static_cast<double>(p));
        sumN += cnt;
      }
    }
    std::fill(next, next + Kp, 0.0f);
    UpdateTheta(th, acc, c.addTheta, c.K, next);
  }
  *ll = sumLl;
  *n = sumN;
}

// Step 2 for the rows r0 .. r1-1 of modality m; adds the column sums.
ARTM_KERNEL void CountBlock(const Ctx& c, int64_t r0, int64_t r1, int m, float* scratch, double* sums) {
  const int Kp = c.Kp, K = c.K;
  float* acc = scratch;
  const float* add = c.addPhi + static_cast<size_t>(m) * Kp;
  for (int64_t r = r0; r < r1; ++r) {
    std::fill(acc, acc + Kp, 0.0f);
    const int64_t b = c.rowStart[r], e = c.rowStart[r + 1];
    for (int64_t j = b; j < e; ++j) {
      if (j + 4 < e) __builtin_prefetch(c.theta + static_cast<size_t>(c.lDoc[j + 4]) * Kp);
      const float ratio = c.lRatio[j];
      if (ratio != 0) Axpy(acc, ratio, c.theta + static_cast<size_t>(c.lDoc[j]) * Kp, Kp);
    }
    const float* f = c.phi + static_cast<size_t>(r) * Kp;
    float* out = c.nwt + static_cast<size_t>(r) * Kp;
    for (int t = 0; t < Kp; ++t) out[t] = f[t] * acc[t] + add[t];
    if (c.isEth && m == 0 && c.isEth[r])
      for (int t = 0; t < Kp; ++t) out[t] += c.addEth[t];
    for (int q = 0; q < c.nDec; ++q) {
      if (!c.decMods[static_cast<size_t>(q) * c.modalities + m]) continue;
      const uint8_t* mask = c.decTopics + static_cast<size_t>(q) * Kp;
      float s = 0;
      for (int t = 0; t < K; ++t) s += mask[t] ? f[t] : 0.0f;
      const float tau = c.decTau[q];
      for (int t = 0; t < K; ++t)
        if (mask[t]) out[t] -= tau * f[t] * (s - f[t]);
    }
    for (int t = 0; t < Kp; ++t) {
      const float v = t < K ? std::max(out[t], 0.0f) : 0.0f;
      out[t] = v;
      sums[t] += v;
    }
  }
}

// Step 3 for the rows r0 .. r1-1 (in place in nwt).
ARTM_KERNEL void NormaliseBlock(const Ctx& c, int64_t r0, int64_t r1, const float* inv) {
  const int Kp = c.Kp;
  for (int64_t r = r0; r < r1; ++r) {
    float* out = c.nwt + static_cast<size_t>(r) * Kp;
    for (int t = 0; t < Kp; ++t) out[t] *= inv[t];
  }
}

// An array whose elements start undefined: large arrays that are written in
// full before they are read are not cleared first (on big runs clearing
// costs as much as an iteration).
template <typename T>
class RawArray {
public:
  void Reset(size_t n) {
    m_data.reset(n ? new T[n] : nullptr);
    m_size = n;
  }
  void Release() { Reset(0); }
  T* data() { return m_data.get(); }
  const T* data() const { return m_data.get(); }
  size_t size() const { return m_size; }
  T& operator[](size_t i) { return m_data[i]; }
  const T& operator[](size_t i) const { return m_data[i]; }
  void swap(RawArray& o) noexcept {
    m_data.swap(o.m_data);
    std::swap(m_size, o.m_size);
  }

private:
  std::unique_ptr<T[]> m_data;
  size_t m_size = 0;
};

// Runs fn(block, thread) for blocks 0 .. n-1 on T threads; runs of
// consecutive blocks are taken in turn, so any thread may run any block (the
// results do not depend on which). Runs keep the threads' writes to the row
// lists apart (neighbouring documents write neighbouring ratios). Stops
// taking blocks once stop() is true.
template <typename Fn, typename Stop>
void RunBlocks(int T, int n, Fn&& fn, Stop&& stop) {
  const int run = std::max(1, n / (8 * std::max(T, 1)));
  std::atomic<int> next{0};
  auto work = [&](int t) {
    for (;;) {
      const int b0 = next.fetch_add(run);
      if (b0 >= n) return;
      for (int b = b0; b < std::min(n, b0 + run); ++b) {
        if (stop()) return;
        fn(b, t);
      }
    }
  };
  const int workers = std::min(T, n);
  if (workers <= 1) {
    work(0);
    return;
  }
  // A thread the system refuses leaves its part to the calling thread.
  std::vector<std::thread> pool;
  int started = 1;
  try {
    pool.reserve(workers - 1);
    for (; started < workers; ++started) pool.emplace_back(work, started);
  } catch (const std::exception&) {
  }
  work(0);
  for (int t = started; t < workers; ++t) work(t);
  for (auto& th : pool) th.join();
}

class Fit {
public:
  Fit(const EngineCall& call, const ArtmSettings& settings) : m_call(call), m_set(settings) {}
  int32_t Run(std::string& error);

private:
  bool Load(std::string& error);
  void Regularizers();
  void Blocks();
  void Initialise();
  void Iterate(double& perplexity);
  void Send(int iteration);
  // Entries of document d in the words modality (they come first: rows are in order).
  int64_t WordEntries(int d) const {
    int64_t i = m_docStart[static_cast<size_t>(d)];
    const int64_t e = m_docStart[static_cast<size_t>(d) + 1];
    while (i < e && m_eRow[static_cast<size_t>(i)] < V) ++i;
    return i - m_docStart[static_cast<size_t>(d)];
  }
  bool Stopped() {
    if (m_stopped.load(std::memory_order_relaxed)) return true;
    if (m_call.stop && m_call.stop->IsSet()) {
      m_stopped.store(true);
      return true;
    }
    return false;
  }

  const EngineCall& m_call;
  const ArtmSettings& m_set;
  int K = 0, Kp = 0, M = 0, T = 1, D = 0;
  int64_t V = 0, R = 0;
  uint64_t m_seed = kDefaultSeed;
  std::atomic<bool> m_stopped{false};

  std::vector<int64_t> m_modStart;  // modalities + 1 row offsets
  std::vector<int64_t> m_docStart;
  std::vector<uint32_t> m_eRow, m_ePos;
  std::vector<float> m_eCount;
  std::vector<int64_t> m_rowStart;
  std::vector<uint32_t> m_lDoc;
  RawArray<float> m_lRatio;  // written by every E-step before it is read
  std::vector<uint8_t> m_rowMod;
  RawArray<float> m_phi, m_nwt, m_theta, m_thetaNext;
  std::vector<float> m_weights, m_addPhi, m_addTheta, m_addEth, m_decTau;
  std::vector<uint8_t> m_isEth, m_decTopics, m_decMods;
  std::vector<int> m_docBlocks;  // block starts, + end
  struct RowBlock {
    int64_t r0, r1;
    int mod;
  };
  std::vector<RowBlock> m_rowBlocks;
  int64_t m_tokens = 0;
  Ctx m_ctx;
};

bool Fit::Load(std::string& error) {
  const RunInput& in = m_call.input;
  M = in.M;
  V = in.V;
  K = m_call.K;
  Kp = (K + 7) / 8 * 8;
  D = std::min<int>(static_cast<int>(in.dictNames.size()), kMaxDictionaries);

  // Dictionary sizes: given, or one more than the largest index met.
  std::vector<int64_t> sizes(static_cast<size_t>(D), 0);
  const bool given = !in.dictSizes.empty();
  for (int n = 0; n < D; ++n)
    if (given && static_cast<size_t>(n) < in.dictSizes.size())
      sizes[static_cast<size_t>(n)] = std::max(0, in.dictSizes[static_cast<size_t>(n)]);
  if (!given) {
    for (int d = 0; d < M; ++d) {
      const int32_t* p = in.docs[d];
      const int len = p ? in.lengths[d] : 0;
      int block = 0;
      for (int i = 0; i < len; ++i) {
        const int32_t v = p[i];
        if (v == -1) {
          if (++block > D) break;
        } else if (block > 0 && v >= 0) {
          sizes[static_cast<size_t>(block - 1)] =
              std::max<int64_t>(sizes[static_cast<size_t>(block - 1)], int64_t{v} + 1);
        }
      }
    }
  }
  m_modStart.assign(static_cast<size_t>(D) + 2, 0);
  m_modStart[1] = V;
  for (int n = 0; n < D; ++n)
    m_modStart[static_cast<size_t>(n) + 2] = m_modStart[static_cast<size_t>(n) + 1] + sizes[static_cast<size_t>(n)];
  R = m_modStart.back();
  if (R >= (int64_t{1} << 32) - 1) {
    error = "too many words and dictionary tokens";
    return false;
  }
  m_rowMod.resize(static_cast<size_t>(R));
  for (int m = 0; m <= D; ++m)
    std::fill(m_rowMod.begin() + m_modStart[static_cast<size_t>(m)],
              m_rowMod.begin() + m_modStart[static_cast<size_t>(m) + 1], static_cast<uint8_t>(m));

  // Entries: the distinct rows of each document with their counts, in row order.
  m_docStart.assign(static_cast<size_t>(M) + 1, 0);
  {
    int64_t total = 0;
    for (int d = 0; d < M; ++d) total += in.docs[d] ? std::max(0, in.lengths[d]) : 0;
    m_eRow.reserve(static_cast<size_t>(total));
    m_eCount.reserve(static_cast<size_t>(total));
  }
  std::vector<int64_t> rowCount(static_cast<size_t>(R), 0);
  std::vector<int32_t> lastDoc(static_cast<size_t>(R), -1);
  std::vector<int64_t> slot(static_cast<size_t>(R), 0);
  std::vector<std::pair<uint32_t, float>> local;
  for (int d = 0; d < M; ++d) {
    if ((d & 4095) == 0 && Stopped()) return false;
    const int32_t* p = in.docs[d];
    const int len = p ? in.lengths[d] : 0;
    local.clear();
    int block = 0;
    for (int i = 0; i < len; ++i) {
      const int32_t v = p[i];
      int64_t row = -1;
      if (v == -1) {
        if (++block > D) break;
        continue;
      }
      if (block == 0) {
        if (v >= 0 && v < V) row = v;
      } else if (v >= 0 && v < sizes[static_cast<size_t>(block - 1)]) {
        row = m_modStart[static_cast<size_t>(block)] + v;
      }
      if (row < 0) continue;
      if (block == 0) ++m_tokens;
      if (lastDoc[static_cast<size_t>(row)] != d) {
        lastDoc[static_cast<size_t>(row)] = d;
        slot[static_cast<size_t>(row)] = static_cast<int64_t>(local.size());
        local.emplace_back(static_cast<uint32_t>(row), 1.0f);
      } else {
        local[static_cast<size_t>(slot[static_cast<size_t>(row)])].second += 1.0f;
      }
    }
    std::sort(local.begin(), local.end());
    for (const auto& [row, cnt] : local) {
      m_eRow.push_back(row);
      m_eCount.push_back(cnt);
      ++rowCount[row];
    }
    m_docStart[static_cast<size_t>(d) + 1] = static_cast<int64_t>(m_eRow.size());
  }
  if (m_eRow.size() >= (size_t{1} << 32)) {
    error = "too many distinct (document, token) pairs";
    return false;
  }
  std::vector<int32_t>().swap(lastDoc);
  std::vector<int64_t>().swap(slot);

  // Row lists in document order.
  m_rowStart.assign(static_cast<size_t>(R) + 1, 0);
  for (int64_t r = 0; r < R; ++r)
    m_rowStart[static_cast<size_t>(r) + 1] = m_rowStart[static_cast<size_t>(r)] + rowCount[static_cast<size_t>(r)];
  const size_t nnz = m_eRow.size();
  m_lDoc.resize(nnz);
  m_lRatio.Reset(nnz);
  m_ePos.resize(nnz);
  std::vector<int64_t>& fill = rowCount;  // reused as the fill position of each row
  for (int64_t r = 0; r < R; ++r) fill[static_cast<size_t>(r)] = m_rowStart[static_cast<size_t>(r)];
  for (int d = 0; d < M; ++d)
    for (int64_t i = m_docStart[static_cast<size_t>(d)]; i < m_docStart[static_cast<size_t>(d) + 1]; ++i) {
      const int64_t at = fill[m_eRow[static_cast<size_t>(i)]]++;
      m_lDoc[static_cast<size_t>(at)] = static_cast<uint32_t>(d);
      m_ePos[static_cast<size_t>(i)] = static_cast<uint32_t>(at);
    }
  return true;
}

void Fit::Regularizers() {
  const int mods = D + 1;
  m_weights.assign(static_cast<size_t>(mods), 1.0f);
  for (int m = 0; m < mods && static_cast<size_t>(m) < m_set.weights.size(); ++m)
    m_weights[static_cast<size_t>(m)] = static_cast<float>(m_set.weights[static_cast<size_t>(m)]);
  m_addPhi.assign(static_cast<size_t>(mods) * Kp, 0.0f);
  for (const PhiRegularizer& r : m_set.phi) {
    if (r.kind == PhiRegularizer::Kind::Decorrelate) {
      m_decTau.push_back(static_cast<float>(r.tau));
      for (int t = 0; t < Kp; ++t) m_decTopics.push_back(t < K && r.topics[static_cast<size_t>(t)] ? 1 : 0);
      for (int m = 0; m < mods; ++m) m_decMods.push_back(r.modalities[static_cast<size_t>(m)] ? 1 : 0);
      continue;
    }
    for (int m = 0; m < mods; ++m)
      if (r.modalities[static_cast<size_t>(m)])
        for (int t = 0; t < K; ++t)
          if (r.topics[static_cast<size_t>(t)]) m_addPhi[static_cast<size_t>(m) * Kp + t] += static_cast<float>(r.tau);
  }
  m_addTheta.assign(static_cast<size_t>(Kp), 0.0f);
  for (const ThetaRegularizer& r : m_set.theta)
    for (int t = 0; t < K; ++t)
      if (r.topics[static_cast<size_t>(t)]) m_addTheta[static_cast<size_t>(t)] += static_cast<float>(r.tau);

  // The ethnonym list: the listed words, and what happens to them.
  m_addEth.assign(static_cast<size_t>(Kp), 0.0f);
  m_isEth.clear();
  bool any = false;
  std::vector<uint8_t> flags(static_cast<size_t>(V), 0);
  for (int32_t w : m_call.input.ethnonyms) {
    if (w < 0 || w >= V) continue;
    if (w == 0 && m_call.zeroEthnonymIsMissing && !m_set.ethnonymZeroIsWord) continue;
    flags[static_cast<size_t>(w)] = 1;
    any = true;
  }
  if (!any || m_set.ethnonymsOff) return;
  if (m_set.ethnonymsGiven) {
    for (const EthnonymRegularizer& r : m_set.ethnonyms)
      for (int t = 0; t < K; ++t)
        if (r.topics[static_cast<size_t>(t)]) m_addEth[static_cast<size_t>(t)] += static_cast<float>(r.tau);
  } else {
    const int B = m_set.backgroundTopics;
    for (int t = 0; t < K; ++t)
      m_addEth[static_cast<size_t>(t)] =
          static_cast<float>(t < K - B ? kDefaultEthnonymSmooth : -kDefaultEthnonymSparse);
  }
  m_isEth = std::move(flags);
}

void Fit::Blocks() {
  // Block sizes depend on the data and K alone, never on the thread count:
  // small enough to share the work out and to notice a stop soon, at most
  // about 2048 blocks of rows (each keeps Kp partial sums).
  const int64_t work = static_cast<int64_t>(m_eRow.size()) + 4 * R + M;
  const int64_t target = std::max<int64_t>({256, (int64_t{1} << 18) / Kp, work / 2048});
  m_docBlocks.assign(1, 0);
  int64_t acc = 0;
  for (int d = 0; d < M; ++d) {
    acc += m_docStart[static_cast<size_t>(d) + 1] - m_docStart[static_cast<size_t>(d)] + 1;
    if (acc >= target) {
      m_docBlocks.push_back(d + 1);
      acc = 0;
    }
  }
  if (m_docBlocks.back() != M) m_docBlocks.push_back(M);
  m_rowBlocks.clear();
  for (int m = 0; m <= D; ++m) {
    int64_t r0 = m_modStart[static_cast<size_t>(m)];
    const int64_t end = m_modStart[static_cast<size_t>(m) + 1];
    acc = 0;
    for (int64_t r = r0; r < end; ++r) {
      acc += m_rowStart[static_cast<size_t>(r) + 1] - m_rowStart[static_cast<size_t>(r)] + 4;
      if (acc >= target) {
        m_rowBlocks.push_back({r0, r + 1, m});
        r0 = r + 1;
        acc = 0;
      }
    }
    if (r0 < end) m_rowBlocks.push_back({r0, end, m});
  }
}

// The start: Theta uniform; each topic's Phi (in every modality) the counts
// of a document of its own (picked from the seed), plus random values that
// together weigh about five times as much as the document, so that topics
// start apart and still can move. Every value follows from the seed and the
// data alone.
void Fit::Initialise() {
  m_phi.Reset(static_cast<size_t>(R) * Kp);
  m_nwt.Reset(static_cast<size_t>(R) * Kp);  // written in full by every iteration
  m_theta.Reset(static_cast<size_t>(M) * Kp);
  m_thetaNext.Reset(static_cast<size_t>(M) * Kp);
  const float uniform = 1.0f / static_cast<float>(K);
  for (int d = 0; d < M; ++d) {
    float* th = &m_theta[static_cast<size_t>(d) * Kp];
    std::fill_n(th, K, uniform);
    std::fill(th + K, th + Kp, 0.0f);
  }

  const uint64_t base = Mix(m_seed ^ 0x5851F42D4C957F2Dull);
  const int mods = D + 1;
  // The documents of the topics, picked like k-means++ seeds: of a few
  // random documents with words, the one least like those picked before.
  std::vector<int> seedDoc(static_cast<size_t>(K), -1);
  {
    std::vector<int> candidates;
    for (int d = 0; d < M; ++d)
      if (WordEntries(d) > 0) candidates.push_back(d);
    auto words = [&](int d) {  // first and end entry of the document's words
      const int64_t first = m_docStart[static_cast<size_t>(d)];
      return std::pair<int64_t, int64_t>(first, first + WordEntries(d));
    };
    auto norm = [&](int d) {
      double n = 0;
      const auto [i0, i1] = words(d);
      for (int64_t i = i0; i < i1; ++i)
        n += double{m_eCount[static_cast<size_t>(i)]} * m_eCount[static_cast<size_t>(i)];
      return std::sqrt(n);
    };
    // The picked documents by word, for the cosines of a candidate with all of them.
    std::vector<std::vector<std::pair<int32_t, float>>> pickedWith(static_cast<size_t>(V));
    std::vector<double> pickedNorm, dot(static_cast<size_t>(K), 0.0);
    std::vector<int32_t> touched;
    std::vector<char> isPicked(static_cast<size_t>(M), 0);
    uint64_t draw = base;
    for (int t = 0; t < K && !candidates.empty(); ++t) {
      int best = -1;
      double bestSim = 3, bestNorm = 0;
      for (int c = 0; c < kSeedCandidates; ++c) {
        const int d = candidates[static_cast<size_t>(Mix(++draw) % candidates.size())];
        const double nd = norm(d);
        double sim = 0;
        if (isPicked[static_cast<size_t>(d)]) {
          sim = 2;
        } else {
          touched.clear();
          const auto [i0, i1] = words(d);
          for (int64_t i = i0; i < i1; ++i)
            for (const auto& [q, cq] : pickedWith[m_eRow[static_cast<size_t>(i)]]) {
              if (dot[static_cast<size_t>(q)] == 0) touched.push_back(q);
              dot[static_cast<size_t>(q)] += double{m_eCount[static_cast<size_t>(i)]} * cq;
            }
          for (int32_t q : touched) {
            sim = std::max(sim, dot[static_cast<size_t>(q)] / (nd * pickedNorm[static_cast<size_t>(q)]));
            dot[static_cast<size_t>(q)] = 0;
          }
        }
        if (sim < bestSim) {
          bestSim = sim;
          best = d;
          bestNorm = nd;
        }
      }
      seedDoc[static_cast<size_t>(t)] = best;
      isPicked[static_cast<size_t>(best)] = 1;
      pickedNorm.push_back(bestNorm);
      const auto [i0, i1] = words(best);
      for (int64_t i = i0; i < i1; ++i)
        pickedWith[m_eRow[static_cast<size_t>(i)]].emplace_back(t, m_eCount[static_cast<size_t>(i)]);
    }
  }
  // Scale of the random part of (modality, topic): ten times the document's
  // tokens there over the modality's rows (random values average one half).
  std::vector<double> scale(static_cast<size_t>(mods) * Kp, 1.0);
  for (int t = 0; t < K; ++t) {
    const int d = seedDoc[static_cast<size_t>(t)];
    if (d < 0) continue;
    std::vector<double> cnt(static_cast<size_t>(mods), 0.0);
    for (int64_t i = m_docStart[static_cast<size_t>(d)]; i < m_docStart[static_cast<size_t>(d) + 1]; ++i)
      cnt[m_rowMod[m_eRow[static_cast<size_t>(i)]]] += m_eCount[static_cast<size_t>(i)];
    for (int m = 0; m < mods; ++m) {
      const int64_t rows = m_modStart[static_cast<size_t>(m) + 1] - m_modStart[static_cast<size_t>(m)];
      if (cnt[static_cast<size_t>(m)] > 0 && rows > 0)
        scale[static_cast<size_t>(m) * Kp + t] = 10.0 * cnt[static_cast<size_t>(m)] / static_cast<double>(rows);
    }
  }
  for (int64_t r = 0; r < R; ++r) {
    const int m = m_rowMod[static_cast<size_t>(r)];
    std::fill(&m_phi[static_cast<size_t>(r) * Kp + K], &m_phi[static_cast<size_t>(r) * Kp] + Kp, 0.0f);
    for (int t = 0; t < K; ++t) {
      const uint64_t h = Mix(base ^ Mix(static_cast<uint64_t>(r) * 0x100000001B3ull + static_cast<uint64_t>(t)));
      const double u = static_cast<double>((h >> 40) + 1) * 0x1.0p-24;
      m_phi[static_cast<size_t>(r) * Kp + t] = static_cast<float>(u * scale[static_cast<size_t>(m) * Kp + t]);
    }
  }
  for (int t = 0; t < K; ++t) {
    const int d = seedDoc[static_cast<size_t>(t)];
    if (d < 0) continue;
    for (int64_t i = m_docStart[static_cast<size_t>(d)]; i < m_docStart[static_cast<size_t>(d) + 1]; ++i)
      m_phi[static_cast<size_t>(m_eRow[static_cast<size_t>(i)]) * Kp + t] += m_eCount[static_cast<size_t>(i)];
  }
  std::vector<double> sums(static_cast<size_t>(mods) * Kp, 0.0);
  for (int64_t r = 0; r < R; ++r)
    for (int t = 0; t < K; ++t)
      sums[static_cast<size_t>(m_rowMod[static_cast<size_t>(r)]) * Kp + t] += m_phi[static_cast<size_t>(r) * Kp + t];
  for (int64_t r = 0; r < R; ++r) {
    const int m = m_rowMod[static_cast<size_t>(r)];
    for (int t = 0; t < K; ++t)
      m_phi[static_cast<size_t>(r) * Kp + t] =
          static_cast<float>(m_phi[static_cast<size_t>(r) * Kp + t] / sums[static_cast<size_t>(m) * Kp + t]);
  }
}

void Fit::Iterate(double& perplexity) {
  Ctx& c = m_ctx;
  c.phi = m_phi.data();
  c.nwt = m_nwt.data();
  c.theta = m_theta.data();
  c.thetaNext = m_thetaNext.data();
  const int nDoc = static_cast<int>(m_docBlocks.size()) - 1;
  const int nRow = static_cast<int>(m_rowBlocks.size());
  std::vector<std::vector<float>> scratch(static_cast<size_t>(T), std::vector<float>(static_cast<size_t>(2 * Kp)));
  auto stop = [this] { return Stopped(); };

  std::vector<double> ll(static_cast<size_t>(nDoc), 0.0), cnt(static_cast<size_t>(nDoc), 0.0);
  RunBlocks(
      T, nDoc,
      [&](int b, int t) {
        EStepBlock(c, m_docBlocks[static_cast<size_t>(b)], m_docBlocks[static_cast<size_t>(b) + 1],
                   scratch[static_cast<size_t>(t)].data(), &ll[static_cast<size_t>(b)], &cnt[static_cast<size_t>(b)]);
      },
      stop);
  if (Stopped()) return;
  double sumLl = 0, sumN = 0;
  for (int b = 0; b < nDoc; ++b) {
    sumLl += ll[static_cast<size_t>(b)];
    sumN += cnt[static_cast<size_t>(b)];
  }
  perplexity = sumN > 0 ? std::exp(-sumLl / sumN) : 0.0;

  std::vector<double> sums(static_cast<size_t>(nRow) * Kp, 0.0);
  RunBlocks(
      T, nRow,
      [&](int b, int t) {
        const RowBlock& rb = m_rowBlocks[static_cast<size_t>(b)];
        CountBlock(c, rb.r0, rb.r1, rb.mod, scratch[static_cast<size_t>(t)].data(), &sums[static_cast<size_t>(b) * Kp]);
      },
      stop);
  if (Stopped()) return;

  // Column sums of each modality in block order, then Phi.
  std::vector<float> inv(static_cast<size_t>(D + 1) * Kp, 0.0f);
  {
    std::vector<double> total(static_cast<size_t>(D + 1) * Kp, 0.0);
    for (int b = 0; b < nRow; ++b) {
      const int m = m_rowBlocks[static_cast<size_t>(b)].mod;
      for (int t = 0; t < Kp; ++t) total[static_cast<size_t>(m) * Kp + t] += sums[static_cast<size_t>(b) * Kp + t];
    }
    for (size_t i = 0; i < total.size(); ++i) inv[i] = total[i] > 0 ? static_cast<float>(1.0 / total[i]) : 0.0f;
  }
  RunBlocks(
      T, nRow,
      [&](int b, int) {
        const RowBlock& rb = m_rowBlocks[static_cast<size_t>(b)];
        NormaliseBlock(c, rb.r0, rb.r1, &inv[static_cast<size_t>(rb.mod) * Kp]);
      },
      [] { return false; });  // never left half done: Phi must stay whole
  m_phi.swap(m_nwt);
  m_theta.swap(m_thetaNext);
}

void Fit::Send(int iteration) {
  const VdNotifyTarget* target = m_call.target;
  if (!target) return;
  const uintptr_t iterBits = static_cast<uintptr_t>(iteration) << 8;
  RawArray<double> buf;
  std::vector<double*> rows;
  auto parallelRange = [&](int64_t n, auto&& fn) {
    const int workers = static_cast<int>(std::max<int64_t>(1, std::min<int64_t>(T, n / 1024 + 1)));
    RunBlocks(
        workers, workers, [&](int b, int) { fn(n * b / workers, n * (b + 1) / workers); }, [] { return false; });
  };
  // Theta: M rows of K.
  buf.Reset(static_cast<size_t>(M) * K);
  parallelRange(M, [&](int64_t d0, int64_t d1) {
    for (int64_t d = d0; d < d1; ++d)
      for (int t = 0; t < K; ++t) buf[static_cast<size_t>(d) * K + t] = m_theta[static_cast<size_t>(d) * Kp + t];
  });
  rows.resize(static_cast<size_t>(std::max(M, 1)));
  for (int d = 0; d < M; ++d) rows[static_cast<size_t>(d)] = &buf[static_cast<size_t>(d) * K];
  VdSend(target, WM_LDADATAREADY, 1 | iterBits, reinterpret_cast<intptr_t>(rows.data()));
  // Phi of each modality: K rows of its size.
  for (int m = 0; m <= D; ++m) {
    const int64_t r0 = m_modStart[static_cast<size_t>(m)], S = m_modStart[static_cast<size_t>(m) + 1] - r0;
    if (m > 0 && S == 0) continue;
    buf.Reset(static_cast<size_t>(K) * static_cast<size_t>(S));
    parallelRange(S, [&](int64_t w0, int64_t w1) {
      for (int64_t w = w0; w < w1; ++w)
        for (int t = 0; t < K; ++t) buf[static_cast<size_t>(t) * S + w] = m_phi[static_cast<size_t>(r0 + w) * Kp + t];
    });
    rows.assign(static_cast<size_t>(K), nullptr);
    for (int t = 0; t < K; ++t) rows[static_cast<size_t>(t)] = buf.data() + static_cast<size_t>(t) * S;
    VdSend(target, WM_LDADATAREADY, static_cast<uintptr_t>(2 + m) | iterBits, reinterpret_cast<intptr_t>(rows.data()));
  }
}

int32_t Fit::Run(std::string& error) {
  const auto t0 = Clock::now();
  const RunInput& in = m_call.input;
  if (in.seed >= 0)
    m_seed = static_cast<uint64_t>(in.seed);
  else if (m_set.seed)
    m_seed = *m_set.seed;
  if (in.threads > 0)
    T = in.threads;
  else if (m_set.threads)
    T = *m_set.threads;
  else
    T = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  T = std::clamp(T, 1, kMaxThreads);
  if (!Load(error)) {
    if (!Stopped()) return BIGARTM_BAD_ARGUMENTS;
    if (m_call.stop) m_call.stop->WaitFor(std::chrono::milliseconds(0));  // consume the auto-reset signal
    return BIGARTM_STOPPED;
  }
  Regularizers();
  Blocks();
  Initialise();
  Ctx& c = m_ctx;
  c.K = K;
  c.Kp = Kp;
  c.passes = m_set.documentPasses;
  c.V = V;
  c.docStart = m_docStart.data();
  c.eRow = m_eRow.data();
  c.eCount = m_eCount.data();
  c.ePos = m_ePos.data();
  c.rowStart = m_rowStart.data();
  c.lDoc = m_lDoc.data();
  c.lRatio = m_lRatio.data();
  c.rowMod = m_rowMod.data();
  c.modWeight = m_weights.data();
  c.addPhi = m_addPhi.data();
  c.addTheta = m_addTheta.data();
  c.addEth = m_addEth.data();
  c.isEth = m_isEth.empty() ? nullptr : m_isEth.data();
  c.nDec = static_cast<int>(m_decTau.size());
  c.decTau = m_decTau.data();
  c.decTopics = m_decTopics.data();
  c.decMods = m_decMods.data();
  c.modalities = D + 1;
  const auto t1 = Clock::now();
  {
    std::lock_guard lock(g_statsMutex);
    g_stats = BigArtmRunStats{};
    g_stats.setupSeconds = Seconds(t0, t1);
    g_stats.threads = T;
    g_stats.modalities = D + 1;
    g_stats.topics = K;
    g_stats.tokens = m_tokens;
    g_stats.entries = static_cast<int64_t>(m_eRow.size());
  }
  double iterating = 0, sending = 0;
  int lastSent = -1;
  for (int it = 1; it <= m_call.niters; ++it) {
    if (Stopped()) break;
    const auto s0 = Clock::now();
    double perplexity = 0;
    Iterate(perplexity);
    if (Stopped()) break;
    const auto s1 = Clock::now();
    iterating += Seconds(s0, s1);
    {
      std::lock_guard lock(g_statsMutex);
      g_stats.iterationSeconds = iterating;
      g_stats.iterations = it;
      g_stats.perplexity = perplexity;
    }
    if (m_call.savestep > 0 && it % m_call.savestep == 0 && it < m_call.niters) {
      Send(it);
      lastSent = it;
      sending += Seconds(s1, Clock::now());
      std::lock_guard lock(g_statsMutex);
      g_stats.sendSeconds = sending;
    }
  }
  if (Stopped()) {
    if (m_call.stop) m_call.stop->WaitFor(std::chrono::milliseconds(0));  // consume the auto-reset signal
    error = "stopped";
    return BIGARTM_STOPPED;
  }
  if (lastSent != m_call.niters) {
    const auto s1 = Clock::now();
    Send(m_call.niters);
    std::lock_guard lock(g_statsMutex);
    g_stats.sendSeconds = sending + Seconds(s1, Clock::now());
  }
  return BIGARTM_OK;
}

}  // namespace

int32_t RunEngine(const EngineCall& call, std::string& error) {
  error.clear();
  const RunInput& in = call.input;
  if (call.K < 1 || in.V < 1 || in.M < 0 || call.niters < 0 || (in.M > 0 && (!in.lengths || !in.docs))) {
    error = "invalid arguments: K " + std::to_string(call.K) + ", V " + std::to_string(in.V) + ", M " +
            std::to_string(in.M) + ", iterations " + std::to_string(call.niters) +
            (in.M > 0 && (!in.lengths || !in.docs) ? ", documents missing" : "");
    return BIGARTM_BAD_ARGUMENTS;
  }
  if (static_cast<int64_t>(call.K) * in.V > (int64_t{1} << 40)) {
    error = "K x V is too large";
    return BIGARTM_BAD_ARGUMENTS;
  }
  std::vector<std::string> names(in.dictNames.begin(),
                                 in.dictNames.begin() + std::min<size_t>(in.dictNames.size(), kMaxDictionaries));
  ArtmSettings settings;
  std::string why;
  if (!ParseArtmCommand(call.command, call.K, names, settings, why)) {
    error = "command text, " + why;
    return BIGARTM_BAD_COMMAND;
  }
  try {
    Fit fit(call, settings);
    const int32_t rc = fit.Run(error);
    if (rc == BIGARTM_STOPPED) error.clear();
    return rc;
  } catch (const std::bad_alloc&) {
    error = "out of memory";
    return BIGARTM_OUT_OF_MEMORY;
  } catch (const std::length_error&) {
    error = "out of memory";
    return BIGARTM_OUT_OF_MEMORY;
  }
}

BigArtmRunStats LastRunStats() {
  std::lock_guard lock(g_statsMutex);
  return g_stats;
}

}  // namespace bigartm
