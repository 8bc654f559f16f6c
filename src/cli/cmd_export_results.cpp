// vardex-cli export-results --mode M GRID.bin OUT.csv: the export buttons of
// the result windows, on a result file shown as its window shows it (header
// texts of that window, every row visible).
#include <iostream>
#include <memory>

#include "cli/cli_progress.h"
#include "cli/command_registry.h"
#include "platform/format_settings.h"
#include "results/result_export.h"
#include "results/result_grid.h"

namespace vardex::cli {
namespace {

struct ExportArgs {
  int mode = 0;
  std::string grid, out, corpus, bound = "0";
  int rows = -1;
};

void Run(const ExportArgs& a) {
  if (a.mode == -2) {
    Fail(kExportModeMinus2Text);
    return;
  }
  double bound = 0;
  if (!TryParseDouble(a.bound, bound)) {
    Fail("'" + a.bound + "' is not a valid floating point value");
    return;
  }
  TResultTable table;
  if (!table.Open(a.grid)) {
    Fail("cannot open \"" + a.grid + "\": it does not exist, cannot be read, or is not a column data file");
    return;
  }
  // The header texts the window of this layout sets.
  switch (a.mode) {
    case 0: table.SetHeaderTexts(RawPhiHeaderTexts(table.ColCount())); break;
    case -1:
    case 5: table.SetHeaderTexts(RawThetaHeaderTexts(table.ColCount())); break;
    default: table.SetHeaderTexts(SortedHeaderTexts(table.ColCount())); break;
  }
  const int rowCount = a.rows >= 0 ? a.rows : table.VisibleRowCount();
  TerminalProgress progress("Exporting");
  const ExportResult r = ExportToExcel72(table, a.out, a.corpus, rowCount, ExportLayoutOf(a.mode), bound, &progress);
  progress.Finish();
  if (!r.ok) {
    Fail(r.error);
    return;
  }
  std::cout << "Exported " << r.rowsWritten << " rows of " << a.grid << " (mode " << a.mode << ") to " << a.out
            << "\n";
}

Registrar registrar([](CLI::App& root) {
  auto a = std::make_shared<ExportArgs>();
  auto* cmd = root.add_subcommand(
      "export-results",
      "Export a result file as its window's export buttons do: mode 0 raw Phi, 5 and -1 raw Theta (with the "
      "corpus), 1 and 2 sorted Theta with the corpus, 3 sorted Theta, 4 and 6 sorted Phi");
  cmd->add_option("--mode", a->mode, "Layout: -2 .. 6")->required()->check(CLI::Range(-2, 6));
  cmd->add_option("GRID", a->grid, "Result column data file (Phi, Theta or a sorted file)")->required();
  cmd->add_option("OUT", a->out, "Semicolon file to write (.csv)")->required();
  cmd->add_option("--corpus", a->corpus, "Corpus file of the documents (modes -1, 1, 2, 5)");
  cmd->add_option("--rows", a->rows,
                  "Row count passed to the export (the last row written is N - 1, with each mode's fallbacks); "
                  "default: every row");
  cmd->add_option("--bound", a->bound, "Probability boundary of modes 0, 4 and 6 (regional number format)");
  cmd->callback([a] { Run(*a); });
});

}  // namespace
}  // namespace vardex::cli
