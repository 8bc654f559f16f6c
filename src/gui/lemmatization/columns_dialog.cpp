/*
 * Asks the user which columns of a table hold the text, the date and the metadata fields. Load
 * previews one sheet, refills the boxes and the grid and makes a first guess; choosing another
 * sheet runs it again and drops earlier picks. Choice then turns the state of the widgets into
 * column names. Callers go through AskColumnsHook, whose default shows the dialog and writes the
 * results back only when the user accepts.
 */
#include "gui/lemmatization/columns_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace vardex {
namespace {

QString Q(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<int>(s.size())); }
std::string S(const QString& s) { return s.toUtf8().toStdString(); }

// "2024-05-01", "01.05.2024", "5/1/24 10:00": digits with "-", "." or "/" between them.
bool LooksLikeDate(const std::string& v) {
  // Only the shape counts, not whether the day exists. "5/1/24" just passes with 6 characters, 4
  // digits and 2 separators, while "12.50" is too short. A letter other than "T" rules the value
  // out.
  if (v.size() < 6 || v.size() > 25) return false;
  int digits = 0, seps = 0;
  for (char c : v) {
    if (c >= '0' && c <= '9')
      ++digits;
    else if (c == '-' || c == '.' || c == '/')
      ++seps;
    else if (c != ' ' && c != ':' && c != 'T')
      return false;
  }
  return seps >= 2 && digits >= 4;
}

bool AskWithDialog(QWidget* parent, const std::string& file, TColumnChoice& choice, int& sheet) {
  TColumnsDialog dlg(file, sheet, parent);
  // A file that cannot be previewed never brings up the dialog; the caller gets false, the same as
  // for a cancel.
  if (!dlg.Loaded()) return false;
  if (dlg.exec() != QDialog::Accepted) return false;
  choice = dlg.Choice();
  sheet = dlg.SheetIndex();
  return true;
}

}  // namespace

TAskColumns& AskColumnsHook() {
  // Returned by reference, so assigning to the result replaces the way every later caller asks.
  static TAskColumns hook = AskWithDialog;
  return hook;
}

TColumnsDialog::TColumnsDialog(const std::string& file, int sheet, QWidget* parent) : QDialog(parent), m_file(file) {
  setObjectName(QStringLiteral("st1ColumnsDlg"));
  setWindowTitle(QStringLiteral("Columns of the texts"));
  st1SheetCb = new QComboBox(this);
  st1SheetCb->setObjectName(QStringLiteral("st1SheetCb"));
  st1TextColumnCb = new QComboBox(this);
  st1TextColumnCb->setObjectName(QStringLiteral("st1TextColumnCb"));
  st1DateColumnCb = new QComboBox(this);
  st1DateColumnCb->setObjectName(QStringLiteral("st1DateColumnCb"));
  st1ColumnsGrid = new QTableWidget(0, 2, this);
  st1ColumnsGrid->setObjectName(QStringLiteral("st1ColumnsGrid"));
  st1ColumnsGrid->setHorizontalHeaderLabels({QStringLiteral("Column"), QStringLiteral("First value")});
  st1ColumnsGrid->horizontalHeader()->setStretchLastSection(true);
  st1ColumnsGrid->verticalHeader()->setVisible(false);
  st1ColumnsGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  st1ColumnsNote = new QLabel(this);
  st1ColumnsNote->setObjectName(QStringLiteral("st1ColumnsNote"));
  st1ColumnsNote->setWordWrap(true);
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Sheet:"), st1SheetCb);
  form->addRow(QStringLiteral("Text column:"), st1TextColumnCb);
  form->addRow(QStringLiteral("Date column:"), st1DateColumnCb);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(st1ColumnsGrid, 1);
  layout->addWidget(st1ColumnsNote);
  layout->addWidget(buttons);
  resize(620, 420);
  // The first load runs before the signals are connected, so filling the boxes does not set off
  // the handlers below.
  Load(sheet);
  connect(st1SheetCb, &QComboBox::currentIndexChanged, this, [this](int s) {
    if (s >= 0) Load(s);
  });
  // The text column is no field of its own.
  connect(st1TextColumnCb, &QComboBox::currentIndexChanged, this, [this](int c) {
    for (int r = 0; r < st1ColumnsGrid->rowCount(); ++r)
      if (QTableWidgetItem* it = st1ColumnsGrid->item(r, 0))
        it->setCheckState(r == c ? Qt::Unchecked : it->checkState());
  });
}

void TColumnsDialog::Load(int sheet) {
  m_loaded = PreviewTableSource(m_file, sheet, m_preview, m_error);
  {
    // Refilling the box changes its current index. Unblocked, that would call Load again from
    // inside Load.
    const QSignalBlocker block(st1SheetCb);
    st1SheetCb->clear();
    for (const auto& s : m_preview.sheets) st1SheetCb->addItem(Q(s));
    st1SheetCb->setCurrentIndex(sheet);
    st1SheetCb->setEnabled(m_preview.sheets.size() > 1);
  }
  st1TextColumnCb->clear();
  st1DateColumnCb->clear();
  st1DateColumnCb->addItem(QStringLiteral("None"));
  st1ColumnsGrid->setRowCount(static_cast<int>(m_preview.header.size()));
  for (size_t c = 0; c < m_preview.header.size(); ++c) {
    const QString name = Q(m_preview.header[c]);
    st1TextColumnCb->addItem(name);
    st1DateColumnCb->addItem(name);
    auto* item = new QTableWidgetItem(name);
    // Without the editable and selectable flags the cell offers nothing but its check box.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    item->setCheckState(c == 0 ? Qt::Unchecked : Qt::Checked);
    st1ColumnsGrid->setItem(static_cast<int>(c), 0, item);
    // Line breaks and runs of spaces are folded so that the value fits one row. The cut at 80
    // characters is for display only; the guess below uses the full value.
    QString first = Q(m_preview.firstValues[c]).simplified();
    if (first.size() > 80) first = first.left(80) + QStringLiteral("...");
    st1ColumnsGrid->setItem(static_cast<int>(c), 1, new QTableWidgetItem(first));
  }
  st1ColumnsGrid->resizeColumnToContents(0);
  // A first guess: the text is the column with the longest first value, the
  // date the first column whose value reads like a date.
  int text = 0, date = -1;
  for (size_t c = 0; c < m_preview.firstValues.size(); ++c) {
    const std::string& v = m_preview.firstValues[c];
    // Lengths are in bytes, and on a tie the earlier column stays. First values "7", "2024-05-01"
    // and a long sentence give text = 2 and date = 1.
    if (v.size() > m_preview.firstValues[static_cast<size_t>(text)].size()) text = static_cast<int>(c);
    if (date < 0 && LooksLikeDate(v)) date = static_cast<int>(c);
  }
  // One column cannot serve as both, and the text wins: a table with a single column of dates gets
  // text 0 and no date.
  if (date == text) date = -1;
  st1TextColumnCb->setCurrentIndex(text);
  // "None" takes entry 0, so column 1 is entry 2 and a date of -1 selects "None".
  st1DateColumnCb->setCurrentIndex(date + 1);
  // Runs after both boxes are set and has the last word on the checks: every column but the text
  // and the date starts as a field.
  for (int r = 0; r < st1ColumnsGrid->rowCount(); ++r)
    st1ColumnsGrid->item(r, 0)->setCheckState(r == text || r == date ? Qt::Unchecked : Qt::Checked);
  st1ColumnsNote->setText(m_loaded ? QStringLiteral("Checked columns are kept as metadata fields (at most 20; the "
                                                    "date, when chosen, is field 1). The header's names become the "
                                                    "fields' names.")
                                   : QStringLiteral("Cannot read the file: ") + Q(m_error));
}

TColumnChoice TColumnsDialog::Choice() const {
  TColumnChoice c;
  const int text = st1TextColumnCb->currentIndex();
  // Undoes the shift made by "None", which becomes -1 here.
  const int date = st1DateColumnCb->currentIndex() - 1;
  if (text >= 0) c.textColumn = S(st1TextColumnCb->currentText());
  if (date >= 0) c.dateColumn = S(st1DateColumnCb->currentText());
  for (int r = 0; r < st1ColumnsGrid->rowCount(); ++r) {
    const QTableWidgetItem* it = st1ColumnsGrid->item(r, 0);
    // The date column may still be checked in the grid, as choosing it does not clear its box, so
    // it is left out here.
    if (it && it->checkState() == Qt::Checked && r != text && r != date) c.fieldColumns.push_back(S(it->text()));
  }
  // Nothing left to keep: no field at all, rather than every column by default.
  if (c.fieldColumns.empty()) c.fieldColumns.push_back(std::string());
  return c;
}

// The box has index -1 when it lists no sheets; callers then get sheet 0.
int TColumnsDialog::SheetIndex() const { return std::max(0, st1SheetCb->currentIndex()); }

}  // namespace vardex
