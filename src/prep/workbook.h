// A spreadsheet read as a table source: the sheets of an .xlsx (Office Open
// XML) or .ods (OpenDocument) workbook, each a list of rows of cells as
// UTF-8 text. Numbers keep the text the file stores them with; date cells
// become "yyyy-MM-dd" (with " hh:mm:ss" when they hold a time).
#pragma once
#include <string>
#include <vector>

namespace vardex {

using TSheetRow = std::vector<std::string>;

struct TSheet {
  std::string name;
  std::vector<TSheetRow> rows;  // empty rows between filled ones kept as empty rows; trailing ones dropped
};

class TWorkbook {
public:
  // Reads every sheet of an .xlsx or .ods file (by its extension). False
  // with the reason when the file cannot be read.
  bool Load(const std::string& path, std::string& error);

  int SheetCount() const { return static_cast<int>(m_sheets.size()); }
  const TSheet& Sheet(int index) const { return m_sheets[static_cast<size_t>(index)]; }

  // A spreadsheet serial day number (days since 1899-12-30) as a date text.
  static std::string SerialToDate(double serial);

private:
  bool LoadXlsx(const std::string& path, std::string& error);
  bool LoadOds(const std::string& path, std::string& error);
  std::vector<TSheet> m_sheets;
};

}  // namespace vardex
