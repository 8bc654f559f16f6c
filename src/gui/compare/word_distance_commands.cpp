/*
 * Connects the main window's model files with the word-distance calculation and the Phi share, and
 * puts both commands on the Gibbs LDA toolbar. One button only opens the distance window, which
 * later calls CalcAverageDist with its own parameters; the other measures the unsorted Phi file at
 * once and shows the result.
 */
#include "gui/compare/word_distance_commands.h"

#include <QToolButton>
#include <filesystem>

#include "analysis/word_distances.h"
#include "gui/compare/word_distance_window.h"
#include "gui/result_windows/result_dialogs.h"
#include "gui/result_windows/result_windows.h"
#include "gui/shell/main_frm.h"
#include "gui/shell/wait_dialog_progress.h"
#include "gui/shell/wait_dialog_scope.h"
#include "gui/shell/wait_frm.h"
#include "gui/topic_models/gibbs_lda_tab.h"
#include "platform/log.h"
#include "platform/paths.h"

namespace vardex {

// The sorted files are checked before the wait dialog opens. The caller's error is written only
// for Failed and the document count only for Computed; otherwise both keep their values.
TAvgDistOutcome CalcAverageDist(TMainFrm& frm, int words, int topics, int docs, int distwnd, std::string& error,
                                int* documentsRead) {
  if (!frm.m_PhiSortValid || !frm.m_ThetaSortValid) return TAvgDistOutcome::NotSorted;
  AvgDistParams p;
  p.words = words;
  p.topic = topics;
  p.docs = docs;
  p.window = distwnd;
  AvgDistResult r;
  {
    // The count given to the wait dialog is at least 1: words = 100 passes 100, words = 0 or -5
    // passes 1.
    WaitDialogScope wait(QStringLiteral("\r\ncalculation of distance between words..."), std::max(words, 1));
    WaitDialogProgress progress;
    // Not a recursion: the file names and the parameter struct select the overload that does the
    // calculation.
    r = CalcAverageDist(frm.m_CurrLDABinFile, frm.m_TmpFilePhiSortName, frm.m_TmpFileThetaSortName, p,
                        WorkDir().string(), &progress);
  }
  if (!r.ok) {
    error = r.error;
    WriteLog("Word distances failed: " + error);
    return TAvgDistOutcome::Failed;
  }
  // The count comes from the result and not from the docs argument; callers that do not want it
  // pass null.
  if (documentsRead) *documentsRead = r.documents;
  WriteLog("Word distances of topic " + std::to_string(topics) + " written to " + r.matrixFile + " and " +
           r.vectorsFile);
  return TAvgDistOutcome::Computed;
}

void AvgDistBtnClick(TMainFrm& frm) {
  TResultWindows* windows = frm.ResultWindows();
  if (!windows) return;
  TWordDistanceWindow& w = windows->WordDistance();
  w.show();
  w.raise();
  w.activateWindow();
}

void sSpeedButton12Click(TMainFrm& frm) {
  const std::string& phi = frm.m_TmpFilePhiName;
  // With an error_code, exists reports a failed lookup as false instead of throwing, so an
  // unreadable path also ends in the message.
  std::error_code ec;
  if (phi.empty() || !std::filesystem::exists(phi, ec)) {
    ResultDialogs().message(&frm, QMessageBox::Information, QStringLiteral("Vardex"),
                            QStringLiteral("There is no Phi matrix of a model run to measure: load data and run "
                                           "a model first."));
    return;
  }
  const PhiShareResult r = PhiShareAboveUniform(phi);
  if (!r.ok) {
    ResultDialogs().message(&frm, QMessageBox::Critical, QStringLiteral("Error"), QString::fromStdString(r.error));
    return;
  }
  WriteLog("Share of Phi entries above the uniform level: " + r.text + " % of " + phi);
  ResultDialogs().message(&frm, QMessageBox::NoIcon, QStringLiteral("Vardex"), QString::fromStdString(r.text));
}

void AddWordDistanceCommands(TMainFrm& frm) {
  TGibbsLdaTab* tab = frm.GibbsLdaTab();
  QToolButton* share = tab->AddToolCommand("sSpeedButton12", QStringLiteral("Phi share"),
                                           QStringLiteral("Share of the Phi entries above the uniform level"));
  QToolButton* dist = tab->AddToolCommand("AvgDistBtn", QStringLiteral("Matrix distance calculation"));
  // Passing frm as the context object ends the connection when the window is destroyed, so the
  // captured reference is not used after that.
  QObject::connect(share->defaultAction(), &QAction::triggered, &frm, [&frm] { sSpeedButton12Click(frm); });
  QObject::connect(dist->defaultAction(), &QAction::triggered, &frm, [&frm] { AvgDistBtnClick(frm); });
}

}  // namespace vardex
