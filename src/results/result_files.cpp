/*
 * Sorts a model's Phi and Theta files into two new column files and writes a spreadsheet file from
 * each. Both sorts run before the exports and fill the first half of the progress; each export
 * then adds 25 percent, documents before words. The first failing step ends the run with its
 * message in the report, and files finished by earlier steps stay in the folder.
 */
#include "results/result_files.h"

#include "platform/progress.h"
#include "results/result_export.h"
#include "results/result_grid.h"
#include "results/result_sorter.h"
#include "results/shown_words_grid.h"

namespace vardex {
namespace fs = std::filesystem;

// With 80 visible rows a count of 100 becomes 79, while a count of exactly 80 stays 80.
int WindowExportCount(int count, int visible) { return count > visible ? visible - 1 : count; }

ResultFilesReport SortAndExportResults(const ResultFilesOptions& o, const std::function<void(int)>& progress) {
  ResultFilesReport r;
  const fs::path folder(o.folder);
  r.phiSorted = (folder / "vd_phi_sort_3.bin").string();
  r.thetaSorted = (folder / "vd_theta_sort_4.bin").string();
  r.wordsCsv = (folder / "vd_phi_sort_3.csv").string();
  r.documentsCsv = (folder / "vd_theta_sort_4.csv").string();
  auto step = [&](int done) {
    if (progress) progress(done);
  };
  auto sort = [&](int task, const std::string& in, const std::string& out, int from) {
    // A sort's own percentage counts for a quarter of the whole: the Theta sort starts from 25, so
    // its 40 percent is passed on as 25 + 40 / 4 = 35.
    const std::string failure = RunSortAndWait(
        task, in, out, [&](int p) { step(from + p / 4); }, o.sorter);
    if (!failure.empty()) r.error = failure;
    return failure.empty();
  };
  if (!sort(0, o.phi, r.phiSorted, 0) || !sort(1, o.theta, r.thetaSorted, 25)) return r;
  // The words of the spreadsheet as people read them.
  TWordForms forms;
  if (!o.corpus.empty()) {
    std::string error;
    if (!forms.ReadFile(o.corpus, &error)) {
      r.error = "cannot read the word forms of " + o.corpus + ": " + error;
      return r;
    }
  }

  struct Export {
    const std::string& file;
    const std::string& out;
    ExportLayout layout;
    long long* rows;
  } exports[] = {{r.thetaSorted, r.documentsCsv, ExportLayout::SortedThetaNumbers, &r.documentRows},
                 {r.phiSorted, r.wordsCsv, ExportLayout::SortedPhi, &r.wordRows}};
  int from = 50;
  for (const Export& e : exports) {
    TResultTable table;
    if (!table.Open(e.file)) {
      r.error = "cannot open " + e.file;
      return r;
    }
    table.SetHeaderTexts(SortedHeaderTexts(table.ColCount()));
    r.topics = table.ColCount();
    NullProgress none;
    const int n = WindowExportCount(o.rowCount, table.VisibleRowCount());
    const TShownWordsGrid shown(table, forms, TShownWordsGrid::Kind::SortedCells);
    const bool words = e.layout == ExportLayout::SortedPhi;
    // The cast gives both branches the common base type, so the chosen grid is bound by reference
    // and not copied.
    const ExportResult x = ExportToExcel72(words ? static_cast<const IResultGrid&>(shown) : table, e.out, {}, n,
                                           e.layout, o.boundProb, &none);
    if (!x.ok) {
      r.error = "cannot export " + e.file + " to " + e.out + ": " + x.error;
      return r;
    }
    *e.rows = x.rowsWritten;
    from += 25;
    step(from);
  }
  r.ok = true;
  return r;
}

}  // namespace vardex
