// vardex-cli view FILE [--from N] [--rows 9]: the rows the viewer tab shows.
#include <iostream>

#include "cli/cli_status.h"
#include "cli/commands/view.h"
#include "corpus_tools/corpus_viewer.h"
#include "platform/codepage.h"

namespace vardex::cli {

void RunView(const ViewOptions& o) {
  CorpusViewer viewer;
  try {
    viewer.Open(o.file);
  } catch (const std::exception& e) {
    Fail(e.what());
    return;
  }
  std::cout << "Documents: " << viewer.DocumentCount() << "  word map: " << viewer.WordMap().size()
            << (viewer.FileVersionOk() ? "" : "  (old metadata layout: fields not shown)") << "\n";
  static const char* kFieldNames[] = {"Author"};
  for (const auto& row : viewer.Page(o.from, o.rows)) {
    std::cout << "--- Document ID: " << row.documentId << (row.hasDocument ? "" : " (no document)") << "\n";
    if (!row.hasDocument) continue;
    std::cout << "Original document: " << Cp1251ToUtf8(row.original) << "\n";
    std::cout << "Lematized document: " << Cp1251ToUtf8(row.lemmatized) << "\n";
    for (int f = 0; f < kMetaFieldCount; ++f) {
      if (row.fields[f].empty()) continue;
      std::cout << (f == 0 ? kFieldNames[0] : "Field " + std::to_string(f)) << ": " << Cp1251ToUtf8(row.fields[f])
                << "\n";
    }
  }
}

}  // namespace vardex::cli
