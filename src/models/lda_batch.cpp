/*
 * Runs a Gibbs LDA job or a parameter sweep without a GUI, by filling in the tab's fields and
 * driving the tab's controller. RunLdaBatch loads the engine and the corpus, settles which
 * fixed-topic table applies, writes the options into the fields as regional text and then pumps a
 * message queue for the run. BatchView passes events on to the observer and collects the outcome
 * from which the result is built. The queue, view, handlers and controller refer to one another
 * and to the state, so they are locals that live for the whole call.
 */
#include "models/lda_batch.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "models/batch_run_view.h"
#include "models/fixed_topics.h"
#include "models/gibbs_lda_controller.h"
#include "models/gibbs_priors.h"
#include "platform/format_settings.h"
#include "platform/message_queue.h"
#include "platform/paths.h"

namespace vardex {

namespace {

// Text that does not read in the regional format gets a second try with a decimal point, so
// options may be written either way.
bool ParseNumber(const std::string& text, double& out) {
  if (TryParseDouble(text, out)) return true;
  FormatSettings point;
  point.decimalSeparator = '.';
  return TryParseDouble(text, out, point);
}

// A number as a field holds it: the shortest text that reads back as the
// same value, with the regional decimal separator.
std::string Field(double v) {
  char buf[64];
  // Tries rising precision until the text reads back unchanged: 0.25 becomes "0.2" with one digit,
  // which differs, and "0.25" with two. 17 digits are enough for any finite double.
  for (int p = 1; p <= 17; ++p) {
    std::snprintf(buf, sizeof buf, "%.*g", p, v);
    FormatSettings point;
    point.decimalSeparator = '.';
    std::string s(buf);
    // snprintf follows the C locale and may write a comma, while the check below parses with a
    // point.
    for (char& c : s)
      if (c == ',') c = '.';
    double back = 0;
    if (TryParseDouble(s, back, point) && back == v) {
      for (char& c : s)
        if (c == '.') c = SystemFormatSettings().decimalSeparator;
      return s;
    }
  }
  // Reached when no text compares equal, as with NaN, which differs even from itself.
  return std::to_string(v);
}

std::string IntField(double v) { return std::to_string(static_cast<long long>(std::llround(v))); }

class BatchView final : public TBatchRunView<ILdaBatchObserver> {
public:
  BatchView(MessageQueue& q, ILdaBatchObserver& obs) : TBatchRunView(q, obs, TModelPage::GibbsLda) {}
  // The two ratios of an iteration arrive separately. Series 1 is only remembered and the other
  // series sends the pair, so series 1 has to come first.
  void AddRatioPoint(int, int series, double iteration, double ratio) override {
    if (series == 1) {
      m_theta = ratio;
    } else {
      m_obs.RatioPoint(static_cast<int>(iteration), m_theta, ratio);
    }
  }
  void RunEnded(const TModelRunSummary& s) override {
    CountRunEnd(s);
    if (m_state && m_handlers) m_obs.RunEnded(s, *m_state, m_handlers->QualityRows());
  }
  // The handlers are constructed with the view, so the view can learn of them only afterwards.
  // Until then RunEnded counts the run but does not report it.
  void Attach(const TModelState* st, const TModelRunHandlers* h) {
    m_state = st;
    m_handlers = h;
  }
  const TModelState* m_state = nullptr;
  const TModelRunHandlers* m_handlers = nullptr;
  double m_theta = 0;
};

}  // namespace

// Needs exactly two colons: "10:50:20" gives from 10, to 50, step 20, while "10:50" and "1:2:3:4"
// are refused. On failure out may be partly filled.
bool ParseSweepRange(const std::string& text, TSweepRange& out) {
  const size_t a = text.find(':');
  const size_t b = a == std::string::npos ? a : text.find(':', a + 1);
  if (b == std::string::npos || text.find(':', b + 1) != std::string::npos) return false;
  return ParseNumber(text.substr(0, a), out.from) && ParseNumber(text.substr(a + 1, b - a - 1), out.to) &&
         ParseNumber(text.substr(b + 1), out.step);
}

TLdaBatchResult RunLdaBatch(const TLdaBatchOptions& o, ILdaBatchObserver& obs) {
  TLdaBatchResult result;
  auto fail = [&](std::string text) {
    result.ok = false;
    result.error = std::move(text);
    return result;
  };

  TGibbsEngineBinding engine;
  const int status = o.engineFile.empty() ? engine.Load() : engine.Load(o.engineFile);
  if (status != kGibbsEngineBound)
    return fail("The Gibbs LDA engine could not be loaded: " + TGibbsEngineBinding::LoadWarningText(status) +
                (engine.LoadError().empty() ? "" : " (" + engine.LoadError() + ")"));

  // hardware_concurrency may return 0 when the number is unknown, hence the minimum of 1.
  const int threads = o.threads > 0 ? o.threads : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  TModelState st;
  NullProgress progress;
  const TModelLoadResult load = LoadModelData(st, o.corpus, true, threads, progress);
  if (!load.ok()) return fail(load.read.error.empty() ? std::string(kOldFormatMessage) : load.read.error);
  obs.Loaded(load, st);
  // Run_ButtonClick would refuse this state without setting a status, so the reason is given here.
  if (!st.HasModelData()) return fail("The word map of " + o.corpus + " is empty: there are no words to model.");
  result.phiFile = st.m_TmpFilePhiName;
  result.thetaFile = st.m_TmpFileThetaName;

  // The fixed-topic table of an ISLDA run.
  int method = o.method;
  std::string table = o.fixedTable;
  std::string tempTable;
  if (!o.fixedCsv.empty()) {
    // The process id separates concurrent processes and the counter separates calls within one
    // process, so temporary tables do not overwrite each other.
    static std::atomic<unsigned> counter{0};
    tempTable = (TempDir() / ("vardex-islda-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".bin"))
                    .string();
    const TFixedTopicImport imp = ImportFixedTopicCsv(o.fixedCsv, tempTable);
    if (!imp.ok) {
      std::error_code ec;
      std::filesystem::remove(tempTable, ec);
      return fail(imp.error);
    }
    table = tempTable;
  }
  // Giving a table is enough to select ISLDA; an explicitly chosen method is kept.
  if (!table.empty() && method == 0) method = 1;
  if (method == 1 && table.empty()) {
    table = (SettingsDir() / kFixedTopicTableName).string();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(table, ec))
      return fail("ISLDA needs a topic fixing table: give --fixed-table FILE or --fixed-csv FILE.");
  }
  // Deletes the temporary table on every later return. It must exist until then, because each run
  // of a sweep reads it again.
  struct TempRemover {
    std::string f;
    ~TempRemover() {
      std::error_code ec;
      if (!f.empty()) std::filesystem::remove(f, ec);
    }
  } remover{tempTable};

  // The tab's fields.
  TGibbsLdaControls c = TGibbsLdaControls::Defaults();
  c.nitersEd = std::to_string(o.iters);
  c.savestepEd = std::to_string(o.savestep);
  c.KEd = std::to_string(o.topics);
  // A topic sweep takes its suggested priors from the first topic count and keeps them for the
  // other counts: from 100 gives alpha 0.2 and beta 0.05.
  const TGibbsPriors suggested = SuggestedGibbsPriors(o.sweepTopics ? static_cast<int>(o.sweepTopics->from) : o.topics);
  const double alpha = o.alpha > 0 ? o.alpha : suggested.alpha, beta = o.beta > 0 ? o.beta : suggested.beta;
  c.alphaEd = Field(alpha);
  c.betaEd = Field(beta);
  c.OMPThreadsSe = threads;
  c.LDAMethodCb = method;
  c.gldaWindowSe = o.window;
  c.seed = o.seed;
  c.holdOut = o.holdOut;
  c.optimizeAlpha = o.optimizeAlpha;
  c.MultTopicsCb = o.Sweep();
  if (c.MultTopicsCb) {
    for (const auto* r : {&o.sweepTopics})
      if (*r && (r->value().from != std::floor(r->value().from) || r->value().to != std::floor(r->value().to) ||
                 r->value().step != std::floor(r->value().step)))
        return fail("The topic range of a sweep takes whole numbers.");
    // A parameter without a range of its own gets equal ends and step 0, so it stays fixed during
    // the sweep.
    c.KEd = IntField(o.sweepTopics ? o.sweepTopics->from : o.topics);
    c.MultTopicsEndEd = IntField(o.sweepTopics ? o.sweepTopics->to : o.topics);
    c.MultTopicsStepEd = IntField(o.sweepTopics ? o.sweepTopics->step : 0);
    c.alphaEd = Field(o.sweepAlpha ? o.sweepAlpha->from : alpha);
    c.alphaToEd = Field(o.sweepAlpha ? o.sweepAlpha->to : alpha);
    c.alphaStepEd = Field(o.sweepAlpha ? o.sweepAlpha->step : 0);
    c.betaEd = Field(o.sweepBeta ? o.sweepBeta->from : beta);
    c.betaToEd = Field(o.sweepBeta ? o.sweepBeta->to : beta);
    c.betaStepEd = Field(o.sweepBeta ? o.sweepBeta->step : 0);
    c.MultTopicsOutFileFe = o.templateFile.empty() ? o.corpus : o.templateFile;
  }

  MessageQueue queue;
  BatchView view(queue, obs);
  TModelRunHandlers handlers(st, view);
  view.Attach(&st, &handlers);
  handlers.SetTopWordCount(o.topWords);
  // Only the data-ready message needs an answer from the handlers; others return 0.
  queue.SetSendHandler([&handlers](const Message& m) -> intptr_t {
    return m.msg == WM_LDADATAREADY ? handlers.OnLDADataReady(m.wParam, m.lParam) : 0;
  });
  // The controller reads c by reference on each start, so c has to stay alive until the pump
  // returns.
  TGibbsLdaController controller(handlers, engine, [&c] { return c; });
  controller.SetFixTopicsFile(table);
  // The restart calls the same entry point: with m_gmtStarted still set it moves on to the next
  // sweep point.
  handlers.SetSweepRestart(1, [&controller] { return controller.Run_ButtonClick(); });

  if (!controller.Run_ButtonClick()) return fail(view.RefusalText());
  PumpModelRun(
      st, queue, handlers, [&obs] { return obs.StopRequested(); }, [&controller] { controller.stop_ButtonClick(); });
  result.runsCompleted = view.m_completed;
  result.stopped = view.m_stopped;
  result.quality = handlers.QualityRows();
  // Success is judged by the view's record of the runs; otherwise its last status text becomes the
  // error.
  result.ok = view.Succeeded();
  if (!result.ok) result.error = view.m_status;
  return result;
}

}  // namespace vardex
