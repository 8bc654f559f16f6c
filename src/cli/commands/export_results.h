// vardex-cli export-results: the export buttons of the result windows.
#pragma once

#include <string>

namespace vardex::cli {

struct ExportResultsArgs {
  int mode = 0;
  std::string grid, out, corpus, bound = "0";
  std::string format = "csv";  // csv: the semicolon file; xlsx: a workbook
  int rows = -1;
};

void RunExportResults(const ExportResultsArgs& a);

}  // namespace vardex::cli
