/*
 * Runs a BigARTM model without a window: loads the corpus, fills the controls the controller
 * expects from the options, starts the run and pumps its messages until it ends. The run's events
 * reach a view that forwards them to the observer and, after a completed run, reads the top tokens
 * back from the written Phi files. The same view gathers the outcome from which the result is
 * filled at the end.
 */
#include "models/artm_batch.h"

#include <algorithm>
#include <chrono>
#include <numeric>
#include <thread>

#include "corpus/column_file_kind.h"
#include "corpus/fg_stream_data.h"
#include "models/batch_run_view.h"
#include "models/bigartm_controller.h"
#include "models/model_files.h"
#include "platform/message_queue.h"

namespace vardex {

namespace {

// The controller needs the handlers and the handlers need this view, so m_state and m_ctl are set
// only after construction, before the run starts.
class BatchView final : public TBatchRunView<IArtmBatchObserver> {
public:
  BatchView(MessageQueue& q, IArtmBatchObserver& obs) : TBatchRunView(q, obs, TModelPage::BigArtm) {}
  void AddRatioPoint(int, int series, double iteration, double ratio) override {
    if (series == 1) m_obs.RatioPoint(static_cast<int>(iteration), ratio);
  }
  // A Phi file that can't be read costs only a warning and its entry in tops; the observer still
  // hears of the end of the run, with empty tops when it did not complete.
  void RunEnded(const TModelRunSummary& s) override {
    std::vector<TTopTokens> tops;
    CountRunEnd(s);
    if (s.completed) {
      if (m_state && m_ctl) {
        std::vector<std::string> files{m_state->m_TmpFilePhiName};
        std::vector<std::string> names{""};
        // Extra Phi files are numbered from 1, their dictionary names from 0. Numbers without a
        // written file are skipped in both lists, so files[i] and names[i] stay a pair; entry 0 is
        // the main Phi with an empty name.
        for (int n = 1; n <= m_ctl->Dicts().bartm_dict_cnt && n <= kExtraPhiCount; ++n) {
          if (m_ctl->WrittenExtraPhi(n).empty()) continue;
          files.push_back(m_ctl->WrittenExtraPhi(n));
          names.push_back(m_ctl->Dicts().bartm_dict_names[static_cast<size_t>(n - 1)]);
        }
        // Replaces the list of the previous completed run, so the result names the extra files of
        // the last one.
        m_extra.assign(files.begin() + 1, files.end());
        for (size_t i = 0; i < files.size(); ++i) {
          TTopTokens t;
          std::string error;
          if (ReadTopTokens(files[i], m_top, t, error)) {
            t.name = names[i];
            tops.push_back(std::move(t));
          } else {
            m_obs.Warning(error);
          }
        }
      }
    }
    if (m_state) m_obs.RunEnded(s, *m_state, tops);
  }

  const TModelState* m_state = nullptr;
  const TBigArtmController* m_ctl = nullptr;
  int m_top = 10;
  std::vector<std::string> m_extra;
};

}  // namespace

// Column 0 holds the token texts and each later column one topic, so topic column k lands in
// out.topics[k - 1]. When a column fails to read, out keeps the topics before it.
bool ReadTopTokens(const std::string& file, int top, TTopTokens& out, std::string& error) {
  out = TTopTokens{};
  out.file = file;
  TFGStreamData fg;
  if (!OpenColumnFile(fg, file, ColumnFileKind::Phi, error)) return false;
  const int rows = fg.RowCount();
  std::vector<std::string> texts;
  if (!fg.GetColumnAsText(0, texts)) {
    error = "Cannot read " + file;
    return false;
  }
  std::vector<float> v(static_cast<size_t>(std::max(0, rows)));
  std::vector<int> order(static_cast<size_t>(rows));
  for (int k = 1; k < fg.ColCount(); ++k) {
    if (!fg.GetColumnAsFloat(k, v)) {
      error = "Cannot read " + file;
      return false;
    }
    std::iota(order.begin(), order.end(), 0);
    const size_t n = std::min(order.size(), static_cast<size_t>(std::max(0, top)));
    // Equal weights go by row number, because partial_sort alone leaves their order open. Weights
    // 0.2, 0.5, 0.2 with top = 2 give rows 1 and 0.
    std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(n), order.end(), [&v](int a, int b) {
      return v[static_cast<size_t>(a)] > v[static_cast<size_t>(b)] ||
             (v[static_cast<size_t>(a)] == v[static_cast<size_t>(b)] && a < b);
    });
    std::vector<std::pair<std::string, float>> t;
    for (size_t i = 0; i < n; ++i) {
      const size_t r = static_cast<size_t>(order[i]);
      // Weights descend, so the first one not above zero ends the list; a topic can have fewer
      // than top entries, or none, and is still added to keep the numbering.
      if (!(v[r] > 0)) break;
      t.emplace_back(r < texts.size() ? texts[r] : std::string(), v[r]);
    }
    out.topics.push_back(std::move(t));
  }
  fg.CloseDataFile();
  return true;
}

TArtmBatchResult RunArtmBatch(const TArtmBatchOptions& o, IArtmBatchObserver& obs) {
  TArtmBatchResult result;
  // Returns a copy of result as filled so far, so a failure after loading still carries the Phi
  // and Theta names.
  auto fail = [&](std::string text) {
    result.ok = false;
    result.error = std::move(text);
    return result;
  };
  // hardware_concurrency may return 0 when the count is unknown, hence the minimum of 1. This
  // number serves loading only; the controls get o.threads unchanged.
  const int loadThreads =
      o.threads > 0 ? o.threads : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  TModelState st;
  NullProgress progress;
  const TModelLoadResult load = LoadModelData(st, o.corpus, true, loadThreads, progress);
  if (!load.ok()) return fail(load.read.error.empty() ? std::string(kOldFormatMessage) : load.read.error);
  obs.Loaded(load, st);
  if (!st.HasModelData()) return fail("The word map of " + o.corpus + " is empty: there are no words to model.");
  result.phiFile = st.m_TmpFilePhiName;
  result.thetaFile = st.m_TmpFileThetaName;

  TBigArtmControls c;
  c.bartm_topics = std::to_string(o.topics);
  c.bartm_iter = std::to_string(o.iters);
  c.bartm_step = std::to_string(o.savestep);
  c.bartm_worddictsfne = o.dicts;
  c.bartm_etnonimdictfne = o.ethnonyms;
  c.bigartm_CommandMemo = o.command;
  c.threads = o.threads;
  c.seed = o.seed;
  // A step of 0 or less leaves the topic sweep off. Without a template file the corpus path serves
  // as the output name of the sweep.
  if (o.sweepStep > 0) {
    c.bartmMultTopicsCb = true;
    c.bartmMultTopicsEndEd = std::to_string(o.sweepTo);
    c.bartmMultTopicsStepEd = std::to_string(o.sweepStep);
    c.bartmMultTopicsOutFileFe = o.templateFile.empty() ? o.corpus : o.templateFile;
  }

  // The view, handlers and controller refer to one another and to st and c, so all of them must
  // live until the run has been pumped to its end.
  MessageQueue queue;
  BatchView view(queue, obs);
  TModelRunHandlers handlers(st, view);
  handlers.SetTopWordCount(o.topWords);
  TBigArtmController controller(handlers, [&c] { return c; });
  view.m_state = &st;
  view.m_ctl = &controller;
  view.m_top = o.topWords;
  queue.SetSendHandler([&handlers](const Message& m) -> intptr_t {
    return m.msg == WM_LDADATAREADY ? handlers.OnLDADataReady(m.wParam, m.lParam) : 0;
  });

  // A refused start is reported with the text the view collected, before any message is pumped.
  if (!controller.bigartm_Run_ButtonClick()) return fail(view.RefusalText());
  result.dictionaries = controller.Dicts().bartm_dict_cnt;
  PumpModelRun(
      st, queue, handlers, [&obs] { return obs.StopRequested(); },
      [&controller] { controller.bigartm_Stop_ButtonClick(); });
  const auto call = controller.LastCall();
  // A nonzero entry counts as found: 0, 3, 0, 7 gives 4 ethnonyms, 2 of them found.
  result.ethnonyms = static_cast<int>(call.ethnonyms.size());
  result.ethnonymsFound =
      static_cast<int>(std::count_if(call.ethnonyms.begin(), call.ethnonyms.end(), [](int32_t e) { return e != 0; }));
  result.extraPhiFiles = view.m_extra;
  result.runsCompleted = view.m_completed;
  result.stopped = view.m_stopped;
  result.ok = view.Succeeded();
  if (!result.ok) result.error = view.m_status;
  return result;
}

}  // namespace vardex
