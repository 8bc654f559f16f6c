#include "gui/shell/running_jobs.h"

#include <QApplication>
#include <QDateTime>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include "platform/log.h"

namespace vardex {
namespace {
// How often the window looks whether the stopped steps have ended.
constexpr int kPollMs = 20;
}  // namespace

TRunningJobs::TRunningJobs(QWidget* window) : QObject(window), m_window(window), m_question(&TRunningJobs::AskToStop) {
  setObjectName(QStringLiteral("runningJobs"));
  m_poll = new QTimer(this);
  m_poll->setInterval(kPollMs);
  connect(m_poll, &QTimer::timeout, this, &TRunningJobs::CheckStopped);
}

TRunningJobs::~TRunningJobs() {
  if (m_stopping) QApplication::restoreOverrideCursor();
}

int TRunningJobs::Register(const QString& name, Action stop, Action cleanup) {
  const int id = m_nextId++;
  Job& job = m_jobs[id];
  job.name = name;
  job.stop = std::move(stop);
  job.cleanup = std::move(cleanup);
  if (m_stopping && job.stop) job.stop();
  return id;
}

void TRunningJobs::Ended(int id) { m_jobs.erase(id); }

QStringList TRunningJobs::Names() const {
  QStringList names;
  for (const auto& [id, job] : m_jobs) names << job.name;
  return names;
}

bool TRunningJobs::AskToStop(QWidget* window, const QStringList& names) {
  QMessageBox box(QMessageBox::Question, QStringLiteral("Vardex"),
                  QStringLiteral("Still running:\n    ") + names.join(QStringLiteral("\n    ")) +
                      QStringLiteral("\n\nStop it, remove its unfinished output and close the program?"),
                  QMessageBox::Yes | QMessageBox::No, window);
  box.setObjectName(QStringLiteral("closeWhileRunningBox"));
  box.setDefaultButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}

bool TRunningJobs::MayClose() {
  if (m_readyToClose) return true;
  if (m_stopping) return false;  // the window closes itself once the steps have ended
  if (m_jobs.empty()) return true;
  if (!m_question || !m_question(m_window, Names())) return false;
  // The steps may have ended while the question was open.
  if (m_jobs.empty()) return true;
  StopAll();
  return false;
}

void TRunningJobs::StopAll() {
  m_stopping = true;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  WriteLog("Closing: stopping " + Names().join(QStringLiteral(", ")).toStdString());
  m_deadline = QDateTime::currentMSecsSinceEpoch() + m_timeoutMs;
  // A stop may end its step at once (and unregister it): work on a copy.
  std::map<int, Job> jobs = m_jobs;
  for (auto& [id, job] : jobs)
    if (job.stop) job.stop();
  m_poll->start();
  // Steps that run on the GUI thread end only when control returns to their
  // loops, so the check runs from the event loop, not from here.
}

void TRunningJobs::CheckStopped() {
  if (!m_jobs.empty() && QDateTime::currentMSecsSinceEpoch() < m_deadline) return;
  FinishStopping();
}

void TRunningJobs::FinishStopping() {
  m_poll->stop();
  std::map<int, Job> left;
  left.swap(m_jobs);
  for (auto& [id, job] : left) {
    WriteLog("Closing: " + job.name.toStdString() + " did not end in time; its output is removed");
    if (job.cleanup) job.cleanup();
  }
  m_readyToClose = true;
  m_stopping = false;
  QApplication::restoreOverrideCursor();
  if (m_window) QTimer::singleShot(0, m_window, [w = m_window] { w->close(); });
}

}  // namespace vardex
