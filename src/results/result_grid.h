// What the result exports read of a grid: its header texts and the display
// texts of its visible rows. The GUI's TFastGrid offers this view of itself;
// TResultTable is the same view without Qt (a column data file, a list of
// visible rows and header texts), for vardex-cli, the pipeline and tests.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "corpus/column_file_kind.h"
#include "corpus/fg_stream_data.h"

namespace vardex {

class IResultGrid {
public:
  virtual ~IResultGrid() = default;
  virtual int ColCount() const = 0;
  // Rows shown (0 when no file is bound).
  virtual int VisibleRowCount() const = 0;
  virtual std::string HeaderText(int col) const = 0;
  // Display text of a column in visible row `row` (empty out of range).
  virtual std::string GetDataVisible(int col, int row) const = 0;
  // Display texts of visible rows first .. first + count - 1 of one column
  // in out (resized to count; empty texts outside the rows). Large exports
  // read blocks this way; the default reads cell by cell.
  virtual void GetDataVisibleRange(int col, int first, int count, std::vector<std::string>& out) const;
};

// Display texts of visible rows first .. first + count - 1 of a column of
// `data` into out (resized to count), where dataRowOf maps a visible row to
// its data row (-1 outside): runs of consecutive data rows are read with one
// read each.
void ReadVisibleRange(const TFGStreamData& data, const std::function<int(int)>& dataRowOf, int col, int first,
                      int count, std::vector<std::string>& out);

class TResultTable final : public IResultGrid {
public:
  // Binds the file read-only: all rows visible, header texts = captions.
  // False (and nothing bound) when it cannot be opened, is damaged or, with
  // a kind given, holds another kind of file; error then says why.
  bool Open(const std::string& fileName);
  bool Open(const std::string& fileName, ColumnFileKind kind, std::string& error);
  bool IsOpen() const { return m_data.IsOpen(); }
  const TFGStreamData& Data() const { return m_data; }

  void SetHeaderText(int col, const std::string& text);
  void SetHeaderTexts(const std::vector<std::string>& texts);
  void HideRow(int row);
  void ResetAllRows();
  int DataRowOf(int row) const;

  int ColCount() const override { return m_data.ColCount(); }
  int VisibleRowCount() const override { return static_cast<int>(m_rows.size()); }
  std::string HeaderText(int col) const override;
  std::string GetDataVisible(int col, int row) const override;
  void GetDataVisibleRange(int col, int first, int count, std::vector<std::string>& out) const override;

private:
  TFGStreamData m_data;
  std::vector<int32_t> m_rows;
  std::vector<std::string> m_headers;
};

// Header texts as the result windows set them when they show a file:
// raw Theta: "ID", "Orig text", "Nick", "Field 1" .. "Field 20", then the
// topic numbers 1, 2, ...; raw Phi: "Word", then 1, 2, ...; sorted files:
// 1, 2, ... for every column.
std::vector<std::string> RawThetaHeaderTexts(int colCount);
std::vector<std::string> RawPhiHeaderTexts(int colCount);
std::vector<std::string> SortedHeaderTexts(int colCount);

}  // namespace vardex
