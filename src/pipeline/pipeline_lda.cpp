// The Gibbs LDA step: the cleaned corpus loaded into the model data and run
// through the Gibbs LDA run controller, as the tab "Gibbs LDA sampling" does
// (models/lda_batch.h): Phi and Theta beside the corpus, the top words and
// the coherence of the topics.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "models/gibbs_priors.h"
#include "models/lda_batch.h"
#include "pipeline/pipeline_run.h"
#include "pipeline/pipeline_steps.h"
#include "platform/atomic_output.h"
#include "platform/codepage.h"
#include "platform/format_settings.h"

namespace vardex {
namespace fs = std::filesystem;

namespace {

// Carries what RunLdaBatch reports through its callbacks into the shared run state: the word map,
// the counts and the top words that PipelineLda and later steps read. It holds the run by
// reference, so the run must outlive it.
class Observer final : public ILdaBatchObserver {
public:
  explicit Observer(PipelineRun& run) : m_run(run) {}
  void Loaded(const TModelLoadResult& r, const TModelState& st) override {
    m_run.wordMap = st.m_ModelWordMap;
    m_run.r.ldaDocuments = r.read.documents;
    m_run.r.ldaVocabulary = r.read.words;
  }
  void RatioPoint(int iteration, double, double) override {
    // Overwritten at each point, so the report ends up with the last iteration that was reported.
    m_run.r.ldaIterations = iteration;
    // The guard keeps a zero iteration count from dividing; iteration 50 of 200 gives 25 percent.
    if (m_run.o.iters > 0) m_run.Progress(100 * iteration / m_run.o.iters);
  }
  void RunEnded(const TModelRunSummary& s, const TModelState& st, const std::vector<TTopicQualityRow>&) override {
    // A run that did not complete leaves the topics and m_summary untouched, so no partial word
    // lists reach the report.
    if (!s.completed) return;
    m_summary = s;
    auto& topics = m_run.r.topics;
    topics.assign(s.topWords.size(), {});
    for (size_t k = 0; k < s.topWords.size(); ++k)
      for (size_t i = 0; i < s.topWords[k].size() && static_cast<int>(i) < m_run.o.topWords; ++i)
        topics[k].push_back(
            {Cp1251ToUtf8(st.m_ModelWordForms.Shown(st.m_ModelWordMap[static_cast<size_t>(s.topWords[k][i])])),
             s.topProbs[k][i]});
  }
  TModelRunSummary m_summary;

private:
  PipelineRun& m_run;
};

}  // namespace

bool PipelineLda(PipelineRun& run) {
  TLdaBatchOptions b;
  b.corpus = run.clean.string();
  b.topics = run.o.topics;
  b.iters = run.o.iters;
  // About twenty save steps per run: 1000 iterations give 50. Below 20 iterations the division
  // yields 0, which the maximum raises to 1.
  b.savestep = std::max(1, run.o.iters / 20);
  const TGibbsPriors suggested = SuggestedGibbsPriors(run.o.topics);
  // An alpha or beta of zero or less means not chosen, and the value suggested for this number of
  // topics takes its place.
  b.alpha = run.o.alpha > 0 ? run.o.alpha : suggested.alpha;
  b.beta = run.o.beta > 0 ? run.o.beta : suggested.beta;
  b.threads = run.o.threads;
  b.seed = run.o.seed;
  b.engineFile = run.o.engineFile;
  b.topWords = run.o.topWords;
  Observer obs(run);
  // The callbacks fill run.r and obs.m_summary during this call, so everything below depends on
  // its having succeeded.
  const TLdaBatchResult r = RunLdaBatch(b, obs);
  if (!r.ok) return run.Fail(r.error);
  run.phi = r.phiFile;
  run.theta = r.thetaFile;
  run.AddFile(r.phiFile, "Phi: topic-word probabilities (column data file)");
  run.AddFile(r.thetaFile, "Theta: document-topic probabilities (column data file)");

  const fs::path topicsFile = run.Out("topics.txt");
  TAtomicOutput topicsOut(topicsFile.string());
  std::ofstream t(topicsOut.TempName(), std::ios::binary);
  for (size_t k = 0; k < run.r.topics.size() && t; ++k) {
    t << "Topic " << (k + 1) << ":";
    for (const auto& w : run.r.topics[k]) t << " " << w.word;
    t << "\n";
  }
  // Closed before the check, because buffered text may fail to reach the disk only now; the commit
  // then happens only for a fully written file.
  t.close();
  if (!t || !topicsOut.Commit()) return run.Fail("cannot write " + topicsFile.string());
  run.AddFile(topicsFile, "top words of every LDA topic (UTF-8)");

  std::ostringstream head;
  // Prints the priors from b, the ones the run used, since the options may hold zero.
  head << "Gibbs LDA: " << run.r.topics.size() << " topics, " << run.r.ldaIterations << " iterations, seed "
       << run.o.seed << ", alpha " << b.alpha << ", beta " << b.beta << ", " << run.r.ldaDocuments << " documents, "
       << run.r.ldaVocabulary << " words";
  run.Report(head.str());
  char buf[32];
  for (size_t k = 0; k < run.r.topics.size(); ++k) {
    std::snprintf(buf, sizeof buf, "  Topic %2zu:", k + 1);
    std::string line = buf;
    for (const auto& w : run.r.topics[k]) line += " " + w.word;
    run.Report(line);
  }
  // The coherence line is left out when no quality was computed or UMass is not a finite number.
  if (obs.m_summary.quality && std::isfinite(obs.m_summary.quality->umass)) {
    FormatSettings point;
    point.decimalSeparator = '.';
    run.Report("  Coherence of the top 10 words: UMass " + FormatFixed(obs.m_summary.quality->umass, 4, point) +
               ", NPMI " + FormatFixed(obs.m_summary.quality->npmi, 4, point));
  }
  return true;
}

}  // namespace vardex
