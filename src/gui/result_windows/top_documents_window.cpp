#include "gui/result_windows/top_documents_window.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/log.h"
#include "gui/widgets/fast_grid.h"
#include "gui/shell/main_frm.h"
#include "gui/shell/notify_bridge.h"
#include "gui/result_windows/result_window_support.h"
#include "gui/result_windows/topic_label_tooltips.h"
#include "gui/result_windows/topic_chart_window.h"
#include "gui/shell/wait_frm.h"
#include "results/result_grid.h"
#include "results/sorted_cell.h"
#include "results/words_topics_dist.h"

namespace vardex {

TForm4* Form4 = nullptr;

namespace {
QPushButton* MakeButton(const char* name, const QString& caption, QWidget* parent) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(QString::fromLatin1(name));
  return b;
}
std::string CurrentCorpus() { return MainFrm() ? MainFrm()->m_CurrLDABinFile : std::string(); }
}  // namespace

TForm4::TForm4(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("Form4"));
  setWindowTitle(QString::fromLatin1(kCaption));
  resize(900, 650);

  fgDataGrid = new TFastGrid(this);
  fgDataGrid->setObjectName(QStringLiteral("fgDataGrid"));
  OrigTextMemo = new QPlainTextEdit(this);
  OrigTextMemo->setObjectName(QStringLiteral("OrigTextMemo"));
  OrigTextMemo->setReadOnly(true);
  document_number_export_edit_sorted = MakeEdit("document_number_export_edit_sorted", QStringLiteral("100"), this);
  doc_bound_prob = MakeEdit("doc_bound_prob", RegionalNumber("0,001"), this);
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
  StatusLbl = new QLabel(this);
  StatusLbl->setObjectName(QStringLiteral("StatusLbl"));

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

  connect(fgDataGrid, &TFastGrid::OnSelChanged, this, &TForm4::fgDataGridSelChanged);
  connect(CSV_text_prob, &QPushButton::clicked, this, &TForm4::CSV_text_probClick);
  connect(button_matrix_XLS, &QPushButton::clicked, this, &TForm4::button_matrix_XLSClick);
  connect(Button_non_lem_doc_save, &QPushButton::clicked, this, &TForm4::Button_non_lem_doc_saveClick);
  connect(AvgDistBtn, &QPushButton::clicked, this, &TForm4::AvgDistBtnClick);
  connect(doc_topic_distr, &QPushButton::clicked, this, &TForm4::doc_topic_distrClick);
  connect(SentAnalysisBtn, &QPushButton::clicked, this, &TForm4::SentAnalysisBtnClick);
  connect(sBitBtn1, &QPushButton::clicked, this, &TForm4::sBitBtn1Click);
  m_GraphFrm = nullptr;
  m_PrevCol = -1;
  m_PrevRow = -1;
  Form4 = this;
}

TForm4::~TForm4() {
  if (m_WordsTopicsDistToExcel) {
    // A running export finishes its file; nothing reports it any more.
    m_WordsTopicsDistToExcel->OnProgress = nullptr;
    m_WordsTopicsDistToExcel->OnTerminate = nullptr;
    m_WordsTopicsDistToExcel->WaitFor();
  }
  delete m_GraphFrm.data();
  if (Form4 == this) Form4 = nullptr;
}

bool TForm4::BindFile(const std::string& fileName) {
  m_PrevCol = -1;
  m_PrevRow = -1;
  OrigTextMemo->clear();
  ClearTopicSentiment();
  const bool ok = fgDataGrid->SetDataFile(fileName);
  InstallTopicLabelToolTips(fgDataGrid);  // column headers name their topics
  const auto headers = SortedHeaderTexts(fgDataGrid->ColCount());
  for (size_t c = 0; c < headers.size(); ++c) {
    fgDataGrid->SetHeaderText(static_cast<int>(c), headers[c]);
    fgDataGrid->setColumnWidth(static_cast<int>(c), 110);  // "label:probability" cells
  }
  return ok;
}

void TForm4::fgDataGridSelChanged() {
  const QPoint cell = fgDataGrid->FocusedCell();
  if (cell.y() == m_PrevRow && cell.x() == m_PrevCol) return;
  m_PrevRow = cell.y();
  m_PrevCol = cell.x();
  OrigTextMemo->clear();
  std::optional<QString> text;
  const std::string value = fgDataGrid->GetDataVisible(cell.x(), cell.y());
  const SortedCell sc = SplitSortedCell(value);
  int d = 0;
  if (sc.hasColon && !sc.label.empty() && ParseDocNumber(sc.label, d)) text = GetOrigText(d - 1);
  OrigTextMemo->setPlainText(text ? *text : kNoOrigText);
}

void TForm4::ExportDocuments(int mode, bool withCorpus) {
  const int visible = fgDataGrid->ShownRowCount();
  if (visible < 1) {
    StatusLbl->setText(QStringLiteral("Nothing to export: no rows are shown."));
    return;
  }
  int n = 0;
  double bound = 0;
  if (!ExportCount(this, document_number_export_edit_sorted, visible, false, n)) return;
  if (!EditDouble(this, doc_bound_prob, bound)) return;
  const QString file = ResultDialogs().save(this);
  if (file.isEmpty()) return;
  ExportGrid(this, fgDataGrid, file, withCorpus ? CurrentCorpus() : std::string(), n, mode, bound, StatusLbl);
}

void TForm4::CSV_text_probClick() { ExportDocuments(1, true); }
void TForm4::button_matrix_XLSClick() { ExportDocuments(3, false); }
void TForm4::Button_non_lem_doc_saveClick() { ExportDocuments(2, true); }

void TForm4::AvgDistBtnClick() {
  if (m_WordsTopicsDistToExcel) return;  // one export at a time
  const int visible = fgDataGrid->ShownRowCount();
  if (visible < 1) {
    StatusLbl->setText(QStringLiteral("Nothing to export: no rows are shown."));
    return;
  }
  int n = 0;
  double bound = 0;
  if (!ExportCount(this, document_number_export_edit_sorted, visible, false, n)) return;
  if (!EditDouble(this, doc_bound_prob, bound)) return;
  const QString words = words_sFilenameEdit1->text();
  const QString topics = document_FilenameEdit1->text();
  if (words.isEmpty() || topics.isEmpty()) {
    ResultDialogs().message(this, QMessageBox::Warning, QStringLiteral("Warning"),
                            QStringLiteral("Choose the word list (W_list) and the topic list (D_list) first."));
    return;
  }
  const QString file = ResultDialogs().save(this);
  if (file.isEmpty()) return;
  const std::string theta = m_TmpFileThetaSortName.empty() ? fgDataGrid->DataFileName() : m_TmpFileThetaSortName;
  m_WordsTopicsDistToExcel = std::make_unique<TWordsTopicsDistToExcel>(
      file.toUtf8().toStdString(), theta, CurrentCorpus(), topics.toUtf8().toStdString(),
      words.toUtf8().toStdString(), n, bound);
  QPointer<TForm4> self(this);
  m_WordsTopicsDistToExcel->OnProgress = [self](TWordsTopicsDistToExcel*, int percent) {
    PostToGuiThread([self, percent] {
      if (self && self->m_WordsTopicsDistToExcel)
        if (TWaitFrm* w = WaitFrm()) w->SetPosition(percent);
    });
  };
  m_WordsTopicsDistToExcel->OnTerminate = [self](TWordsTopicsDistToExcel*) {
    PostToGuiThread([self] {
      if (self) self->WordsDocsEnded();
    });
  };
  TWaitFrm* wait = OpenWaitDialog(QStringLiteral("\r\nSaving data to csv file..."), 100);
  // The worker runs for long on a large corpus: the dialog's stop button
  // ends it (nothing is written then).
  if (wait) {
    wait->ShowStopButton();
    connect(wait->StopBtn, &QPushButton::clicked, this, [self] {
      if (self && self->m_WordsTopicsDistToExcel) self->m_WordsTopicsDistToExcel->Stop();
    });
  }
  m_WordsTopicsDistToExcel->Start();
}

void TForm4::WordsDocsEnded() {
  if (!m_WordsTopicsDistToExcel) return;
  std::unique_ptr<TWordsTopicsDistToExcel> worker = std::move(m_WordsTopicsDistToExcel);
  worker->WaitFor();
  CloseWaitDialog();
  if (worker->Stopped()) {
    StatusLbl->setText(QStringLiteral("Export stopped: nothing was written"));
    WriteLog("Word-document export stopped");
    return;
  }
  if (!worker->Ok()) {
    WriteLog("Word-document export failed: " + worker->Error());
    ResultDialogs().message(this, QMessageBox::Critical, QStringLiteral("Error"), QString::fromStdString(worker->Error()));
    return;
  }
  const QString done = QStringLiteral("Saved %1 word lines to %2")
                           .arg(worker->LinesWritten())
                           .arg(QString::fromStdString(worker->OutFileName()));
  StatusLbl->setText(done);
  WriteLog(done.toStdString());
}

void TForm4::doc_topic_distrClick() {
  if (Form1) Form1->ClearSeries();
  if (Form1) Form1->setWindowTitle(QStringLiteral("Topic distribution according to documents"));
  ExportGrid(this, fgDataGrid, {}, {}, 0, -2, 0, StatusLbl);
  if (Form1) Form1->show();
}

void TForm4::closeEvent(QCloseEvent* e) {
  delete m_GraphFrm.data();
  m_GraphFrm = nullptr;
  QWidget::closeEvent(e);
}

}  // namespace vardex
