// vardex-cli export-table KIND IN OUT: the viewer's tabular exports
// (originals, lemmatized, orange-docs, matrix-tab, matrix-csv).
#include <iostream>

#include "cli/cli_progress.h"
#include "cli/cli_status.h"
#include "cli/commands/export_table.h"
#include "cli/list_file.h"
#include "corpus/binary_doc.h"
#include "corpus/word_map_index.h"
#include "corpus_tools/table_export.h"
#include "corpus_tools/xlsx_writer.h"

namespace vardex::cli {

// Checks the field and reads the optional word list first, then loads the word map, which
// ExportTable needs for both output formats.
void RunExportTable(const ExportTableOptions& o) {
  TableExportOptions options;
  ParseTableExportKind(o.kind, options.kind);
  auto column = ParseMetaColumn(o.field);
  if (!column) return Fail("--field must be author or a number from 1 to 20, not " + o.field);
  options.classField = *column;
  options.threads = o.threads;
  if (!o.words.empty() && !ReadListFile(o.words, options.wordLines))
    return Fail("cannot read the word list " + o.words);
  std::vector<TWordAndFreq> wordMap;
  // The document is opened only for its word map and is closed at the end of the try block, before
  // ExportTable gets the same path.
  try {
    TBinaryDoc doc(o.in, false);
    if (!ReadWordMap(doc, wordMap)) return Fail("cannot read the word map of " + o.in);
  } catch (const std::exception& e) {
    return Fail(e.what());
  }
  TerminalProgress progress("Saving data to file...");
  TableExportResult r;
  if (o.format == "xlsx") {
    std::string error;
    // For a workbook, ExportTable writes delimited text to the file name it is handed here. The
    // lambda stores the full result in r, so the line and record counts are still there for the
    // final message.
    const bool ok = ExportThroughDelimited(
        o.out, TableExportSeparator(options.kind), false, o.kind,
        [&](const std::string& file, std::string& e) {
          r = ExportTable(o.in, wordMap, file, options, progress);
          e = r.error;
          return r.ok;
        },
        error);
    // The outcome of the whole step replaces that of the text export, because making the workbook
    // can fail after ExportTable has succeeded.
    r.ok = ok;
    r.error = error;
  } else {
    r = ExportTable(o.in, wordMap, o.out, options, progress);
  }
  progress.Finish();
  if (!r.ok) return Fail("Error on export. " + r.error);
  std::cout << "Wrote " << r.lines << " lines from " << r.records << " bag-of-words documents -> " << o.out << "\n";
}

}  // namespace vardex::cli
