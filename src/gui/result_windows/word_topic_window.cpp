#include "gui/result_windows/word_topic_window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/widgets/fast_grid.h"
#include "gui/result_windows/result_window_support.h"

namespace vardex {

TForm3* Form3 = nullptr;

TForm3::TForm3(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("Form3"));
  setWindowTitle(QString::fromLatin1(kCaption));
  resize(900, 600);

  fgDataGrid = new TFastGrid(this);
  fgDataGrid->setObjectName(QStringLiteral("fgDataGrid"));
  words_number_export_edit_no_sort = MakeEdit("words_number_export_edit_no_sort", QStringLiteral("100"), this);
  bound_prob_edit = MakeEdit("bound_prob_edit", RegionalNumber("0,0000"), this);
  HideBtn = new QPushButton(QStringLiteral("Hide selected row"), this);
  HideBtn->setObjectName(QStringLiteral("HideBtn"));
  ResetBtn = new QPushButton(QStringLiteral("Reset hidden rows"), this);
  ResetBtn->setObjectName(QStringLiteral("ResetBtn"));
  SaveToExcelBtn = new QPushButton(QStringLiteral("Export to Excel..."), this);
  SaveToExcelBtn->setObjectName(QStringLiteral("SaveToExcelBtn"));
  StatusLbl = new QLabel(this);
  StatusLbl->setObjectName(QStringLiteral("StatusLbl"));

  auto* controls = new QHBoxLayout;
  controls->addWidget(LabeledEdit(QStringLiteral("Number of words for export:"), words_number_export_edit_no_sort, this));
  controls->addWidget(LabeledEdit(QStringLiteral("Boundary for probability:"), bound_prob_edit, this));
  controls->addStretch(1);
  controls->addWidget(HideBtn);
  controls->addWidget(ResetBtn);
  controls->addWidget(SaveToExcelBtn);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(fgDataGrid, 1);
  layout->addLayout(controls);
  layout->addWidget(StatusLbl);

  connect(HideBtn, &QPushButton::clicked, this, &TForm3::HideBtnClick);
  connect(ResetBtn, &QPushButton::clicked, this, &TForm3::ResetBtnClick);
  connect(SaveToExcelBtn, &QPushButton::clicked, this, &TForm3::SaveToExcelBtnClick);
  Form3 = this;
}

TForm3::~TForm3() {
  if (Form3 == this) Form3 = nullptr;
}

void TForm3::HideBtnClick() { fgDataGrid->HideRow(fgDataGrid->FocusedCell().y()); }

void TForm3::ResetBtnClick() { fgDataGrid->ResetAllRows(); }

void TForm3::SaveToExcelBtnClick() {
  const int visible = fgDataGrid->ShownRowCount();
  if (visible < 1) {
    StatusLbl->setText(QStringLiteral("Nothing to export: no rows are shown."));
    return;
  }
  int n = 0;
  double bound = 0;
  if (!ExportCount(this, words_number_export_edit_no_sort, visible, false, n)) return;
  if (!EditDouble(this, bound_prob_edit, bound)) return;
  if (bound > 0) n = visible - 1;
  const QString file = ResultDialogs().save(this);
  if (file.isEmpty()) return;
  ExportGrid(this, fgDataGrid, file, {}, n, 0, bound, StatusLbl);
}

}  // namespace vardex
