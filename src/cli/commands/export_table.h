// vardex-cli export-table: the viewer's tabular exports.
#pragma once

#include <string>

namespace vardex::cli {

struct ExportTableOptions {
  std::string kind, in, out, words, field = "author";
  int threads = 8;
};

void RunExportTable(const ExportTableOptions& o);

}  // namespace vardex::cli
