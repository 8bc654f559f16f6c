/*
 * Runs a model engine on a worker thread and turns the matrices it sends into result files, chart
 * points and quality figures. A controller calls BeginRun and then StartWorker; OnLDADataReady
 * writes each delivered Theta and Phi to working files and keeps what the quality figures need.
 * When the engine returns 0, the worker computes those figures from the last delivery and then
 * posts WM_LDACALC. OnLDACalc joins the worker, commits or discards the files and may start the
 * next run of a sweep. Handlers and worker share the members of the run, so this order matters.
 */
#include "models/model_run.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <numeric>

#include "corpus/fg_stream_data.h"
#include "models/gibbs_engine_binding.h"
#include "models/lda_sweep.h"
#include "models/model_files.h"
#include "models/topic_exclusivity.h"
#include "platform/atomic_output.h"
#include "platform/event.h"
#include "platform/format_settings.h"
#include "platform/log.h"
#include "platform/output_io.h"

namespace vardex {

std::string InvalidParametersStatus(const std::string& why) { return "Status: Invalid parameters: " + why; }

// On failure bad quotes at most 24 bytes of the text, which keeps the message short; on success
// bad is left untouched.
bool ReadInt(const std::string& text, const char* field, int& value, std::string& bad) {
  if (TryParseInt(text, value)) return true;
  bad = std::string(field) + " \"" + text.substr(0, 24) + "\" is not a whole number";
  return false;
}

// The isfinite test also turns away text that parses to infinity or NaN, with the same message as
// unreadable text.
bool ReadReal(const std::string& text, const char* field, double& value, std::string& bad) {
  if (TryParseDouble(text, value) && std::isfinite(value)) return true;
  bad = std::string(field) + " \"" + text.substr(0, 24) + "\" is not a number";
  return false;
}

// Owned jointly by m_hLDAThread and the thread's own lambda, so finished stays valid whichever
// lets go first. Destroying a joinable std::thread would end the program, and a thread cannot join
// itself, hence the detach.
struct TModelRunHandlers::Worker {
  std::thread thread;
  std::atomic<bool> finished{false};
  ~Worker() {
    if (thread.joinable()) thread.detach();
  }
};

TModelRunHandlers::TModelRunHandlers(TModelState& state, IModelRunView& view) : m_st(state), m_view(view) {}

// With an empty pump, Shutdown just sleeps until the worker is done; without a worker it returns
// at once.
TModelRunHandlers::~TModelRunHandlers() { Shutdown({}); }

// Puts every per-run member back to "nothing received, no error". Later steps read an empty error
// text as success and a NaN exclusivity as not computed, so leftovers would be taken for this
// run's.
void TModelRunHandlers::BeginRun(const TModelRunSetup& setup) {
  m_run = setup;
  m_writer.Reset();
  m_topWords.clear();
  m_topProbs.clear();
  // Swapping with an empty vector gives the memory back, which clear() would not: 100 topics over
  // 50,000 words hold 20 MB.
  std::vector<float>().swap(m_phi);
  m_gotPhi = false;
  m_exclusivity = std::nan("");
  m_thetaError.clear();
  m_phiError.clear();
  m_extraError.clear();
  m_engineError.clear();
  m_pendingQuality.reset();
}

void TModelRunHandlers::StartWorker(std::function<int32_t()> engineCall) {
  auto worker = std::make_shared<Worker>();
  m_st.m_hLDAThread = worker;
  VdNotifyTarget* target = m_view.Target();
  Worker* w = worker.get();
  w->thread = std::thread([this, w = worker, target, call = std::move(engineCall)] {
    const auto t0 = std::chrono::steady_clock::now();
    const int32_t rc = call();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // Done before the message is posted, so OnLDACalc finds m_pendingQuality ready. A stopped,
    // failed or closing run skips it.
    if (rc == 0 && !m_closing) AfterEngine(seconds);
    w->finished = true;
    // The cast to 32 unsigned bits avoids sign extension: -20 travels as 0xFFFFFFEC, and OnLDACalc
    // casts it back to -20.
    VdPost(target, WM_LDACALC, static_cast<uintptr_t>(static_cast<uint32_t>(rc)), 0);
  });
  m_view.RunStarted();
}

std::string TModelRunHandlers::ElapsedSince(std::chrono::system_clock::time_point t) const {
  const double s = std::chrono::duration<double>(std::chrono::system_clock::now() - t).count();
  return FormatElapsed(s);
}

// The low byte of wParam is the kind, the rest the iteration: 0x3202 is kind 2 at iteration 50.
// Kinds 1 and 2 copy what they need from the rows and keep no pointer to them.
intptr_t TModelRunHandlers::OnLDADataReady(uintptr_t wParam, intptr_t lParam) {
  if (m_closing || lParam == 0) return 0;
  const int kind = static_cast<int>(wParam & 0xFF);
  const int iteration = static_cast<int>(wParam >> 8);
  // A nonzero m_gmtStarted means a sweep, whose time counts from the start of the sweep and not of
  // the current run.
  if (m_st.m_gmtStarted != 0)
    m_view.SetStatus("Status: Topics: " + std::to_string(m_st.m_gmtTopics) + "; Iter: " + std::to_string(iteration) +
                     "; Time: " + ElapsedSince(m_st.m_gmtStart_lda));
  else
    m_view.SetStatus("Status: Iteration(" + std::to_string(iteration) + ") - Time(" +
                     ElapsedSince(m_st.m_RunStartTime) + ")");
  m_st.m_CurrIteration = iteration;
  if (kind == 1 || kind == 2) m_view.RunProgress(iteration, m_run.niters);
  const auto* rows = reinterpret_cast<const double* const*>(lParam);
  // The message carries no sizes. They come from the state, so the documents, the word map and K
  // must stay as they were when the engine started.
  const int M = static_cast<int>(m_st.dataset.docs.size());
  const int V = static_cast<int>(m_st.m_ModelWordMap.size());
  const int K = m_st.my_lda.K;
  const TModelPage page = m_view.ActivePage();
  if (kind == 1) {
    std::string error;
    // Only the last write counts: an error at one iteration is cleared when the next Theta is
    // written whole.
    if (m_writer.WriteTheta(m_st.m_TmpFileThetaName, m_st.m_CurrLDABinFile, rows, M, K, error))
      m_thetaError.clear();
    else
      m_thetaError = error;
    // ThetaRatio wants the documents to include, the reverse of the hold-out mask: 0, 1, 0 becomes
    // 1, 0, 1. Without a mask it gets a null pointer and counts all documents.
    std::vector<char> trained;
    if (!m_run.heldOut.empty()) {
      trained.resize(m_run.heldOut.size());
      for (size_t d = 0; d < trained.size(); ++d) trained[d] = !m_run.heldOut[d];
    }
    const double ratio = ThetaRatio(rows, M, K, trained.empty() ? nullptr : &trained);
    m_st.m_LastRatio = ratio;
    if (page == TModelPage::GibbsLda) m_view.AddRatioPoint(kGibbsLdaChart, 1, iteration, ratio);
    if (page == TModelPage::BigArtm) m_view.AddRatioPoint(kBigArtmChart, 1, iteration, ratio);
  } else if (kind == 2) {
    WriteLog("Receiving PHI array...");
    std::string error;
    const auto& wm = m_st.m_ModelWordMap;
    // The model description follows only a Phi that was written, and its failure is kept as a Phi
    // error, so the run then ends as failed.
    if (m_writer.WriteTopicWords(
            m_st.m_TmpFilePhiName, [&wm](int i) { return GetWordText(wm[static_cast<size_t>(i)]); }, rows, K, V, error))
      m_phiError = WriteModelInfo(m_st.m_TmpFilePhiName) ? std::string() : m_modelInfoError;
    else
      m_phiError = error;
    const double ratio = TopicWordRatio(rows, K, V, V);
    m_st.m_LastRatio = ratio;
    if (page == TModelPage::GibbsLda) m_view.AddRatioPoint(kGibbsLdaChart, 2, iteration, ratio);
    // Keeps enough words for the quality figures even when the summary asks for fewer: with
    // kQualityTopWords at 10, a count of 5 still keeps 10. A larger count is cut back on a copy
    // below.
    m_topWords = TopWordsOfTopics(rows, K, V, std::max(m_topCount, kQualityTopWords));
    m_topProbs.assign(m_topWords.size(), {});
    for (size_t k = 0; k < m_topWords.size(); ++k)
      for (int32_t w : m_topWords[k]) m_topProbs[k].push_back(rows[k][w]);
    // Exclusivity is worked out here because it needs the full Phi rows, which the worker no
    // longer has. The figure is the mean over the topics.
    if (m_run.quality) {
      std::vector<std::vector<int32_t>> top = m_topWords;
      for (auto& t : top)
        if (t.size() > static_cast<size_t>(kQualityTopWords)) t.resize(kQualityTopWords);
      const std::vector<double> excl = TopicExclusivity(rows, K, top);
      m_exclusivity = excl.empty() ? std::nan("") : std::accumulate(excl.begin(), excl.end(), 0.0) / excl.size();
    }
    // Perplexity and the held-out mixtures need the whole Phi after the engine has returned, so
    // only such runs pay for a copy. Word w of topic k sits at k * V + w: with V = 1000, word 5 of
    // topic 2 is entry 2005.
    if (!m_run.heldOut.empty() && m_run.quality) {
      m_phi.resize(static_cast<size_t>(K) * static_cast<size_t>(V));
      for (int k = 0; k < K; ++k)
        for (int w = 0; w < V; ++w) m_phi[static_cast<size_t>(k) * V + w] = static_cast<float>(rows[k][w]);
    }
    // Set even when the file could not be written, since the quality figures work from the copies
    // in memory.
    m_gotPhi = true;
    WriteLog("Receiving PHI array OK");
  } else if (kind >= 3 && kind <= 7) {
    // Kind 3 arrives as n = 1 and kind 7 as n = 5; without a handler the matrix is dropped.
    if (m_extraPhi) m_extraPhi(kind - 2, iteration, rows);
  }
  return 0;
}

// Builds the quality row from the last Phi delivery, and also fills in the Theta rows of held-out
// documents. Without a Phi there is no row, and the run can still complete.
void TModelRunHandlers::AfterEngine(double seconds) {
  if (!m_run.quality || !m_gotPhi) return;
  const auto& docs = m_st.dataset.docs;
  const int K = m_st.my_lda.K;
  const int V = static_cast<int>(m_st.m_ModelWordMap.size());
  TTopicQualityRow row;
  row.topics = K;
  row.alpha = m_run.alpha;
  row.beta = m_run.beta;
  row.iterations = m_run.niters;
  row.seconds = seconds;
  std::vector<char> trained;
  if (!m_run.heldOut.empty()) {
    trained.resize(docs.size());
    // Documents past the end of the mask count as trained.
    for (size_t d = 0; d < docs.size(); ++d) trained[d] = d < m_run.heldOut.size() ? !m_run.heldOut[d] : 1;
    row.trainedPercent = TrainedPercent(m_run.heldOut);
  }
  std::vector<std::vector<int32_t>> top = m_topWords;
  for (auto& t : top)
    if (t.size() > static_cast<size_t>(kQualityTopWords)) t.resize(kQualityTopWords);
  // Coherence counts only the trained documents, so held-out texts do not influence the figures.
  const TCoherence c = TopicCoherence(top, docs, V, trained.empty() ? nullptr : &trained);
  row.umass = c.umass;
  row.npmi = c.npmi;
  row.cv = TopicCoherenceCv(top, docs, V, trained.empty() ? nullptr : &trained).mean;
  row.exclusivity = m_exclusivity;
  row.perplexity = std::nan("");
  // The size test makes sure that m_phi was filled for this K and V; otherwise perplexity stays
  // NaN.
  if (!m_run.heldOut.empty() && m_phi.size() == static_cast<size_t>(K) * V) {
    row.perplexity = CompletionPerplexity(m_phi.data(), K, V, m_run.alpha, docs, m_run.heldOut);
    // The held-out documents were not trained on: their Theta rows get the
    // mixture estimated from all their words with the final Phi.
    // The rows are written into the working file itself: it gets the
    // result's name only when the run completes, so a run killed meanwhile
    // leaves no mixture under that name.
    const std::string working = m_writer.WorkingName(m_st.m_TmpFileThetaName);
    // A Theta that already failed is left alone, so its first error is the one reported.
    if (m_thetaError.empty() && !working.empty()) {
      TFGStreamData fg;
      const int M = static_cast<int>(docs.size());
      bool ok = false;
      // The file must have the shape WriteTheta gives it: 200 documents and 10 topics make 201
      // rows and 33 columns. Any other shape counts as a write error and fails the run.
      if (fg.OpenDataFile(working, false) && fg.RowCount() == M + 1 && fg.ColCount() == K + kThetaTextColumns) {
        ok = true;
        for (int d = 0; d < M; ++d) {
          if (!m_run.heldOut[static_cast<size_t>(d)]) continue;
          const auto& words = docs[static_cast<size_t>(d)].words;
          const std::vector<double> theta = FoldInTheta(m_phi.data(), K, V, m_run.alpha, words.data(), words.size());
          for (int k = 0; k < K; ++k) {
            const float v = static_cast<float>(theta[static_cast<size_t>(k)]);
            // The write stands left of && so that it is still tried after an earlier one failed.
            // Topic cells start after the text columns, and document 0 is in row 1.
            ok = fg.WriteFloat(kThetaTextColumns + k, d + 1, v) && ok;
            // The heading row repeats the last document's values, so it has to change along with
            // that document.
            if (d == M - 1) ok = fg.WriteFloat(kThetaTextColumns + k, 0, v) && ok;
          }
        }
      }
      // Closing comes first in the expression so that it happens after a failure too.
      ok = fg.CloseDataFile() && ok;
      if (!ok) m_thetaError = WriteErrorText(m_st.m_TmpFileThetaName);
    }
  }
  m_pendingQuality = row;
}

// Counts the entries equal to 1 and rounds halves up: 25 of 200 held out gives 87.5, shown as 88.
int TrainedPercent(const std::vector<char>& heldOut) {
  if (heldOut.empty()) return 100;
  const auto held = std::count(heldOut.begin(), heldOut.end(), 1);
  return static_cast<int>(std::lround(100.0 * static_cast<double>(heldOut.size() - held) / heldOut.size()));
}

std::string HeldOutNote(const std::vector<char>& heldOut) {
  if (heldOut.empty() || std::count(heldOut.begin(), heldOut.end(), 1) == 0) return {};
  return " - trained on " + std::to_string(TrainedPercent(heldOut)) + "% of the documents";
}

// A setup without topics asks for no description, which counts as success. Otherwise
// m_modelInfoError holds the reason when this returns false.
bool TModelRunHandlers::WriteModelInfo(const std::string& phiFile) {
  if (m_run.model.topics <= 0) return true;
  TTopicModelInfo info = m_run.model;
  std::vector<double> alpha;
  // The engine's alpha replaces the setup's only when it has one value per topic, which also
  // guarantees that alpha[0] exists. Equal values shrink to one: 0.1, 0.1, 0.1 is stored as 0.1,
  // while 0.1, 0.2, 0.1 is kept whole.
  if (m_run.engineAlpha && m_run.engineAlpha(alpha) && alpha.size() == static_cast<size_t>(info.topics)) {
    // One value when the prior stayed symmetric.
    const bool same = std::all_of(alpha.begin(), alpha.end(), [&](double a) { return a == alpha[0]; });
    info.alpha = same ? std::vector<double>{alpha[0]} : alpha;
  }
  m_modelInfoError.clear();
  // Written under its working name: it gets its name with the matrices, so a
  // stopped run never leaves a description of itself beside the kept Phi.
  return WriteTopicModelInfo(m_writer.WorkingFileFor(TopicModelInfoFileFor(phiFile)), info, m_modelInfoError);
}

// An empty text means no failure to report, as for 0 and 1. The fixing-table code is negative too,
// so it needs its own case ahead of the engine loading texts.
std::string TModelRunHandlers::FailureStatus(int32_t result) {
  switch (result) {
    case 2:
      return "Status: Calculation failed: the engine rejected the parameters";
    case 3:
      return "Status: Calculation failed: the engine ran out of memory";
    case 4:
      return "Status: Calculation failed: the engine refused the command text";
    case kRunFixedTableUnreadable:
      return "Status: Calculation failed: the topic fixing table cannot be read";
    default:
      if (result < 0) return "Status: " + TGibbsEngineBinding::LoadWarningText(result);
      return {};
  }
}

void TModelRunHandlers::OnLDACalc(uintptr_t wParam) {
  if (m_closing) return;
  const int32_t result = static_cast<int32_t>(static_cast<uint32_t>(wParam));
  // The worker posts its message just before it ends, so this wait is short. Joining before
  // anything else is read makes the worker's results complete here.
  if (auto worker = std::static_pointer_cast<Worker>(m_st.m_hLDAThread)) {
    if (worker->thread.joinable()) worker->thread.join();
  }
  m_st.m_hLDAThread.reset();
  m_st.m_hStopEvent.reset();

  TModelRunSummary summary;
  summary.result = result;
  summary.K = m_st.my_lda.K;
  summary.alpha = m_run.alpha;
  summary.beta = m_run.beta;
  summary.niters = m_run.niters;
  summary.topWords = m_topWords;
  summary.topProbs = m_topProbs;

  // The sweep flag is cleared before RunEnded, here and on failure, so the view already sees the
  // sweep as over.
  if (result == 1) {
    // A stopped run leaves no result: only a completed one gets the names.
    m_writer.Discard();
    m_view.SetStatus("Status: Calculation terminated by user");
    m_st.m_gmtStarted = 0;
    m_view.RunEnded(summary);
    return;
  }
  std::string failure = FailureStatus(result);
  // The engine's own message replaces the general text, but only when the result code itself
  // reports a failure.
  if (!failure.empty() && !m_engineError.empty()) {
    failure = "Status: Calculation failed: " + m_engineError;
    m_view.ShowWarning(m_engineError);
  }
  // The first failure found is the one shown, in the order engine, Theta, Phi, extra matrices.
  if (failure.empty() && !m_thetaError.empty()) failure = "Status: Calculation failed: " + m_thetaError;
  if (failure.empty() && !m_phiError.empty()) failure = "Status: Calculation failed: " + m_phiError;
  if (failure.empty() && !m_extraError.empty()) failure = "Status: Calculation failed: " + m_extraError;
  // The matrices of the completed run get their names, all together.
  std::string commitError;
  // Commit is not even tried after a failure, so the results of the previous run keep their names
  // and contents.
  if (failure.empty() && !m_writer.Commit(commitError)) failure = "Status: Calculation failed: " + commitError;
  if (!failure.empty()) {
    m_writer.Discard();
    m_view.SetStatus(failure);
    m_st.m_gmtStarted = 0;
    m_view.RunEnded(summary);
    return;
  }

  summary.completed = true;
  m_view.SetStatus("Status: Calculation completed (" + ElapsedSince(m_st.m_RunStartTime) + ")" +
                   HeldOutNote(m_run.heldOut));
  // Added only after the commit, so a run that failed to write its files gets no row.
  if (m_pendingQuality) {
    m_qualityRows.push_back(*m_pendingQuality);
    summary.quality = m_pendingQuality;
    m_pendingQuality.reset();
  }
  bool next = false;
  if (m_st.m_gmtStarted != 0) {
    const int K = m_st.my_lda.K;
    // The next run of the sweep replaces the result files, so each run's pair is copied under a
    // name made from K, alpha and beta. This needs the commit above, as the copies are read from
    // the result names.
    for (const char* matrix : {"theta", "phi"}) {
      const std::string& from = matrix[0] == 't' ? m_st.m_TmpFileThetaName : m_st.m_TmpFilePhiName;
      const std::string to = SweepCopyName(m_st.m_gmtFileTemp, matrix, K, m_st.m_gmtAlpha, m_st.m_gmtBeta);
      if (CopyFileWhole(from, to)) {
        summary.copies.push_back(to);
      } else {
        failure = "Status: Calculation failed: cannot copy " + from + " to " + to;
        break;
      }
      // The copy of a Phi file gets its description too.
      const std::string info = TopicModelInfoFileFor(from);
      std::error_code ec;
      // A missing description is no error; only a copy that fails is.
      if (matrix[0] == 'p' && m_run.model.topics > 0 && std::filesystem::exists(info, ec)) {
        const std::string infoCopy = TopicModelInfoFileFor(to);
        if (!CopyFileWhole(info, infoCopy)) {
          failure = "Status: Calculation failed: cannot copy " + info + " to " + infoCopy;
          break;
        }
      }
    }
    // A failed copy ends the sweep and marks the run as not completed, though its matrices already
    // have their result names. Copies made before the failure stay listed in the summary.
    if (!failure.empty()) {
      m_view.SetStatus(failure);
      m_st.m_gmtStarted = 0;
      summary.completed = false;
      m_view.RunEnded(summary);
      return;
    }
    // (A BigARTM sweep whose step is not positive would repeat its first
    // topic count for ever: it makes one run.)
    next = (m_st.m_gmtStarted == 2 && m_st.m_gmtTopicsStep > 0 &&
            m_st.m_gmtTopicsTo >= m_st.m_gmtTopics + m_st.m_gmtTopicsStep) ||
           (m_st.m_gmtStarted == 1 && m_st.m_gmtCycleParam < static_cast<int>(m_st.m_gmtParamsList.size()) - 1);
  }
  // The view gets the summary before a restart, which sets up the next run and clears this one's
  // data.
  m_view.RunEnded(summary);
  if (m_st.m_gmtStarted != 0) {
    if (next) {
      auto it = m_restart.find(m_st.m_gmtStarted);
      if (it != m_restart.end() && it->second) it->second();
      // A start that fails reports itself and resets m_gmtStarted.
    } else {
      // The sweep is over: its total time replaces the status of the last run.
      m_st.m_gmtStarted = 0;
      m_view.SetStatus("Status: Calculation completed (" + ElapsedSince(m_st.m_gmtStart_lda) + ")" +
                       HeldOutNote(m_run.heldOut));
    }
  }
}

void TModelRunHandlers::Shutdown(const std::function<void()>& pump) {
  auto worker = std::static_pointer_cast<Worker>(m_st.m_hLDAThread);
  if (!worker) return;
  // Set before the stop request, so that matrices and the finish message arriving from now on are
  // ignored and the worker does not start the quality figures.
  m_closing = true;
  if (m_st.m_hStopEvent) m_st.m_hStopEvent->Set();
  // Polls instead of joining at once, because pump must keep running deliveries while the engine
  // winds down.
  while (!worker->finished) {
    if (pump) pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (worker->thread.joinable()) worker->thread.join();
  m_st.m_hLDAThread.reset();
  m_st.m_hStopEvent.reset();
  // A run closed before it completed leaves the previous result as it was.
  m_writer.Discard();
}




}  // namespace vardex
