// The steps that run while the user goes on working (workers on threads of
// their own, and long operations on the GUI thread that process events), so
// that closing the main window can stop them instead of leaving their
// outputs half-written. A step announces itself when it starts and reports
// its end, whatever the end:
//
//   const int job = frm.RegisterRunningJob(
//       QStringLiteral("Import of texts"),
//       [worker] { worker->Cancel(); },                // stop: end soon, leave no output
//       [tmp] { std::filesystem::remove(tmp); });      // cleanup, see below
//   ...
//   frm.RunningJobEnded(job);                          // in the step's done handler
//
// Closing the main window while steps are registered asks whether to stop
// them. On yes every step's stop runs at once; the window then waits,
// processing events (so done reports and posted notices arrive), until every
// step has reported its end, at most StopTimeoutMs(). A stopped step must
// end without leaving an output that opens as valid (its own failure path
// usually does that). Steps still registered at the deadline get their
// cleanup called, which removes whatever they may have half-written; then
// the program closes. On no nothing changes and the program goes on.
//
// Both callables run on the GUI thread and must not rely on objects that
// may be gone by then: capture file names and shared pointers, not `this`
// of a widget, unless the widget outlives the main window's close.
#pragma once
#include <QObject>
#include <QStringList>
#include <functional>
#include <map>

class QTimer;
class QWidget;

namespace vardex {

class TRunningJobs : public QObject {
  Q_OBJECT
public:
  using Action = std::function<void()>;
  // Asked before the program closes while steps run; true = stop them and close.
  using CloseQuestion = std::function<bool(QWidget* window, const QStringList& names)>;

  explicit TRunningJobs(QWidget* window);
  ~TRunningJobs() override;

  // Registers a running step; returns its id (> 0). A step registered while
  // the program is stopping its steps is stopped at once.
  int Register(const QString& name, Action stop, Action cleanup);
  // The step has ended (completed, failed or stopped). Unknown ids are ignored.
  void Ended(int id);

  bool Any() const { return !m_jobs.empty(); }
  QStringList Names() const;
  bool Stopping() const { return m_stopping; }

  // The close rule, called by the main window's close event: true when the
  // window may close now. Otherwise the close is refused for the moment: the
  // user said no, or the steps are being stopped and the window closes
  // itself again once they have ended.
  bool MayClose();

  void SetCloseQuestion(CloseQuestion question) { m_question = std::move(question); }
  void SetStopTimeoutMs(int ms) { m_timeoutMs = ms; }
  int StopTimeoutMs() const { return m_timeoutMs; }
  // The default question: a message box titled "Vardex" with Yes and No.
  static bool AskToStop(QWidget* window, const QStringList& names);

private:
  struct Job {
    QString name;
    Action stop, cleanup;
  };
  void StopAll();
  void CheckStopped();
  void FinishStopping();

  QWidget* m_window;
  std::map<int, Job> m_jobs;
  int m_nextId = 1;
  bool m_stopping = false;
  bool m_readyToClose = false;
  qint64 m_deadline = 0;
  int m_timeoutMs = 15000;
  QTimer* m_poll = nullptr;
  CloseQuestion m_question;
};

}  // namespace vardex
