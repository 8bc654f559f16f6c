// The result step: the LDA step's Phi and Theta sorted by the sorter program
// (as the result windows' sort commands do) and the two spreadsheet files of
// them, the documents of every topic and the most probable words
// (results/result_files.h).
#include <cstdio>
#include <filesystem>
#include <string>

#include "pipeline/pipeline_run.h"
#include "pipeline/pipeline_steps.h"
#include "platform/paths.h"
#include "results/result_files.h"

namespace vardex {
namespace fs = std::filesystem;

bool PipelineResults(PipelineRun& run) {
  if (run.phi.empty() || run.theta.empty()) return run.Fail("the LDA step left no Phi and Theta files to sort");
  ResultFilesOptions o;
  o.phi = run.phi.string();
  o.theta = run.theta.string();
  o.folder = run.o.outDir;
  o.corpus = run.clean.string();
  // The sorter lives with the other programs the pipeline runs.
  o.sorter = (run.o.analyserDir.empty() ? ExecutableDir() : fs::path(run.o.analyserDir)) / "fastcpusort";
  const ResultFilesReport r = SortAndExportResults(o, [&run](int percent) { run.Progress(percent); });
  if (!r.ok) return run.Fail(r.error.empty() ? "the sorted results could not be written" : r.error);
  run.AddFile(r.phiSorted, "sorted Phi: the words of every topic, most probable first (column data file)");
  run.AddFile(r.thetaSorted, "sorted Theta: the documents of every topic, most probable first (column data file)");
  run.AddFile(r.wordsCsv, "the most probable words of every topic (spreadsheet, ';')");
  run.AddFile(r.documentsCsv, "the most probable documents of every topic (spreadsheet, ';')");
  const auto name = [](const std::string& file) { return fs::path(file).filename().string(); };
  run.Report("Sorted results: " + std::to_string(r.topics) + " topics sorted by " + o.sorter.filename().string() +
             " into " + name(r.phiSorted) + " and " + name(r.thetaSorted));
  const std::string top = "up to " + std::to_string(o.rowCount) + " per topic";
  char bound[32];
  std::snprintf(bound, sizeof bound, "%g", o.boundProb);
  run.Report("  " + name(r.wordsCsv) + ": " + std::to_string(r.wordRows) + " rows of the most probable words (" + top +
             ", probability above " + bound + ")");
  run.Report("  " + name(r.documentsCsv) + ": " + std::to_string(r.documentRows) +
             " rows of the most probable documents (" + top + ")");
  run.Progress(100);
  return true;
}

}  // namespace vardex
