/*
 * Draws a column data file as a table and keeps three index spaces apart: visible rows, rows of
 * the file, and grid cells counted with the headers. Reads by visible row pass through DataRowOf
 * and m_RowsVisible to m_FileStreamData, while GetData takes a file row directly. Code that
 * changes rows or columns brackets the change with begin and end calls on m_model, then brings
 * fFocusedCell back into range. Keys, the wheel and callers move the focus with SetFocusedCell;
 * the view's own moves arrive in currentChanged, and both paths emit OnSelChanged. The exports
 * write to a temporary name and commit only after the writer has closed.
 */
#include "gui/widgets/fast_grid.h"

#include "gui/widgets/fast_grid_model.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QProgressBar>
#include <QScrollBar>
#include <QTableWidget>
#include <QWheelEvent>
#include <algorithm>
#include <filesystem>

#include "corpus/semicolon_export.h"
#include "platform/atomic_output.h"

namespace vardex {

TFastGrid::TFastGrid(QWidget* parent) : QTableView(parent) {
  m_model = new TFastGridModel(this);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  // Scrolling per item makes the scroll bar values row and column numbers, not pixels; SetTopRow
  // and SetLeftCol depend on this.
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
  setWordWrap(false);
  setFocusPolicy(Qt::StrongFocus);
  setTabKeyNavigation(false);
  QHeaderView* vh = verticalHeader();
  // Rows may be as low as 1 pixel, the smallest height SetRowHeight takes.
  vh->setMinimumSectionSize(1);
  vh->setSectionResizeMode(QHeaderView::Fixed);
  vh->setDefaultSectionSize(fRowHeight);
  vh->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
  QHeaderView* hh = horizontalHeader();
  hh->setMinimumSectionSize(fMinColWidth);
  hh->setDefaultSectionSize(fDefaultColWidth);
  hh->setSectionResizeMode(QHeaderView::Interactive);
  hh->setDefaultAlignment(Qt::AlignCenter);
  hh->setHighlightSections(false);
  vh->setHighlightSections(false);
  // The header's double click puts the column back to the default width.
  connect(hh, &QHeaderView::sectionDoubleClicked, this,
          [this](int col) { horizontalHeader()->resizeSection(col, fDefaultColWidth); });
  setModel(m_model);
  {
    // The area right of and below the last cell takes the background colour.
    QPalette pal = palette();
    pal.setColor(QPalette::Base, fColors.Background);
    setPalette(pal);
  }
  resize(300, 90);
}

TFastGrid::~TFastGrid() { m_FileStreamData.CloseDataFile(); }

// The old file is closed before the new name is checked, so a failed call leaves the grid unbound
// rather than on its previous file. Column colours are not reset here.
bool TFastGrid::SetDataFile(const std::string& fileName) {
  m_FileStreamData.CloseDataFile();
  m_RowsVisible.clear();
  m_RowsVisible.shrink_to_fit();
  m_fileName.clear();
  fHeaderCaption.clear();
  bool ok = false;
  std::error_code ec;
  // The error_code form reports a bad path as false instead of throwing.
  if (!fileName.empty() && std::filesystem::is_regular_file(fileName, ec))
    ok = m_FileStreamData.OpenDataFile(fileName, true);
  m_model->beginResetModel();
  if (ok) {
    m_fileName = fileName;
    // The counts never drop below 1, even for a file without columns or rows, because the focus
    // clamps use count - 1 as their upper bound. m_RowsVisible still gets the true row count and
    // may be empty.
    fColCount = std::max(1, m_FileStreamData.ColCount());
    const int rows = m_FileStreamData.RowCount();
    fRowCount = std::max(1, rows);
    m_RowsVisible.resize(static_cast<size_t>(rows));
    // Starts as the identity mapping: visible row r shows file row r until rows are hidden.
    for (int r = 0; r < rows; ++r) m_RowsVisible[static_cast<size_t>(r)] = r;
    fHeaderText.assign(static_cast<size_t>(fColCount), std::string());
    for (int c = 0; c < m_FileStreamData.ColCount(); ++c)
      fHeaderText[static_cast<size_t>(c)] = m_FileStreamData.ColumnGetCapt(c);
  } else {
    fColCount = 1;
    fRowCount = 1;
  }
  m_DataPresent = ok;
  m_model->endResetModel();
  ClampFocus();
  return ok;
}

void TFastGrid::HideRow(int row) {
  if (!m_DataPresent || row < 0 || row >= static_cast<int>(m_RowsVisible.size())) return;
  // The focus stays on the same visible position (now the next row); the
  // view's own move of its current cell during the removal is not taken.
  const QPoint focus = fFocusedCell;
  m_settingFocus = true;
  // The view must hear of the removal before the list shrinks and again once m_RowsVisible and
  // fRowCount agree; otherwise its row count and the model's part ways.
  m_model->beginRemoveRows({}, row, row);
  m_RowsVisible.erase(m_RowsVisible.begin() + row);
  fRowCount = std::max(1, static_cast<int>(m_RowsVisible.size()));
  m_model->endRemoveRows();
  m_settingFocus = false;
  // Also clamps: with 10 rows and the focus on row 9, hiding any row leaves 9 rows and moves the
  // focus to row 8.
  if (focus.x() >= 0 || focus.y() >= 0) SetFocusedCell(focus.x(), focus.y());
}

// Marks the rows first and removes them afterwards, so the indices all refer to the list as it was
// at the call, and duplicates do no harm. The single reset replaces one removal notice per row.
void TFastGrid::HideRows(const std::vector<int>& rows) {
  if (!m_DataPresent || rows.empty()) return;
  std::vector<char> drop(m_RowsVisible.size(), 0);
  bool any = false;
  for (int r : rows) {
    if (r >= 0 && r < static_cast<int>(m_RowsVisible.size())) {
      drop[static_cast<size_t>(r)] = 1;
      any = true;
    }
  }
  if (!any) return;
  m_model->beginResetModel();
  // Compacts in place, keeping the order; out never passes i, so no entry is overwritten before it
  // is read. Dropping 1 and 3 from 0, 1, 2, 3, 4 leaves 0, 2, 4.
  size_t out = 0;
  for (size_t i = 0; i < m_RowsVisible.size(); ++i)
    if (!drop[i]) m_RowsVisible[out++] = m_RowsVisible[i];
  m_RowsVisible.resize(out);
  fRowCount = std::max(1, static_cast<int>(m_RowsVisible.size()));
  m_model->endResetModel();
  // The reset dropped the view's current cell: put the focus back (clamped).
  if (fFocusedCell.x() >= 0 || fFocusedCell.y() >= 0) SetFocusedCell(fFocusedCell.x(), fFocusedCell.y());
}

void TFastGrid::ResetAllRows() {
  if (!m_DataPresent) return;
  m_model->beginResetModel();
  const int rows = m_FileStreamData.RowCount();
  m_RowsVisible.resize(static_cast<size_t>(rows));
  for (int r = 0; r < rows; ++r) m_RowsVisible[static_cast<size_t>(r)] = r;
  fRowCount = std::max(1, rows);
  m_model->endResetModel();
  ClampFocus();
}

// The one step from visible row to file row. The readers by visible row test for its -1 before
// they touch the file.
int TFastGrid::DataRowOf(int index) const {
  if (!m_DataPresent || index < 0 || index >= static_cast<int>(m_RowsVisible.size())) return -1;
  return m_RowsVisible[static_cast<size_t>(index)];
}

// A repaint is enough, as the stored cells and the counts stay the same. An empty function turns
// the replacement off.
void TFastGrid::SetShownText(TShownText shown) {
  m_shown = std::move(shown);
  viewport()->update();
}

// The function is also called with the empty text of a cell out of range, so it has to accept an
// empty string.
std::string TFastGrid::GetShownVisible(int aCol, int index) const {
  std::string text = GetDataVisible(aCol, index);
  return m_shown ? m_shown(aCol, std::move(text)) : text;
}

std::string TFastGrid::GetShownData(int aCol, int aRow) const {
  std::string text = GetData(aCol, aRow);
  return m_shown ? m_shown(aCol, std::move(text)) : text;
}

std::string TFastGrid::GetDataVisible(int aCol, int index) const {
  const int r = DataRowOf(index);
  if (r < 0 || aCol < 0 || aCol >= fColCount) return {};
  return m_FileStreamData.GetDataVisible(aCol, r);
}

// aRow counts rows of the file, but its limit is fRowCount, which follows the visible rows when
// some are hidden.
std::string TFastGrid::GetData(int aCol, int aRow) const {
  if (!m_DataPresent || aCol < 0 || aRow < 0 || aCol >= fColCount || aRow >= fRowCount) return {};
  return m_FileStreamData.GetDataVisible(aCol, aRow);
}

// Reads numbers from fgcFloat and fgcDouble columns only. Other column types and cells out of
// range also give 0, so a 0 does not prove that the cell holds zero.
double TFastGrid::GetDataVisibleAsDouble(int aCol, int index) const {
  const int r = DataRowOf(index);
  if (r < 0 || aCol < 0 || aCol >= fColCount) return 0;
  switch (m_FileStreamData.ColumnGetType(aCol)) {
    case fgcFloat:
      return m_FileStreamData.GetDataAsFloat(aCol, r);
    case fgcDouble:
      return m_FileStreamData.GetDataAsDouble(aCol, r);
    default:
      return 0;
  }
}

// aRow is a file row and is passed on as given; a caller holding a visible index has to convert it
// with DataRowOf first.
int TFastGrid::GetDataAsInt(int aCol, int aRow) const {
  if (!m_DataPresent || aCol < 0 || aCol >= fColCount) return 0;
  return m_FileStreamData.GetDataAsInt(aCol, aRow);
}

std::string TFastGrid::GetHeaderText(int aCol) const {
  if (aCol < 0 || aCol >= static_cast<int>(fHeaderText.size())) return {};
  return fHeaderText[static_cast<size_t>(aCol)];
}

// The text list can be shorter than fColCount after SetColCount, so it grows on demand;
// GetHeaderText answers with an empty string past its end.
void TFastGrid::SetHeaderText(int aCol, const std::string& text) {
  if (aCol < 0 || aCol >= fColCount) return;
  if (aCol >= static_cast<int>(fHeaderText.size())) fHeaderText.resize(static_cast<size_t>(aCol) + 1);
  fHeaderText[static_cast<size_t>(aCol)] = text;
  m_model->HeaderChanged(aCol, aCol);
}

void TFastGrid::SetHeaderCaption(int aCol, const QString& caption) {
  if (aCol < 0 || aCol >= fColCount) return;
  if (aCol >= static_cast<int>(fHeaderCaption.size())) fHeaderCaption.resize(static_cast<size_t>(aCol) + 1);
  fHeaderCaption[static_cast<size_t>(aCol)] = caption;
  m_model->HeaderChanged(aCol, aCol);
}

QString TFastGrid::HeaderCaption(int aCol) const {
  return aCol >= 0 && aCol < static_cast<int>(fHeaderCaption.size()) ? fHeaderCaption[static_cast<size_t>(aCol)]
                                                                     : QString();
}

TColumnsColors TFastGrid::GetColumnsColors(int aCol) const {
  if (aCol < 0 || aCol >= static_cast<int>(fColumnsColors.size())) return {};
  return fColumnsColors[static_cast<size_t>(aCol)];
}

void TFastGrid::SetColumnsColors(int aCol, const TColumnsColors& colors) {
  if (aCol < 0 || aCol >= fColCount) return;
  // Both lists grow together to share one index. Columns skipped by the growth get default colours
  // with a false flag, which tells them from columns whose colours were really set.
  if (aCol >= static_cast<int>(fColumnsColors.size())) {
    fColumnsColors.resize(static_cast<size_t>(aCol) + 1);
    fHasColumnsColors.resize(static_cast<size_t>(aCol) + 1, false);
  }
  fColumnsColors[static_cast<size_t>(aCol)] = colors;
  fHasColumnsColors[static_cast<size_t>(aCol)] = true;
  m_model->ColumnChanged(aCol);
}

// At least one column is kept: std::clamp with an upper bound of fColCount - 1 needs that bound to
// be 0 or more.
void TFastGrid::SetColCount(int n) {
  n = std::max(1, n);
  if (n == fColCount) return;
  m_model->beginResetModel();
  fColCount = n;
  m_model->endResetModel();
  ClampFocus();
}

// Changes fRowCount alone. m_RowsVisible keeps its length, so ShownRowCount and the exports built
// on it do not follow.
void TFastGrid::SetRowCount(int n) {
  n = std::max(1, n);
  if (n == fRowCount) return;
  m_model->beginResetModel();
  fRowCount = n;
  m_model->endResetModel();
  ClampFocus();
}

void TFastGrid::SetNumbered(bool on) {
  fNumbered = on;
  // The numbers are header data, so only the vertical header is told to refresh; without rows the
  // last section is given as 0 instead of -1.
  m_model->headerDataChanged(Qt::Vertical, 0, std::max(0, m_model->rowCount() - 1));
}

void TFastGrid::SetStartNumber(int n) {
  fStartNumber = n;
  m_model->headerDataChanged(Qt::Vertical, 0, std::max(0, m_model->rowCount() - 1));
  verticalHeader()->viewport()->update();
}

void TFastGrid::SetRowHeight(int h) {
  if (h < 1) return;
  fRowHeight = h;
  verticalHeader()->setDefaultSectionSize(h);
}

// Overrides widths the user has dragged, and gives the numbering column the same width. A width
// below fMinColWidth is ignored, not raised to it.
void TFastGrid::SetDefaultColWidth(int w) {
  if (w < fMinColWidth) return;
  fDefaultColWidth = w;
  horizontalHeader()->setDefaultSectionSize(w);
  for (int c = 0; c < fColCount; ++c) setColumnWidth(c, w);
  verticalHeader()->setFixedWidth(w);
}

// The minimum itself is at least 5. Raising it lifts the default width too, then widens only the
// columns that are too narrow: with a new minimum of 80, a default of 60 becomes 80, a 60 pixel
// column becomes 80 and a 120 pixel one stays.
void TFastGrid::SetMinColWidth(int w) {
  fMinColWidth = std::max(5, w);
  horizontalHeader()->setMinimumSectionSize(fMinColWidth);
  if (fDefaultColWidth < fMinColWidth) {
    fDefaultColWidth = fMinColWidth;
    horizontalHeader()->setDefaultSectionSize(fDefaultColWidth);
  }
  for (int c = 0; c < fColCount; ++c)
    if (columnWidth(c) < fMinColWidth) setColumnWidth(c, fMinColWidth);
}

void TFastGrid::SetGridLines(bool on) {
  fGridLines = on;
  setShowGrid(on);
}

void TFastGrid::SetAlignments(const TAlignments& a) {
  // Equal alignments return early, which spares the view a needless model reset.
  if (a == fAlignments) return;
  fAlignments = a;
  m_model->Reset();
  ClampFocus();
}

void TFastGrid::SetColors(const TColors& c) {
  if (c == fColors) return;
  fColors = c;
  // With EditorEqCells set, the stored DataEditor follows DataCells, so Colors() can differ from
  // the set passed in.
  if (fColors.EditorEqCells) fColors.DataEditor = fColors.DataCells;
  QPalette pal = palette();
  pal.setColor(QPalette::Window, fColors.Background);
  pal.setColor(QPalette::Base, fColors.Background);
  setPalette(pal);
  viewport()->update();
  horizontalHeader()->viewport()->update();
  verticalHeader()->viewport()->update();
}

// Run after the counts change. A grid that never had a focus stays without one, and a focus still
// in range is left alone, so no OnSelChanged is sent for it. If 10 rows become 4, a focus on row 7
// moves to row 3.
void TFastGrid::ClampFocus() {
  if (fFocusedCell.x() < 0 && fFocusedCell.y() < 0) return;
  const int rows = m_model->rowCount();
  int c = std::clamp(fFocusedCell.x(), 0, fColCount - 1);
  int r = std::clamp(fFocusedCell.y(), 0, std::max(0, fRowCount - 1));
  if (rows > 0) r = std::min(r, rows - 1);
  if (c != fFocusedCell.x() || r != fFocusedCell.y()) SetFocusedCell(c, r);
}

// Callers may pass positions past either end, as the paging keys and the wheel do. OnSelChanged is
// emitted on each call, even when the cell is the same or the model has no row to select.
void TFastGrid::SetFocusedCell(int col, int row) {
  col = std::clamp(col, 0, fColCount - 1);
  row = std::clamp(row, 0, std::max(0, fRowCount - 1));
  const int rows = m_model->rowCount();
  if (rows > 0) row = std::min(row, rows - 1);
  fFocusedCell = QPoint(col, row);
  QModelIndex idx = m_model->index(row, col);
  if (idx.isValid()) {
    // setCurrentIndex leads back into currentChanged; the flag keeps that call from recording the
    // focus and emitting the signal a second time.
    m_settingFocus = true;
    setCurrentIndex(idx);
    m_settingFocus = false;
    scrollTo(idx, QAbstractItemView::EnsureVisible);
  }
  emit OnSelChanged();
}

// Takes over moves the view makes itself, such as clicks and arrow keys. An invalid index is not
// recorded, so fFocusedCell can outlive the view's current cell.
void TFastGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTableView::currentChanged(current, previous);
  if (m_settingFocus || !current.isValid()) return;
  fFocusedCell = QPoint(current.column(), current.row());
  emit OnSelChanged();
}

// rowAt gives -1 when no row lies at the top edge; callers get 0 instead.
int TFastGrid::TopRow() const { return std::max(0, rowAt(0)); }
int TFastGrid::LeftCol() const { return std::max(0, columnAt(0)); }

int TFastGrid::FullVisibleRowCount() const { return std::max(1, viewport()->height() / std::max(1, fRowHeight)); }

// Rounds up to count a partly shown last row, where FullVisibleRowCount rounds down. A viewport
// 100 pixels high with 18 pixel rows has 6 visible rows, 5 of them full.
int TFastGrid::VisibleRowCount() const {
  return std::max(1, (viewport()->height() + fRowHeight - 1) / std::max(1, fRowHeight));
}

// Column widths vary, so the columns are walked from the left until one crosses the right edge. At
// 60 pixels each in a 200 pixel viewport this gives 3, while VisibleColCount gives 4. The result
// is at least 1, even if no column fits.
int TFastGrid::FullVisibleColCount() const {
  int n = 0;
  for (int c = LeftCol(); c < fColCount; ++c) {
    const int x = columnViewportPosition(c);
    if (x < 0 || x + columnWidth(c) > viewport()->width()) break;
    ++n;
  }
  return std::max(1, n);
}

int TFastGrid::VisibleColCount() const {
  int n = 0;
  for (int c = LeftCol(); c < fColCount; ++c) {
    const int x = columnViewportPosition(c);
    if (x < 0 || x >= viewport()->width()) break;
    ++n;
  }
  return std::max(1, n);
}

void TFastGrid::SetScrollBars(TScrollStyle style) {
  fScrollBars = style;
  const bool h = style == ssHorizontal || style == ssBoth;
  const bool v = style == ssVertical || style == ssBoth;
  setHorizontalScrollBarPolicy(h ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(v ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void TFastGrid::MouseToCell(int x, int y, int& aCol, int& aRow) const {
  const QPoint vp = viewport()->mapFrom(this, QPoint(x, y));
  const QPoint hp = horizontalHeader()->mapFrom(this, QPoint(x, y));
  const QPoint np = verticalHeader()->mapFrom(this, QPoint(x, y));
  aCol = -1;
  aRow = -1;
  // The second test stretches the numbering column over the full height, beyond its own rectangle;
  // the header row is stretched sideways in the same way. Column and row are found independently,
  // so the corner is (0, 0), and data column 2 in visible row 5 is (3, 6).
  if (verticalHeader()->rect().contains(np) || (np.x() >= 0 && np.x() < verticalHeader()->width())) {
    aCol = 0;
  } else {
    const int c = columnAt(vp.x());
    if (c >= 0) aCol = c + 1;
  }
  if (horizontalHeader()->rect().contains(hp) || (hp.y() >= 0 && hp.y() < horizontalHeader()->height())) {
    aRow = 0;
  } else {
    const int r = rowAt(vp.y());
    if (r >= 0) aRow = r + 1;
  }
}

QRect TFastGrid::CellRect(int aCol, int aRow) const {
  // The upper limits are inclusive because index 0 belongs to the headers: the last data column is
  // fColCount here.
  if (aCol < 0 || aRow < 0 || aCol > fColCount || aRow > m_model->rowCount()) return {};
  int x, w, y, h;
  if (aCol == 0) {
    x = verticalHeader()->mapTo(this, QPoint(0, 0)).x();
    w = verticalHeader()->width();
  } else {
    x = viewport()->mapTo(this, QPoint(columnViewportPosition(aCol - 1), 0)).x();
    w = columnWidth(aCol - 1);
  }
  if (aRow == 0) {
    y = horizontalHeader()->mapTo(this, QPoint(0, 0)).y();
    h = horizontalHeader()->height();
  } else {
    const int vy = rowViewportPosition(aRow - 1);
    // A negative position means the row starts above the viewport, so it has no rectangle.
    if (vy < 0) return {};
    y = viewport()->mapTo(this, QPoint(0, vy)).y();
    h = rowHeight(aRow - 1);
  }
  return QRect(x, y, w, h);
}

void TFastGrid::SetTopRow(int row) {
  const int rows = m_model->rowCount();
  // With 100 rows and 5 full rows in view, the highest top row is 95.
  row = std::clamp(row, 0, std::max(0, rows - FullVisibleRowCount()));
  verticalScrollBar()->setValue(row);
}

void TFastGrid::SetLeftCol(int col) {
  col = std::clamp(col, 0, std::max(0, fColCount - 1));
  horizontalScrollBar()->setValue(col);
}

void TFastGrid::scrollContentsBy(int dx, int dy) {
  // The base class has to scroll first, or TopRow and LeftCol would still describe the old
  // position. The signal is sent only when one of them changed; the initial -1 values make the
  // first call report.
  QTableView::scrollContentsBy(dx, dy);
  const int top = TopRow(), left = LeftCol();
  if (top != m_lastTop || left != m_lastLeft) {
    m_lastTop = top;
    m_lastLeft = left;
    emit OnTopLeftChanged();
  }
}

void TFastGrid::keyPressEvent(QKeyEvent* e) {
  const int rows = m_model->rowCount();
  // Without a focus, keys act as if from the first cell, so the first Enter goes to row 1.
  QPoint f = fFocusedCell.x() < 0 ? QPoint(0, 0) : fFocusedCell;
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    if (rows > 0) {
      // Enter goes down and, from the last row, to the top of the next column. With 10 rows and 3
      // columns, (0, 9) leads to (1, 0), and (2, 9) stays where it is.
      if (f.y() < rows - 1)
        SetFocusedCell(f.x(), f.y() + 1);
      else if (f.x() < fColCount - 1)
        SetFocusedCell(f.x() + 1, 0);
    }
    e->accept();
    return;
  }
  // This has to precede the plain paging test, which ignores modifiers and would take these keys
  // as well.
  if ((e->modifiers() & Qt::ControlModifier) && (e->key() == Qt::Key_PageUp || e->key() == Qt::Key_PageDown)) {
    SetFocusedCell(f.x(), e->key() == Qt::Key_PageUp ? 0 : rows - 1);
    e->accept();
    return;
  }
  if (e->key() == Qt::Key_PageUp || e->key() == Qt::Key_PageDown) {
    // One row less than the visible count keeps a row of context: with 6 visible rows the focus
    // moves by 5.
    const int step = std::max(1, VisibleRowCount() - 1);
    SetFocusedCell(f.x(), f.y() + (e->key() == Qt::Key_PageUp ? -step : step));
    e->accept();
    return;
  }
  // Arrow keys and the rest are left to the view, whose moves return through currentChanged.
  QTableView::keyPressEvent(e);
}

// Moves one row per event, however large the delta. Purely horizontal wheel events keep the view's
// usual scrolling.
void TFastGrid::wheelEvent(QWheelEvent* e) {
  const int dy = e->angleDelta().y();
  if (dy == 0) {
    QTableView::wheelEvent(e);
    return;
  }
  const QPoint f = fFocusedCell.x() < 0 ? QPoint(0, 0) : fFocusedCell;
  SetFocusedCell(f.x(), f.y() + (dy < 0 ? 1 : -1));
  e->accept();
}

// The state is a flag, not a counter, so pairs do not nest: the first EndUpdate turns painting on
// again.
void TFastGrid::BeginUpdate() {
  LockInvalidate = true;
  setUpdatesEnabled(false);
}

void TFastGrid::EndUpdate() {
  LockInvalidate = false;
  setUpdatesEnabled(true);
  viewport()->update();
}

bool TFastGrid::WriteRows(SemicolonWriter& w) const {
  // ShownRowCount, unlike fRowCount, can be 0, so a grid with all its rows hidden writes no line.
  // The values are those the cells hold, without the shown-text replacement.
  const int rows = ShownRowCount();
  for (int r = 0; r < rows && w.Ok(); ++r) {
    for (int c = 0; c < fColCount; ++c) w.Value(GetDataVisible(c, r));
    w.EndLine();
  }
  return w.Ok();
}

bool TFastGrid::ExportToExcel(const std::string& fileName) const {
  TAtomicOutput out(fileName);
  SemicolonWriter w;
  if (!w.Create(out.TempName())) return false;
  for (int c = 0; c < fColCount; ++c) w.Header(GetHeaderText(c));
  w.EndLine();
  WriteRows(w);
  // Commit is reached only if Close succeeds.
  return w.Close() && out.Commit();
}

// The rows go to the end of a copy that replaces the file whole.
bool TFastGrid::AppendToExcel(const std::string& fileName) const {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(fileName, ec)) return false;
  TAtomicOutput out(fileName);
  // The writer appends to this copy, so it has to be complete first. overwrite_existing permits a
  // file already under the temporary name, and errors land in ec instead of being thrown.
  std::filesystem::copy_file(fileName, out.TempName(), std::filesystem::copy_options::overwrite_existing, ec);
  if (ec) return false;
  SemicolonWriter w;
  if (!w.OpenAppend(out.TempName())) return false;
  WriteRows(w);
  return w.Close() && out.Commit();
}

// Differs from ExportToExcel in three ways: it writes no header line, it walks file rows rather
// than visible ones, and its text has passed through the shown-text function.
bool Save_StringGrid_CSV(const TFastGrid& grid, QProgressBar* gauge, const std::string& fileName) {
  TAtomicOutput out(fileName);
  SemicolonWriter w;
  if (!w.Create(out.TempName())) return false;
  const int rows = grid.RowCount();
  if (gauge) {
    gauge->setMaximum(std::max(1, rows));
    gauge->setValue(0);
  }
  // Limits how often the gauge is redrawn: 1000 rows give a step of 5, hence 200 updates plus one
  // for the last row.
  const int step = std::max(1, rows / 200);
  for (int r = 0; r < rows && w.Ok(); ++r) {
    for (int c = 0; c < grid.ColCount(); ++c) w.Raw(grid.GetShownData(c, r));
    w.EndLine();
    if (gauge && (r % step == 0 || r == rows - 1)) {
      gauge->setValue(r + 1);
      // Lets the gauge repaint during the loop while keeping clicks and keys from acting on the
      // grid halfway through the file.
      QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
  }
  bool ok = w.Close() && out.Commit();
  if (gauge) gauge->setValue(0);
  return ok;
}

// Measures cell texts only, not the header texts. Cells without an item count as width 0, so an
// empty column with grid lines becomes 6 pixels wide, and one whose widest text is 40 becomes 46.
void AutoSizeTable(QTableWidget* grid) {
  if (!grid) return;
  const QFontMetrics fm(grid->font());
  const int lineWidth = grid->showGrid() ? 1 : 0;
  for (int c = 0; c < grid->columnCount(); ++c) {
    int widest = 0;
    for (int r = 0; r < grid->rowCount(); ++r) {
      if (const QTableWidgetItem* item = grid->item(r, c))
        widest = std::max(widest, fm.horizontalAdvance(item->text()));
    }
    const int w = widest + lineWidth + 5;
    // The header's minimum would hold a narrow column wider than w, so it is lowered first. It is
    // never raised here, and it applies to the whole table.
    if (grid->horizontalHeader()->minimumSectionSize() > w) grid->horizontalHeader()->setMinimumSectionSize(w);
    grid->setColumnWidth(c, w);
  }
}

}  // namespace vardex
