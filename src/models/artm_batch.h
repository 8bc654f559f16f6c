// The BigARTM tab without its window: loads a corpus into the model data as
// the tab's open command does, fills the tab's fields from options, runs the
// BigARTM run controller (one run or a topic sweep) and waits for it; then
// reads the extra Phi files back for the most probable tokens of each
// dictionary. vardex-cli artm and the pipeline's ARTM step are this.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "models/model_run.h"
#include "models/model_state.h"

namespace vardex {

struct TArtmBatchOptions {
  std::string corpus;
  int topics = 40;
  int iters = 100;
  int savestep = 10;
  int threads = 0;                 // 0: the command text's (or one per processor)
  int64_t seed = -1;               // -1: the command text's
  std::string dicts;               // ".dwdict" file (optional)
  std::string ethnonyms;           // ethnonym list (optional)
  std::string command;             // the command text (contents, not a file name)
  int sweepTo = 0, sweepStep = 0;  // sweepStep > 0: topics .. sweepTo
  std::string templateFile;        // sweep copies; default: the corpus name
  int topWords = 10;
};

// The most probable entries of one topic-word file: per topic, (text, value).
struct TTopTokens {
  std::string file;
  std::string name;  // dictionary name ("" for the words)
  std::vector<std::vector<std::pair<std::string, float>>> topics;
};
// Reads a topic-word file (column 0 the token, columns 1 .. K the topics) and
// keeps the `top` largest values of every topic (ties by row order).
bool ReadTopTokens(const std::string& file, int top, TTopTokens& out, std::string& error);

class IArtmBatchObserver {
public:
  virtual ~IArtmBatchObserver() = default;
  virtual void Loaded(const TModelLoadResult&, const TModelState&) {}
  virtual void Status(const std::string& text) {}
  virtual void Warning(const std::string& text) {}
  virtual void RatioPoint(int iteration, double thetaRatio) {}
  // A run ended; on completion the files and their top tokens.
  virtual void RunEnded(const TModelRunSummary&, const TModelState&, const std::vector<TTopTokens>& tops) {}
  virtual bool StopRequested() { return false; }
};

struct TArtmBatchResult {
  bool ok = false;
  std::string error;
  int runsCompleted = 0;
  bool stopped = false;
  std::string phiFile, thetaFile;
  std::vector<std::string> extraPhiFiles;  // of the last run, by dictionary
  int dictionaries = 0;
  int ethnonyms = 0, ethnonymsFound = 0;
};

TArtmBatchResult RunArtmBatch(const TArtmBatchOptions& options, IArtmBatchObserver& observer);

}  // namespace vardex
