/*
 * Builds the documents window around the sorted grid and runs what can be started from it: showing
 * the focused document's text, exporting, scoring sentiment and opening the period and timeline
 * views. The layout exports run inside their click handler, while the word-document export runs in
 * a worker whose callbacks are posted to the GUI thread and whose result WordsDocsEnded collects.
 * The topic polarity rows in m_topicSent are shared state: ShowTopicSentiment fills them, the two
 * polarity CSV buttons refuse to work while they are empty, and BindFile drops them because they
 * belong to the file shown before.
 */
#include "gui/result_windows/top_documents_window.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "analysis/topic_labels.h"
#include "gui/result_windows/crosstab_window.h"
#include "gui/result_windows/file_name_edit.h"
#include "gui/result_windows/result_windows.h"
#include "gui/result_windows/timeline_window.h"
#include "gui/shell/main_frm.h"
#include "gui/shell/notify_bridge.h"
#include "gui/shell/wait_dialog_progress.h"
#include "gui/shell/wait_dialog_scope.h"
#include "gui/shell/wait_frm.h"
#include "gui/widgets/fast_grid.h"
#include "platform/log.h"
#include "results/corpus_polarity.h"
#include "results/document_polarity_table.h"
#include "results/sentiment_modifiers.h"
#include "results/sorted_cell.h"
#include "results/words_docs_export.h"

namespace vardex {

namespace {

// A cell of the topic sentiment table that sorts by its number, not its text.
class TNumberItem final : public QTableWidgetItem {
public:
  // Text and sort key are kept apart: the text is what the user reads, while the full double goes
  // to Qt::UserRole, so formatting loses nothing for sorting.
  TNumberItem(const QString& text, double value) : QTableWidgetItem(text) { setData(Qt::UserRole, value); }
  // QTableWidget sorts its rows through this operator. Compared as text, topic 10 would come
  // before topic 2; compared as numbers, 2 comes first. A cell without a number under Qt::UserRole
  // would count as 0, so the cells of a sortable column should all be of this class.
  bool operator<(const QTableWidgetItem& other) const override {
    return data(Qt::UserRole).toDouble() < other.data(Qt::UserRole).toDouble();
  }
};

// The parent owns the button, so the window keeps a plain pointer and does not delete it. The
// object name lets findChild() or a style sheet address it.
QPushButton* MakeButton(const char* name, const QString& caption, QWidget* parent) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(QString::fromLatin1(name));
  return b;
}
}  // namespace

// Creates the controls, lays them out, then connects them. fgDataGrid comes from the base class
// and must exist before this body runs. The widgets are children of the window and are deleted
// with it.
TTopDocumentsWindow::TTopDocumentsWindow(QWidget* parent)
    : TSortedResultWindow("Form4", kCaption, 900, 650, 110, parent) {
  OrigTextMemo = MakeOrigTextMemo();
  document_number_export_edit_sorted = MakeEdit("document_number_export_edit_sorted", QStringLiteral("100"));
  doc_bound_prob = MakeEdit("doc_bound_prob", RegionalNumber("0,001"));
  words_sFilenameEdit1 = new TFileNameEdit(QStringLiteral("words_sFilenameEdit1"), QStringLiteral("Word list"), this);
  document_FilenameEdit1 =
      new TFileNameEdit(QStringLiteral("document_FilenameEdit1"), QStringLiteral("Topic list"), this);
  CSV_text_prob = MakeButton("CSV_text_prob", QStringLiteral("Text - prob"), this);
  button_matrix_XLS = MakeButton("button_matrix_XLS", QStringLiteral("Doc ID - prob"), this);
  SentAnalysisBtn = MakeButton("SentAnalysisBtn", QStringLiteral("Sent analysis"), this);
  sBitBtn1 = MakeButton("sBitBtn1", QStringLiteral("Graphics..."), this);
  CrosstabBtn = MakeButton("CrosstabBtn", QStringLiteral("Topics by period..."), this);
  CrosstabBtn->setToolTip(
      QStringLiteral("Every topic's mass, documents and mean polarity by period of the documents' dates and by a "
                     "metadata field, as a table and a heat map"));
  Button_non_lem_doc_save = MakeButton("Button_non_lem_doc_save", QStringLiteral("Met. data - prob"), this);
  AvgDistBtn = MakeButton("AvgDistBtn", QStringLiteral("word-doc data"), this);
  doc_topic_distr = MakeButton("doc_topic_distr", QStringLiteral("Topic Distribution"), this);
  // Hidden but still laid out and connected below. An explicitly hidden widget takes no room in a
  // layout and stays hidden when the window is shown, so a call to show() would be enough to offer
  // its command.
  for (QPushButton* b : {Button_non_lem_doc_save, AvgDistBtn, doc_topic_distr}) b->hide();
  StatusLbl = MakeStatusLabel();

  auto* fields = new QGridLayout;
  auto* countLabel = new QLabel(QStringLiteral("Number of documents for export:"), this);
  countLabel->setBuddy(document_number_export_edit_sorted);
  auto* boundLabel = new QLabel(QStringLiteral("Boundary for probability:"), this);
  boundLabel->setBuddy(doc_bound_prob);
  fields->addWidget(countLabel, 0, 0);
  fields->addWidget(document_number_export_edit_sorted, 0, 1);
  fields->addWidget(boundLabel, 0, 2);
  fields->addWidget(doc_bound_prob, 0, 3);
  auto* wLabel = new QLabel(QStringLiteral("W_list:"), this);
  wLabel->setBuddy(words_sFilenameEdit1->Edit());
  auto* dLabel = new QLabel(QStringLiteral("D_list:"), this);
  dLabel->setBuddy(document_FilenameEdit1->Edit());
  fields->addWidget(wLabel, 1, 0);
  fields->addWidget(words_sFilenameEdit1, 1, 1);
  fields->addWidget(dLabel, 1, 2);
  fields->addWidget(document_FilenameEdit1, 1, 3);
  // Column 4 holds no widget. As the one column with a stretch it takes the spare width and keeps
  // the four used columns together at the left.
  fields->setColumnStretch(4, 1);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {CSV_text_prob, button_matrix_XLS, SentAnalysisBtn, sBitBtn1, CrosstabBtn,
                         Button_non_lem_doc_save, AvgDistBtn, doc_topic_distr})
    buttons->addWidget(b);
  buttons->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  // The grid and the text share the height left by the other rows about 3 to 1: of 400 pixels the
  // grid gets roughly 300 and the text 100.
  layout->addWidget(fgDataGrid, 3);
  layout->addWidget(OrigTextMemo, 1);
  layout->addLayout(fields);
  layout->addLayout(buttons);
  // Called at this point because it appends the sentiment group to the layout: the group then sits
  // between the buttons and the status label.
  BuildTopicSentiment(layout);
  layout->addWidget(StatusLbl);

  connect(fgDataGrid, &TFastGrid::OnSelChanged, this, &TTopDocumentsWindow::fgDataGridSelChanged);
  connect(CSV_text_prob, &QPushButton::clicked, this, &TTopDocumentsWindow::CSV_text_probClick);
  connect(button_matrix_XLS, &QPushButton::clicked, this, &TTopDocumentsWindow::button_matrix_XLSClick);
  connect(Button_non_lem_doc_save, &QPushButton::clicked, this, &TTopDocumentsWindow::Button_non_lem_doc_saveClick);
  connect(AvgDistBtn, &QPushButton::clicked, this, &TTopDocumentsWindow::AvgDistBtnClick);
  connect(doc_topic_distr, &QPushButton::clicked, this, &TTopDocumentsWindow::doc_topic_distrClick);
  connect(SentAnalysisBtn, &QPushButton::clicked, this, &TTopDocumentsWindow::SentAnalysisBtnClick);
  connect(sBitBtn1, &QPushButton::clicked, this, &TTopDocumentsWindow::sBitBtn1Click);
  connect(CrosstabBtn, &QPushButton::clicked, this, &TTopDocumentsWindow::CrosstabBtnClick);
}

TTopDocumentsWindow::~TTopDocumentsWindow() {
  if (m_WordsDocsExport) {
    // A running export finishes its file; nothing reports it any more.
    m_WordsDocsExport->OnProgress = nullptr;
    m_WordsDocsExport->OnTerminate = nullptr;
    // Blocks the GUI thread until the worker has ended, so the unique_ptr does not destroy a
    // worker that is still running. Closing the window for good can therefore take as long as the
    // rest of the export.
    m_WordsDocsExport->WaitFor();
  }
}

// Resetting the remembered cell to -1, -1 makes the first focus in the new file count as a change,
// even when it falls on the same column and row as the last one in the old file. Text and summary
// are cleared before the base class binds, so nothing of the old file stays on show if the binding
// returns false.
bool TTopDocumentsWindow::BindFile(const std::string& fileName) {
  m_PrevCol = -1;
  m_PrevRow = -1;
  OrigTextMemo->clear();
  ClearTopicSentiment();
  return TSortedResultWindow::BindFile(fileName);
}

// Shows the original text of the document in the focused cell. The grid can report a selection
// change while the focus stays where it was; the comparison with the remembered cell avoids
// loading the same text again.
void TTopDocumentsWindow::fgDataGridSelChanged() {
  const QPoint cell = fgDataGrid->FocusedCell();
  if (cell.y() == m_PrevRow && cell.x() == m_PrevCol) return;
  m_PrevRow = cell.y();
  m_PrevCol = cell.x();
  // The cell's text outlives the views into it.
  const std::string value = fgDataGrid->GetDataVisible(cell.x(), cell.y());
  const SortedCell sc = SplitSortedCell(value);
  int d = 0;
  // Document numbers in the cells start at 1, ShowOrigText counts from 0: "12:0.034" has the label
  // "12", gives d = 12 and asks for document 11. A cell without a colon, with an empty label or
  // with a label that is no number asks for -1, meaning no document.
  const bool document = sc.hasColon && !sc.label.empty() && ParseDocNumber(sc.label, d);
  ShowOrigText(OrigTextMemo, document ? d - 1 : -1);
}

// Common body of the three layout exports, which differ only in the layout and in whether the
// corpus name goes along. Both edits are read before the file dialog opens, so an unusable number
// ends the command before the user has to pick a file. An empty file name means the dialog was
// cancelled.
void TTopDocumentsWindow::ExportDocuments(ExportLayout layout, bool withCorpus) {
  int n = 0;
  double bound = 0;
  if (!ReadExportRows(fgDataGrid, document_number_export_edit_sorted, n)) return;
  if (!ReadDouble(doc_bound_prob, bound)) return;
  const QString file = AskExportFile();
  if (file.isEmpty()) return;
  ExportShown(fgDataGrid, file, withCorpus ? CurrentCorpus() : std::string(), n, layout, bound);
}

void TTopDocumentsWindow::CSV_text_probClick() { ExportDocuments(ExportLayout::SortedThetaTexts, true); }
void TTopDocumentsWindow::button_matrix_XLSClick() { ExportDocuments(ExportLayout::SortedThetaNumbers, false); }
void TTopDocumentsWindow::Button_non_lem_doc_saveClick() { ExportDocuments(ExportLayout::SortedThetaMetadata, true); }

// Starts the word-document export and returns while it runs. A set m_WordsDocsExport is the mark
// of a running export; WordsDocsEnded empties it again. The worker gets its whole input through
// the constructor, so later changes to the edits do not affect an export under way.
void TTopDocumentsWindow::AvgDistBtnClick() {
  if (m_WordsDocsExport) return;  // one export at a time
  int n = 0;
  double bound = 0;
  if (!ReadExportRows(fgDataGrid, document_number_export_edit_sorted, n)) return;
  if (!ReadDouble(doc_bound_prob, bound)) return;
  const QString words = words_sFilenameEdit1->text();
  const QString topics = document_FilenameEdit1->text();
  if (words.isEmpty() || topics.isEmpty()) {
    Message(QMessageBox::Warning, QStringLiteral("Warning"),
            QStringLiteral("Choose the word list (W_list) and the topic list (D_list) first."));
    return;
  }
  const QString file = AskExportFile();
  if (file.isEmpty()) return;
  const std::string theta = SortedFile();
  m_WordsDocsExport =
      std::make_unique<TWordsDocsExport>(file.toUtf8().toStdString(), theta, CurrentCorpus(),
                                         topics.toUtf8().toStdString(), words.toUtf8().toStdString(), n, bound);
  // The callbacks hold a QPointer rather than this: a call posted to the GUI thread can come up
  // after the window is gone, and the pointer is null by then.
  QPointer<TTopDocumentsWindow> self(this);
  // The worker is tested inside the posted call, not before posting. A late percentage that
  // arrives after WordsDocsEnded would otherwise move the bar of a wait dialog opened for another
  // job.
  m_WordsDocsExport->OnProgress = [self](TWordsDocsExport*, int percent) {
    PostToGuiThread([self, percent] {
      if (self && self->m_WordsDocsExport)
        if (TWaitFrm* w = WaitFrm()) w->SetPosition(percent);
    });
  };
  // WordsDocsEnded must run on the GUI thread: it waits for the worker and destroys it, which the
  // worker cannot do from within its own callback.
  m_WordsDocsExport->OnTerminate = [self](TWordsDocsExport*) {
    PostToGuiThread([self] {
      if (self) self->WordsDocsEnded();
    });
  };
  TWaitFrm* wait = OpenWaitDialog(QStringLiteral("\r\nSaving data to csv file..."), 100);
  // The worker runs for long on a large corpus: the dialog's stop button
  // ends it (nothing is written then).
  if (wait) {
    // Without a dialog the export runs all the same, only without a stop button. Stop() is just a
    // request; the dialog is closed and the outcome reported in WordsDocsEnded.
    wait->ShowStopButton();
    connect(wait, &TWaitFrm::stopClicked, this, [self] {
      if (self && self->m_WordsDocsExport) self->m_WordsDocsExport->Stop();
    });
  }
  // Started last, so that the callbacks and the dialog are in place before the first progress or
  // the end can be reported.
  m_WordsDocsExport->Start();
}

// Collects the outcome of the worker on the GUI thread. Stopped() is asked before Ok(), so that an
// export the user ended is noted in the status label and not shown as an error.
void TTopDocumentsWindow::WordsDocsEnded() {
  if (!m_WordsDocsExport) return;
  // Taking the worker out of the member first makes WordsDocsExportRunning() false and allows the
  // next export, even while the message box below is open. The local pointer destroys the worker
  // on whichever return is taken.
  std::unique_ptr<TWordsDocsExport> worker = std::move(m_WordsDocsExport);
  // The end is announced by the worker itself, so its thread may still be finishing; the results
  // are read after it is really over.
  worker->WaitFor();
  CloseWaitDialog();
  if (worker->Stopped()) {
    SetStatus(QStringLiteral("Export stopped: nothing was written"));
    WriteLog("Word-document export stopped");
    return;
  }
  if (!worker->Ok()) {
    WriteLog("Word-document export failed: " + worker->Error());
    Message(QMessageBox::Critical, QStringLiteral("Error"), QString::fromStdString(worker->Error()));
    return;
  }
  const QString done = QStringLiteral("Saved %1 word lines to %2")
                           .arg(worker->LinesWritten())
                           .arg(QString::fromStdString(worker->OutFileName()));
  SetStatus(done);
  WriteLog(done.toStdString());
}

void TTopDocumentsWindow::doc_topic_distrClick() {
  ShowTopicDistribution(QStringLiteral("Topic distribution according to documents"));
}

// ---- the sentiment pass and the timeline -------------------------------------------------

void TTopDocumentsWindow::BuildTopicSentiment(QVBoxLayout* layout) {
  // Built once and hidden at the end of this method; ShowTopicSentiment fills and shows the group,
  // ClearTopicSentiment hides it again.
  TopicSentGb = new QGroupBox(QStringLiteral("Topic sentiment"), this);
  TopicSentGb->setObjectName(QStringLiteral("TopicSentGb"));
  TopicSentGrid = new QTableWidget(0, 6, TopicSentGb);
  TopicSentGrid->setObjectName(QStringLiteral("TopicSentGrid"));
  TopicSentGrid->setHorizontalHeaderLabels({QStringLiteral("Topic"), QStringLiteral("Polarity"), QStringLiteral("Low"),
                                            QStringLiteral("High"), QStringLiteral("Coverage"),
                                            QStringLiteral("Documents")});
  TopicSentGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  TopicSentGrid->verticalHeader()->hide();
  TopicSentGrid->setMaximumHeight(150);
  // In topic order until the user clicks a header.
  TopicSentGrid->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
  TopicSentGrid->setSortingEnabled(true);
  TopicSentGrid->setToolTip(
      QStringLiteral("Polarity: the probability-weighted mean of the documents' polarity (P - N) / (P + N) of their "
                     "dictionary words' strengths, negations flipping a word; Low, High: its bootstrap 95 % interval "
                     "(%1 resamples); Coverage: the mean share of dictionary words; Documents: how many documents the "
                     "mean rests on")
          .arg(kDefaultBootstrapResamples));
  TopicSentSaveBtn = new QPushButton(QStringLiteral("Topic sentiment to CSV..."), TopicSentGb);
  TopicSentSaveBtn->setObjectName(QStringLiteral("TopicSentSaveBtn"));
  DocPolaritySaveBtn = new QPushButton(QStringLiteral("Documents' polarity to CSV..."), TopicSentGb);
  DocPolaritySaveBtn->setObjectName(QStringLiteral("DocPolaritySaveBtn"));
  DocPolaritySaveBtn->setToolTip(
      QStringLiteral("Every document of the corpus: its positive, negative and negated dictionary words, its lemmas, "
                     "polarity and coverage"));
  auto* side = new QVBoxLayout;
  side->addWidget(TopicSentSaveBtn);
  side->addWidget(DocPolaritySaveBtn);
  side->addStretch(1);
  auto* row = new QHBoxLayout(TopicSentGb);
  row->addWidget(TopicSentGrid, 1);
  row->addLayout(side);
  layout->addWidget(TopicSentGb);
  TopicSentGb->hide();
  connect(TopicSentSaveBtn, &QPushButton::clicked, this, &TTopDocumentsWindow::TopicSentSaveBtnClick);
  connect(DocPolaritySaveBtn, &QPushButton::clicked, this, &TTopDocumentsWindow::DocPolaritySaveBtnClick);
}

// Puts the summary back to the state before any scoring; with m_topicSent empty the two CSV
// buttons only give a hint. The pointer tests allow a call before BuildTopicSentiment has made the
// widgets.
void TTopDocumentsWindow::ClearTopicSentiment() {
  m_topicSent.clear();
  if (TopicSentGrid) TopicSentGrid->setRowCount(0);
  if (TopicSentGb) TopicSentGb->hide();
}

// Computes the polarity per topic and fills the table. The steps hang on ok: dictionary,
// modifiers, corpus, then the sorted file. The first one to fail skips the rest and leaves its
// text in error, so one branch below handles every failure.
void TTopDocumentsWindow::ShowTopicSentiment() {
  const TMainFrm* frm = MainFrm();
  const std::string dictFile = frm ? frm->SentDicFileName() : std::string();
  TSentimentDictionary dict;
  TSentimentModifiers mods;
  std::string error;
  bool ok = dict.Load(dictFile, error) && mods.LoadDefault(error);
  if (ok) {
    // Set between the two steps that depend on it: after LoadDefault(), which fills mods, and
    // before the corpus is built with mods.
    mods.window = NegationWindowSetting();
    TCorpusPolarity corpus(dict, mods);
    ok = corpus.Open(CurrentCorpus(), error);
    if (ok) {
      // The scope ends with the reading, so the wait dialog does not cover the table or the error
      // text that follows.
      WaitDialogScope wait(QStringLiteral("\r\nTopic polarity..."));
      WaitDialogProgress progress;
      TopicPolarityRequest rq;
      rq.sortedTheta = SortedFile();
      ok = ReadTopicPolarity(rq, corpus, m_topicSent, error, &progress);
    }
  }
  if (!ok) {
    // A failed read may have left some rows in m_topicSent. Clearing them keeps the CSV buttons
    // from saving an incomplete summary.
    ClearTopicSentiment();
    SetStatus(QString::fromStdString(error));
    return;
  }
  // With sorting on, setting the cell of the sort column can move its row at once, and the
  // remaining cells of that topic would land in another topic's row.
  TopicSentGrid->setSortingEnabled(false);
  TopicSentGrid->setRowCount(static_cast<int>(m_topicSent.size()));
  for (int i = 0; i < static_cast<int>(m_topicSent.size()); ++i) {
    const TopicPolarity& t = m_topicSent[static_cast<size_t>(i)];
    // The order must match the header labels set in BuildTopicSentiment, as the index c is used as
    // the table column.
    const double values[6] = {static_cast<double>(t.topic),    t.polarity, t.low, t.high, t.coverage,
                              static_cast<double>(t.documents)};
    for (int c = 0; c < 6; ++c) {
      // Columns 0 and 5, topic and documents, are whole numbers and are shown without decimals;
      // the four between go through FormatPolarity. The sort key is the unformatted value in both
      // cases, so cells that look equal still sort by their true values.
      const bool whole = c == 0 || c == 5;
      auto* item = new TNumberItem(
          whole ? QString::number(static_cast<int>(values[c])) : QString::fromStdString(FormatPolarity(values[c])),
          values[c]);
      item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      TopicSentGrid->setItem(i, c, item);
    }
  }
  // Turning sorting on sorts at once by the header's current column and direction, so the order
  // the user chose survives a new scoring.
  TopicSentGrid->setSortingEnabled(true);
  TopicSentGb->show();
}

// Works in two passes: the first adds a score to the documents of the sorted file, the second
// reads the topic summary and runs only if the first succeeded. The lambda borrows the local
// corpus name by reference, so RunSentimentCommand has to call it before returning and must not
// keep it.
void TTopDocumentsWindow::SentAnalysisBtnClick() {
  const std::string corpus = CurrentCorpus();
  const bool scored =
      RunSentimentCommand(QStringLiteral("Nothing to score: sort the documents first."), "with a score",
                          [&corpus](const std::string& file, const TSentimentDictionary& d, IProgress& p) {
                            return AddDocumentSentiment(file, d, corpus, &p);
                          });
  if (scored) ShowTopicSentiment();
}

// Saves the rows already computed, without reading the corpus again. It passes m_topicSent, not
// the table, so sorting the table by a header does not change the file.
void TTopDocumentsWindow::TopicSentSaveBtnClick() {
  if (m_topicSent.empty()) {
    SetStatus(QStringLiteral("No topic sentiment yet: press \"Sent analysis\" first."));
    return;
  }
  const QString file = AskExportFile();
  if (file.isEmpty()) return;
  std::string error;
  if (!WriteTopicPolarityCsv(file.toUtf8().toStdString(), m_topicSent, error)) {
    Message(QMessageBox::Critical, QStringLiteral("Error"), QString::fromStdString(error));
    return;
  }
  const QString done = QStringLiteral("Saved the sentiment of %1 topics to %2").arg(m_topicSent.size()).arg(file);
  SetStatus(done);
  WriteLog(done.toStdString());
}

// Computes the polarity of the documents afresh; m_topicSent serves here only as the sign that a
// scoring has been done. The dictionary and the negation window are read again, so a setting
// changed since the scoring affects this file but not the table on show.
void TTopDocumentsWindow::DocPolaritySaveBtnClick() {
  if (m_topicSent.empty()) {
    SetStatus(QStringLiteral("No polarity yet: press \"Sent analysis\" first."));
    return;
  }
  const QString file = AskExportFile();
  if (file.isEmpty()) return;
  const TMainFrm* frm = MainFrm();
  TSentimentDictionary dict;
  TSentimentModifiers mods;
  DocumentPolarityTableResult r;
  // Loading errors are written straight into r.error. The writing step is then skipped and r.ok
  // keeps its initial value, which has to be false for the error to be reported below.
  if (dict.Load(frm ? frm->SentDicFileName() : std::string(), r.error) && mods.LoadDefault(r.error)) {
    mods.window = NegationWindowSetting();
    WaitDialogScope wait(QStringLiteral("\r\nDocuments' polarity..."));
    WaitDialogProgress progress;
    r = WriteDocumentPolarityCsv(file.toUtf8().toStdString(), CurrentCorpus(), dict, mods, &progress);
  }
  if (!r.ok) {
    SetStatus(QString::fromStdString(r.error));
    // A stop by the user comes back as an error with the text kStoppedText. It is shown in the
    // status label but needs no message box.
    if (r.error != kStoppedText)
      Message(QMessageBox::Critical, QStringLiteral("Error"), QString::fromStdString(r.error));
    return;
  }
  const QString done = QStringLiteral("Saved the polarity of %1 documents (%2 with dictionary words) to %3")
                           .arg(r.documents)
                           .arg(r.withWords)
                           .arg(file);
  SetStatus(done);
  WriteLog(done.toStdString());
}

void TTopDocumentsWindow::CrosstabBtnClick() {
  const std::string file = SortedFile();
  if (file.empty()) {
    SetStatus(QStringLiteral("Nothing to count: sort the documents first."));
    return;
  }
  TMainFrm* frm = MainFrm();
  if (!frm || !frm->ResultWindows()) return;
  std::vector<std::string> labels;
  // Labels are optional: without a Phi file the vector stays empty and the window opens all the
  // same. The column count serves as the number of topics, one column each.
  if (!frm->m_TmpFilePhiName.empty()) labels = ReadTopicLabelsFor(frm->m_TmpFilePhiName, fgDataGrid->ColCount());
  frm->ResultWindows()->Crosstab().ShowTableOf(file, CurrentCorpus(), std::move(labels));
}

void TTopDocumentsWindow::sBitBtn1Click() {
  TTimelineWindow* g = OpenTimelineWindow();
  // The date field is chosen here unless the model knows it (an ARTM run with a
  // date modality); before any corpus is loaded it is not known either.
  TMainFrm* frm = MainFrm();
  // The second argument is true without a main window or with a date column of 0 or less; a column
  // of 3 gives false.
  g->ShowDocumentsOf(SortedFile(), !frm || frm->CurrLDADateCol() <= 0);
  ShowTimelineWindow(g);
}

}  // namespace vardex
