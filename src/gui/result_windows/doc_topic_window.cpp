/*
 * Shows a document-topic file in a grid, with the text of the focused document below it, and lets
 * the user hide rows and export what is left. ShowTheta and ReloadShownFile both go through
 * BindFile, which binds the grid and starts the file watch. Moving the focus fills the memo, and
 * m_PrevRow remembers the row last handled so that moves within a row cost nothing. Since hiding
 * or restoring rows changes which document a row number means, those commands end in RefreshMemo.
 */
#include "gui/result_windows/doc_topic_window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <vector>

#include "corpus/fg_stream_data.h"
#include "gui/result_windows/map_export_command.h"
#include "gui/widgets/fast_grid.h"
#include "gui/widgets/window_fit.h"
#include "platform/format_settings.h"
#include "results/result_grid.h"

namespace vardex {

namespace {
QToolButton* MakeToolButton(const char* name, const QString& caption, QWidget* parent) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setText(caption);
  b->setToolButtonStyle(Qt::ToolButtonTextOnly);
  return b;
}
}  // namespace

TDocTopicWindow::TDocTopicWindow(QWidget* parent)
    : TResultWindow("DocsTopicDistrFrm", QString::fromLatin1(kCaption), 900, 650, parent) {
  fgDocsTopicDist = MakeGrid("fgDocsTopicDist");
  OrigTextMemo = MakeOrigTextMemo();
  document_number_export_edit_no_sort = MakeEdit("document_number_export_edit_no_sort", QStringLiteral("100"));
  thresholdEd = MakeEdit("thresholdEd", RegionalNumber("0,5"));
  button_hide_row = MakeToolButton("button_hide_row", QStringLiteral("Hide selected row"), this);
  button_threshold = MakeToolButton("button_threshold", QStringLiteral("Hide by threshold"), this);
  button_reset_rows = MakeToolButton("button_reset_rows", QStringLiteral("Reset hidden row"), this);
  buttom_exel1 = MakeToolButton("buttom_exel1", QStringLiteral("Doc - metada -  prob"), this);
  sSpeedButton5 = MakeToolButton("sSpeedButton5", QStringLiteral("Doc ID - prob"), this);
  button_QQIS = MakeToolButton("button_QQIS", QStringLiteral("QQIS"), this);
  button_QQIS->setToolTip(QStringLiteral("Topic - map visualisation"));
  StatusLbl = MakeStatusLabel();

  // Two rows (the rows' commands, then the exports and the map), so that the
  // window fits a 1024 x 768 screen with every button on it.
  auto* rows = new QHBoxLayout;
  rows->addWidget(thresholdEd);
  for (QToolButton* b : {button_hide_row, button_threshold, button_reset_rows}) rows->addWidget(b);
  rows->addStretch(1);
  auto* exports = new QHBoxLayout;
  exports->addWidget(
      LabeledEdit(QStringLiteral("Number of documents for export:"), document_number_export_edit_no_sort));
  for (QToolButton* b : {buttom_exel1, sSpeedButton5, button_QQIS}) exports->addWidget(b);
  exports->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(fgDocsTopicDist, 3);
  layout->addWidget(OrigTextMemo, 1);
  layout->addLayout(rows);
  layout->addLayout(exports);
  layout->addWidget(StatusLbl);

  connect(fgDocsTopicDist, &TFastGrid::OnSelChanged, this, &TDocTopicWindow::fgDocsTopicDistSelChanged);
  connect(button_hide_row, &QToolButton::clicked, this, &TDocTopicWindow::button_hide_rowClick);
  connect(button_reset_rows, &QToolButton::clicked, this, &TDocTopicWindow::button_reset_rowsClick);
  connect(button_threshold, &QToolButton::clicked, this, &TDocTopicWindow::button_thresholdClick);
  connect(buttom_exel1, &QToolButton::clicked, this, &TDocTopicWindow::buttom_exel1Click);
  connect(sSpeedButton5, &QToolButton::clicked, this, &TDocTopicWindow::sSpeedButton5Click);
  connect(button_QQIS, &QToolButton::clicked, this, &TDocTopicWindow::button_QQISClick);
}

// Forgets the old row and text before binding, so nothing of the previous file lingers if the new
// one can't be opened. In that case the watch is dropped as well and false is returned.
bool TDocTopicWindow::BindFile(const std::string& fileName) {
  m_PrevRow = 0;
  OrigTextMemo->clear();
  if (!fgDocsTopicDist->SetDataFile(fileName)) {
    WatchShownFile({});
    return false;
  }
  WatchShownFile(fileName);
  // The headings depend on the number of columns, which is known only once the file is bound.
  const auto headers = RawThetaHeaderTexts(fgDocsTopicDist->ColCount());
  for (size_t c = 0; c < headers.size(); ++c) fgDocsTopicDist->SetHeaderText(static_cast<int>(c), headers[c]);
  return true;
}

// A file that can't be bound hides the window instead of showing an empty grid.
bool TDocTopicWindow::ShowTheta(const std::string& fileName) {
  if (!BindFile(fileName)) {
    hide();
    return false;
  }
  BringUp(this);  // restored when minimised, inside the screen
  return true;
}

void TDocTopicWindow::ReleaseFile() {
  WatchShownFile({});
  SetStatus({});  // what it said was about the file let go
  fgDocsTopicDist->SetDataFile({});
}

bool TDocTopicWindow::ReloadShownFile(const std::string& file) { return BindFile(file); }

// Grid rows count from 0 with the headings in row 0, and column 0 holds a document number that
// starts at 1. A cell reading "17" therefore asks for text 16; the heading row or a cell that is
// not a number asks for -1.
void TDocTopicWindow::fgDocsTopicDistSelChanged() {
  const int row = fgDocsTopicDist->FocusedCell().y();
  // Moving sideways keeps the row, so the text is not fetched again.
  if (row == m_PrevRow) return;
  m_PrevRow = row;
  int d = 0;
  const bool document = row > 0 && TryParseInt(fgDocsTopicDist->GetDataVisible(0, row), d);
  ShowOrigText(OrigTextMemo, document ? d - 1 : -1);
}

void TDocTopicWindow::RefreshMemo() {
  // After a row is hidden, the same row number can stand for another document; without this reset
  // the check for an unchanged row would keep the old text.
  m_PrevRow = 0;
  fgDocsTopicDistSelChanged();
}

void TDocTopicWindow::button_hide_rowClick() {
  const int row = fgDocsTopicDist->FocusedCell().y();
  // Row 0 holds the headings and is not hidden.
  if (row > 0) fgDocsTopicDist->HideRow(row);
  RefreshMemo();
}

void TDocTopicWindow::button_reset_rowsClick() {
  fgDocsTopicDist->ResetAllRows();
  RefreshMemo();
}

void TDocTopicWindow::button_thresholdClick() {
  double threshold = 0;
  if (!ReadDouble(thresholdEd, threshold)) return;
  // A document row goes when every topic column lies below the threshold;
  // row 0 (the heading row) stays.
  const int visible = fgDocsTopicDist->ShownRowCount();
  const int cols = fgDocsTopicDist->ColCount();
  if (visible > 1 && cols > kFirstTopicCol && fgDocsTopicDist->DataPresent()) {
    TFGStreamData& data = fgDocsTopicDist->Data();
    const int rows = data.RowCount();
    // Every row starts as a candidate, and one topic that is not below the threshold clears it.
    // The flags are indexed by data row, not by the row's position on screen.
    std::vector<char> below(static_cast<size_t>(rows), 1);
    std::vector<float> f;
    std::vector<double> d;
    for (int c = kFirstTopicCol; c < cols; ++c) {
      const TFGColType type = data.ColumnGetType(c);
      if (type == fgcFloat) {
        f.assign(static_cast<size_t>(rows), 0.0f);
        data.GetColumnAsFloat(c, f);
        // The negated comparison also keeps rows with NaN, which is not below anything. With a
        // threshold of 0.5, a row of 0.2, 0.5 and 0.1 stays because 0.5 is not below 0.5, while
        // 0.2, 0.4 and 0.1 goes.
        for (int r = 0; r < rows; ++r)
          if (!(f[static_cast<size_t>(r)] < threshold)) below[static_cast<size_t>(r)] = 0;
      } else if (type == fgcDouble) {
        d.assign(static_cast<size_t>(rows), 0.0);
        data.GetColumnAsDouble(c, d);
        for (int r = 0; r < rows; ++r)
          if (!(d[static_cast<size_t>(r)] < threshold)) below[static_cast<size_t>(r)] = 0;
      } else if (!(0 < threshold)) {
        // Other columns read as 0.
        std::fill(below.begin(), below.end(), 0);
      }
    }
    std::vector<int> hide;
    // Walks the shown rows from the bottom up, leaving out heading row 0, so the list is in
    // descending order. DataRowOf translates each position into the data row that the flags use; a
    // negative answer is skipped.
    for (int v = visible - 1; v >= 1; --v) {
      const int r = fgDocsTopicDist->DataRowOf(v);
      if (r >= 0 && below[static_cast<size_t>(r)]) hide.push_back(v);
    }
    fgDocsTopicDist->HideRows(hide);
    // Counts the rows found by this press only, not those hidden before.
    SetStatus(QStringLiteral("Hidden %1 rows below the threshold").arg(hide.size()));
  }
  RefreshMemo();
}

// Both export buttons come through here and differ only in the layout. The number of rows is
// checked before a file name is asked for, so bad input or an empty grid ends without a file
// dialog.
void TDocTopicWindow::ExportDocuments(ExportLayout layout) {
  int n = 0;
  if (!ReadExportRows(fgDocsTopicDist, document_number_export_edit_no_sort, n, true, 2,
                      QStringLiteral("Nothing to export: no documents are shown.")))
    return;
  const QString file = AskExportFile();
  if (file.isEmpty()) return;
  // The extra row accounts for the headings in row 0: 100 documents give 101.
  ExportShown(fgDocsTopicDist, file, CurrentCorpus(), n + 1, layout, 0);
}

void TDocTopicWindow::buttom_exel1Click() { ExportDocuments(ExportLayout::RawThetaTexts); }
void TDocTopicWindow::sSpeedButton5Click() { ExportDocuments(ExportLayout::RawThetaDocuments); }
void TDocTopicWindow::button_QQISClick() {
  RunMapExportCommand(this, *fgDocsTopicDist, [this](const QString& text) { SetStatus(text); });
}

}  // namespace vardex
