#include "gui/result_windows/doc_topic_window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <vector>

#include "gui/widgets/fast_grid.h"
#include "gui/shell/main_frm.h"
#include "gui/result_windows/qqis_frm.h"
#include "gui/result_windows/result_window_support.h"
#include "platform/format_settings.h"
#include "results/fg_stream_data.h"
#include "results/result_grid.h"

namespace vardex {

TDocsTopicDistrFrm* DocsTopicDistrFrm = nullptr;

namespace {
QToolButton* MakeToolButton(const char* name, const QString& caption, QWidget* parent) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setText(caption);
  b->setToolButtonStyle(Qt::ToolButtonTextOnly);
  return b;
}
}  // namespace

TDocsTopicDistrFrm::TDocsTopicDistrFrm(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("DocsTopicDistrFrm"));
  setWindowTitle(QString::fromLatin1(kCaption));
  resize(900, 650);

  fgDocsTopicDist = new TFastGrid(this);
  fgDocsTopicDist->setObjectName(QStringLiteral("fgDocsTopicDist"));
  OrigTextMemo = new QPlainTextEdit(this);
  OrigTextMemo->setObjectName(QStringLiteral("OrigTextMemo"));
  OrigTextMemo->setReadOnly(true);
  document_number_export_edit_no_sort =
      MakeEdit("document_number_export_edit_no_sort", QStringLiteral("100"), this);
  thresholdEd = MakeEdit("thresholdEd", RegionalNumber("0,5"), this);
  button_hide_row = MakeToolButton("button_hide_row", QStringLiteral("Hide selected row"), this);
  button_threshold = MakeToolButton("button_threshold", QStringLiteral("Hide by threshold"), this);
  button_reset_rows = MakeToolButton("button_reset_rows", QStringLiteral("Reset hidden row"), this);
  buttom_exel1 = MakeToolButton("buttom_exel1", QStringLiteral("Doc - metada -  prob"), this);
  sSpeedButton5 = MakeToolButton("sSpeedButton5", QStringLiteral("Doc ID - prob"), this);
  button_QQIS = MakeToolButton("button_QQIS", QStringLiteral("QQIS"), this);
  button_QQIS->setToolTip(QStringLiteral("Topic - map visualisation"));
  StatusLbl = new QLabel(this);
  StatusLbl->setObjectName(QStringLiteral("StatusLbl"));

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(LabeledEdit(QStringLiteral("Number of documents for export:"),
                                 document_number_export_edit_no_sort, this));
  buttons->addWidget(thresholdEd);
  for (QToolButton* b : {button_hide_row, button_threshold, button_reset_rows, buttom_exel1, sSpeedButton5, button_QQIS})
    buttons->addWidget(b);
  buttons->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(fgDocsTopicDist, 3);
  layout->addWidget(OrigTextMemo, 1);
  layout->addLayout(buttons);
  layout->addWidget(StatusLbl);

  connect(fgDocsTopicDist, &TFastGrid::OnSelChanged, this, &TDocsTopicDistrFrm::fgDocsTopicDistSelChanged);
  connect(button_hide_row, &QToolButton::clicked, this, &TDocsTopicDistrFrm::button_hide_rowClick);
  connect(button_reset_rows, &QToolButton::clicked, this, &TDocsTopicDistrFrm::button_reset_rowsClick);
  connect(button_threshold, &QToolButton::clicked, this, &TDocsTopicDistrFrm::button_thresholdClick);
  connect(buttom_exel1, &QToolButton::clicked, this, &TDocsTopicDistrFrm::buttom_exel1Click);
  connect(sSpeedButton5, &QToolButton::clicked, this, &TDocsTopicDistrFrm::sSpeedButton5Click);
  connect(button_QQIS, &QToolButton::clicked, this, &TDocsTopicDistrFrm::button_QQISClick);
  DocsTopicDistrFrm = this;
}

TDocsTopicDistrFrm::~TDocsTopicDistrFrm() {
  if (DocsTopicDistrFrm == this) DocsTopicDistrFrm = nullptr;
}

bool TDocsTopicDistrFrm::BindFile(const std::string& fileName) {
  m_PrevRow = 0;
  OrigTextMemo->clear();
  if (!fgDocsTopicDist->SetDataFile(fileName)) return false;
  const auto headers = RawThetaHeaderTexts(fgDocsTopicDist->ColCount());
  for (size_t c = 0; c < headers.size(); ++c) fgDocsTopicDist->SetHeaderText(static_cast<int>(c), headers[c]);
  return true;
}

void TDocsTopicDistrFrm::fgDocsTopicDistSelChanged() {
  const int row = fgDocsTopicDist->FocusedCell().y();
  if (row == m_PrevRow) return;
  m_PrevRow = row;
  OrigTextMemo->clear();
  std::optional<QString> text;
  if (row > 0) {
    int d = 0;
    if (TryParseInt(fgDocsTopicDist->GetDataVisible(0, row), d)) text = GetOrigText(d - 1);
  }
  OrigTextMemo->setPlainText(text ? *text : kNoOrigText);
}

void TDocsTopicDistrFrm::RefreshMemo() {
  m_PrevRow = 0;
  fgDocsTopicDistSelChanged();
}

void TDocsTopicDistrFrm::button_hide_rowClick() {
  const int row = fgDocsTopicDist->FocusedCell().y();
  if (row > 0) fgDocsTopicDist->HideRow(row);
  RefreshMemo();
}

void TDocsTopicDistrFrm::button_reset_rowsClick() {
  fgDocsTopicDist->ResetAllRows();
  RefreshMemo();
}

void TDocsTopicDistrFrm::button_thresholdClick() {
  double threshold = 0;
  if (!EditDouble(this, thresholdEd, threshold)) return;
  // A document row goes when every topic column lies below the threshold;
  // row 0 (the heading row) stays.
  const int visible = fgDocsTopicDist->ShownRowCount();
  const int cols = fgDocsTopicDist->ColCount();
  if (visible > 1 && cols > kFirstTopicCol && fgDocsTopicDist->DataPresent()) {
    TFGStreamData& data = fgDocsTopicDist->Data();
    const int rows = data.RowCount();
    std::vector<char> below(static_cast<size_t>(rows), 1);
    std::vector<float> f;
    std::vector<double> d;
    for (int c = kFirstTopicCol; c < cols; ++c) {
      const TFGColType type = data.ColumnGetType(c);
      if (type == fgcFloat) {
        f.assign(static_cast<size_t>(rows), 0.0f);
        data.GetColumnAsFloat(c, f);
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
    for (int v = visible - 1; v >= 1; --v) {
      const int r = fgDocsTopicDist->DataRowOf(v);
      if (r >= 0 && below[static_cast<size_t>(r)]) hide.push_back(v);
    }
    fgDocsTopicDist->HideRows(hide);
    StatusLbl->setText(QStringLiteral("Hidden %1 rows below the threshold").arg(hide.size()));
  }
  RefreshMemo();
}

void TDocsTopicDistrFrm::ExportDocuments(int mode) {
  const int visible = fgDocsTopicDist->ShownRowCount();
  if (visible < 2) {
    StatusLbl->setText(QStringLiteral("Nothing to export: no documents are shown."));
    return;
  }
  int n = 0;
  if (!ExportCount(this, document_number_export_edit_no_sort, visible, true, n)) return;
  const QString file = ResultDialogs().save(this);
  if (file.isEmpty()) return;
  const std::string corpus = MainFrm() ? MainFrm()->m_CurrLDABinFile : std::string();
  ExportGrid(this, fgDocsTopicDist, file, corpus, n + 1, mode, 0, StatusLbl);
}

void TDocsTopicDistrFrm::buttom_exel1Click() { ExportDocuments(5); }
void TDocsTopicDistrFrm::sSpeedButton5Click() { ExportDocuments(-1); }
void TDocsTopicDistrFrm::button_QQISClick() { RunMapExportCommand(*this); }

}  // namespace vardex
