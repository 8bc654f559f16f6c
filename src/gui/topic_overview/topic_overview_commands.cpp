/*
 * Puts a "Topic overview" command on three model tabs and enables each one by the files found on
 * disk. A click checks the files again and copies their names. BuildBehindWaitDialog then loads
 * and computes on a worker thread while the GUI thread handles events other than user input. Show
 * takes the result back on the GUI thread and either reports the error or hands the model to the
 * overview window. The Gibbs and BigARTM buttons share one slot and one set of files, so they
 * switch together; HDP has its own.
 */
#include "gui/topic_overview/topic_overview_commands.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>
#include <QToolButton>
#include <chrono>
#include <filesystem>
#include <future>

#include "analysis/topic_model_files.h"
#include "gui/hdp/hdp_tab.h"
#include "gui/shell/main_frm.h"
#include "gui/shell/wait_dialog_scope.h"
#include "gui/shell/wait_frm.h"
#include "gui/topic_models/bigartm_tab.h"
#include "gui/topic_models/gibbs_lda_tab.h"
#include "gui/topic_overview/topic_overview_frm.h"
#include "models/hdp_results.h"
#include "platform/log.h"

namespace vardex {
namespace {
namespace fs = std::filesystem;

constexpr int kCheckIntervalMs = 500;
const char* const kCaption = "Topic overview";

// The state is set on the action and not on the button, because the button and its menu entry both
// follow the action.
QToolButton* AddCommand(TTabPage* page, const char* name) {
  QToolButton* b = page->AddToolCommand(name, QString::fromLatin1(kCaption));
  b->defaultAction()->setEnabled(false);
  return b;
}

// The error_code overload does not throw, so a path that cannot be examined counts as absent. A
// folder of that name is not enough either.
bool FileExists(const std::string& f) {
  std::error_code ec;
  return !f.empty() && fs::is_regular_file(f, ec);
}

// What the worker hands back as one value. The overview is filled only after a successful load, so
// read error when ok is false and the model and overview when it is true.
struct Built {
  bool ok = false;
  std::string error;
  TopicModel model;
  TopicOverview overview;
};

// Loads and computes on a worker thread while the wait dialog is shown and
// the GUI keeps painting.
Built BuildBehindWaitDialog(std::function<bool(TopicModel&, std::string&)> load) {
  // Lives until the function returns, so the dialog covers the whole job.
  WaitDialogScope wait(QStringLiteral("\r\nBuilding the topic overview..."));
  if (TWaitFrm* f = WaitFrm()) f->SetBusy();  // no percentage to show
  // The worker writes only to its own Built, which reaches the GUI thread through the future. The
  // load function runs on that thread too, so it must not touch widgets and should hold its file
  // names by value.
  auto job = std::async(std::launch::async, [load = std::move(load)] {
    Built b;
    if (!load(b.model, b.error)) return b;
    b.overview = BuildTopicOverview(b.model);
    b.ok = true;
    return b;
  });
  // Each round waits up to 20 ms for the job and then handles events. User input is excluded so
  // that a second click cannot start another build meanwhile; timers still fire.
  while (job.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
  return job.get();
}

// theta, corpus: the Theta file and corpus of the model (empty for HDP),
// for the window "Topics by period and field".
bool Show(Built built, const std::string& theta = {}, const std::string& corpus = {}) {
  if (!built.ok) {
    WriteLog("Topic overview: " + built.error);
    TopicOverviewDialogs().error(
        MainFrm(), QStringLiteral("Error"),
        QStringLiteral("The topic overview cannot be built: %1").arg(QString::fromStdString(built.error)));
    return false;
  }
  WriteLog("Topic overview: " + built.model.description);
  TTopicOverviewFrm* w = EnsureTopicOverviewFrm();
  w->SetModel(std::move(built.model), std::move(built.overview));
  // Must come after SetModel, which clears the Theta source. Empty names, as for HDP, leave the
  // crosstab button disabled.
  w->SetThetaSource(theta, corpus);
  w->show();
  w->raise();
  w->activateWindow();
  return true;
}

}  // namespace

// Gives nullptr while there is no main window or its commands object does not exist, so callers
// must check.
TTopicOverviewCommands* TopicOverviewCommands() {
  TMainFrm* frm = MainFrm();
  return frm ? frm->Parts().topicOverview.data() : nullptr;
}

// The three tabs must already be built, since the commands are added to their toolbars here. The
// direct UpdateButtons call at the end sets the state without waiting for the first timer tick.
TTopicOverviewCommands::TTopicOverviewCommands(TMainFrm& frm) : QObject(&frm), m_frm(frm) {
  setObjectName(QStringLiteral("topicOverviewCommands"));
  m_gibbs = AddCommand(frm.GibbsLdaTab(), "TopicOverviewBtn");
  m_bigartm = AddCommand(frm.BigArtmTab(), "bartmTopicOverviewBtn");
  m_hdp = AddCommand(frm.HdpTab(), "hdpTopicOverviewBtn");
  connect(m_gibbs->defaultAction(), &QAction::triggered, this, &TTopicOverviewCommands::OpenModelOverview);
  connect(m_bigartm->defaultAction(), &QAction::triggered, this, &TTopicOverviewCommands::OpenModelOverview);
  connect(m_hdp->defaultAction(), &QAction::triggered, this, &TTopicOverviewCommands::OpenHdpOverview);
  m_timer = new QTimer(this);
  m_timer->setInterval(kCheckIntervalMs);
  connect(m_timer, &QTimer::timeout, this, &TTopicOverviewCommands::UpdateButtons);
  m_timer->start();
  UpdateButtons();
}

// False while m_hLDAThread is set, even if files of an earlier run exist. The corpus is needed as
// well as Phi and Theta, because all three are passed to the loader.
bool TTopicOverviewCommands::ModelFilesReady() const {
  return !m_frm.m_hLDAThread && FileExists(m_frm.m_TmpFilePhiName) && FileExists(m_frm.m_TmpFileThetaName) &&
         FileExists(m_frm.m_CurrLDABinFile);
}

std::string TTopicOverviewCommands::HdpFolder() const {
  const THdpTab* tab = m_frm.HdpTab();
  return tab ? tab->OutFolder().trimmed().toStdString() : std::string();
}

// The empty folder is ruled out first: joined with the file name it would give a relative path and
// look in the current directory.
bool TTopicOverviewCommands::HdpSnapshotReady() const {
  const std::string folder = HdpFolder();
  return !m_frm.m_hdpRun && !folder.empty() && FileExists((fs::path(folder) / "final.info").string()) &&
         FileExists((fs::path(folder) / "final.topics").string());
}

// Asks the disk each time, so files that appear or vanish are noticed at the next tick without a
// signal from the engines.
void TTopicOverviewCommands::UpdateButtons() {
  const bool model = ModelFilesReady();
  // The commands themselves: their buttons and menu entries follow.
  for (QToolButton* b : {m_gibbs, m_bigartm}) {
    QAction* a = b->defaultAction();
    if (a->isEnabled() != model) a->setEnabled(model);
    a->setToolTip(model ? QStringLiteral("Topic overview: the map of the topics, their relevant words and labels")
                        : QStringLiteral("Topic overview: available once a run has written Phi and Theta"));
  }
  const bool hdp = HdpSnapshotReady();
  QAction* a = m_hdp->defaultAction();
  if (a->isEnabled() != hdp) a->setEnabled(hdp);
  a->setToolTip(hdp ? QStringLiteral("Topic overview of the final snapshot in the output folder")
                    : QStringLiteral("Topic overview: available once an HDP run has written its final snapshot"));
}

bool TTopicOverviewCommands::OpenModelOverview() {
  // Checked again because the button can be up to one timer interval out of date, and the method
  // is public and can be called without it.
  if (!ModelFilesReady()) {
    TopicOverviewDialogs().error(MainFrm(), QStringLiteral("Warning"),
                                 QStringLiteral("No Phi and Theta files of a finished run to show."));
    return false;
  }
  // Copies, because the worker reads the names while the GUI thread goes on handling events that
  // may change the members.
  const std::string phi = m_frm.m_TmpFilePhiName, theta = m_frm.m_TmpFileThetaName, corpus = m_frm.m_CurrLDABinFile;
  return Show(BuildBehindWaitDialog([phi, theta, corpus](TopicModel& m, std::string& error) {
                return LoadLdaTopicModel(phi, theta, corpus, m, error);
              }),
              theta, corpus);
}

bool TTopicOverviewCommands::OpenHdpOverview() {
  if (!HdpSnapshotReady()) {
    TopicOverviewDialogs().error(MainFrm(), QStringLiteral("Warning"),
                                 QStringLiteral("No final snapshot of an HDP run in the output folder."));
    return false;
  }
  const std::string folder = HdpFolder();
  const THdpTab* tab = m_frm.HdpTab();
  const std::string input = tab ? tab->InFile().trimmed().toStdString() : std::string();
  // Without an input file there is no word list to derive, and the loader gets an empty name.
  const std::string wordList = input.empty() ? std::string() : HdpWordListFor(input);
  return Show(BuildBehindWaitDialog(
      [folder, wordList](TopicModel& m, std::string& error) { return LoadHdpTopicModel(folder, wordList, m, error); }));
}

}  // namespace vardex
