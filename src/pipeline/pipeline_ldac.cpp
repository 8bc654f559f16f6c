// The LDA-C export of the cleaned corpus (the input of HDP).
#include <algorithm>
#include <functional>

#include "corpus_tools/bow_export.h"
#include "pipeline/pipeline_run.h"
#include "pipeline/pipeline_steps.h"
#include "platform/progress.h"

namespace vardex {
namespace fs = std::filesystem;

// Writes the cleaned corpus as LDA-C bags of words using run.wordMap, which the LDA observer
// stores when the model is loaded, so the map must be filled before this step.
bool PipelineLdacExport(PipelineRun& run) {
  run.ldac = fs::path(run.clean).replace_extension(".ldac");
  struct P final : IProgress {
    std::function<void(int)> report;
    long long max = 1;
    // Kept at 1 or more so that SetPosition never divides by zero; with a maximum of 400, position
    // 100 reports 25.
    void SetMaximum(long long m) override { max = std::max(1LL, m); }
    void SetPosition(long long p) override { report(static_cast<int>(100 * p / max)); }
  } progress;
  // Set before the export starts, as calling an empty std::function throws.
  progress.report = [&](int p) { run.Progress(p); };
  BowExportResult r =
      ExportBagOfWords(run.clean.string(), run.wordMap, run.ldac.string(), BowExportFormat::LdaC, 0, progress);
  if (!r.ok) return run.Fail("cannot write the LDA-C file " + run.ldac.string() + ": " + r.error);
  run.r.ldacLines = r.lines;
  run.AddFile(run.ldac, "LDA-C bag-of-words (input of the HDP run)");
  run.AddFile(r.lexFile, "word list of the LDA-C term indices");
  run.AddFile(r.idsFile, "document number of each LDA-C line");
  run.Report("LDA-C export: " + std::to_string(run.r.ldacLines) + " documents");
  // Documents without words get no line: 1000 documents and 990 lines report 10 left out.
  if (r.documents > r.lines)
    run.Report("  documents without words (left out): " + std::to_string(r.documents - r.lines));
  return true;
}

}  // namespace vardex
