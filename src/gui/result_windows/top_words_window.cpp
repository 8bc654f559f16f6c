#include "gui/result_windows/top_words_window.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/widgets/fast_grid.h"
#include "gui/result_windows/result_window_support.h"
#include "gui/result_windows/topic_label_tooltips.h"
#include "gui/result_windows/topic_chart_window.h"
#include "results/result_grid.h"

namespace vardex {

TForm5* Form5 = nullptr;

namespace {
QPushButton* MakeButton(const char* name, const QString& caption, QWidget* parent, int tag = 0) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setProperty("tag", tag);
  return b;
}
}  // namespace

TForm5::TForm5(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("Form5"));
  setWindowTitle(QString::fromLatin1(kCaption));
  resize(900, 600);

  fgDataGrid = new TFastGrid(this);
  fgDataGrid->setObjectName(QStringLiteral("fgDataGrid"));
  words_number_export_edit = MakeEdit("words_number_export_edit", QStringLiteral("100"), this);
  bound_prob_edit = MakeEdit("bound_prob_edit", RegionalNumber("0,001"), this);
  sBitBtn2 = MakeButton("sBitBtn2", QStringLiteral("Sentiment to Excel..."), this, 1);
  sBitBtn3 = MakeButton("sBitBtn3", QStringLiteral("Sentiment"), this, 1);
  sBitBtn4 = MakeButton("sBitBtn4", QStringLiteral("Colors..."), this);
  ShowGraphFrmBtn = MakeButton("ShowGraphFrmBtn", QStringLiteral("Graphics..."), this);
  SaveToExcelBtnOff = MakeButton("SaveToExcelBtnOff", QStringLiteral("Export to Excel..."), this);
  sBitBtn1 = MakeButton("sBitBtn1", QStringLiteral("Topic Distribution"), this);
  SaveToExcelBtnOff->hide();
  sBitBtn1->hide();
  ShowGraphFrmBtn->setEnabled(false);  // only for a Phi of the document dates
  StatusLbl = new QLabel(this);
  StatusLbl->setObjectName(QStringLiteral("StatusLbl"));

  auto* controls = new QHBoxLayout;
  controls->addWidget(LabeledEdit(QStringLiteral("Number of words for export:"), words_number_export_edit, this));
  controls->addWidget(LabeledEdit(QStringLiteral("Boundary for probability:"), bound_prob_edit, this));
  controls->addStretch(1);
  for (QPushButton* b : {sBitBtn2, sBitBtn3, sBitBtn4, ShowGraphFrmBtn, SaveToExcelBtnOff, sBitBtn1})
    controls->addWidget(b);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(fgDataGrid, 1);
  layout->addLayout(controls);
  layout->addWidget(StatusLbl);

  connect(sBitBtn2, &QPushButton::clicked, this, [this] { SaveToExcelBtnClick(sBitBtn2); });
  connect(SaveToExcelBtnOff, &QPushButton::clicked, this, [this] { SaveToExcelBtnClick(SaveToExcelBtnOff); });
  connect(sBitBtn1, &QPushButton::clicked, this, &TForm5::sBitBtn1Click);
  connect(sBitBtn3, &QPushButton::clicked, this, &TForm5::sBitBtn3Click);
  connect(sBitBtn4, &QPushButton::clicked, this, &TForm5::sBitBtn4Click);
  connect(ShowGraphFrmBtn, &QPushButton::clicked, this, &TForm5::ShowGraphFrmBtnClick);
  m_GraphFrm = nullptr;
  Form5 = this;
}

TForm5::~TForm5() {
  delete m_GraphFrm.data();
  if (Form5 == this) Form5 = nullptr;
}

bool TForm5::BindFile(const std::string& fileName) {
  const bool ok = fgDataGrid->SetDataFile(fileName);
  InstallTopicLabelToolTips(fgDataGrid);  // column headers name their topics
  const auto headers = SortedHeaderTexts(fgDataGrid->ColCount());
  for (size_t c = 0; c < headers.size(); ++c) {
    fgDataGrid->SetHeaderText(static_cast<int>(c), headers[c]);
    fgDataGrid->setColumnWidth(static_cast<int>(c), 140);  // "label:probability" cells
  }
  return ok;
}

void TForm5::SaveToExcelBtnClick(QObject* sender) {
  if (!m_bSentOK) {
    ResultDialogs().message(this, QMessageBox::Warning, QStringLiteral("Warning"),
                            QStringLiteral("Sentiment analysis was not completed."));
    return;
  }
  const int visible = fgDataGrid->ShownRowCount();
  if (visible < 1) {
    StatusLbl->setText(QStringLiteral("Nothing to export: no rows are shown."));
    return;
  }
  int n = 0;
  double bound = 0;
  if (!ExportCount(this, words_number_export_edit, visible, false, n)) return;
  if (!EditDouble(this, bound_prob_edit, bound)) return;
  const int mode = sender && sender->property("tag").toInt() != 0 ? 6 : 4;
  const QString file = ResultDialogs().save(this);
  if (file.isEmpty()) return;
  ExportGrid(this, fgDataGrid, file, {}, n, mode, bound, StatusLbl);
}

void TForm5::sBitBtn1Click() {
  if (Form1) Form1->ClearSeries();
  if (Form1) Form1->setWindowTitle(QStringLiteral("Topic distribution according to words"));
  ExportGrid(this, fgDataGrid, {}, {}, 0, -2, 0, StatusLbl);
  if (Form1) Form1->show();
}

void TForm5::closeEvent(QCloseEvent* e) {
  delete m_GraphFrm.data();
  m_GraphFrm = nullptr;
  QWidget::closeEvent(e);
}

}  // namespace vardex
