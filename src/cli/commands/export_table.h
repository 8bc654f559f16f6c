// vardex-cli export-table: the viewer's tabular exports.
#pragma once

#include <string>

namespace vardex::cli {

struct ExportTableOptions {
  std::string kind, in, out, words, field = "author";
  std::string format = "text";  // text: the table as the kind writes it; xlsx: a workbook
  int threads = 8;
};

void RunExportTable(const ExportTableOptions& o);

}  // namespace vardex::cli
