// vardex-cli view FILE [--from N] [--rows 9]: the rows the viewer tab shows.
#include <iostream>

#include "cli/cli_status.h"
#include "cli/commands/view.h"
#include "cli/option_text.h"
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
  if (o.from > viewer.LastDocumentNumber() && viewer.LastDocumentNumber() >= 0)
    return FailOption("--from", "document " + std::to_string(o.from) + " is beyond the last document (number " +
                                    std::to_string(viewer.LastDocumentNumber()) + ")");
  static const char* kFieldNames[] = {"Author"};
  // Row by row, up to the last document: a count of millions on a small
  // corpus asks for nothing that exists.
  const long long end = std::min<long long>(static_cast<long long>(o.from) + o.rows, viewer.LastDocumentNumber() + 1LL);
  for (long long i = o.from; i < end; ++i) {
    const ViewerRow row = viewer.Row(static_cast<int>(i));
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
