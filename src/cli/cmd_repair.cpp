// vardex-cli repair bad-ids|metadata|cities|dates IN OUT: the viewer's
// repair commands, each writing a corrected copy of IN to OUT.
#include <iostream>

#include "cli/cli_progress.h"
#include "cli/cli_status.h"
#include "cli/commands/repair.h"
#include "cli/list_file.h"
#include "corpus_tools/corpus_repair.h"

namespace vardex::cli {
namespace {

// Shared last step of the four repair commands. Fail returns nothing, so returning its call both
// reports the error and skips the line of counts, which is printed for a successful result alone.
void Report(const CorpusRepairResult& r) {
  if (!r.ok) return Fail("Error on saving LDA file: " + r.error);
  std::cout << "Kept " << r.keptDocuments << " of " << r.sourceRecords << " documents, " << r.changedDocuments
            << " with changed metadata -> " << r.outFile << "\n";
}

}  // namespace

void RunRepairBadIds(const RepairBadIdsOptions& o) {
  // The column and the list are both checked before the progress starts, so a wrong --field or an
  // unreadable list ends the command before RemoveBadIds is called and before it is given the
  // output name.
  auto column = ParseMetaColumn(o.field);
  if (!column) return Fail("--field must be author or a number from 1 to 20, not " + o.field);
  std::vector<std::string> lines;
  if (!ReadListFile(o.list, lines)) return Fail("cannot read the list " + o.list);
  TerminalProgress progress("Repairing VDLDA by bad IDs...");
  auto r = RemoveBadIds(o.files.in, o.files.out, lines, *column, progress);
  // The progress is finished before Report, so that the counts or the error text come after the
  // progress output and not in the middle of it.
  progress.Finish();
  Report(r);
}

void RunRepairMetadata(const RepairFiles& files) {
  TerminalProgress progress("Repairing metadata...");
  auto r = RepairMetadata(files.in, files.out, progress);
  progress.Finish();
  Report(r);
}

void RunRepairCities(const RepairCitiesOptions& o) {
  TerminalProgress progress("Repairing Moscow & Spb regions...");
  auto r = RepairMoscowSpb(o.files.in, o.files.out, o.cityField, o.regionField, progress);
  progress.Finish();
  Report(r);
}

void RunRepairDates(const RepairDatesOptions& o) {
  TerminalProgress progress("Repairing Date and Time...");
  auto r = RepairDates(o.files.in, o.files.out, o.field, progress);
  progress.Finish();
  Report(r);
}

}  // namespace vardex::cli
