// What the column choice of a table source shows: the header's names and
// the first values under them, of a CSV source or of a workbook's sheet.
#pragma once
#include <string>
#include <vector>

namespace vardex {

struct TTablePreview {
  std::vector<std::string> sheets;       // a workbook's sheet names (empty for a CSV file)
  std::vector<std::string> header;       // UTF-8
  std::vector<std::string> firstValues;  // the first non-empty value of each column among the first rows (UTF-8)
};

// False with the reason when the file cannot be read or has no header.
bool PreviewTableSource(const std::string& file, int sheet, TTablePreview& preview, std::string& error);

}  // namespace vardex
