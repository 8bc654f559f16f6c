/*
 * Maps the rows a grid shows to rows of its data file and reads their texts. TResultTable keeps a
 * list whose entry at a visible position is a data row number: opening a file fills it with all
 * rows in order, hiding erases entries, and cell and block reads look rows up through DataRowOf.
 * Header texts are held apart from the file's captions, so changing them leaves the file alone.
 */
#include "results/result_grid.h"

#include <algorithm>

namespace vardex {

void IResultGrid::GetDataVisibleRange(int col, int first, int count, std::vector<std::string>& out) const {
  // A negative count gives an empty vector.
  out.resize(static_cast<size_t>(std::max(count, 0)));
  for (int k = 0; k < count; ++k) out[static_cast<size_t>(k)] = GetDataVisible(col, first + k);
}

void ReadVisibleRange(const TFGStreamData& data, const std::function<int(int)>& dataRowOf, int col, int first,
                      int count, std::vector<std::string>& out) {
  out.resize(static_cast<size_t>(std::max(count, 0)));
  int k = 0;
  while (k < count) {
    const int r0 = dataRowOf(first + k);
    // A row outside the visible list is cleared explicitly, because out may still hold texts of an
    // earlier call.
    if (r0 < 0) {
      out[static_cast<size_t>(k)].clear();
      ++k;
      continue;
    }
    // Extends the run while the data rows stay consecutive: visible rows mapped to 4, 5, 6, 9 take
    // two reads, one of three rows and one of one.
    int run = 1;
    while (k + run < count && dataRowOf(first + k + run) == r0 + run) ++run;
    data.GetDataVisibleRange(col, r0, run, &out[static_cast<size_t>(k)]);
    k += run;
  }
}

bool TResultTable::Open(const std::string& fileName) {
  std::string error;
  return Open(fileName, ColumnFileKind::Any, error);
}

bool TResultTable::Open(const std::string& fileName, ColumnFileKind kind, std::string& error) {
  m_rows.clear();
  m_headers.clear();
  if (!OpenColumnFile(m_data, fileName, kind, error)) return false;
  ResetAllRows();
  for (int c = 0; c < m_data.ColCount(); ++c) m_headers.push_back(m_data.ColumnGetCapt(c));
  return true;
}

void TResultTable::SetHeaderText(int col, const std::string& text) {
  if (col >= 0 && col < static_cast<int>(m_headers.size())) m_headers[static_cast<size_t>(col)] = text;
}

void TResultTable::SetHeaderTexts(const std::vector<std::string>& texts) {
  for (size_t c = 0; c < texts.size(); ++c) SetHeaderText(static_cast<int>(c), texts[c]);
}

// The argument is a visible position, not a data row. Later rows move up, so hiding row 2 twice
// removes two different rows.
void TResultTable::HideRow(int row) {
  if (row >= 0 && row < static_cast<int>(m_rows.size())) m_rows.erase(m_rows.begin() + row);
}

void TResultTable::ResetAllRows() {
  const int rows = m_data.IsOpen() ? m_data.RowCount() : 0;
  m_rows.resize(static_cast<size_t>(rows));
  for (int r = 0; r < rows; ++r) m_rows[static_cast<size_t>(r)] = r;
}

int TResultTable::DataRowOf(int row) const {
  return row >= 0 && row < static_cast<int>(m_rows.size()) ? m_rows[static_cast<size_t>(row)] : -1;
}

std::string TResultTable::HeaderText(int col) const {
  return col >= 0 && col < static_cast<int>(m_headers.size()) ? m_headers[static_cast<size_t>(col)] : std::string();
}

std::string TResultTable::GetDataVisible(int col, int row) const {
  const int r = DataRowOf(row);
  return r < 0 ? std::string() : m_data.GetDataVisible(col, r);
}

void TResultTable::GetDataVisibleRange(int col, int first, int count, std::vector<std::string>& out) const {
  ReadVisibleRange(
      m_data, [this](int row) { return DataRowOf(row); }, col, first, count, out);
}

// Column 22 is "Field 20" and column 23 is topic "1".
std::vector<std::string> RawThetaHeaderTexts(int colCount) {
  std::vector<std::string> h;
  for (int c = 0; c < colCount; ++c) {
    if (c == 0)
      h.push_back("ID");
    else if (c == 1)
      h.push_back("Orig text");
    else if (c == 2)
      h.push_back("Nick");
    else if (c <= 22)
      h.push_back("Field " + std::to_string(c - 2));
    else
      h.push_back(std::to_string(c - 22));
  }
  return h;
}

std::vector<std::string> RawPhiHeaderTexts(int colCount) {
  std::vector<std::string> h;
  for (int c = 0; c < colCount; ++c) h.push_back(c == 0 ? std::string("Word") : std::to_string(c));
  return h;
}

std::vector<std::string> SortedHeaderTexts(int colCount) {
  std::vector<std::string> h;
  for (int c = 0; c < colCount; ++c) h.push_back(std::to_string(c + 1));
  return h;
}

}  // namespace vardex
