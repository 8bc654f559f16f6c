// Applying the model to new texts (--apply-to): the new folder or CSV source
// goes through the steps the source went through, with the same settings
// (the analysers by the same language rule, the same stop words and the same
// vocabulary settings), into the output folder's "apply" folder; its
// documents are then placed in the LDA model's topics with the topics held
// fixed (models/topic_inference.h), and their Theta, the sorted Theta, the
// topic table (the documents with their metadata and topic probabilities, as
// the raw Theta window exports them) and the month timelines of every topic
// are written there, beside the model's.
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "corpus/fg_stream_data.h"
#include "models/model_files.h"
#include "models/model_result_files.h"
#include "models/topic_inference.h"
#include "pipeline/pipeline_run.h"
#include "pipeline/pipeline_steps.h"
#include "platform/paths.h"
#include "results/result_export.h"
#include "results/result_grid.h"
#include "results/result_sorter.h"

namespace vardex {
namespace fs = std::filesystem;

namespace {

constexpr const char* kApplyFolder = "apply";

// Reports progress of a part of the step as a range of the step's progress.
struct ProgressRange {
  const PipelineRun* run = nullptr;
  int first = 0, last = 100;
  void operator()(int percent) const { run->Progress(first + (last - first) * std::clamp(percent, 0, 100) / 100); }
};

class StepProgress final : public IProgress {
public:
  explicit StepProgress(ProgressRange range) : m_range(range) {}
  void SetMaximum(long long maximum) override { m_max = maximum; }
  void SetPosition(long long position) override {
    if (m_max > 0) m_range(static_cast<int>(100 * position / m_max));
  }

private:
  ProgressRange m_range;
  long long m_max = 0;
};

}  // namespace

bool PipelineApplyEnabled(const PipelineOptions& o) { return !o.applyTo.empty(); }

bool PipelineApply(PipelineRun& run) {
  if (run.phi.empty()) return run.Fail("the LDA step left no model to apply");
  std::error_code ec;
  const bool folder = fs::is_directory(run.o.applyTo, ec);
  PipelineOptions o = run.o;
  o.folder = folder ? run.o.applyTo : std::string();
  o.csv = folder ? std::string() : run.o.applyTo;
  o.outDir = run.Out(kApplyFolder).string();
  o.applyTo.clear();

  // The new texts' own run of the preparation steps; their lines go into
  // this step's report.
  ProgressRange range{&run, 0, 40};
  PipelineObserver obs;
  obs.onProgress = [&range](int percent) { range(percent); };
  obs.onNote = [&run](const std::string& text) { run.Note(text); };
  PipelineResult sub;
  PipelineRun prep(o, obs, sub);
  prep.stopWordList = run.stopWordList;
  if (run.joinedPairs) prep.joinedPairs = run.joinedPairs;
  struct Part {
    bool (*step)(PipelineRun&);
    int first, last;
  };
  const Part parts[] = {
      {PipelineCheckInput, 0, 0}, {PipelineImport, 0, 40}, {PipelineVocabulary, 40, 55}, {PipelineStopWords, 55, 65}};
  run.Report("New texts: " + run.o.applyTo);
  for (const Part& p : parts) {
    range.first = p.first;
    range.last = p.last;
    prep.BeginStep(0, 0, run.Title());
    const bool ok = p.step(prep);
    prep.EndStep(false);
    for (const std::string& line : sub.report) run.Report("  " + line);
    sub.report.clear();
    if (!ok) return run.Fail("the new texts " + run.o.applyTo + ": " + sub.error);
  }
  for (const auto& [file, what] : sub.files) run.AddFile(file, "new texts: " + what);

  // Their topics.
  const TModelFileNames names = ModelFileNamesFor(prep.clean.string());
  TInferenceOptions io;
  io.seed = run.o.seed;
  io.threads = run.o.threads;
  StepProgress inferProgress({&run, 65, 80});
  const TInferenceResult inf = InferTopics(run.phi.string(), prep.clean.string(), names.theta, io, inferProgress);
  if (!inf.ok) return run.Fail("placing the new texts in the topics: " + inf.error);
  run.AddFile(names.theta, "new texts: Theta, their documents in the model's topics (column data file)");
  run.r.applyDocuments = inf.documents;
  run.r.applyTokens = inf.tokens;
  run.r.applyTokensSkipped = inf.tokensSkipped;
  char buf[160];
  std::snprintf(buf, sizeof buf,
                "  placed in the %d topics of the model: %d documents, %lld tokens, %lld of them (%.1f%%) of %d words "
                "the model does not know",
                inf.K, inf.documents, inf.tokens, inf.tokensSkipped,
                inf.tokens > 0 ? 100.0 * static_cast<double>(inf.tokensSkipped) / static_cast<double>(inf.tokens) : 0.0,
                inf.wordsSkipped);
  run.Report(buf);
  if (inf.documentsWithoutWords > 0)
    run.Report("  " + std::to_string(inf.documentsWithoutWords) +
               " documents hold no word of the model: their topics are the model's prior");

  // The documents of each topic: how many have it as their most probable one.
  {
    TFGStreamData theta;
    if (!theta.OpenDataFile(names.theta, true)) return run.Fail("cannot open " + names.theta);
    const int K = theta.ColCount() - kThetaTextColumns, M = theta.RowCount() - 1;
    std::vector<std::vector<float>> cols(static_cast<size_t>(K), std::vector<float>(static_cast<size_t>(M) + 1));
    for (int k = 0; k < K; ++k)
      if (!theta.GetColumnAsFloat(kThetaTextColumns + k, cols[static_cast<size_t>(k)]))
        return run.Fail("cannot read " + names.theta);
    std::vector<int> first(static_cast<size_t>(K), 0);
    for (int d = 1; d <= M; ++d) {
      int best = 0;
      for (int k = 1; k < K; ++k)
        if (cols[static_cast<size_t>(k)][static_cast<size_t>(d)] >
            cols[static_cast<size_t>(best)][static_cast<size_t>(d)])
          best = k;
      ++first[static_cast<size_t>(best)];
    }
    for (int k = 0; k < K; ++k) {
      std::snprintf(buf, sizeof buf, "  Topic %2d: the most probable topic of %d new documents (%.1f%%)", k + 1,
                    first[static_cast<size_t>(k)], M > 0 ? 100.0 * first[static_cast<size_t>(k)] / M : 0.0);
      std::string line = buf;
      if (static_cast<size_t>(k) < run.r.topics.size()) {
        line += ":";
        for (const auto& w : run.r.topics[static_cast<size_t>(k)]) line += " " + w.word;
      }
      run.Report(line);
    }
  }

  // The topic table: every document with its metadata and topics.
  {
    TResultTable table;
    if (!table.Open(names.theta)) return run.Fail("cannot open " + names.theta);
    table.SetHeaderTexts(RawThetaHeaderTexts(table.ColCount()));
    const fs::path csv = fs::path(o.outDir) / "documents_topics.csv";
    const ExportResult r = ExportToExcel72(table, csv.string(), prep.clean.string(), table.VisibleRowCount(),
                                           ExportLayout::RawThetaDocuments, 0);
    if (!r.ok) return run.Fail(r.error);
    run.AddFile(csv, "new texts: every document with its metadata and topic probabilities (spreadsheet, ';')");
  }
  run.Progress(85);

  // The sorted Theta and the timelines.
  const fs::path sorter = (run.o.analyserDir.empty() ? ExecutableDir() : fs::path(run.o.analyserDir)) / "fastcpusort";
  const std::string failure = RunSortAndWait(1, names.theta, names.thetaSort, {}, sorter);
  if (!failure.empty()) return run.Fail("sorting the new texts' Theta: " + failure);
  run.AddFile(names.thetaSort, "new texts: sorted Theta, the documents of every topic by probability");
  return PipelineTimelines(run, names.thetaSort, prep.clean, o.outDir, inf.K, 90, 100, "New texts' timelines");
}

}  // namespace vardex
