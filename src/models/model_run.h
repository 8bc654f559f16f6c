// What every model run controller (Gibbs LDA, BigARTM) shares: the worker
// that calls an engine and posts WM_LDACALC, the data-ready handler that
// stores Theta and Phi as column data files and charts their ratios, and the
// finish handler that reports the end of a run, copies a sweep run's files
// and starts the next run of a sweep. The GUI and vardex-cli show the run
// through an IModelRunView.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "models/model_result_files.h"
#include "models/model_state.h"
#include "models/topic_quality.h"
#include "platform/notify.h"

namespace vardex {

// Result codes of a run besides the engines' own (0 ended, 1 stopped, 2
// arguments rejected, 3 out of memory, negative: the engine is not bound).
inline constexpr int32_t kRunFixedTableUnreadable = -20;

enum class TModelPage { Other, GibbsLda, BigArtm };

// Status bars whose panel 0 a text goes to.
enum TModelStatusBars : int { kGibbsLdaBar = 1, kBigArtmBar = 2, kBothModelBars = 3 };
// The two ratio charts: the Gibbs LDA tab's (Series1, Series2) and the
// BigARTM tab's (AreaSeries1, AreaSeries2); series 1 is Theta, 2 is Phi.
enum TRatioChartId : int { kGibbsLdaChart = 0, kBigArtmChart = 1 };

// The end of a run as the views see it.
struct TModelRunSummary {
  int32_t result = 0;
  bool completed = false;  // the engine ran all iterations and every file was written
  int K = 0;
  double alpha = 0, beta = 0;
  int niters = 0;
  std::vector<std::vector<int32_t>> topWords;  // per topic, most probable first (indices into the word map)
  std::vector<std::vector<double>> topProbs;   // their probabilities
  std::optional<TTopicQualityRow> quality;     // when it was computed
  std::vector<std::string> copies;             // the sweep copies this run left
};

class IModelRunView {
public:
  virtual ~IModelRunView() = default;
  // Panel 0 of the status bars (texts begin "Status: ").
  virtual void SetStatus(const std::string& text, int bars = kBothModelBars) = 0;
  // A message box titled "Warning".
  virtual void ShowWarning(const std::string& text) = 0;
  virtual TModelPage ActivePage() const = 0;
  virtual void ClearRatioChart(int chart) = 0;
  virtual void AddRatioPoint(int chart, int series, double iteration, double ratio) = 0;
  // The raw-Theta window lets go of its file before a run rewrites it.
  virtual void ReleaseRawTheta() {}
  // A worker was started (its stop event is the state's m_hStopEvent).
  virtual void RunStarted() {}
  // The engine sent the matrices of `iteration` (of `iterations` in the run).
  virtual void RunProgress(int iteration, int iterations) {
    (void)iteration;
    (void)iterations;
  }
  // A run ended (completed, stopped or failed), before a sweep goes on.
  virtual void RunEnded(const TModelRunSummary&) {}
  // Where the engines and workers send their messages.
  virtual VdNotifyTarget* Target() = 0;
};

// The parameters a controller fixes for the run it is about to start.
struct TModelRunSetup {
  int K = 1;
  double alpha = 0, beta = 0;
  int niters = 0;
  std::vector<char> heldOut;  // one entry per document, 1 = not trained on; empty: all trained
  bool quality = true;        // compute the quality figures when the run completes
};

// The share of the documents a run trained on, in percent (100 without a
// hold-out), and the note the status adds when it held documents out
// (" - trained on 90% of the documents"; "" otherwise).
int TrainedPercent(const std::vector<char>& heldOut);
std::string HeldOutNote(const std::vector<char>& heldOut);

class TModelRunHandlers {
public:
  TModelRunHandlers(TModelState& state, IModelRunView& view);
  ~TModelRunHandlers();
  TModelRunHandlers(const TModelRunHandlers&) = delete;
  TModelRunHandlers& operator=(const TModelRunHandlers&) = delete;

  TModelState& State() { return m_st; }
  IModelRunView& View() { return m_view; }

  // Called by a controller just before StartWorker.
  void BeginRun(const TModelRunSetup& setup);
  const TModelRunSetup& CurrentRun() const { return m_run; }

  // Starts the worker thread (m_hLDAThread): it runs `engineCall`, then, when
  // the engine ended normally, computes the run's quality figures, and posts
  // WM_LDACALC with the engine's result to the view's target.
  void StartWorker(std::function<int32_t()> engineCall);

  // WM_LDADATAREADY (wParam: kind | iteration << 8; lParam: double** rows).
  intptr_t OnLDADataReady(uintptr_t wParam, intptr_t lParam);
  // WM_LDACALC (wParam: the engine's result).
  void OnLDACalc(uintptr_t wParam);

  // Kinds 3 .. 7 (additional Phi n = kind - 2), handled by the BigARTM part.
  using ExtraPhiHandler = std::function<void(int n, int iteration, const double* const* rows)>;
  void SetExtraPhiHandler(ExtraPhiHandler h) { m_extraPhi = std::move(h); }
  // Starts the next run of a sweep of the given kind (m_gmtStarted 1 or 2);
  // returns whether a run was started.
  void SetSweepRestart(int kind, std::function<bool()> start) { m_restart[kind] = std::move(start); }

  // The quality figures of the runs finished so far (cleared by a new sweep
  // and by a corpus load).
  const std::vector<TTopicQualityRow>& QualityRows() const { return m_qualityRows; }
  void ClearQualityRows() { m_qualityRows.clear(); }

  // Number of most probable words kept per topic for the summary (at least
  // the 10 the coherence figures use).
  void SetTopWordCount(int n) { m_topCount = n; }

  // The name a result file of the current run is written under until the run
  // completes (RunWorkingName); the file itself keeps the previous result. A
  // completed run renames every working file to its result name, a stopped,
  // failed or closed one removes them.
  std::string WorkingFile(const std::string& file);

  // The matrix writer (extra Phi files of BigARTM use it too).
  TMatrixFileWriter& Writer() { return m_writer; }
  // A result file of the run that could not be written (an extra Phi file):
  // the run then ends as failed with this text; "" clears it.
  void SetExtraWriteError(std::string error) { m_extraError = std::move(error); }
  // The engine's own message of a failed run, set by the worker before it
  // posts WM_LDACALC; the finish reports it (status and warning).
  void SetEngineError(std::string message) { m_engineError = std::move(message); }

  // Program end: asks a running engine to stop and waits for its worker,
  // calling `pump` meanwhile (the GUI lets pending deliveries run); messages
  // that arrive meanwhile are dropped.
  void Shutdown(const std::function<void()>& pump);

  // Texts of the finish.
  static std::string FailureStatus(int32_t result);

private:
  struct Worker;
  void AfterEngine(double seconds);  // worker thread
  std::string ElapsedSince(std::chrono::system_clock::time_point t) const;
  // Renames the working files to their result names; the first failure's
  // text, or "".
  std::string CommitWorkingFiles();
  void DiscardWorkingFiles();

  TModelState& m_st;
  IModelRunView& m_view;
  TModelRunSetup m_run;
  TMatrixFileWriter m_writer;
  ExtraPhiHandler m_extraPhi;
  std::map<int, std::function<bool()>> m_restart;
  std::vector<TTopicQualityRow> m_qualityRows;
  std::atomic<bool> m_closing{false};

  // The last matrices of the current run.
  std::vector<std::vector<int32_t>> m_topWords;
  std::vector<std::vector<double>> m_topProbs;
  int m_topCount = kQualityTopWords;
  std::vector<float> m_phi;  // K x V, kept when the run holds documents out
  bool m_gotPhi = false;
  std::string m_thetaError, m_phiError;              // the last write of each failed
  std::string m_extraError;                          // an extra Phi file that was not written
  std::string m_engineError;                         // the engine's message of a failed run
  std::optional<TTopicQualityRow> m_pendingQuality;  // set by the worker
  std::vector<std::string> m_working;                // result files written under working names
};

}  // namespace vardex
