/*
 * Reads the top of a table file into a preview: the first row becomes the header, and up to 20
 * rows below it supply a sample value per column. Workbooks and CSV files take separate branches
 * that both end in FillFirstValues.
 */
#include "prep/table_preview.h"

#include "platform/codepage.h"
#include "prep/csv_source.h"
#include "prep/document_text.h"
#include "prep/source_text.h"
#include "prep/workbook.h"

namespace vardex {
namespace {

constexpr size_t kRowsLooked = 20;

// Columns are sized by the header: cells beyond it are ignored, and a short row leaves its missing
// columns to later rows. Values "", "x", "y" give "x".
void FillFirstValues(const std::vector<std::vector<std::string>>& rows, TTablePreview& p) {
  p.firstValues.assign(p.header.size(), std::string());
  for (size_t r = 0; r < rows.size() && r < kRowsLooked; ++r)
    for (size_t c = 0; c < p.header.size() && c < rows[r].size(); ++c)
      if (p.firstValues[c].empty()) p.firstValues[c] = rows[r][c];
}

}  // namespace

// The sheet index is zero-based and ignored for CSV.
bool PreviewTableSource(const std::string& file, int sheet, TTablePreview& preview, std::string& error) {
  preview = TTablePreview{};
  std::vector<std::vector<std::string>> rows;
  if (DocumentFormatOf(file) == TDocumentFormat::Workbook) {
    TWorkbook book;
    if (!book.Load(file, error)) return false;
    for (int s = 0; s < book.SheetCount(); ++s) preview.sheets.push_back(book.Sheet(s).name);
    // The sheet names are already in preview when this fails. The message counts from one, so
    // index 3 is reported as sheet 4.
    if (sheet < 0 || sheet >= book.SheetCount()) {
      error = "the workbook has no sheet " + std::to_string(sheet + 1);
      return false;
    }
    const auto& all = book.Sheet(sheet).rows;
    if (all.empty()) {
      error = "the sheet \"" + book.Sheet(sheet).name + "\" is empty";
      return false;
    }
    preview.header = all.front();
    // The extra one accounts for the header: 5 rows give 4 data rows, and a header alone gives an
    // empty range.
    rows.assign(all.begin() + 1, all.begin() + static_cast<std::ptrdiff_t>(std::min(all.size(), kRowsLooked + 1)));
  } else {
    TCsvSourceReader reader(file);
    if (!reader.IsOpen()) {
      error = "cannot open " + file;
      return false;
    }
    const TTextEncoding encoding = reader.Encoding();
    TCsvRecord rec;
    bool header = true;
    // The limit is tested before Next, so no record past the twentieth data row is read.
    while (rows.size() < kRowsLooked && reader.Next(rec)) {
      std::vector<std::string> cells;
      for (const auto& f : rec.fields) cells.push_back(Cp1251ToUtf8(CsvFieldTo8Bit(f, encoding)));
      if (header)
        preview.header = std::move(cells);
      else
        rows.push_back(std::move(cells));
      header = false;
    }
    // Still true only if Next delivered no record at all.
    if (header) {
      error = "the file has no header";
      return false;
    }
  }
  FillFirstValues(rows, preview);
  return true;
}

}  // namespace vardex
