// The run view of the headless drivers (vardex-cli, the pipeline): what the
// tab's status bar and message boxes would show goes to an observer and is
// kept, so the driver can tell a completed run from a stopped or failed one.
#pragma once
#include <chrono>
#include <string>

#include "models/model_run.h"
#include "platform/message_queue.h"

namespace vardex {

// Observer: any type with Status(const std::string&) and
// Warning(const std::string&).
template <class Observer>
class TBatchRunView : public IModelRunView {
public:
  TBatchRunView(MessageQueue& q, Observer& obs, TModelPage page) : m_q(q), m_obs(obs), m_page(page) {}
  void SetStatus(const std::string& text, int) override {
    m_status = text;
    m_obs.Status(text);
  }
  void ShowWarning(const std::string& text) override {
    m_warning = text;
    m_obs.Warning(text);
  }
  TModelPage ActivePage() const override { return m_page; }
  void ClearRatioChart(int) override {}
  VdNotifyTarget* Target() override { return m_q.Target(); }

  // The sentence that explains why nothing ran.
  std::string RefusalText() const {
    return !m_warning.empty() ? m_warning : m_status.empty() ? "Nothing to run." : m_status;
  }

  // Whether the runs ended as the tab reports a finished calculation.
  bool Succeeded() const {
    return !m_failed && !m_stopped && m_completed > 0 && m_status.rfind("Status: Calculation completed", 0) == 0;
  }

  MessageQueue& m_q;
  Observer& m_obs;
  std::string m_status, m_warning;
  int m_completed = 0;
  bool m_stopped = false, m_failed = false;

protected:
  // Counts a run's end: completed, stopped by the user (result 1) or failed.
  void CountRunEnd(const TModelRunSummary& s) {
    if (s.completed)
      ++m_completed;
    else if (s.result == 1)
      m_stopped = true;
    else
      m_failed = true;
  }

private:
  TModelPage m_page;
};

// Delivers the workers' messages until the engine run (a sweep included)
// is over; the first time stopRequested() says so, stop() is called once.
template <class StopRequested, class Stop>
void PumpModelRun(TModelState& st, MessageQueue& queue, TModelRunHandlers& handlers, StopRequested stopRequested,
                  Stop stop) {
  bool stopSent = false;
  while (st.EngineRunning()) {
    auto m = queue.Wait(std::chrono::milliseconds(200));
    if (!stopSent && stopRequested()) {
      stop();
      stopSent = true;
    }
    if (m && m->msg == WM_LDACALC) handlers.OnLDACalc(m->wParam);
  }
}

}  // namespace vardex
