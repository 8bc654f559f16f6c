// vardex-cli import: step 1, a folder of texts or a CSV export into a new corpus file.
#pragma once

#include <string>

namespace vardex::cli {

struct ImportOptions {
  std::string folder, csv, xlsx, out, trash, params, analyserDir, log;
  // Columns of a CSV source or a workbook chosen by header name; the sheet of a workbook (from 1).
  std::string textColumn, dateColumn, fieldColumns;
  int sheet = 1;
  std::string lang = "auto", codepage = "utf";
  bool paramsGiven = false;  // --params was given (an empty value too): no default parameters
  int slots = 0;
  double timeLimit = 0;
  int answerLimit = 0;  // times a document's size an answer may take (0: the default)
};

void RunImport(const ImportOptions& o);

}  // namespace vardex::cli
