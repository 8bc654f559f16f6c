/* gibbsldacore: the Gibbs LDA engine that Vardex loads at run time.
 *
 * Exports (C linkage):
 *
 *   int32_t gibbsldaCalc(hwnd, stop, threads, alpha, beta, K, niters, savestep, twords,
 *                        M, V, lengths, docs, nfixed, fixed, granlda, granwnd)
 *     Fits latent Dirichlet allocation with priors alpha and beta (symmetric, unless
 *     the setting "optimize_alpha" below re-estimates alpha per topic) to the M
 *     documents (docs[d] holds lengths[d] word indices in 0 .. V-1) by collapsed Gibbs
 *     sampling on `threads` threads, for `niters` sweeps. Every `savestep` sweeps
 *     (savestep <= 0: never) and once at the end it sends to `hwnd`
 *       WM_LDADATAREADY, wParam = 1 | (iteration << 8), lParam = (double**) Theta rows
 *         (M rows of K values, (n_dk + alpha_k) / (n_d + sum alpha), each row sums to 1),
 *       WM_LDADATAREADY, wParam = 2 | (iteration << 8), lParam = (double**) Phi rows
 *         (K rows of V values, (n_kw + beta) / (n_k + V beta), each row sums to 1).
 *     The rows belong to the engine and are valid only while the receiver's `send`
 *     handler runs. `stop` (may be null) is polled between sweeps and several hundred
 *     times a second inside a sweep; when it is signalled the run ends without a
 *     final send and the call returns 1 (the auto-reset event is consumed).
 *     Returns 0 when all sweeps ran, 2 when the arguments were rejected (K < 1,
 *     K > 65535, V < 1, M < 0, alpha <= 0, beta <= 0, missing arrays; threads is read
 *     within 1 .. 64 and at most the number of blocks, below) and 3
 *     when memory ran out; nothing more is sent then. Word indices outside 0 .. V-1
 *     are not sampled (they carry no topic and do not count in Theta).
 *     fixed: nfixed records (ISLDA). Each record lists up to five topics (0-based,
 *     -1 = empty slot, values outside 0 .. K-1 are ignored) that the tokens of its
 *     word may take; a word with no valid slot is sampled freely. When several
 *     records name the same word, the first one counts.
 *     granlda != 0 (Granulate LDA): each sweep cuts every document into windows of
 *     2 * granwnd + 1 consecutive positions (at a random offset); one position of
 *     each window is sampled and all positions of the window within granwnd of it
 *     take its topic (a fixed word whose list lacks that topic is sampled within its
 *     own list). granwnd < 1 is read as 1.
 *     twords (the number of top words per topic) is accepted for compatibility; the
 *     engine writes no files.
 *     The same seed (gibbsldaSetSeed), options, data and parameters give bit-identical
 *     matrices on any number of threads: the corpus is cut into P document blocks and
 *     P word blocks, P chosen from the corpus alone (about sqrt(tokens / 256), at most
 *     32) or by the setting "blocks", and a sweep runs as P sub-rounds of P cells
 *     that never share counts (lda_sampler.h; engines/gibbsldacore/README.md).
 *
 *   void gibbsldaVersion(uint32_t* versionMS, uint32_t* versionLS)
 *     The engine's version 2.0.0.1 as the two 32-bit halves of a file version:
 *     versionMS = 0x00020000 (2.0), versionLS = 0x00000001 (0.1).
 *
 *   void gibbsldaSetSeed(uint64_t seed)
 *     Seed of the random generators of the next run (and every later one until set
 *     again). Default 20240601.
 *
 *   int32_t gibbsldaSetOption(const char* name, double value)
 *     A setting of the next run (and every later one until set again). Returns 0,
 *     -1 for an unknown name, -2 for a value out of range. Names (defaults first):
 *       "mh_steps"        2     Metropolis-Hastings steps (word + document proposal)
 *                               per token, 1 .. 8 (used above exact_max_k topics);
 *       "exact_max_k"     8     up to this many topics every token is drawn from its
 *                               exact conditional instead (1 .. 1000000);
 *       "warm_start"      1     1: a warm start on large corpora (below); 0: the
 *                               sweeps start from random topics;
 *       "warm_share"      32    the warm start's sample is every n-th document
 *                               (2 .. 100000); it runs only when that sample holds
 *                               at least 100,000 tokens (a corpus of about 3.2 M
 *                               tokens at the default);
 *       "warm_sweeps"     25    sweeps on the sample (1 .. 1000), after which the
 *                               other documents' tokens get their first topics from
 *                               the counts learned on it;
 *       "warm_share2"     0     a second, larger sample (every n-th document, n below
 *                               warm_share; 0: none) sampled "warm_sweeps2" sweeps
 *       "warm_sweeps2"    0     (0 .. 1000) before the rest of the corpus joins;
 *       "optimize_alpha"  0     n > 0: from sweep 10 on, every n sweeps, alpha becomes
 *                               asymmetric, re-estimated from the topic counts of the
 *                               documents (Minka's fixed point, starting from the
 *                               given alpha); 0 keeps the given symmetric alpha (what
 *                               the program's tab expects unless asked otherwise);
 *       "blocks"          0     P, the blocks of the partition (1 .. 256; 0: chosen
 *                               from the corpus); never more than the documents or
 *                               the words that hold tokens.
 *     The warm-start sweeps are not counted in niters and send nothing.
 *
 *   void gibbsldaGetRunStats(GibbsRunStats* stats)
 *     Timings of the last (or the running) call: set-up, warm start and sampling
 *     time (the figures of a sweep are updated before its matrices are sent),
 *     sweeps done and the number of sampled tokens per sweep.
 */
#ifndef VARDEX_GIBBSLDACORE_H
#define VARDEX_GIBBSLDACORE_H

#include <stdint.h>

#include "platform/event.h"
#include "platform/notify.h"

#define GIBBSLDA_EXPORT __attribute__((visibility("default")))

extern "C" {

/* One fixed-topic record, 24 bytes: the word index and five topic slots (-1 = empty). */
typedef struct GibbsFixedTopic {
  int32_t word;
  int32_t topics[5];
} GibbsFixedTopic;

typedef struct GibbsRunStats {
  double setupSeconds;       /* token arrays, counts, random start */
  double samplingSeconds;    /* sweeps, including the merges of the shared counts */
  double sendSeconds;        /* building the matrices and the receivers' handlers */
  int32_t iterations;        /* sweeps done */
  int32_t threads;           /* threads used (at most one per block) */
  int64_t tokens;            /* tokens sampled per sweep */
  double startSeconds;       /* the warm start (0 without one) */
  double mergeSeconds;       /* part of samplingSeconds: the steps between sub-rounds and sweeps (totals, tables, alpha) */
  int32_t blocks;            /* P: document blocks and word blocks of the corpus (P sub-rounds per sweep) */
  int32_t warmSweeps;        /* sweeps of the warm start on its sample */
  double samplingCpuSeconds; /* CPU time of the process during the sweeps (all threads) */
  int64_t stateBytes;        /* the engine's arrays while it samples (tokens, counts, tables) */
} GibbsRunStats;

GIBBSLDA_EXPORT int32_t gibbsldaCalc(const VdNotifyTarget* hwnd, vardex::Event* stopEvent, int threads, double alpha,
                                     double beta, int K, int niters, int savestep, int twords, int M, int V,
                                     const int32_t* lengths, const int32_t* const* docs, int nfixed,
                                     const GibbsFixedTopic* fixed, int granlda, int granwnd);
GIBBSLDA_EXPORT void gibbsldaVersion(uint32_t* versionMS, uint32_t* versionLS);
GIBBSLDA_EXPORT void gibbsldaSetSeed(uint64_t seed);
GIBBSLDA_EXPORT void gibbsldaGetRunStats(GibbsRunStats* stats);
GIBBSLDA_EXPORT int32_t gibbsldaSetOption(const char* name, double value);

typedef int32_t (*gibbsldaCalcFn)(const VdNotifyTarget*, vardex::Event*, int, double, double, int, int, int, int, int,
                                  int, const int32_t*, const int32_t* const*, int, const GibbsFixedTopic*, int, int);
typedef void (*gibbsldaVersionFn)(uint32_t*, uint32_t*);
typedef void (*gibbsldaSetSeedFn)(uint64_t);
typedef void (*gibbsldaGetRunStatsFn)(GibbsRunStats*);
typedef int32_t (*gibbsldaSetOptionFn)(const char*, double);
}

static_assert(sizeof(GibbsFixedTopic) == 24, "fixed-topic records are 24 bytes");

#endif
