// The topic-stability step: the cleaned corpus is run through Gibbs LDA a
// second time with the next seed, both Phi matrices are exported as
// word-topic CSV (as the raw Phi window's export writes them) and compared
// as the comparison tab does; the one-to-one matching of the topics, with
// its similarities, tells which topics the two seeds agree on. Everything
// goes into the folder "stability" of the output folder, so the files of the
// LDA step stay those of the run's own seed.
#include <cstdio>
#include <filesystem>

#include "analysis/solution_compare.h"
#include "models/lda_batch.h"
#include "models/model_files.h"
#include "pipeline/pipeline_run.h"
#include "pipeline/pipeline_steps.h"
#include "results/result_export.h"
#include "results/result_grid.h"

namespace vardex {
namespace fs = std::filesystem;

namespace {

class StabilityObserver final : public ILdaBatchObserver {
public:
  explicit StabilityObserver(PipelineRun& run) : m_run(run) {}
  void RatioPoint(int iteration, double, double) override {
    // The second run is the first half of the step.
    if (m_run.o.iters > 0) m_run.Progress(50 * iteration / m_run.o.iters);
  }

private:
  PipelineRun& m_run;
};

// The raw Phi file as word-topic CSV: the export of the raw Phi window.
bool ExportWordTopics(const std::string& phi, const fs::path& csv, std::string& error) {
  TResultTable table;
  if (!table.Open(phi)) {
    error = "cannot open the Phi file " + phi;
    return false;
  }
  table.SetHeaderTexts(RawPhiHeaderTexts(table.ColCount()));
  const ExportResult r =
      ExportToExcel72(table, csv.string(), {}, table.VisibleRowCount(), ExportLayout::FilteredTable, 0);
  if (!r.ok) error = r.error;
  return r.ok;
}

}  // namespace

bool PipelineStabilityEnabled(const PipelineOptions& o) { return o.stability; }

bool PipelineStability(PipelineRun& run) {
  const fs::path dir = run.Out("stability");
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return run.Fail("cannot create " + dir.string() + ": " + ec.message());
  const uint64_t seed2 = run.o.seed + 1;

  // The second run, on a copy of the cleaned corpus (its Phi and Theta go beside it).
  const fs::path corpus2 = dir / run.clean.filename();
  if (!CopyFileWhole(run.clean.string(), corpus2.string()))
    return run.Fail("cannot copy the corpus to " + dir.string());
  TLdaBatchOptions b;
  b.corpus = corpus2.string();
  b.topics = run.o.topics;
  b.iters = run.o.iters;
  b.savestep = std::max(1, run.o.iters / 20);
  b.alpha = run.o.alpha;
  b.beta = run.o.beta;
  b.threads = run.o.threads;
  b.seed = seed2;
  b.engineFile = run.o.engineFile;
  b.topWords = run.o.topWords;
  StabilityObserver obs(run);
  const TLdaBatchResult lda = RunLdaBatch(b, obs);
  if (!lda.ok) return run.Fail("second LDA run: " + lda.error);

  // Both solutions as word-topic CSV.
  const fs::path csv1 = dir / ("word_topics_seed" + std::to_string(run.o.seed) + ".csv");
  const fs::path csv2 = dir / ("word_topics_seed" + std::to_string(seed2) + ".csv");
  std::string error;
  if (!ExportWordTopics(ModelFileNamesFor(run.clean.string()).phi, csv1, error) ||
      !ExportWordTopics(lda.phiFile, csv2, error))
    return run.Fail(error);
  run.AddFile(csv1, "word-topic probabilities of the LDA run (CSV)");
  run.AddFile(csv2, "word-topic probabilities of the run with seed " + std::to_string(seed2) + " (CSV)");
  run.Progress(60);

  // The comparison.
  TClusterSolutionInfo info[2];
  const fs::path csv[2] = {csv1, csv2};
  const char* base[2] = {kFirstSolutionName, kSecondSolutionName};
  for (int i = 0; i < 2; ++i) {
    const SolutionLoadResult l = LoadClusterSolution(csv[i].string(), (dir / base[i]).string() + ".bin");
    if (!l.ok) return run.Fail(l.error);
    info[i] = l.info;
  }
  KlbRunOptions ko;
  ko.jointDicFile = (dir / kJointDicFileName).string();
  ko.threads = run.o.threads;
  const KlbRunResult k = RunKlbDistance(info[0], info[1], ko);
  if (!k.ok) return run.Fail(k.error);
  const fs::path matching = dir / "one_to_one.csv";
  if (!ExportOneToOne(k.oneToOne, matching.string(), error)) return run.Fail(error);
  run.AddFile(matching, "one-to-one matching of the topics of both seeds (topic1;topic2;similarity;jaccard)");

  // The report: every topic of the run with its partner, the mean similarity.
  run.Report("Topic stability: the topics of seed " + std::to_string(run.o.seed) +
             " matched one to one with those of seed " + std::to_string(seed2) +
             " (similarity %, Jaccard index of the top " + std::to_string(k.jaccardDepth) + " words)");
  double sum = 0;
  char buf[128];
  for (const TTopicPair& p : k.oneToOne) {
    std::snprintf(buf, sizeof buf, "  Topic %2d = topic %2d: similarity %7.3f, Jaccard %.4f", p.topic1, p.topic2,
                  p.similarity, p.jaccard);
    run.Report(buf);
    run.r.stability.push_back({p.topic1, p.topic2, p.similarity, p.jaccard});
    sum += p.similarity;
  }
  if (!k.oneToOne.empty()) {
    std::snprintf(buf, sizeof buf, "  Mean similarity of the matched topics: %.3f %%", sum / k.oneToOne.size());
    run.Report(buf);
  }
  run.Progress(100);
  return true;
}

}  // namespace vardex
