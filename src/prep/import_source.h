// The check of step 1's source before anything is written: a folder must
// exist, be readable and hold at least one file to import (".txt", ".html",
// ".htm", ".docx", ".odt", ".pdf", ".xlsx", ".ods"); a CSV file or workbook must
// exist, be a readable file and not be empty. The GUI and vardex-cli refuse
// the step with the reason, so that no result file is created for a source
// that cannot give a single document.
#pragma once
#include <string>

namespace vardex {

enum class ImportSourceKind { Folder, CsvFile };

struct ImportSourceCheck {
  bool ok = false;
  std::string reason;  // why the source cannot be imported ("the folder does not exist")
  int txtFiles = 0;    // folder: the files to import found
};

ImportSourceCheck CheckImportSource(const std::string& source, ImportSourceKind kind);

// The message of a refused source: "Cannot import <source>: <reason>."
std::string ImportSourceRefusalText(const std::string& source, const ImportSourceCheck& check);

}  // namespace vardex
