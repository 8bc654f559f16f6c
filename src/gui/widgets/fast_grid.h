// TFastGrid: the read-only table control over a column data file. It keeps
// the file open read-only and reads only the cells it paints (a model/view
// pair: TFastGridModel answers the view's requests cell by cell from
// TFGStreamData), so files of millions of rows bind instantly. On top of the
// file it keeps the list of visible rows (HideRow / ResetAllRows), header
// texts, a numbering column starting at StartNumber, a focused cell with
// clamping, per-column colours and the semicolon exports of what is shown.
#pragma once
#include <QTableView>
#include <QVector>
#include <functional>
#include <string>
#include <vector>

#include "corpus/fg_stream_data.h"
#include "gui/widgets/fast_grid_style.h"

class QProgressBar;
class QTableWidget;

namespace vardex {

class TFastGridModel;

class TFastGrid : public QTableView {
  Q_OBJECT
public:
  explicit TFastGrid(QWidget* parent = nullptr);
  ~TFastGrid() override;

  // ---- data binding ----
  // Closes the bound file and empties the visible-row list; then opens
  // fileName read-only. True on success (all rows visible, header texts =
  // column captions); false for an empty or missing name (one empty cell).
  bool SetDataFile(const std::string& fileName);
  bool DataPresent() const { return m_DataPresent; }
  const std::string& DataFileName() const { return m_fileName; }
  TFGStreamData& Data() { return m_FileStreamData; }

  // Removes visible row `row` (ignored outside the list).
  void HideRow(int row);
  // Removes the given visible rows (indices into the current list, in any
  // order; indices outside it are ignored) in one step.
  void HideRows(const std::vector<int>& rows);
  // All data rows visible again, in file order.
  void ResetAllRows();
  // The data row shown in visible row `index` (-1 outside).
  int DataRowOf(int index) const;

  // Display text of column aCol in visible row index (empty out of range).
  std::string GetDataVisible(int aCol, int index) const;
  // What the cells show people, when it differs from what they hold (the
  // words of a Phi in the forms people read): applied to the painted text
  // only; GetDataVisible and the grid's other readers keep the cells as they are.
  using TShownText = std::function<std::string(int col, std::string text)>;
  void SetShownText(TShownText shown);
  std::string GetShownVisible(int aCol, int index) const;
  // The same of data row aRow (GetData as shown).
  std::string GetShownData(int aCol, int aRow) const;
  // Display text of data row aRow taken directly (empty unless aCol <
  // ColCount and aRow < RowCount).
  std::string GetData(int aCol, int aRow) const;
  double GetDataVisibleAsDouble(int aCol, int index) const;
  int GetDataAsInt(int aCol, int aRow) const;

  // ---- header texts and column colours (8-bit text) ----
  std::string GetHeaderText(int aCol) const;
  void SetHeaderText(int aCol, const std::string& text);
  // What the header shows instead of the header text (which exports keep
  // writing); empty: the header text. Cleared by SetDataFile.
  void SetHeaderCaption(int aCol, const QString& caption);
  QString HeaderCaption(int aCol) const;
  TColumnsColors GetColumnsColors(int aCol) const;
  void SetColumnsColors(int aCol, const TColumnsColors& colors);

  // ---- properties ----
  int ColCount() const { return fColCount; }
  void SetColCount(int n);
  int RowCount() const { return fRowCount; }
  void SetRowCount(int n);
  int ShownRowCount() const { return m_DataPresent ? static_cast<int>(m_RowsVisible.size()) : 0; }
  bool Numbered() const { return fNumbered; }
  void SetNumbered(bool on);
  int StartNumber() const { return fStartNumber; }
  void SetStartNumber(int n);
  int RowHeight() const { return fRowHeight; }
  void SetRowHeight(int h);
  int DefaultColWidth() const { return fDefaultColWidth; }
  void SetDefaultColWidth(int w);
  int MinColWidth() const { return fMinColWidth; }
  void SetMinColWidth(int w);
  bool GridLines() const { return fGridLines; }
  void SetGridLines(bool on);
  const TAlignments& Alignments() const { return fAlignments; }
  void SetAlignments(const TAlignments& a);
  const TColors& Colors() const { return fColors; }
  void SetColors(const TColors& c);

  // Focused cell (data column, visible row); (-1, -1) before any focus.
  QPoint FocusedCell() const { return fFocusedCell; }
  // Clamps to the columns and rows, scrolls it into view, fires OnSelChanged.
  void SetFocusedCell(int col, int row);
  int TopRow() const;
  int LeftCol() const;
  // Makes row the first row in view (clamped so that the last page is full).
  void SetTopRow(int row);
  void SetLeftCol(int col);
  int VisibleRowCount() const;
  int FullVisibleRowCount() const;
  int VisibleColCount() const;
  int FullVisibleColCount() const;

  enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };
  TScrollStyle ScrollBars() const { return fScrollBars; }
  // The scroll bars allowed; each is shown only when needed.
  void SetScrollBars(TScrollStyle style);

  // Grid cell under a point of the control (column 0 is the numbering
  // column, row 0 the header row; data column c is c + 1, visible row r is
  // r + 1); -1 where there is no cell.
  void MouseToCell(int x, int y, int& aCol, int& aRow) const;
  // The rectangle of a grid cell in the control's coordinates (empty when
  // the cell is out of view or out of range).
  QRect CellRect(int aCol, int aRow) const;

  void BeginUpdate();
  void EndUpdate();

  // ---- exports (semicolon lines, 8-bit text) ----
  // Header line of the header texts, then every visible row.
  bool ExportToExcel(const std::string& fileName) const;
  // Appends the visible rows (no header) to an existing file.
  bool AppendToExcel(const std::string& fileName) const;

signals:
  void OnSelChanged();
  void OnTopLeftChanged();

protected:
  void keyPressEvent(QKeyEvent* e) override;
  // The wheel moves the focus one row down or up.
  void wheelEvent(QWheelEvent* e) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  void scrollContentsBy(int dx, int dy) override;

private:
  friend class TFastGridModel;
  bool WriteRows(class SemicolonWriter& w) const;
  void ClampFocus();
  void ApplyColumnWidths();

  TFastGridModel* m_model = nullptr;
  TShownText m_shown;
  TFGStreamData m_FileStreamData;
  std::string m_fileName;
  bool m_DataPresent = false;
  std::vector<int32_t> m_RowsVisible;
  std::vector<std::string> fHeaderText;
  std::vector<QString> fHeaderCaption;
  std::vector<TColumnsColors> fColumnsColors;
  std::vector<bool> fHasColumnsColors;
  QPoint fFocusedCell{-1, -1};
  int fColCount = 2;
  int fRowCount = 2;
  int fRowHeight = 18;
  int fDefaultColWidth = 60;
  int fMinColWidth = 10;
  int fStartNumber = 1;
  bool fNumbered = true;
  bool fGridLines = true;
  TScrollStyle fScrollBars = ssBoth;
  TAlignments fAlignments;
  TColors fColors;
  bool LockInvalidate = false;
  bool m_settingFocus = false;
  int m_lastTop = -1, m_lastLeft = -1;
};

// Writes every row 0 .. RowCount-1 of the grid with GetData (no visible-row
// mapping, no header, no character replacement) as semicolon lines; the
// gauge (optional) follows the rows.
bool Save_StringGrid_CSV(const TFastGrid& grid, QProgressBar* gauge, const std::string& fileName);
// A plain table: each column as wide as its widest cell text plus the grid
// line width plus 5.
void AutoSizeTable(QTableWidget* grid);

}  // namespace vardex
