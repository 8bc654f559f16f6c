/*
 * Shows a Phi file in a grid and exports the rows still shown. ShowPhi and ReloadShownFile both go
 * through BindPhi, which opens the file, registers it to be watched and puts the headers back. The
 * buttons work on the grid's own state of hidden rows, and the export reads its limits from the
 * two edits when it is clicked.
 */
#include "gui/result_windows/word_topic_window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/widgets/fast_grid.h"
#include "gui/widgets/window_fit.h"
#include "results/result_grid.h"

namespace vardex {

TWordTopicWindow::TWordTopicWindow(QWidget* parent)
    : TResultWindow("Form3", QString::fromLatin1(kCaption), 900, 600, parent) {
  fgDataGrid = MakeGrid("fgDataGrid");
  words_number_export_edit_no_sort = MakeEdit("words_number_export_edit_no_sort", QStringLiteral("100"));
  bound_prob_edit = MakeEdit("bound_prob_edit", RegionalNumber("0,0000"));
  HideBtn = new QPushButton(QStringLiteral("Hide selected row"), this);
  HideBtn->setObjectName(QStringLiteral("HideBtn"));
  ResetBtn = new QPushButton(QStringLiteral("Reset hidden rows"), this);
  ResetBtn->setObjectName(QStringLiteral("ResetBtn"));
  SaveToExcelBtn = new QPushButton(QStringLiteral("Export to Excel..."), this);
  SaveToExcelBtn->setObjectName(QStringLiteral("SaveToExcelBtn"));
  StatusLbl = MakeStatusLabel();

  auto* controls = new QHBoxLayout;
  controls->addWidget(LabeledEdit(QStringLiteral("Number of words for export:"), words_number_export_edit_no_sort));
  controls->addWidget(LabeledEdit(QStringLiteral("Boundary for probability:"), bound_prob_edit));
  controls->addStretch(1);
  controls->addWidget(HideBtn);
  controls->addWidget(ResetBtn);
  controls->addWidget(SaveToExcelBtn);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(fgDataGrid, 1);
  layout->addLayout(controls);
  layout->addWidget(StatusLbl);

  connect(HideBtn, &QPushButton::clicked, this, &TWordTopicWindow::HideBtnClick);
  connect(ResetBtn, &QPushButton::clicked, this, &TWordTopicWindow::ResetBtnClick);
  connect(SaveToExcelBtn, &QPushButton::clicked, this, &TWordTopicWindow::SaveToExcelBtnClick);
}

bool TWordTopicWindow::BindPhi(const std::string& fileName) {
  if (!fgDataGrid->SetDataFile(fileName)) {
    // Nothing is bound now, so the watch on the file shown before is dropped.
    WatchShownFile({});
    return false;
  }
  WatchShownFile(fileName);
  // The column count is known only after SetDataFile, so the headers are made here and again at
  // every reload.
  const auto headers = RawPhiHeaderTexts(fgDataGrid->ColCount());
  for (size_t c = 0; c < headers.size(); ++c) fgDataGrid->SetHeaderText(static_cast<int>(c), headers[c]);
  ShowWordForms(fgDataGrid, TShownWordsGrid::Kind::WordColumn);
  return true;
}

// A reload keeps the caption, and unlike ShowPhi it neither hides the window on failure nor raises
// it.
bool TWordTopicWindow::ReloadShownFile(const std::string& file) { return BindPhi(file); }

bool TWordTopicWindow::ShowPhi(const std::string& fileName, const QString& captionSuffix) {
  setWindowTitle(QString::fromLatin1(kCaption) + captionSuffix);
  if (!BindPhi(fileName)) {
    hide();
    return false;
  }
  BringUp(this);  // restored when minimised, inside the screen
  return true;
}

void TWordTopicWindow::HideBtnClick() { fgDataGrid->HideRow(fgDataGrid->FocusedCell().y()); }

void TWordTopicWindow::ResetBtnClick() { fgDataGrid->ResetAllRows(); }

void TWordTopicWindow::SaveToExcelBtnClick() {
  int n = 0;
  double bound = 0;
  // Both fields are read before the file dialog opens, so an unreadable number ends the export
  // without asking for a name.
  if (!ReadExportRows(fgDataGrid, words_number_export_edit_no_sort, n)) return;
  if (!ReadDouble(bound_prob_edit, bound)) return;
  // A positive boundary replaces the typed row count: with 501 from ShownRowCount, n becomes 500
  // whatever the field says. With 0 the typed count stands.
  if (bound > 0) n = fgDataGrid->ShownRowCount() - 1;
  const QString file = AskExportFile();
  if (file.isEmpty()) return;
  ExportShown(fgDataGrid, file, {}, n, ExportLayout::FilteredTable, bound);
}

}  // namespace vardex
