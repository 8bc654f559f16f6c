// The column data file reader (corpus/fg_stream_data.h): opening, the column
// descriptors and every kind of cell read, on arbitrary bytes.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "corpus/fg_stream_data.h"
#include "scratch_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static vardex::fuzz::ScratchFile file(".vdres");
  vardex::TFGStreamData table;
  if (!table.OpenDataFile(file.Write(data, size), true)) return 0;
  // A header may claim millions of rows over a few bytes; the reads past the
  // file's end are what matters, so a window of the table is enough.
  const int cols = std::min(table.ColCount(), 16);
  const int rows = std::min(table.RowCount(), 64);
  std::vector<std::string> range(static_cast<size_t>(rows) + 2);
  for (int c = -1; c <= cols; ++c) {
    table.ColumnGetType(c);
    table.ColumnGetSize(c);
    table.GetColByName(table.ColumnGetName(c));
    table.ColumnGetCapt(c);
    for (int r = -1; r <= rows; ++r) {
      table.GetDataAsText(c, r);
      table.GetDataAsInt(c, r);
      table.GetDataAsFloat(c, r);
      table.GetDataAsDouble(c, r);
      table.GetDataVisible(c, r);
    }
    table.GetDataVisibleRange(c, -1, rows + 2, range.data());
    std::vector<int32_t> ints(static_cast<size_t>(rows));
    std::vector<float> floats(static_cast<size_t>(rows));
    std::vector<double> doubles(static_cast<size_t>(rows));
    table.GetColumnAsInt(c, ints);
    table.GetColumnAsFloat(c, floats);
    table.GetColumnAsDouble(c, doubles);
    if (table.RowCount() <= 4096) {
      std::vector<std::string> texts;
      table.GetColumnAsText(c, texts);
    }
  }
  return 0;
}
