// The model-tab state the main window owns (and vardex-cli owns one of for
// its runs): the loaded model data, the result-file names, the running
// engine's worker and stop event, the parameters of the next run and the
// state of a multiple-topics sweep. TMainFrm derives from it, so these are
// the main window's own fields.
#pragma once
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "corpus/word_and_freq.h"
#include "corpus/word_forms.h"
#include "models/lda_params.h"
#include "models/model_data.h"
#include "platform/progress.h"

namespace vardex {

class Event;

// One combination of a sweep.
struct TSweepPoint {
  int32_t Topics = 0;
  double Alpha = 0;
  double Beta = 0;
  bool operator==(const TSweepPoint&) const = default;
};

struct TModelState {
  using Clock = std::chrono::system_clock;

  // ---- model data (Part of the load) ----
  TldaDataset dataset;
  std::vector<TWordAndFreq> m_ModelWordMap;  // the model word map: the corpus's word map in stored order
  TWordForms m_ModelWordForms;               // how its words are shown to people (corpus/word_forms.h)
  TLdaParams my_lda;                         // parameters of the next (or running) run

  // ---- files ----
  std::string m_CurrLDABinFile;  // corpus loaded into the model tabs
  const std::string& CurrLDABinFile() const { return m_CurrLDABinFile; }
  std::string m_TmpFilePhiName, m_TmpFileThetaName;
  std::string m_TmpFilePhiSortName, m_TmpFileThetaSortName;
  bool m_PhiSortValid = false, m_ThetaSortValid = false;

  // ---- the running engine (one Gibbs LDA or BigARTM run at a time) ----
  std::shared_ptr<Event> m_hStopEvent;  // auto-reset, signalled by the stop buttons
  std::shared_ptr<void> m_hLDAThread;   // the running worker; empty when none runs

  // ---- multiple-topics sweep ----
  int m_gmtStarted = 0;      // 0 none, 1 Gibbs LDA sweep, 2 BigARTM sweep
  int m_gmtCycleParam = -1;  // index of the current entry of m_gmtParamsList
  int m_gmtTopicsFrom = 0, m_gmtTopicsTo = 0, m_gmtTopicsStep = 0, m_gmtTopics = 0;
  double m_gmtAlphaFrom = 0, m_gmtAlphaTo = 0, m_gmtAlphaStep = 0, m_gmtAlpha = 0;
  double m_gmtBetaFrom = 0, m_gmtBetaTo = 0, m_gmtBetaStep = 0, m_gmtBeta = 0;
  std::vector<TSweepPoint> m_gmtParamsList;
  std::string m_gmtFileTemp;  // template file name of the sweep's copies
  Clock::time_point m_gmtStart_lda{};

  // ---- the current run ----
  Clock::time_point m_RunStartTime{};
  int m_CurrIteration = 0;  // from the last data-ready message
  double m_LastRatio = 0;

  bool HasModelData() const { return !m_ModelWordMap.empty(); }
  bool EngineRunning() const { return m_hLDAThread != nullptr; }
};

// Releases the model word map and every document (the data part of
// ClearModelData; the windows unbind their grids themselves).
void ClearModelData(TModelState& st);

struct TModelLoadResult {
  TModelReadResult read;
  std::vector<std::string> deletedFiles;  // old result files removed by the load
  bool ok() const { return read.ok(); }
};

// LoadLDAData without its dialogs: clears the model data, reads the corpus
// (ReadModelData on `threads` threads), and on success sets
// m_CurrLDABinFile; when `fresh`, the Phi and Theta names for this corpus,
// deleting those files and the five extra Phi files; always the sorted-file
// names, deleting them and clearing their validity flags.
TModelLoadResult LoadModelData(TModelState& st, const std::string& file, bool fresh, int threads, IProgress& progress);

}  // namespace vardex
