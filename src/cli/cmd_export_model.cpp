// vardex-cli export-model PHI THETA CORPUS --format gensim|mallet|ldavis OUT
#include <iostream>

#include "analysis/model_exchange.h"
#include "cli/cli_status.h"
#include "cli/commands/export_model.h"

namespace vardex::cli {

// Resolves the format name before ExportModelFiles is called, so a misspelt name fails before any
// export starts. The counts and the list of written files come from the export's result and are
// printed only if it succeeded.
void RunExportModel(const ExportModelArgs& a) {
  ModelExchangeFormat format;
  if (!ParseModelExchangeFormat(a.format, format)) return Fail("--format must be gensim, mallet or ldavis");
  const ModelExportResult r = ExportModelFiles(a.phi, a.theta, a.corpus, format, a.out);
  if (!r.ok) return Fail(r.error);
  std::cout << "Exported " << r.topics << " topics, " << r.words << " words, " << r.documents << " documents\n";
  for (const auto& f : r.files) std::cout << "Wrote " << f << "\n";
}

}  // namespace vardex::cli
