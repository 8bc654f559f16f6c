// vardex-cli artm-dicts IN.vdlda OUT.dwdict --fields 3,7 [--date-field 3]
// The metadata dictionaries of an ARTM run: OUT.dwdict and the corpus copy
// IN_bigartm.vdlda whose records carry the fields' token blocks.
#include <algorithm>
#include <iostream>
#include <set>

#include "cli/cli_progress.h"
#include "cli/cli_status.h"
#include "cli/commands/artm_dicts.h"
#include "models/artm_dicts.h"
#include "platform/codepage.h"

namespace vardex::cli {

void RunArtmDicts(const ArtmDictsOptions& o) {
  std::set<int> unique(o.fields.begin(), o.fields.end());
  if (unique.size() != o.fields.size()) return Fail("a field is named twice in --fields");
  if (unique.size() > static_cast<size_t>(kDwDictMaxFields)) return Fail("at most five fields can be chosen");
  ArtmDictOptions opt;
  opt.fields.assign(unique.begin(), unique.end());  // list order: Field 1 before Field 2, ...
  opt.dateField = o.dateField;
  TerminalProgress progress("Creating dictionary file...");
  const ArtmDictResult r = BuildArtmDictionaries(o.in, o.out, opt, progress);
  progress.Finish();
  if (!r.ok) return Fail("Error on creating dictionary file: " + r.error);
  std::cout << "Dictionaries (" << r.dictSizes.size() << ") -> " << r.dictFile << "\n";
  for (size_t p = 0; p < r.dictSizes.size(); ++p)
    std::cout << "  Field " << opt.fields[p] << (opt.fields[p] == opt.dateField ? " (dates)" : "") << ": "
              << r.dictSizes[p] << " tokens\n";
  std::cout << "Corpus copy -> " << r.corpusCopy << " (" << r.writtenRecords << " of " << r.sourceRecords
            << " documents have words)\n";
  std::cout << "Field values: " << r.fieldValues << " (one token each), dates in one form\n";
}

}  // namespace vardex::cli
