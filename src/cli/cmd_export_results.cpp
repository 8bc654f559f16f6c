// vardex-cli export-results --mode M GRID.bin OUT.csv: the export buttons of
// the result windows, on a result file shown as its window shows it (header
// texts of that window, every row visible).
#include <iostream>
#include <memory>

#include "cli/cli_progress.h"
#include "cli/cli_status.h"
#include "cli/commands/export_results.h"
#include "cli/option_text.h"
#include "corpus_tools/xlsx_writer.h"
#include "platform/format_settings.h"
#include "results/result_export.h"
#include "results/result_grid.h"
#include "results/shown_words_grid.h"

namespace vardex::cli {

void RunExportResults(const ExportResultsArgs& a) {
  if (a.mode == -2) {
    Fail(kExportModeMinus2Text);
    return;
  }
  double bound = 0;
  if (!TryParseDouble(a.bound, bound)) {
    FailOption("--bound", "'" + ShownValue(a.bound) + "' is not a number in the regional format");
    return;
  }
  TResultTable table;
  std::string error;
  if (!table.Open(a.grid, ExportModeInputKind(a.mode), error)) {
    Fail(error);
    return;
  }
  // The header texts the window of this layout sets.
  switch (a.mode) {
    case 0:
      table.SetHeaderTexts(RawPhiHeaderTexts(table.ColCount()));
      break;
    case -1:
    case 5:
      table.SetHeaderTexts(RawThetaHeaderTexts(table.ColCount()));
      break;
    default:
      table.SetHeaderTexts(SortedHeaderTexts(table.ColCount()));
      break;
  }
  const int rowCount = a.rows >= 0 ? a.rows : table.VisibleRowCount();
  // The words of a Phi as people read them: the forms of the corpus.
  TWordForms forms;
  if (!a.corpus.empty() && (a.mode == 0 || a.mode == 4 || a.mode == 6)) {
    std::string error;
    if (!forms.ReadFile(a.corpus, &error)) {
      Fail("cannot read the word forms of " + a.corpus + ": " + error);
      return;
    }
  }
  const TShownWordsGrid shown(table, forms,
                              a.mode == 0 ? TShownWordsGrid::Kind::WordColumn : TShownWordsGrid::Kind::SortedCells);
  TerminalProgress progress("Exporting");
  ExportResult r;
  if (a.format == "xlsx") {
    std::string error;
    r.ok = ExportThroughDelimited(
        a.out, ';', true, "Export",
        [&](const std::string& file, std::string& e) {
          r = ExportToExcel72(shown, file, a.corpus, rowCount, ExportLayoutOf(a.mode), bound, &progress);
          e = r.error;
          return r.ok;
        },
        error);
    r.error = error;
  } else {
    r = ExportToExcel72(shown, a.out, a.corpus, rowCount, ExportLayoutOf(a.mode), bound, &progress);
  }
  progress.Finish();
  if (!r.ok) {
    // The export knows the grid, not its file: the message names it.
    Fail(r.error.find(a.grid) == std::string::npos && r.error.find(a.out) == std::string::npos ? a.grid + ": " + r.error
                                                                                               : r.error);
    return;
  }
  std::cout << "Exported " << r.rowsWritten << " rows of " << a.grid << " (mode " << a.mode << ") to " << a.out << "\n";
}

}  // namespace vardex::cli
