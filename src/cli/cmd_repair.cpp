// vardex-cli repair bad-ids|metadata|cities|dates IN OUT: the viewer's
// repair commands, each writing a corrected copy of IN to OUT.
#include <iostream>
#include <memory>

#include "cli/cli_progress.h"
#include "cli/command_registry.h"
#include "cli/list_file.h"
#include "corpus_tools/corpus_repair.h"

namespace vardex::cli {
namespace {

// Builds the repair command group, whose subcommands each pass IN and OUT to one repair function.
// AddRepair gives them the same two file arguments; each callback then runs its repair under a
// progress display, finishes the display and hands the result to Report. Report turns a failed
// result into the command's error and otherwise prints the counts.
void Report(const CorpusRepairResult& r) {
  if (!r.ok) return Fail("Error on saving LDA file: " + r.error);
  std::cout << "Kept " << r.keptDocuments << " of " << r.sourceRecords << " documents, " << r.changedDocuments
            << " with changed metadata -> " << r.outFile << "\n";
}

// The pair holds IN in first and OUT in second. The options keep references to these strings, so
// the pair must outlive parsing: each caller captures the same shared pointer in its callback,
// which keeps it alive after the caller's block has ended.
CLI::App* AddRepair(CLI::App* repair, const char* name, const char* help, std::shared_ptr<std::pair<std::string, std::string>> files) {
  auto* cmd = repair->add_subcommand(name, help);
  cmd->add_option("in", files->first, "Corpus file to repair (never changed)")->required();
  cmd->add_option("out", files->second, "Corrected copy to write")->required();
  return cmd;
}

Registrar repair([](CLI::App& root) {
  auto* repair = root.add_subcommand("repair", "Write a corrected copy of a corpus");
  // Exactly one repair has to be named; the parser refuses a bare "repair".
  repair->require_subcommand(1);

  {
    auto files = std::make_shared<std::pair<std::string, std::string>>();
    auto list = std::make_shared<std::string>();
    auto field = std::make_shared<std::string>();
    auto* cmd = AddRepair(repair, "bad-ids", "Drop the documents whose column contains a listed string", files);
    cmd->add_option("--list", *list, "List of bad strings, one per line")->required();
    // Kept as text, since the word author is accepted beside the numbers. The parser therefore
    // cannot apply a numeric range, and the callback checks the value.
    cmd->add_option("--field", *field, "Column: author or a field number 1..20")->required();
    cmd->callback([files, list, field] {
      // The column and then the list are checked before the progress display starts and before
      // RemoveBadIds is called, so a bad value gives just its message.
      auto column = ParseMetaColumn(*field);
      if (!column) return Fail("--field must be author or a number from 1 to 20, not " + *field);
      std::vector<std::string> lines;
      if (!ReadListFile(*list, lines)) return Fail("cannot read the list " + *list);
      TerminalProgress progress("Repairing VDLDA by bad IDs...");
      auto r = RemoveBadIds(files->first, files->second, lines, *column, progress);
      // Finishes the progress display before Report writes, so that the result or error line does
      // not run into it. The other repairs keep the same order.
      progress.Finish();
      Report(r);
    });
  }
  {
    auto files = std::make_shared<std::pair<std::string, std::string>>();
    auto* cmd = AddRepair(repair, "metadata", "Move fields shifted to the right back into place", files);
    cmd->callback([files] {
      TerminalProgress progress("Repairing metadata...");
      auto r = RepairMetadata(files->first, files->second, progress);
      progress.Finish();
      Report(r);
    });
  }
  {
    auto files = std::make_shared<std::pair<std::string, std::string>>();
    // City field 6 and region field 7 apply unless options replace them. The order matters: first
    // is the city and second the region, as RepairMoscowSpb is given them below.
    auto fields = std::make_shared<std::pair<int, int>>(6, 7);
    auto* cmd = AddRepair(repair, "cities", "Region := city for Moscow and Saint Petersburg", files);
    cmd->add_option("--city-field", fields->first, "Field with the city")->check(CLI::Range(1, 20))->capture_default_str();
    cmd->add_option("--region-field", fields->second, "Field with the region")->check(CLI::Range(1, 20))->capture_default_str();
    cmd->callback([files, fields] {
      TerminalProgress progress("Repairing Moscow & Spb regions...");
      auto r = RepairMoscowSpb(files->first, files->second, fields->first, fields->second, progress);
      progress.Finish();
      Report(r);
    });
  }
  {
    auto files = std::make_shared<std::pair<std::string, std::string>>();
    auto field = std::make_shared<int>(3);
    auto* cmd = AddRepair(repair, "dates", "Dates in the regional short date format", files);
    // Field 3 is the default. The range check belongs to the parser, so 0 or 21 is refused before
    // the callback runs.
    cmd->add_option("--field", *field, "Field with the date/time")->check(CLI::Range(1, 20))->capture_default_str();
    cmd->callback([files, field] {
      TerminalProgress progress("Repairing Date and Time...");
      auto r = RepairDates(files->first, files->second, *field, progress);
      progress.Finish();
      Report(r);
    });
  }
});

}  // namespace
}  // namespace vardex::cli
