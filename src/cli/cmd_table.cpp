// vardex-cli table info FILE / table export FILE OUT.csv: the column data
// files behind every result grid.
#include <iomanip>
#include <iostream>
#include <memory>
#include <sstream>

#include "cli/cli_status.h"
#include "cli/commands/table.h"
#include "corpus/fg_stream_data.h"
#include "platform/codepage.h"

namespace vardex::cli {
namespace {

const char* TypeName(TFGColType t) {
  switch (t) {
    case fgcText:
      return "text";
    case fgcInt:
      return "int";
    case fgcFloat:
      return "float";
    case fgcDouble:
      return "double";
    default:
      return "none";
  }
}

// The sign of the record size selects the layout: 0 is column-major, a negative value means row
// records, and a positive one is itself the cell width, so 32 reads as fixed text cells of 32
// bytes.
std::string LayoutName(int recSize) {
  if (recSize == 0) return "column-major (RecSize 0)";
  if (recSize < 0) return "row records (RecSize " + std::to_string(recSize) + ")";
  return "fixed text cells of " + std::to_string(recSize) + " bytes (RecSize " + std::to_string(recSize) + ")";
}

// Used by both table commands. On false the error is already reported and the caller returns
// without touching data.
bool Open(TFGStreamData& data, const std::string& file) {
  std::string error;
  if (data.OpenDataFile(file, true, &error)) return true;
  Fail(error);
  return false;
}

}  // namespace

// The summary comes from the file's header, the list below from the column accessors of the opened
// data.
void RunTableInfo(const std::string& file) {
  TFGStreamData data;
  if (!Open(data, file)) return;
  const auto& h = data.HeaderInfo();
  std::cout << "File: " << file << "\n"
            << "Layout: " << LayoutName(h.RecSize) << "\n"
            << "Columns: " << h.ColCount << "\n"
            << "Rows: " << h.RowCount << "\n";
  // A table without columns ends after the summary, so no heading is printed over an empty list.
  if (h.ColCount == 0) return;
  std::cout << std::left << std::setw(6) << "#" << std::setw(8) << "Type" << std::setw(7) << "Width"
            << "Name / Caption\n";
  for (int c = 0; c < data.ColCount(); ++c) {
    // setw holds for the next item alone and is repeated for each cell, with the widths 6, 8 and 7
    // of the heading. Names and captions are stored in code page 1251 and converted for the
    // terminal.
    std::cout << std::left << std::setw(6) << c << std::setw(8) << TypeName(data.ColumnGetType(c)) << std::setw(7)
              << data.ColumnGetSize(c) << Cp1251ToUtf8(data.ColumnGetName(c)) << " / "
              << Cp1251ToUtf8(data.ColumnGetCapt(c)) << "\n";
  }
}

// The export writes the file named by out; the counts in the last line come from the opened source
// table and are printed after a successful export.
void RunTableExport(const std::string& file, const std::string& out) {
  TFGStreamData data;
  if (!Open(data, file)) return;
  if (!data.ExportToExcel(out)) {
    Fail("export to \"" + out + "\" failed (the file cannot be written)");
    return;
  }
  std::cout << "Exported " << data.RowCount() << " rows of " << data.ColCount() << " columns from " << file << " to "
            << out << "\n";
}

}  // namespace vardex::cli
