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

#include "gui/result_windows/file_name_edit.h"
#include "gui/result_windows/timeline_window.h"
#include "gui/shell/main_frm.h"
#include "gui/shell/notify_bridge.h"
#include "gui/shell/wait_frm.h"
#include "gui/widgets/fast_grid.h"
#include "platform/log.h"
#include "results/sorted_cell.h"
#include "results/words_docs_export.h"

namespace vardex {

namespace {
QPushButton* MakeButton(const char* name, const QString& caption, QWidget* parent) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(QString::fromLatin1(name));
  return b;
}
}  // namespace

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
  Button_non_lem_doc_save = MakeButton("Button_non_lem_doc_save", QStringLiteral("Met. data - prob"), this);
  AvgDistBtn = MakeButton("AvgDistBtn", QStringLiteral("word-doc data"), this);
  doc_topic_distr = MakeButton("doc_topic_distr", QStringLiteral("Topic Distribution"), this);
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
  fields->setColumnStretch(4, 1);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {CSV_text_prob, button_matrix_XLS, SentAnalysisBtn, sBitBtn1, Button_non_lem_doc_save,
                         AvgDistBtn, doc_topic_distr})
    buttons->addWidget(b);
  buttons->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(fgDataGrid, 3);
  layout->addWidget(OrigTextMemo, 1);
  layout->addLayout(fields);
  layout->addLayout(buttons);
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
}

TTopDocumentsWindow::~TTopDocumentsWindow() {
  if (m_WordsDocsExport) {
    // A running export finishes its file; nothing reports it any more.
    m_WordsDocsExport->OnProgress = nullptr;
    m_WordsDocsExport->OnTerminate = nullptr;
    m_WordsDocsExport->WaitFor();
  }
}

bool TTopDocumentsWindow::BindFile(const std::string& fileName) {
  m_PrevCol = -1;
  m_PrevRow = -1;
  OrigTextMemo->clear();
  ClearTopicSentiment();
  return TSortedResultWindow::BindFile(fileName);
}

void TTopDocumentsWindow::fgDataGridSelChanged() {
  const QPoint cell = fgDataGrid->FocusedCell();
  if (cell.y() == m_PrevRow && cell.x() == m_PrevCol) return;
  m_PrevRow = cell.y();
  m_PrevCol = cell.x();
  // The cell's text outlives the views into it.
  const std::string value = fgDataGrid->GetDataVisible(cell.x(), cell.y());
  const SortedCell sc = SplitSortedCell(value);
  int d = 0;
  const bool document = sc.hasColon && !sc.label.empty() && ParseDocNumber(sc.label, d);
  ShowOrigText(OrigTextMemo, document ? d - 1 : -1);
}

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
  QPointer<TTopDocumentsWindow> self(this);
  m_WordsDocsExport->OnProgress = [self](TWordsDocsExport*, int percent) {
    PostToGuiThread([self, percent] {
      if (self && self->m_WordsDocsExport)
        if (TWaitFrm* w = WaitFrm()) w->SetPosition(percent);
    });
  };
  m_WordsDocsExport->OnTerminate = [self](TWordsDocsExport*) {
    PostToGuiThread([self] {
      if (self) self->WordsDocsEnded();
    });
  };
  TWaitFrm* wait = OpenWaitDialog(QStringLiteral("\r\nSaving data to csv file..."), 100);
  // The worker runs for long on a large corpus: the dialog's stop button
  // ends it (nothing is written then).
  if (wait) {
    wait->ShowStopButton();
    connect(wait, &TWaitFrm::stopClicked, this, [self] {
      if (self && self->m_WordsDocsExport) self->m_WordsDocsExport->Stop();
    });
  }
  m_WordsDocsExport->Start();
}

void TTopDocumentsWindow::WordsDocsEnded() {
  if (!m_WordsDocsExport) return;
  std::unique_ptr<TWordsDocsExport> worker = std::move(m_WordsDocsExport);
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
  connect(TopicSentSaveBtn, &QPushButton::clicked, this, &TTopDocumentsWindow::TopicSentSaveBtnClick);
}

void TTopDocumentsWindow::ClearTopicSentiment() {
  m_topicSent.clear();
  if (TopicSentGrid) TopicSentGrid->setRowCount(0);
  if (TopicSentGb) TopicSentGb->hide();
}

void TTopDocumentsWindow::ShowTopicSentiment() {
  std::string error;
  if (!ReadTopicSentiment(SortedFile(), -1, m_topicSent, error)) {
    ClearTopicSentiment();
    SetStatus(QString::fromStdString(error));
    return;
  }
  TopicSentGrid->setRowCount(static_cast<int>(m_topicSent.size()));
  for (int i = 0; i < static_cast<int>(m_topicSent.size()); ++i) {
    const TopicSentiment& t = m_topicSent[static_cast<size_t>(i)];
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

void TTopDocumentsWindow::SentAnalysisBtnClick() {
  const std::string corpus = CurrentCorpus();
  const bool scored =
      RunSentimentCommand(QStringLiteral("Nothing to score: sort the documents first."), "with a score",
                          [&corpus](const std::string& file, const TSentimentDictionary& d, IProgress& p) {
                            return AddDocumentSentiment(file, d, corpus, &p);
                          });
  if (scored) ShowTopicSentiment();
}

void TTopDocumentsWindow::TopicSentSaveBtnClick() {
  if (m_topicSent.empty()) {
    SetStatus(QStringLiteral("No topic sentiment yet: press \"Sent analysis\" first."));
    return;
  }
  const QString file = AskExportFile();
  if (file.isEmpty()) return;
  std::string error;
  if (!WriteTopicSentimentCsv(file.toUtf8().toStdString(), m_topicSent, error)) {
    Message(QMessageBox::Critical, QStringLiteral("Error"), QString::fromStdString(error));
    return;
  }
  const QString done = QStringLiteral("Saved the sentiment of %1 topics to %2").arg(m_topicSent.size()).arg(file);
  SetStatus(done);
  WriteLog(done.toStdString());
}

void TTopDocumentsWindow::sBitBtn1Click() {
  TTimelineWindow* g = OpenTimelineWindow();
  // The date field is chosen here unless the model knows it (an ARTM run with a
  // date modality); before any corpus is loaded it is not known either.
  TMainFrm* frm = MainFrm();
  g->ShowDocumentsOf(SortedFile(), !frm || frm->CurrLDADateCol() <= 0);
  ShowTimelineWindow(g);
}

}  // namespace vardex
