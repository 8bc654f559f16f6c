// The collapsed Gibbs sampler behind gibbsldaCalc: a run of sweeps over a
// corpus cut into P document blocks and P word blocks (corpus_partition.h).
//
// A sweep is P sub-rounds. In sub-round r document block i is sampled against
// word block (i + r) mod P (cell_sampler.h), so the P cells of a sub-round
// touch disjoint documents and disjoint word-topic rows and run side by side
// on the threads without copies or locks; after P sub-rounds every cell has
// had its turn. The only counts all cells share are the topic totals n_k:
// each cell samples against the totals of the start of its sub-round plus its
// own changes, and at the end of the sub-round the changes of all cells are
// added (integer sums, so their order does not matter). Each cell draws from
// a random stream of its own, (seed, phase, sweep, cell). Nothing depends on
// which thread samples which cell or on how many threads there are: a seed
// gives byte-identical matrices on any number of threads, and a distributed
// run that keeps the same cells, streams and sub-round boundaries (documents
// and word blocks divided among processes, each word block handed on to the
// process of the next document block after every sub-round, the totals'
// changes summed across processes) gives the same matrices again.
//
// The word-proposal tables of word block j are built from its counts at the
// start of the sweep, by cell (j, j) of sub-round 0, before it samples;
// later cells of the sweep read them.
//
// Warm start. From a random start collapsed Gibbs spends its first dozens of
// sweeps breaking the symmetry of the topics, and that number of sweeps hardly
// depends on the size of the corpus. On large corpora the engine therefore
// first samples every warmShare-th document only (a random start and
// warmSweeps sweeps on about 1/warmShare of the tokens), then gives the other
// documents' tokens their first topics in one sweep against the counts
// learned so far (each token: a draw from its word's topics, then a few MH
// steps with the document's tokens assigned before it), and then runs the
// full sweeps. Granulate LDA always starts from random topics.
//
// Memory per token: its word (4 bytes) and topic (2 bytes); the document-topic
// counts of the longest documents (16-bit rows, at most 2 bytes per token of
// the corpus); the word-topic counts (V x K, 4 bytes each) and the word
// proposal tables (8 bytes per non-zero word-topic count) once.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "alpha_optimiser.h"
#include "cell_sampler.h"
#include "corpus_partition.h"
#include "gibbsldacore.h"
#include "sampler_support.h"
#include "sweep_steps.h"
#include "worker_pool.h"

namespace gibbslda {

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
  int blocks = 0;         // blocks of the partition (0: chosen from the corpus)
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
  Sampler(const RunParams& p, const VdNotifyTarget* target, vardex::Event* stop, StatsSink sink)
      : P(p), m_target(target), m_stop(stop), m_sink(std::move(sink)) {}

  // 0 all sweeps ran, 1 stopped; throws std::bad_alloc when memory runs out
  // before sampling starts.
  int Run(const int32_t* lengths, const int32_t* const* docs, int nfixed, const GibbsFixedTopic* fixed);

private:
  class Stop;

  void Load(const int32_t* lengths, const int32_t* const* docs, int nfixed, const GibbsFixedTopic* fixed);
  void Allocate();
  void PlanSubRounds();
  DocBlockState DocBlock(int i);
  WordBlockState WordBlock(int j);
  void PrepareSweep();
  bool RunSweep(Phase phase, int sweep);
  void ReestimateAlpha();
  void Send(int iteration, bool last);
  void Publish();
  bool StopRequested();
  int64_t StateBytes() const;

  RunParams P;
  const VdNotifyTarget* m_target;
  vardex::Event* m_stop;
  StatsSink m_sink;
  GibbsRunStats m_stats{};
  std::atomic<bool> m_stopped{false};
  double m_Vbeta = 0;
  int m_level = 0;
  std::vector<uint8_t> m_entryLevel;  // warm start: the level at which each document joins; empty without

  CorpusPartition m_part;
  int m_blocks = 1;
  std::vector<uint16_t> m_topics;   // per token
  std::vector<uint32_t> m_cursor;   // per document
  std::vector<int64_t> m_countRow;  // per document: offset of its row in m_counts, or -1
  std::vector<uint16_t> m_counts;   // kept document-topic rows (K each)
  std::vector<int32_t> m_fixedOf;   // by internal word
  std::vector<FixedSet> m_fixedSets;

  // prior
  std::vector<double> m_alpha;  // K
  double m_alphaSum = 0;
  bool m_asymmetric = false;
  std::vector<AliasEntry> m_alphaTable;

  // counts
  std::vector<int32_t> m_nwk;  // V x K, rows by internal word
  std::vector<int64_t> m_nk;   // K: the totals at the start of the current sub-round
  std::vector<int64_t> m_nkNext;

  // word proposals
  std::vector<WordTable> m_tables;   // V, by internal word
  std::vector<AliasEntry> m_alias;   // every word block's entries, block after block
  std::vector<int64_t> m_aliasBase;  // P + 1: the first entry of each word block
  std::vector<AliasEntry> m_dense;   // K: beta / (n_k + V beta)
  std::vector<double> m_invTotals;   // K: 1 / (n_k + V beta)
  SweepModel m_model;

  // work
  std::unique_ptr<WorkerPool> m_pool;
  std::vector<CellSampler> m_cells;           // one per worker
  std::vector<std::vector<int>> m_subRounds;  // per sub-round: its document blocks, largest cell first

  std::vector<double> m_rowBuf;
  std::vector<double*> m_rows;
};

}  // namespace gibbslda
