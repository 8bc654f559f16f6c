// The sentiment, colour and timeline commands of the two sorted-result
// windows: "Sentiment" and "Colors..." and "Graphics..." of the sorted-words
// window, "Sent analysis" and "Graphics..." of the sorted-documents window,
// and the topic sentiment summary the latter shows after its pass.
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <filesystem>

#include "app/log.h"
#include "gui/result_windows/top_documents_window.h"
#include "gui/widgets/fast_grid.h"
#include "gui/result_windows/timeline_window.h"
#include "gui/shell/main_frm.h"
#include "gui/result_windows/result_window_support.h"
#include "gui/shell/wait_frm.h"
#include "gui/result_windows/top_words_window.h"
#include "platform/format_settings.h"
#include "prep/stop_words.h"
#include "results/column_colors.h"
#include "results/sentiment_views.h"

namespace vardex {
namespace {

// The wait dialog text shared by the word pass and the document pass of the two windows below.
const QString kSentimentWaitText = QStringLiteral("\r\nSentiment analysis in progress...");

// The main window's sentiment dictionary when its file exists; otherwise the
// warning is shown and the result is empty.
std::string DictionaryOrWarn(QWidget* window) {
  TMainFrm* frm = MainFrm();
  const std::string dict = frm ? frm->SentDicFileName() : std::string();
  // With the error_code overload a path that cannot be queried gives false instead of an
  // exception, so it ends in the same warning as a missing file.
  std::error_code ec;
  if (dict.empty() || !std::filesystem::is_regular_file(dict, ec)) {
    ResultDialogs().message(window, QMessageBox::Warning, QStringLiteral("Warning"),
                            QString::fromLatin1(kSentimentNoDictionaryText));
    return {};
  }
  return dict;
}

void AlreadyDone(QWidget* window) {
  ResultDialogs().message(window, QMessageBox::Information, QStringLiteral("Info"),
                          QString::fromLatin1(kSentimentAlreadyDoneText));
}

// Runs a pass behind the wait dialog with the grid unbound; binds it again
// (bind) in every case.
template <class Pass, class Bind>
SentimentPassResult RunPassBehindWaitDialog(TFastGrid* grid, const std::string& dict, Pass&& pass, Bind&& bind) {
  // When the dictionary does not load, the pass is skipped and r stays as constructed, apart from
  // the error text handed to Load. When it does load, the whole of r is replaced by what the pass
  // returns.
  SentimentPassResult r;
  {
    // The inner block bounds the life of the wait dialog: progress and wait are destroyed at its
    // closing brace, so the dialog is gone before the caller shows a message box through
    // ReportPass.
    WaitDialogScope wait(kSentimentWaitText);
    WaitDialogProgress progress;
    // The empty name makes the grid let go of the file while the pass works on it. The bind call
    // after the pass is outside the if, so a dictionary that fails to load still leaves the grid
    // bound again.
    grid->SetDataFile(std::string());
    TSentimentDictionary d;
    if (d.Load(dict, r.error)) r = pass(d, progress);
    bind();
  }
  return r;
}

// After a pass: the outcome in the window's status line, the log, and the
// warning of a failure. True when the file carries scores now.
bool ReportPass(QWidget* window, QLabel* status, const SentimentPassResult& r, const std::string& file,
                const char* what) {
  // Tested before ok, because a file scored earlier counts as success here: the caller then sets
  // its m_bSentOK, and the next click is answered without running a pass.
  if (r.alreadyDone) {
    AlreadyDone(window);
    return true;
  }
  if (!r.ok) {
    WriteLog("Sentiment analysis of " + file + " failed: " + r.error);
    status->setText(QString::fromStdString(r.error));
    ResultDialogs().message(window, QMessageBox::Warning, QStringLiteral("Warning"),
                            QString::fromLatin1(kSentimentErrorText));
    return false;
  }
  // Each arg call fills the lowest placeholder left, so the order of the calls is the order in the
  // text. With 120 cells, 10 columns, 45 matches and the words caller it reads "Sentiment added to
  // 120 cells of 10 topics (45 words found in the dictionary)".
  QString text = QStringLiteral("Sentiment added to %1 cells of %2 topics (%3 %4)")
                     .arg(r.cells)
                     .arg(r.columns)
                     .arg(r.matched)
                     .arg(QString::fromLatin1(what));
  if (r.cut > 0) text += QStringLiteral("; %1 cells were cut to their width").arg(r.cut);
  status->setText(text);
  WriteLog(text.toStdString() + " in " + file);
  return true;
}

// The timeline window of a result window, created on first use; it is a
// window of its own that goes with its owner.
TGraphFrm* GraphWindow(QWidget* owner, QPointer<QWidget>& slot) {
  // The QPointer turns null by itself when the window is destroyed, so the cast then gives nullptr
  // and a fresh window is made. Otherwise the same window comes back with whatever the last call
  // set in it.
  auto* g = qobject_cast<TGraphFrm*>(slot.data());
  if (!g) {
    g = new TGraphFrm(owner);
    slot = g;
  }
  return g;
}

// Callers set the file names and the date field first and call this last. Qt delivers no new show
// event to a window that is already visible, so FormShow is called directly in that case.
void ShowGraphWindow(TGraphFrm* g) {
  if (g->isVisible()) g->FormShow();
  g->show();
  g->raise();
  g->activateWindow();
}

}  // namespace

// ---- the sorted-words window -------------------------------------------------------------

void TForm5::sBitBtn3Click() {
  // Comes before the dictionary check, so a window whose file is already scored gives this answer
  // even when no dictionary is set.
  if (m_bSentOK) {
    AlreadyDone(this);
    return;
  }
  const std::string dict = DictionaryOrWarn(this);
  if (dict.empty()) return;
  // A copy, not a reference to the grid's name: the grid is unbound during the pass, and both the
  // pass and the rebinding still need the name.
  const std::string file = m_TmpFilePhiSortName.empty() ? fgDataGrid->DataFileName() : m_TmpFilePhiSortName;
  if (file.empty()) {
    StatusLbl->setText(QStringLiteral("Nothing to score: sort the words first."));
    return;
  }
  const SentimentPassResult r = RunPassBehindWaitDialog(
      fgDataGrid, dict, [&](const TSentimentDictionary& d, IProgress& p) { return AddWordSentiment(file, d, &p); },
      [&] { BindFile(file); });
  // Set only when ReportPass confirms scores in the file. After a failure the flag stays false and
  // the command can be tried again.
  if (ReportPass(this, StatusLbl, r, file, "words found in the dictionary")) m_bSentOK = true;
}

void TForm5::sBitBtn4Click() {
  int n = 0;
  // The number is read before the file dialog opens, so an entry that EditInt rejects ends the
  // command without asking for a list.
  if (!EditInt(this, words_number_export_edit, n)) return;
  const QString listFile = ResultDialogs().open(this, QStringLiteral("Colors..."));
  if (listFile.isEmpty()) return;
  std::vector<std::string> lines;
  if (!LoadWordList(listFile.toUtf8().toStdString(), lines)) {
    ResultDialogs().message(this, QMessageBox::Critical, QStringLiteral("Error"),
                            QStringLiteral("Cannot read ") + listFile);
    return;
  }
  // The view wraps the live grid by reference, so the count works on the file bound at this
  // moment.
  TFastGridResultView view(*fgDataGrid);
  const std::vector<int> counts = CountListedWords(view, n, lines);
  const std::vector<ColumnColor> colors = ColumnColorsForCounts(counts);
  for (size_t c = 0; c < colors.size(); ++c) {
    // A column that is neither green nor red is set to black on white explicitly, which also wipes
    // the colour an earlier word list gave it.
    const QColor font = colors[c] == ColumnColor::Green ? QColor(0, 128, 0)
                        : colors[c] == ColumnColor::Red ? QColor(Qt::red)
                                                        : QColor(Qt::black);
    fgDataGrid->SetColumnsColors(static_cast<int>(c), TColumnsColors{font, QColor(Qt::white)});
  }
  // minmax_element on an empty range returns the end iterator, which must not be dereferenced. For
  // counts 4, 9 and 2 the status names 2 as the fewest and 9 as the most.
  if (!counts.empty()) {
    const auto [lo, hi] = std::minmax_element(counts.begin(), counts.end());
    StatusLbl->setText(QStringLiteral("Columns coloured by the %1 words of %2: fewest %3 (green), most %4 (red)")
                           .arg(lines.size())
                           .arg(QFileInfo(listFile).fileName())
                           .arg(*lo)
                           .arg(*hi));
  }
}

void TForm5::ShowGraphFrmBtnClick() {
  TGraphFrm* g = GraphWindow(this, m_GraphFrm);
  // GraphWindow may return a window used before, so both names are written on each click: the
  // documents name is emptied and the words name is set to the file of now.
  g->m_TmpFileThetaSortName.clear();
  g->m_TmpFilePhiSortName = m_TmpFilePhiSortName.empty() ? fgDataGrid->DataFileName() : m_TmpFilePhiSortName;
  g->SetDateFieldVisible(false);
  ShowGraphWindow(g);
}

// ---- the sorted-documents window ---------------------------------------------------------

void TForm4::BuildTopicSentiment(QVBoxLayout* layout) {
  // Builds the summary panel once and leaves it hidden; ShowTopicSentiment reveals it and
  // ClearTopicSentiment hides it again. The grid and the button are children of the group box and
  // the box is a child of the window, so Qt frees them all.
  TopicSentGb = new QGroupBox(QStringLiteral("Topic sentiment"), this);
  TopicSentGb->setObjectName(QStringLiteral("TopicSentGb"));
  TopicSentGrid = new QTableWidget(0, 4, TopicSentGb);
  TopicSentGrid->setObjectName(QStringLiteral("TopicSentGrid"));
  TopicSentGrid->setHorizontalHeaderLabels(
      {QStringLiteral("Topic"), QStringLiteral("Positive"), QStringLiteral("Negative"), QStringLiteral("Documents")});
  TopicSentGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  TopicSentGrid->verticalHeader()->hide();
  TopicSentGrid->setMaximumHeight(150);
  TopicSentGrid->setToolTip(
      QStringLiteral("The probability-weighted means of the positive and negative scores of each topic's documents"));
  TopicSentSaveBtn = new QPushButton(QStringLiteral("Topic sentiment to CSV..."), TopicSentGb);
  TopicSentSaveBtn->setObjectName(QStringLiteral("TopicSentSaveBtn"));
  auto* row = new QHBoxLayout(TopicSentGb);
  row->addWidget(TopicSentGrid, 1);
  row->addWidget(TopicSentSaveBtn, 0, Qt::AlignTop);
  layout->addWidget(TopicSentGb);
  TopicSentGb->hide();
  connect(TopicSentSaveBtn, &QPushButton::clicked, this, &TForm4::TopicSentSaveBtnClick);
}

// Empties the data together with the table, so TopicSentSaveBtnClick cannot export a summary that
// is no longer displayed. The pointer tests cover a call made while the widgets do not exist.
void TForm4::ClearTopicSentiment() {
  m_topicSent.clear();
  if (TopicSentGrid) TopicSentGrid->setRowCount(0);
  if (TopicSentGb) TopicSentGb->hide();
}

void TForm4::ShowTopicSentiment() {
  const std::string file = m_TmpFileThetaSortName.empty() ? fgDataGrid->DataFileName() : m_TmpFileThetaSortName;
  std::string error;
  // The scores are read back from the sorted file, not taken from the pass result. On failure the
  // panel is cleared, so no partly filled or older summary remains, and the error replaces the
  // status line that ReportPass wrote.
  if (!ReadTopicSentiment(file, -1, m_topicSent, error)) {
    ClearTopicSentiment();
    StatusLbl->setText(QString::fromStdString(error));
    return;
  }
  // The rows must exist before setItem is called for them. The table owns its items and deletes
  // the one a new item replaces, so repeated calls do not pile up items.
  TopicSentGrid->setRowCount(static_cast<int>(m_topicSent.size()));
  for (int i = 0; i < static_cast<int>(m_topicSent.size()); ++i) {
    const TopicSentiment& t = m_topicSent[static_cast<size_t>(i)];
    // The order of the four texts must match the header labels set in BuildTopicSentiment.
    const QString cells[4] = {QString::number(t.topic), QString::fromStdString(FormatTopicScore(t.positive)),
                              QString::fromStdString(FormatTopicScore(t.negative)), QString::number(t.documents)};
    for (int c = 0; c < 4; ++c) {
      auto* item = new QTableWidgetItem(cells[c]);
      item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      TopicSentGrid->setItem(i, c, item);
    }
  }
  TopicSentGb->show();
}

void TForm4::SentAnalysisBtnClick() {
  if (m_bSentOK) {
    AlreadyDone(this);
    return;
  }
  const std::string dict = DictionaryOrWarn(this);
  if (dict.empty()) return;
  const std::string file = m_TmpFileThetaSortName.empty() ? fgDataGrid->DataFileName() : m_TmpFileThetaSortName;
  if (file.empty()) {
    StatusLbl->setText(QStringLiteral("Nothing to score: sort the documents first."));
    return;
  }
  // Without a main window the corpus name is empty, and the pass receives it like that.
  const std::string corpus = MainFrm() ? MainFrm()->m_CurrLDABinFile : std::string();
  const SentimentPassResult r = RunPassBehindWaitDialog(
      fgDataGrid, dict,
      [&](const TSentimentDictionary& d, IProgress& p) { return AddDocumentSentiment(file, d, corpus, &p); },
      [&] { BindFile(file); });
  // ReportPass is also true for a file that was scored earlier, so the topic summary appears in
  // that case too, without a second pass.
  if (!ReportPass(this, StatusLbl, r, file, "with a score")) return;
  m_bSentOK = true;
  ShowTopicSentiment();
}

void TForm4::TopicSentSaveBtnClick() {
  // m_topicSent is filled only by ShowTopicSentiment, so this holds until a pass has succeeded,
  // and again after ClearTopicSentiment.
  if (m_topicSent.empty()) {
    StatusLbl->setText(QStringLiteral("No topic sentiment yet: press \"Sent analysis\" first."));
    return;
  }
  const QString file = ResultDialogs().save(this);
  if (file.isEmpty()) return;
  std::string error;
  if (!WriteTopicSentimentCsv(file.toUtf8().toStdString(), m_topicSent, error)) {
    ResultDialogs().message(this, QMessageBox::Critical, QStringLiteral("Error"), QString::fromStdString(error));
    return;
  }
  const QString done = QStringLiteral("Saved the sentiment of %1 topics to %2").arg(m_topicSent.size()).arg(file);
  StatusLbl->setText(done);
  WriteLog(done.toStdString());
}

void TForm4::sBitBtn1Click() {
  TGraphFrm* g = GraphWindow(this, m_GraphFrm);
  g->m_TmpFilePhiSortName.clear();
  g->m_TmpFileThetaSortName = m_TmpFileThetaSortName.empty() ? fgDataGrid->DataFileName() : m_TmpFileThetaSortName;
  // The date field is chosen here unless the model knows it (an ARTM run with a
  // date modality); before any corpus is loaded it is not known either.
  TMainFrm* frm = MainFrm();
  // A date column of 3 hides the list, a value of 0 shows it, and so does the lack of a main
  // window.
  g->SetDateFieldVisible(!frm || frm->CurrLDADateCol() <= 0);
  ShowGraphWindow(g);
}

}  // namespace vardex
