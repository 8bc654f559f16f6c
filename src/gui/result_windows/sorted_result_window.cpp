/*
 * Binds a grid to a sorted result file and runs the commands that work on that file. ShowSorted
 * and ReloadShownFile both go through BindFile, which also starts the watch on the file and sets
 * headers and column widths. A command that rewrites the file has to stop the watch and unbind the
 * grid first, then bind again, as RunSentimentCommand does. m_bSentOK keeps the sentiment pass
 * from running twice on one file and is reset when a new sort or a reload brings in another. The
 * timeline window is made on demand and is deleted when this window closes.
 */
#include "gui/result_windows/sorted_result_window.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <filesystem>

#include "analysis/topic_labels.h"
#include "gui/result_windows/result_windows.h"
#include "gui/result_windows/timeline_window.h"
#include "gui/result_windows/topic_chart_window.h"
#include "gui/result_windows/topic_label_tooltips.h"
#include "gui/shell/main_frm.h"
#include "gui/shell/wait_dialog_progress.h"
#include "gui/shell/wait_dialog_scope.h"
#include "gui/shell/wait_frm.h"
#include "gui/widgets/fast_grid.h"
#include "gui/widgets/window_fit.h"
#include "platform/codepage.h"
#include "platform/log.h"
#include "results/result_grid.h"

namespace vardex {

// The grid starts without a file. columnWidth is the least width BindFile gives a column, not a
// fixed one.
TSortedResultWindow::TSortedResultWindow(const char* objectName, const char* caption, int width, int height,
                                         int columnWidth, QWidget* parent)
    : TResultWindow(objectName, QString::fromLatin1(caption), width, height, parent), m_columnWidth(columnWidth) {
  fgDataGrid = MakeGrid("fgDataGrid");
}

// The QPointer is null when the timeline was never opened or is already gone, and deleting null
// does nothing. A child deleted here leaves its parent's list, so Qt does not delete it a second
// time.
TSortedResultWindow::~TSortedResultWindow() { delete m_GraphFrm.data(); }

bool TSortedResultWindow::BindFile(const std::string& fileName) {
  const bool ok = fgDataGrid->SetDataFile(fileName);
  // A file that did not open is not watched: the empty name ends the watch on the previous file as
  // well.
  WatchShownFile(ok ? fileName : std::string());
  InstallTopicLabelToolTips(fgDataGrid);  // column headers name their topics
  const auto headers = SortedHeaderTexts(fgDataGrid->ColCount());
  // Topic labels of the overview head their columns ("3: economy"); the
  // exports keep the plain numbers.
  std::vector<std::string> labels;
  if (ok && MainFrm() && !MainFrm()->m_TmpFilePhiName.empty())
    labels = ReadTopicLabelsFor(MainFrm()->m_TmpFilePhiName, fgDataGrid->ColCount());
  const QFontMetrics header(fgDataGrid->horizontalHeader()->font());
  const QFontMetrics cells(fgDataGrid->font());
  // Measuring text is done for at most 40 rows per column, so a long file does not slow the
  // binding. With no file open the sample is 0 and only the header counts.
  const int sample = ok ? std::min(fgDataGrid->ShownRowCount(), 40) : 0;
  for (size_t c = 0; c < headers.size(); ++c) {
    const int col = static_cast<int>(c);
    fgDataGrid->SetHeaderText(col, headers[c]);
    QString caption;
    if (c < labels.size() && !labels[c].empty())
      caption = QString::fromStdString(headers[c]) + QStringLiteral(": ") + QString::fromStdString(labels[c]);
    // Set for each column, with an empty caption where there is no label, so a label from the file
    // bound before does not stay.
    fgDataGrid->SetHeaderCaption(col, caption);
    // "label:probability" cells: wide enough for the longest of the first
    // rows and for the header (within reason).
    int width = std::max(m_columnWidth, header.horizontalAdvance(caption) + 16);
    for (int r = 0; r < sample; ++r)
      width = std::max(
          width,
          cells.horizontalAdvance(QString::fromStdString(Cp1251ToUtf8(fgDataGrid->GetDataVisible(col, r)))) + 12);
    // With a minimum of 120, a caption 150 wide and a longest sampled cell of 200, the width is
    // max(120, 166, 212) = 212. A cell of 390 would ask for 402 and is held at 360.
    fgDataGrid->setColumnWidth(col, std::min(width, 360));
  }
  return ok;
}

bool TSortedResultWindow::ShowSorted(const std::string& fileName) {
  const bool ok = BindFile(fileName);
  m_sortedFile = fileName;
  BringUp(this);  // restored when minimised, inside the screen
  return ok;
}

void TSortedResultWindow::ReleaseFile() {
  WatchShownFile({});
  SetStatus({});  // what it said was about the file let go
  fgDataGrid->SetDataFile({});
}

// Unlike ReleaseFile this also clears m_bSentOK, since the sorter is about to write a file without
// scores, and it leaves the status line alone.
void TSortedResultWindow::ResetForSort() {
  WatchShownFile({});
  fgDataGrid->SetDataFile({});
  m_bSentOK = false;
}

bool TSortedResultWindow::ReloadShownFile(const std::string& file) {
  // A new file: the sentiment pass has not run on it.
  m_bSentOK = false;
  return BindFile(file);
}

std::string TSortedResultWindow::SortedFile() const {
  return m_sortedFile.empty() ? fgDataGrid->DataFileName() : m_sortedFile;
}

TTimelineWindow* TSortedResultWindow::TimelineWindow() const {
  return qobject_cast<TTimelineWindow*>(m_GraphFrm.data());
}

// The timeline goes with the close, not just with the destructor, so the next OpenTimelineWindow
// builds a new one instead of reviving the old.
void TSortedResultWindow::closeEvent(QCloseEvent* e) {
  delete m_GraphFrm.data();
  m_GraphFrm = nullptr;
  QWidget::closeEvent(e);
}

bool TSortedResultWindow::RunSentimentCommand(const QString& nothingToScore, const char* what,
                                              const SentimentPass& pass) {
  if (m_bSentOK) {
    Message(QMessageBox::Information, QStringLiteral("Info"), QString::fromLatin1(kSentimentAlreadyDoneText));
    return false;
  }
  // The main window's sentiment dictionary, when its file exists.
  TMainFrm* frm = MainFrm();
  const std::string dict = frm ? frm->SentDicFileName() : std::string();
  std::error_code ec;
  if (dict.empty() || !std::filesystem::is_regular_file(dict, ec)) {
    Message(QMessageBox::Warning, QStringLiteral("Warning"), QString::fromLatin1(kSentimentNoDictionaryText));
    return false;
  }
  const std::string file = SortedFile();
  if (file.empty()) {
    SetStatus(nothingToScore);
    return false;
  }
  SentimentPassResult r;
  {
    WaitDialogScope wait(QStringLiteral("\r\nSentiment analysis in progress..."));
    WaitDialogProgress progress;
    // The pass rewrites the file: no reload meanwhile.
    WatchShownFile({});
    fgDataGrid->SetDataFile(std::string());
    TSentimentDictionary d;
    if (d.Load(dict, r.error)) r = pass(file, d, progress);
    // BindFile is virtual, so a derived window's own version runs here. It also starts the watch
    // again that was stopped before the pass, and it is reached whether or not the dictionary
    // loaded.
    BindFile(file);
  }
  if (r.alreadyDone) {
    Message(QMessageBox::Information, QStringLiteral("Info"), QString::fromLatin1(kSentimentAlreadyDoneText));
    m_bSentOK = true;
    return true;
  }
  if (!r.ok) {
    WriteLog("Sentiment analysis of " + file + " failed: " + r.error);
    SetStatus(QString::fromStdString(r.error));
    Message(QMessageBox::Warning, QStringLiteral("Warning"), QString::fromLatin1(kSentimentErrorText));
    return false;
  }
  // The word pass counts each word found once (a word stands in several
  // topics); the cells it stands in follow.
  const long long found = r.words > 0 ? r.words : r.matched;
  // The bracket stays open until the optional part is in. With 30 words in 45 matched cells it
  // ends "(30 ..., in 45 cells)"; with words at 0 it ends "(45 ...)".
  QString text = QStringLiteral("Sentiment added to %1 cells of %2 topics (%3 %4")
                     .arg(r.cells)
                     .arg(r.columns)
                     .arg(found)
                     .arg(QString::fromLatin1(what));
  if (r.words > 0) text += QStringLiteral(", in %1 cells").arg(r.matched);
  text += QLatin1Char(')');
  if (r.cut > 0) text += QStringLiteral("; %1 cells were cut to their width").arg(r.cut);
  SetStatus(text);
  WriteLog(text.toStdString() + " in " + file);
  m_bSentOK = true;
  return true;
}

TTimelineWindow* TSortedResultWindow::OpenTimelineWindow() {
  auto* g = TimelineWindow();
  if (!g) {
    g = new TTimelineWindow(this);
    m_GraphFrm = g;
  }
  return g;
}

void TSortedResultWindow::ShowTimelineWindow(TTimelineWindow* g) {
  // A visible window gets no new show event, so it is reset here; a hidden one is reset by its own
  // showEvent.
  if (g->isVisible()) g->FormShow();
  BringUp(g);
}

void TSortedResultWindow::ShowTopicDistribution(const QString& title) {
  TMainFrm* frm = MainFrm();
  TResultWindows* windows = frm ? frm->ResultWindows() : nullptr;
  // Without a main window or its result windows, chart is null and the chart steps are skipped,
  // while ExportShown still runs.
  TTopicChartWindow* chart = windows ? &windows->TopicChart() : nullptr;
  if (chart) chart->ClearSeries();
  if (chart) chart->setWindowTitle(title);
  ExportShown(fgDataGrid, {}, {}, 0, ExportLayout::Nothing, 0);
  if (chart) chart->show();
}

}  // namespace vardex
