// The Gibbs LDA tab without its window: loads a corpus into the model data
// as the tab's open command does, fills the tab's fields from options, runs
// the run controller (one run or a multiple-topics sweep) and waits for it.
// vardex-cli lda and the pipeline's LDA step are this.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "models/model_run.h"
#include "models/model_state.h"

namespace vardex {

// A sweep range "FROM:TO:STEP".
struct TSweepRange {
  double from = 0, to = 0, step = 0;
};
// Parses "FROM:TO:STEP" (a point or the regional decimal separator).
bool ParseSweepRange(const std::string& text, TSweepRange& out);

struct TLdaBatchOptions {
  std::string corpus;
  int topics = 40;
  int iters = 100;
  int savestep = 10;
  double alpha = 0;  // 0: SuggestedGibbsPriors(topics), of the sweep's first topic count in a sweep
  double beta = 0;
  int threads = 0;    // 0: one per processor
  uint64_t seed = 1;  // 0: the engine's own seed
  int method = 0;     // 0 LDA, 1 ISLDA, 2 Granulate LDA
  int window = 1;
  std::string fixedTable;  // ISLDA: a topic fixing table (column data file) ...
  std::string fixedCsv;    // ... or its exchange CSV
  std::optional<TSweepRange> sweepTopics, sweepAlpha, sweepBeta;
  std::string templateFile;  // sweep copies; default: the corpus name
  bool holdOut = false;      // hold out 10 % of the documents for the quality figures
  int optimizeAlpha = 0;     // re-estimate an asymmetric alpha every n sweeps (0: alpha stays fixed)
  std::string engineFile;    // default: libgibbsldacore.so beside the program
  int topWords = 10;
  bool Sweep() const { return sweepTopics || sweepAlpha || sweepBeta; }
};

class ILdaBatchObserver {
public:
  virtual ~ILdaBatchObserver() = default;
  virtual void Loaded(const TModelLoadResult&, const TModelState&) {}
  virtual void Status(const std::string& text) {}
  virtual void Warning(const std::string& text) {}
  // Both ratios of one received pair of matrices.
  virtual void RatioPoint(int iteration, double thetaRatio, double phiRatio) {}
  virtual void RunEnded(const TModelRunSummary&, const TModelState&, const std::vector<TTopicQualityRow>& rows) {}
  // Polled a few times a second; true stops the run (and the sweep).
  virtual bool StopRequested() { return false; }
};

struct TLdaBatchResult {
  bool ok = false;    // every run completed
  std::string error;  // why not (the last status text or a set-up failure)
  int runsCompleted = 0;
  bool stopped = false;
  std::string phiFile, thetaFile;
  std::vector<TTopicQualityRow> quality;
};

TLdaBatchResult RunLdaBatch(const TLdaBatchOptions& options, ILdaBatchObserver& observer);

}  // namespace vardex
