// The ARTM step (only when metadata fields are chosen): the metadata
// dictionaries of the cleaned corpus and its "_bigartm" copy, as the viewer's
// page "Dicts for BigARTM" writes them, then an ARTM run on the copy as the
// tab "BigARTM" makes it (models/artm_batch.h): Phi, Theta and one extra Phi
// per dictionary, the top words and the top tokens of every dictionary.
#include <algorithm>
#include <set>
#include <sstream>

#include "models/artm_batch.h"
#include "models/artm_dicts.h"
#include "pipeline/pipeline_run.h"
#include "pipeline/pipeline_steps.h"
#include "platform/codepage.h"

namespace vardex {

// Runs ARTM in two stages that depend on each other: the dictionary builder writes the dictionary
// file and the corpus copy, and the batch run then takes both as its input. Observer passes
// progress and warnings on to the run and keeps the top tokens, which PipelineArtm reads only
// after the batch has returned. A failure in either stage ends the step through run.Fail before
// the report is written.
bool PipelineArtmEnabled(const PipelineOptions& o) { return !o.artmFields.empty(); }

namespace {

class Observer final : public IArtmBatchObserver {
public:
  explicit Observer(PipelineRun& run) : m_run(run) {}
  void RatioPoint(int iteration, double) override {
    // The dictionaries count as the first half of the step, so iteration 5 of 20 shows 50 + 250 /
    // 20 = 62 percent. The test guards the division.
    if (m_run.o.artmIters > 0) m_run.Progress(50 + 50 * iteration / m_run.o.artmIters);
  }
  void Warning(const std::string& text) override { m_run.Note(text); }
  // Tops of a run that did not complete are dropped; m_tops then stays empty and no topic lines
  // are reported.
  void RunEnded(const TModelRunSummary& s, const TModelState&, const std::vector<TTopTokens>& tops) override {
    if (s.completed) m_tops = tops;
  }
  std::vector<TTopTokens> m_tops;

private:
  PipelineRun& m_run;
};

}  // namespace

bool PipelineArtm(PipelineRun& run) {
  // The set drops repeated fields and sorts them: 7, 3, 7 becomes 3, 7. The limit below therefore
  // counts distinct fields.
  const std::set<int> fields(run.o.artmFields.begin(), run.o.artmFields.end());
  if (fields.size() > static_cast<size_t>(kDwDictMaxFields)) return run.Fail("at most five ARTM fields can be chosen");
  ArtmDictOptions opt;
  opt.fields.assign(fields.begin(), fields.end());
  opt.dateField = run.o.artmDateField;
  const std::string dictFile = run.Out("metadata.dwdict").string();
  NullProgress progress;
  const ArtmDictResult d = BuildArtmDictionaries(run.clean.string(), dictFile, opt, progress);
  if (!d.ok) return run.Fail("Error on creating dictionary file: " + d.error);
  run.AddFile(d.dictFile, "ARTM metadata dictionaries (.dwdict)");
  run.AddFile(d.corpusCopy, "corpus copy whose records carry the metadata tokens (_bigartm)");
  run.Progress(50);

  TArtmBatchOptions b;
  b.corpus = d.corpusCopy;
  b.topics = run.o.topics;
  b.iters = run.o.artmIters;
  // A tenth of the iterations, but at least 1: 100 gives 10, while 5 would give 0.
  b.savestep = std::max(1, run.o.artmIters / 10);
  b.threads = run.o.threads;
  b.seed = static_cast<int64_t>(run.o.seed);
  b.dicts = d.dictFile;
  b.topWords = run.o.topWords;
  Observer obs(run);
  const TArtmBatchResult r = RunArtmBatch(b, obs);
  if (!r.ok) return run.Fail(r.error);
  run.AddFile(r.phiFile, "ARTM Phi: topic-word probabilities (column data file)");
  run.AddFile(r.thetaFile, "ARTM Theta: document-topic probabilities (column data file)");
  for (size_t i = 0; i < r.extraPhiFiles.size(); ++i)
    run.AddFile(r.extraPhiFiles[i], "ARTM extra Phi of dictionary " + std::to_string(i + 1) + " (column data file)");

  std::ostringstream head;
  head << "ARTM: " << b.topics << " topics, " << b.iters << " iterations, " << d.dictSizes.size() << " dictionaries (";
  // Sizes are matched to fields by position, so dictSizes must follow the order of opt.fields and
  // must not be longer.
  for (size_t p = 0; p < d.dictSizes.size(); ++p) {
    const std::string name = "Field " + std::to_string(opt.fields[p]);
    run.r.artmDictionaries.emplace_back(name, static_cast<int>(d.dictSizes[p]));
    head << (p ? ", " : "") << name << ": " << d.dictSizes[p] << " tokens";
  }
  head << ")";
  run.Report(head.str());
  const size_t K = obs.m_tops.empty() ? 0 : obs.m_tops.front().topics.size();
  char buf[32];
  for (size_t k = 0; k < K; ++k) {
    // The tables are interleaved: each topic gets one line from every table that reaches topic k.
    for (const TTopTokens& t : obs.m_tops) {
      if (k >= t.topics.size()) continue;
      std::string line;
      // The table without a name supplies the numbered topic line; named ones are indented beneath
      // it.
      if (t.name.empty()) {
        std::snprintf(buf, sizeof buf, "  Topic %2zu:", k + 1);
        line = buf;
      } else {
        line = "    " + Cp1251ToUtf8(t.name) + ":";
      }
      for (const auto& [text, p] : t.topics[k]) line += " " + Cp1251ToUtf8(text);
      run.Report(line);
    }
  }
  return true;
}

}  // namespace vardex
