// vardex-cli view FILE [--from N] [--rows 9]: the rows the viewer tab shows.
#include <iostream>

#include "cli/command_registry.h"
#include "corpus_tools/corpus_viewer.h"
#include "platform/codepage.h"

namespace vardex::cli {
namespace {

// The options live in a shared_ptr that the callback captures, since they are filled only when the
// command line is parsed. Without --rows one viewer page is shown.
Registrar reg([](CLI::App& root) {
  struct Options {
    std::string file;
    int from = 0;
    int rows = CorpusViewer::kRowsPerPage;
  };
  auto opt = std::make_shared<Options>();
  auto* cmd = root.add_subcommand("view", "Show documents of a corpus as the viewer does (texts in UTF-8)");
  cmd->add_option("file", opt->file, "Corpus file (.vdlda)")->required();
  cmd->add_option("--from", opt->from, "First document number")->check(CLI::NonNegativeNumber);
  cmd->add_option("--rows", opt->rows, "Number of rows")->check(CLI::PositiveNumber);
  cmd->callback([opt] {
    CorpusViewer viewer;
    // Open reports a file it cannot use by throwing; here the text becomes an error message and
    // exit code 1 through Fail.
    try {
      viewer.Open(opt->file);
    } catch (const std::exception& e) {
      Fail(e.what());
      return;
    }
    std::cout << "Documents: " << viewer.DocumentCount() << "  word map: " << viewer.WordMap().size()
              << (viewer.FileVersionOk() ? "" : "  (old metadata layout: fields not shown)") << "\n";
    static const char* kFieldNames[] = {"Author"};
    for (const auto& row : viewer.Page(opt->from, opt->rows)) {
      std::cout << "--- Document ID: " << row.documentId << (row.hasDocument ? "" : " (no document)") << "\n";
      // A number without a document still gets its heading line, so gaps in the numbering stay
      // visible, but there is nothing further to print for it.
      if (!row.hasDocument) continue;
      std::cout << "Original document: " << Cp1251ToUtf8(row.original) << "\n";
      std::cout << "Lematized document: " << Cp1251ToUtf8(row.lemmatized) << "\n";
      for (int f = 0; f < kMetaFieldCount; ++f) {
        if (row.fields[f].empty()) continue;
        // Field 0 is printed as "Author", the others by number, for instance "Field 3". Empty
        // fields were skipped above.
        std::cout << (f == 0 ? kFieldNames[0] : "Field " + std::to_string(f)) << ": "
                  << Cp1251ToUtf8(row.fields[f]) << "\n";
      }
    }
  });
});

}  // namespace
}  // namespace vardex::cli
