// gibbsldacore: the exports of the Gibbs LDA engine (see gibbsldacore.h); the
// sampler itself is in lda_sampler.
#include "gibbsldacore.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>

#include "lda_sampler.h"

namespace {

constexpr uint64_t kDefaultSeed = 20240601;

// Atomic, so it needs no lock; a run reads it once at its start.
std::atomic<uint64_t> g_seed{kDefaultSeed};
std::mutex g_mutex;  // guards the two below
GibbsRunStats g_stats{};
gibbslda::EngineOptions g_options;

}  // namespace

extern "C" {

int32_t gibbsldaCalc(const VdNotifyTarget* hwnd, vardex::Event* stopEvent, int threads, double alpha, double beta,
                     int K, int niters, int savestep, int twords, int M, int V, const int32_t* lengths,
                     const int32_t* const* docs, int nfixed, const GibbsFixedTopic* fixed, int granlda, int granwnd) {
  (void)twords;
  // !(alpha > 0) also rejects NaN, which a test for alpha <= 0 would let pass. The limit on K lets
  // a topic number fit in 16 bits.
  if (K < 1 || K > 65535 || V < 1 || M < 0 || !(alpha > 0) || !(beta > 0) || !std::isfinite(alpha) ||
      !std::isfinite(beta) || (M > 0 && (!lengths || !docs)) || nfixed < 0 || (nfixed > 0 && !fixed))
    return 2;
  // Multiplied in 64 bits, as K * V can overflow an int; it bounds the word-topic count matrix,
  // which has one entry per word and topic.
  if (static_cast<int64_t>(K) * V > (int64_t{1} << 40)) return 2;
  gibbslda::RunParams p;
  p.T = threads;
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
  {
    // The run works on its own copy of the options, so a setting changed meanwhile takes effect at
    // the next run.
    std::lock_guard lock(g_mutex);
    p.opt = g_options;
    g_stats = GibbsRunStats{};
  }
  try {
    // The sampler hands its figures over through this callback, and the lock lets
    // gibbsldaGetRunStats read a whole record from another thread while the run goes on.
    gibbslda::Sampler sampler(p, hwnd, stopEvent, [](const GibbsRunStats& s) {
      std::lock_guard lock(g_mutex);
      g_stats = s;
    });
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

int32_t gibbsldaSetOption(const char* name, double value) {
  if (!name) return -1;
  struct Setting {
    const char* name;
    // A pointer to member, so one loop can check and store any of the settings; lo and hi are both
    // allowed values.
    int gibbslda::EngineOptions::*field;
    int lo, hi;
  };
  static const Setting settings[] = {
      {"mh_steps", &gibbslda::EngineOptions::mhSteps, 1, gibbslda::kMaxMHSteps},
      {"warm_start", &gibbslda::EngineOptions::warmStart, 0, 1},
      {"warm_sweeps", &gibbslda::EngineOptions::warmSweeps, 1, 1000},
      {"warm_share", &gibbslda::EngineOptions::warmShare, 2, 100000},
      {"warm_share2", &gibbslda::EngineOptions::warmShare2, 0, 100000},
      {"warm_sweeps2", &gibbslda::EngineOptions::warmSweeps2, 0, 1000},
      {"optimize_alpha", &gibbslda::EngineOptions::optimizeAlpha, 0, 1000000},
      {"exact_max_k", &gibbslda::EngineOptions::exactMaxK, 1, 1000000},
      {"blocks", &gibbslda::EngineOptions::blocks, 0, gibbslda::kMaxBlocks},
  };
  for (const auto& s : settings) {
    if (std::strcmp(name, s.name) != 0) continue;
    // Written as a negated range so that NaN fails too; fractions are refused, so 2.5 for
    // "mh_steps" returns -2.
    if (!(value >= s.lo && value <= s.hi) || value != std::floor(value)) return -2;
    std::lock_guard lock(g_mutex);
    g_options.*s.field = static_cast<int>(value);
    return 0;
  }
  return -1;
}

void gibbsldaGetRunStats(GibbsRunStats* stats) {
  if (!stats) return;
  std::lock_guard lock(g_mutex);
  *stats = g_stats;
}

}  // extern "C"
