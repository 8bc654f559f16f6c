// The dBASE table reader and in-place writer of the map export
// (results/dbf_table.h) on arbitrary bytes: the header and field
// descriptors, every column read as text, and writes into the first record
// and past the last, which must never grow the file.
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "results/dbf_table.h"
#include "scratch_file.h"

namespace {

long long FileSize(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static vardex::fuzz::ScratchFile file(".dbf");
  const std::string& path = file.Write(data, size);
  {
    vardex::TDBFTable table(path, true);
    if (!table.Valid()) {
      if (table.FieldsCount() != 0) std::abort();
      return 0;
    }
    std::vector<std::string> column;
    // A header may claim millions of records over a few bytes; reading them
    // is refused as cut short, so every column is tried.
    const int fields = std::min(table.FieldsCount(), 64);
    for (int c = -1; c <= fields; ++c) {
      table.Field(c);
      table.FieldName(c);
      if (table.GetColumnAsText(c, column) && column.size() != static_cast<size_t>(table.RecordCount())) std::abort();
    }
    if (table.SetDataAsNumeric(0, 0, 1.5)) std::abort();  // read only
  }
  vardex::TDBFTable table(path, false);
  const int fields = std::min(table.FieldsCount(), 64);
  const int records = table.RecordCount();
  for (int c = 0; c < fields; ++c) {
    for (int r : {0, records - 1, records}) {
      table.SetDataAsNumeric(c, r, 12.345);
      table.SetDataAsText(c, r, "Москва");
    }
  }
  if (FileSize(path) != static_cast<long long>(size)) std::abort();  // writes stay inside the file
  return 0;
}
