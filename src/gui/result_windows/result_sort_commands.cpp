/*
 * Puts the four result commands on both model tabs and runs the sorts behind two of them. The view
 * commands show Theta or Phi directly, while the sort commands prepare their window and go through
 * StartSort, which sets up one background sorter. Progress comes in through a descriptor watched
 * by a notifier, and the end is posted to the GUI thread, where SortCompleted cleans up and shows
 * the sorted file. m_sort is set exactly while a sort is in progress and so locks out a second
 * one.
 */
#include "gui/result_windows/result_sort_commands.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSocketNotifier>
#include <QToolButton>

#include "gui/result_windows/doc_topic_window.h"
#include "gui/result_windows/result_windows.h"
#include "gui/result_windows/top_documents_window.h"
#include "gui/result_windows/top_words_window.h"
#include "gui/result_windows/word_topic_window.h"
#include "gui/shell/main_frm.h"
#include "gui/shell/notify_bridge.h"
#include "gui/shell/wait_frm.h"
#include "gui/topic_models/bigartm_tab.h"
#include "gui/topic_models/gibbs_lda_tab.h"
#include "gui/widgets/fast_grid.h"
#include "platform/log.h"
#include "results/result_grid.h"
#include "results/result_sorter.h"

namespace vardex {
namespace {

QAction* AddCommand(TTabPage* page, const char* name, const char* hint) {
  return page->AddToolCommand(name, QString::fromLatin1(hint))->defaultAction();
}

}  // namespace

// Null while there is no main window, so callers have to check.
TResultSortCommands* ResultSortCommands() {
  TMainFrm* frm = MainFrm();
  return frm ? frm->Parts().resultSort.data() : nullptr;
}

TResultSortCommands::TResultSortCommands(TMainFrm& frm) : QObject(&frm), m_frm(frm) {
  setObjectName(QStringLiteral("resultSortCommands"));
  struct Names {
    TTabPage* page;
    const char *td, *tw, *word, *docs;
  };
  // The two tabs name their buttons differently but share the handlers, which therefore do not
  // know the tab a click came from.
  for (const Names& n :
       {Names{frm.GibbsLdaTab(), "TD_view_But", "TW_view_But", "Word_Button", "DocTopicsSort_Button"},
        Names{frm.BigArtmTab(), "sSpeedButton7", "sSpeedButton8", "sSpeedButton11", "sSpeedButton10"}}) {
    QAction* td = AddCommand(n.page, n.td, "Topic - Document distribution");
    QAction* tw = AddCommand(n.page, n.tw, "Topic - Word distribution");
    QAction* word = AddCommand(n.page, n.word, "Sorted word - topic distribution");
    QAction* docs = AddCommand(n.page, n.docs, "Sorted document - topic  distribution");
    connect(td, &QAction::triggered, this, &TResultSortCommands::TD_view_ButClick);
    connect(tw, &QAction::triggered, this, &TResultSortCommands::TW_view_ButClick);
    connect(word, &QAction::triggered, this, &TResultSortCommands::Word_ButtonClick);
    connect(docs, &QAction::triggered, this, &TResultSortCommands::DocTopicsSort_ButtonClick);
  }
}

TResultSortCommands::~TResultSortCommands() {
  if (m_sort) {
    // The program is closing: the sorter is stopped and nothing is shown.
    m_sort->OnTerminate = nullptr;
    m_sort->OnProgress = nullptr;
    m_sort->Stop();
    // The sorter must have ended before the member that owns it is destroyed.
    m_sort->WaitFor();
  }
}

void TResultSortCommands::TD_view_ButClick() {
  TResultWindows* windows = m_frm.ResultWindows();
  if (!windows) return;
  if (!windows->DocTopic().ShowTheta(m_frm.m_TmpFileThetaName))
    ReportStatus(QStringLiteral("Status: No Theta matrix to show (run a model first)"));
}

void TResultSortCommands::TW_view_ButClick() {
  TResultWindows* windows = m_frm.ResultWindows();
  if (!windows) return;
  if (!windows->WordTopic().ShowPhi(m_frm.m_TmpFilePhiName))
    ReportStatus(QStringLiteral("Status: No Phi matrix to show (run a model first)"));
}

void TResultSortCommands::Word_ButtonClick() {
  if (TResultWindows* windows = m_frm.ResultWindows()) windows->TopWords().PrepareSort();
  get_most_probable_words(1000, m_frm.m_TmpFilePhiName);
}

void TResultSortCommands::DocTopicsSort_ButtonClick() {
  if (TResultWindows* windows = m_frm.ResultWindows()) windows->TopDocuments().PrepareSort();
  get_most_probable_docs();
}

void TResultSortCommands::get_most_probable_words(int /*word_num*/, const std::string& phiFileName) {
  StartSort(0, phiFileName, m_frm.m_TmpFilePhiSortName);
}

void TResultSortCommands::get_most_probable_docs() {
  StartSort(1, m_frm.m_TmpFileThetaName, m_frm.m_TmpFileThetaSortName);
}

// Task 0 sorts Phi for the top words, task 1 sorts Theta for the top documents; SortCompleted
// picks the window by the same number. A command of either kind is ignored while the other runs.
void TResultSortCommands::StartSort(int task, const std::string& in, const std::string& out) {
  if (m_sort) return;  // a sort is running
  if (auto* gauge = m_frm.findChild<QProgressBar*>(QStringLiteral("sGauge2"))) gauge->setValue(0);
  OpenWaitDialog(QStringLiteral("\r\nSorting..."), 100);

  m_sort = std::make_unique<TResultSorter>();
  // Without a program set here, the sorter keeps its own choice.
  if (!m_program.empty()) m_sort->SetProgram(m_program);
  m_sort->OnProgress = [](TResultSorter*, int percent) {
    // The wait dialog may be gone already; the percentage is then dropped.
    if (TWaitFrm* w = WaitFrm()) w->SetPosition(percent);
  };
  // The posted call can arrive after this object was destroyed. The QPointer is null by then and
  // the call does nothing.
  QPointer<TResultSortCommands> self(this);
  m_sort->OnTerminate = [self](TResultSorter*) {
    // SortCompleted waits for the sorter and destroys it, which must not happen inside a callback
    // of that same sorter.
    PostToGuiThread([self] {
      if (self) self->SortCompleted();
    });
  };
  m_notifier = new QSocketNotifier(m_sort->ProgressFd(), QSocketNotifier::Read, this);
  connect(m_notifier, &QSocketNotifier::activated, this, [this] {
    if (m_sort) m_sort->DrainProgress();
  });
  m_sort->SetParameters(0, task, in, out, 0);
  WriteLog("Sorting " + in + " into " + out);
  // Started last, because even a sort that ends at once needs the callbacks, the notifier and the
  // parameters in place.
  m_sort->Resume();
}

void TResultSortCommands::SortCompleted() {
  if (!m_sort) return;
  // Moving the sorter out frees m_sort for the next sort and turns a repeated call into a no-op,
  // while the local pointer keeps the sorter alive for the questions below.
  std::unique_ptr<TResultSorter> sort = std::move(m_sort);
  sort->WaitFor();
  // Takes in the progress still waiting in the descriptor, while the wait dialog is still open.
  sort->DrainProgress();
  // The notifier watches the sorter's descriptor, so it goes before the sorter, which is destroyed
  // at the end of this method.
  delete m_notifier;
  m_notifier = nullptr;
  if (auto* gauge = m_frm.findChild<QProgressBar*>(QStringLiteral("sGauge2"))) gauge->setValue(0);
  CloseWaitDialog();

  const QString failure = QString::fromStdString(sort->FailureText());
  if (!failure.isEmpty()) {
    WriteLog(failure.toStdString());
    ReportStatus(QStringLiteral("Status: ") + failure);
  }
  TResultWindows* windows = m_frm.ResultWindows();
  if (windows && sort->CudaTask() == 0) {
    // The sorted file counts as valid only after its window managed to show it; otherwise the flag
    // is left as it was.
    if (windows->TopWords().ShowSorted(m_frm.m_TmpFilePhiSortName)) m_frm.m_PhiSortValid = true;
  } else if (windows && sort->CudaTask() == 1) {
    if (windows->TopDocuments().ShowSorted(m_frm.m_TmpFileThetaSortName)) m_frm.m_ThetaSortValid = true;
  }
  if (failure.isEmpty()) WriteLog("Sorted into " + sort->FileOut());
}

void TResultSortCommands::ReportStatus(const QString& text) {
  // The status bar of the tab the command came from (Gibbs LDA or BigARTM).
  for (const char* name : {"sStatusBar2Panel0", "sStatusBar4Panel0"}) {
    // Both panels receive the text, whichever tab the command came from, and a panel that is not
    // found is skipped.
    if (auto* panel = m_frm.findChild<QLabel*>(QString::fromLatin1(name))) panel->setText(text);
  }
}

}  // namespace vardex
