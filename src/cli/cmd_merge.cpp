// vardex-cli merge OUT IN...
// Joins corpus files (.vdlda) and CSV document files, in the order given,
// into the new corpus OUT (documents renumbered from 0; no bag-of-words).
#include <iostream>

#include "cli/command_registry.h"
#include "prep/merge.h"

namespace vardex::cli {
namespace {

// Registers the merge subcommand and runs it in two stages: a check of the sources, then the merge
// itself. The parser and the callback share one options object, so RunMerge sees the parsed
// values. Warnings go to standard error, which leaves the document count alone on standard output.
struct MergeOptions {
  std::string out;
  std::vector<std::string> in;
};

void RunMerge(const MergeOptions& o) {
  TMergeCheck check = CheckMergeSources(o.in);
  for (const auto& name : check.missing) std::cerr << "Warning: " << MergeMissingFileText(name) << "\n";
  for (const auto& name : check.invalid) std::cerr << "Warning: " << MergeInvalidFormatText(name) << "\n";
  // One unusable source stops the whole command before MergeCorpora is called. With one missing
  // and two invalid files the message counts 3, after a warning line for each of them.
  if (!check.Ok()) {
    Fail("nothing merged: " + std::to_string(check.missing.size() + check.invalid.size()) + " unusable file(s)");
    return;
  }
  NullProgress progress;
  TMergeReport report;
  std::string error;
  if (!MergeCorpora(o.in, o.out, check.total, progress, report, error)) {
    Fail(error);
    return;
  }
  std::string warning = MergeWarningText(report);
  if (!warning.empty()) std::cerr << "Warning: " << warning << "\n";
  std::cout << "Documents: " << report.documents << "\n";
}

Registrar reg([](CLI::App& root) {
  auto opts = std::make_shared<MergeOptions>();
  CLI::App* cmd = root.add_subcommand("merge", "Merge corpus files and CSV document files into a new corpus");
  cmd->add_option("OUT", opts->out, "result corpus file")->required();
  cmd->add_option("IN", opts->in, "corpus (.vdlda) or CSV document files, in merge order")
      ->required()
      ->check(CLI::ExistingFile);
  cmd->callback([opts] { RunMerge(*opts); });
});

}  // namespace
}  // namespace vardex::cli
