/*
 * Starts one Gibbs LDA run at a time from text fields and hands the engine call to a worker.
 * Run_ButtonClick checks the fields, fills the shared TModelState, announces the run through the
 * handlers and only then starts the worker; stop_ButtonClick signals the event kept in that state.
 * A sweep is a chain of such runs: m_gmtStarted and m_gmtCycleParam hold the position between
 * calls, so calling Run_ButtonClick again takes the next parameter point. The worker reaches the
 * controller, the state and the engine through pointers, so these have to outlive it.
 */
#include "models/gibbs_lda_controller.h"

#include <filesystem>
#include <memory>

#include "models/fixed_topics.h"
#include "models/lda_sweep.h"
#include "models/model_files.h"
#include "platform/event.h"
#include "platform/format_settings.h"

namespace vardex {

namespace {
// The fields are parsed in the regional format, so the separator is inserted at run time:
// Real("0", "5") gives "0,5" where it is a comma.
std::string Real(const char* intPart, const char* fraction) {
  return std::string(intPart) + SystemFormatSettings().decimalSeparator + fraction;
}
}  // namespace

TGibbsLdaControls TGibbsLdaControls::Defaults() {
  TGibbsLdaControls c;
  c.alphaEd = Real("0", "5");
  c.betaEd = Real("0", "1");
  c.alphaToEd = Real("0", "5");
  c.alphaStepEd = Real("0", "1");
  c.betaToEd = Real("0", "1");
  c.betaStepEd = Real("0", "1");
  return c;
}

TGibbsLdaController::TGibbsLdaController(TModelRunHandlers& handlers, TGibbsEngineBinding& engine,
                                         std::function<TGibbsLdaControls()> readControls)
    : m_h(handlers), m_st(handlers.State()), m_engine(engine), m_read(std::move(readControls)) {}

// Ends a refused start. Clearing m_gmtStarted also drops a sweep in progress, so the next start
// parses the ranges afresh. The constant false lets callers write "return Fail()".
bool TGibbsLdaController::Fail() {
  m_h.View().SetStatus("Status: Invalid parameters");
  m_st.m_gmtStarted = 0;
  return false;
}

bool TGibbsLdaController::Run_ButtonClick() {
  // This refusal leaves m_gmtStarted alone, so a click while the engine is busy does not cancel
  // the sweep it belongs to.
  if (!m_st.HasModelData() || m_st.EngineRunning()) return false;
  IModelRunView& view = m_h.View();
  // An unbound engine cannot run: say why instead of reporting a completed run.
  if (!m_engine.IsBound()) {
    view.SetStatus("Status: " + TGibbsEngineBinding::LoadWarningText(m_engine.Status()));
    m_st.m_gmtStarted = 0;
    return false;
  }
  // Read again for each run of a sweep: iterations, save step and method follow later edits, while
  // K, alpha and beta come from the list built at the sweep's start.
  const TGibbsLdaControls c = m_read ? m_read() : TGibbsLdaControls::Defaults();

  // 1. A clean chart; the raw-Theta window lets go of the file.
  view.ClearRatioChart(kGibbsLdaChart);
  view.ReleaseRawTheta();
  m_st.m_CurrIteration = 0;
  m_st.m_PhiSortValid = false;
  m_st.m_ThetaSortValid = false;
  // 2.
  if (m_st.m_ModelWordMap.empty() || m_st.dataset.docs.empty()) return Fail();

  int K = 0;
  double alpha = 0, beta = 0;
  if (c.MultTopicsCb) {
    // 3. A sweep: the template must name a file in an existing folder.
    if (!IsValidSweepTemplate(c.MultTopicsOutFileFe)) {
      view.ShowWarning(kInvalidTemplateMessage);
      return Fail();
    }
    if (m_st.m_gmtStarted == 0) {
      TSweepRanges r;
      if (!TryParseInt(c.KEd, r.topicsFrom) || !TryParseInt(c.MultTopicsEndEd, r.topicsTo) ||
          !TryParseInt(c.MultTopicsStepEd, r.topicsStep) || !TryParseDouble(c.alphaEd, r.alphaFrom) ||
          !TryParseDouble(c.alphaToEd, r.alphaTo) || !TryParseDouble(c.alphaStepEd, r.alphaStep) ||
          !TryParseDouble(c.betaEd, r.betaFrom) || !TryParseDouble(c.betaToEd, r.betaTo) ||
          !TryParseDouble(c.betaStepEd, r.betaStep))
        return Fail();
      // Stored only after all nine fields have parsed, so one bad field leaves the previous ranges
      // untouched.
      m_st.m_gmtTopicsFrom = r.topicsFrom;
      m_st.m_gmtTopicsTo = r.topicsTo;
      m_st.m_gmtTopicsStep = r.topicsStep;
      m_st.m_gmtAlphaFrom = r.alphaFrom;
      m_st.m_gmtAlphaTo = r.alphaTo;
      m_st.m_gmtAlphaStep = r.alphaStep;
      m_st.m_gmtBetaFrom = r.betaFrom;
      m_st.m_gmtBetaTo = r.betaTo;
      m_st.m_gmtBetaStep = r.betaStep;
      m_st.m_gmtFileTemp = c.MultTopicsOutFileFe;
      m_st.m_gmtParamsList = BuildSweepParams(r);
      if (m_st.m_gmtParamsList.empty()) return Fail();
      m_st.m_gmtStarted = 1;
      // One before the first point, because the increment below also runs on the call that starts
      // the sweep.
      m_st.m_gmtCycleParam = -1;
      m_st.m_gmtStart_lda = TModelState::Clock::now();
      m_h.ClearQualityRows();
    }
    // With three points the calls use indices 0, 1 and 2; a fourth call finds 3 out of range and
    // closes the sweep through Fail.
    ++m_st.m_gmtCycleParam;
    if (m_st.m_gmtCycleParam < 0 || m_st.m_gmtCycleParam >= static_cast<int>(m_st.m_gmtParamsList.size()))
      return Fail();
    const TSweepPoint& p = m_st.m_gmtParamsList[static_cast<size_t>(m_st.m_gmtCycleParam)];
    K = m_st.m_gmtTopics = p.Topics;
    alpha = m_st.m_gmtAlpha = p.Alpha;
    beta = m_st.m_gmtBeta = p.Beta;
  } else {
    // 4.
    m_st.m_gmtCycleParam = -1;
    m_st.m_gmtParamsList.clear();
    if (!TryParseInt(c.KEd, K) || !TryParseDouble(c.alphaEd, alpha) || !TryParseDouble(c.betaEd, beta)) return Fail();
  }

  // 5. The run parameters.
  int niters = 0, savestep = 0;
  if (!TryParseInt(c.nitersEd, niters) || !TryParseInt(c.savestepEd, savestep)) return Fail();
  // The engine refuses these; refuse them here, before anything is cleared.
  if (K < 1 || niters < 0 || !(alpha > 0) || !(beta > 0)) return Fail();
  TLdaParams& l = m_st.my_lda;
  // An empty name means "no fixed topics", both for the file check below and in the worker.
  l.islda = c.LDAMethodCb == 1 ? m_fixTopicsFile : std::string();
  if (c.LDAMethodCb == 2) {
    l.granlda = 1;
    l.granwnd = c.gldaWindowSe;
  } else {
    l.granlda = 0;
  }
  if (!l.islda.empty()) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(l.islda, ec)) {
      view.ShowWarning("Cannot open the topic fixing table " + l.islda + ". Use \"Fix topics...\" first.");
      return Fail();
    }
  }
  l.M = static_cast<int>(m_st.dataset.docs.size());
  l.V = static_cast<int>(m_st.m_ModelWordMap.size());
  l.K = K;
  l.niters = niters;
  l.savestep = savestep;
  l.twords = 100;
  l.alpha = alpha;
  l.beta = beta;

  // The engine's settings hold for every later run: the switch is set on each run.
  if (c.optimizeAlpha < 0) return Fail();
  const int optionRc = m_engine.SetOption("optimize_alpha", c.optimizeAlpha);
  if (optionRc == -2) return Fail();
  if (optionRc != 0 && c.optimizeAlpha > 0) {  // an engine without the setting runs only with a fixed alpha
    view.ShowWarning(kNoAlphaOptimisationMessage);
    return Fail();
  }

  TModelRunSetup setup;
  setup.K = K;
  setup.alpha = alpha;
  setup.beta = beta;
  setup.niters = niters;
  // Documents are held out only when asked: a sweep's copies are then the
  // same files a single run writes.
  if (c.holdOut) setup.heldOut = SelectHeldOut(l.M, c.seed != 0 ? c.seed : kDefaultHeldOutSeed);

  // 6 - 8.
  m_st.m_RunStartTime = TModelState::Clock::now();
  // A fresh event per run keeps a late stop of an earlier run from ending this one. State and
  // worker share ownership, so replacing the state's pointer does not destroy an event the worker
  // still holds.
  auto stop = std::make_shared<Event>(Event::Reset::Auto, false);
  m_st.m_hStopEvent = stop;
  view.SetStatus("Status: Calculating in progress...");
  m_h.BeginRun(setup);

  // The worker gets its own copy, since l refers to the shared state. The documents are not
  // copied: they are read through st and must stay unchanged while it works.
  const TLdaParams run = l;
  const int threads = c.OMPThreadsSe;
  const uint64_t seed = c.seed;
  std::vector<char> heldOut = setup.heldOut;
  TModelState* st = &m_st;
  TGibbsEngineBinding* engine = &m_engine;
  VdNotifyTarget* target = view.Target();
  m_h.StartWorker([this, st, engine, target, stop, run, threads, seed, heldOut]() -> int32_t {
    // 1. Document lengths and references to the documents' word arrays.
    const auto& docs = st->dataset.docs;
    // data() of an empty vector may be null, so an empty document points at this static zero
    // instead.
    static const int32_t kNoWord = 0;
    std::vector<int32_t> lengths(docs.size());
    std::vector<const int32_t*> refs(docs.size());
    for (size_t d = 0; d < docs.size(); ++d) {
      // heldOut is empty when nothing is held out, hence the size test. A held-out document keeps
      // its place with length 0, so document numbers and M stay the same.
      const bool held = d < heldOut.size() && heldOut[d];
      lengths[d] = held ? 0 : docs[d].wlen;
      refs[d] = docs[d].words.empty() ? &kNoWord : docs[d].words.data();
    }
    // 2. The fixed-topic records of an ISLDA run.
    std::vector<TGibbsFixedTopic> fixed;
    if (!run.islda.empty() && !ReadFixedTopicRecords(run.islda, st->m_ModelWordMap, fixed))
      return kRunFixedTableUnreadable;
    // Stored before the engine starts, so FixedRecords can be read during the run; a run without a
    // table stores 0. The member is atomic because the worker writes it.
    m_fixedCount = fixed.size();
    // 3. The engine.
    if (seed != 0) engine->SetSeed(seed);
    // The arrays passed here are locals of this lambda, so the engine may use the pointers only
    // until the call returns.
    return engine->Calc(target, stop.get(), threads, run.alpha, run.beta, run.K, run.niters, run.savestep, run.twords,
                        run.M, run.V, lengths.data(), refs.data(), static_cast<int>(fixed.size()),
                        fixed.empty() ? nullptr : fixed.data(), run.granlda, run.granwnd);
  });
  return true;
}

void TGibbsLdaController::stop_ButtonClick() {
  // Before the first run there is no event and only the status text changes. Setting it is just a
  // request: the worker ends when Calc returns.
  if (m_st.m_hStopEvent) m_st.m_hStopEvent->Set();
  m_h.View().SetStatus("Status: Terminating calculation...");
}

}  // namespace vardex
