// The engine's sampler on several processes. Each process holds a run of
// document blocks (their tokens, topics, cursors and kept counts) and, at
// the start of every sweep, the word blocks with the same numbers (their
// word-topic counts and proposal tables). A sweep is the engine's P
// sub-rounds: in sub-round r the process samples its cells (i, (i + r) mod P)
// with the engine's cell sampler on its threads; then the changes of the
// topic totals are summed over all processes, and every process hands the
// word block its first document block used to the previous process (which
// holds the document block that uses it next), receiving one from the next
// process. Cells, random streams and sub-round boundaries are the engine's,
// so the matrices are byte-identical to the engine's on one process for any
// number of processes and threads.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "cell_sampler.h"
#include "lda_mpi/local_corpus.h"
#include "lda_mpi/rank_comm.h"
#include "worker_pool.h"

namespace vardex::ldampi {

struct SamplerSetup {
  int K = 40, niters = 100, savestep = 10, threads = 1, optimizeAlpha = 0;
  double alpha = 0.5, beta = 0.1;
  uint64_t seed = 1;
  // The engine's defaults.
  int mhSteps = 2, exactMaxK = 8, warmStart = 1, warmShare = 32, warmSweeps = 25, warmShare2 = 0, warmSweeps2 = 0;
};

// The figures of a run on this process.
struct SamplerFigures {
  int threads = 1;
  int fullSweeps = 0;
  double fullSweepSeconds = 0;  // wall time of the full sweeps (with their exchanges)
  double exchangeSeconds = 0;   // part of it: sums of the totals and the word blocks' transfers
  int64_t fullSweepBytes = 0;   // bytes this process sent during the full sweeps
  int64_t stateBytes = 0;       // the sampler's arrays on this process
};

class DistributedSampler {
public:
  // Receives a matrix on the first process: kind 1 Theta (M rows of K), 2
  // Phi (K rows of V, the word map's order); false fails the run.
  using MatrixSink = std::function<bool(int kind, int iteration, const double* const* rows)>;

  DistributedSampler(const SamplerSetup& setup, LocalCorpus& corpus, RankComm& comm, const volatile int& stop);
  ~DistributedSampler();

  // Collective. 0 all sweeps ran, 1 stopped, 2 the sink failed.
  int Run(const MatrixSink& sink);
  const SamplerFigures& Figures() const { return m_fig; }

private:
  struct WordBlockData {
    std::vector<int32_t> nwk;
    std::vector<gibbslda::WordTable> tables;
    std::vector<gibbslda::AliasEntry> alias;
  };
  class Stop;

  void Allocate();
  void InitTables(int j, WordBlockData& b) const;
  gibbslda::DocBlockState DocBlock(int i);
  gibbslda::WordBlockState WordBlock(int j);
  bool RunSweep(gibbslda::Phase phase, int sweep);
  void PassWordBlocks(int r, bool withTables);
  void ReestimateAlpha();
  bool Send(int iteration, bool last, const MatrixSink& sink);

  SamplerSetup S;
  LocalCorpus& C;
  RankComm& m_comm;
  const volatile int& m_stopFlag;
  SamplerFigures m_fig;
  int m_level = 0;
  double m_Vbeta = 0;
  bool m_exact = false;

  std::vector<uint16_t> m_topics;   // local tokens
  std::vector<uint32_t> m_cursor;   // local documents
  std::vector<int64_t> m_countRow;  // local documents
  std::vector<uint16_t> m_counts;
  std::vector<uint8_t> m_entryLevel;  // local documents, during a warm start
  std::vector<int32_t> m_fixedOf;     // by internal word: all free
  std::vector<gibbslda::FixedSet> m_fixedSets;

  std::vector<double> m_alpha;
  double m_alphaSum = 0;
  std::vector<gibbslda::AliasEntry> m_alphaTable;
  std::vector<int64_t> m_nk;
  std::vector<int64_t> m_delta;  // K changes of the sub-round and the stop flag
  std::vector<gibbslda::AliasEntry> m_dense;
  std::vector<double> m_invTotals;
  gibbslda::SweepModel m_model;

  std::vector<WordBlockData> m_blocks;  // B; held blocks are non-empty
  std::vector<int64_t> m_aliasSize;     // B: entries of each word block's tables

  std::unique_ptr<gibbslda::WorkerPool> m_pool;
  std::vector<gibbslda::CellSampler> m_cells;
};

}  // namespace vardex::ldampi
