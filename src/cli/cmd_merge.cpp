// vardex-cli merge OUT IN...
// Joins corpus files (.vdlda) and CSV document files, in the order given,
// into the new corpus OUT (documents renumbered from 0; no bag-of-words).
#include <iostream>

#include "cli/cli_status.h"
#include "cli/commands/merge.h"
#include "prep/merge.h"

namespace vardex::cli {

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

}  // namespace vardex::cli
