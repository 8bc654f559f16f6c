// The Gibbs LDA run controller with the real engine: runs, the ratio points,
// the result files, sweeps and their copies, stops and refused starts.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>

#include "corpus/fg_stream_data.h"
#include "models/fixed_topics.h"
#include "models/gibbs_lda_controller.h"
#include "models/lda_corpus_fixture.h"
#include "models/model_files.h"
#include "models/topic_model_info.h"
#include "platform/format_settings.h"
#include "platform/message_queue.h"
#include "test_support.h"

namespace vardex {
namespace {

namespace fs = std::filesystem;

// Runs the Gibbs LDA controller against the real engine, which is loaded once and shared by the
// tests. A click on Run reads the controls and starts a worker; its matrices reach the handlers
// through the view's message queue, and its end arrives as a posted WM_LDACALC that the test
// itself must deliver, mostly through WaitIdle. The results are then checked in three places: the
// calls recorded by the view, the shared model state, and the files beside the corpus. Model data
// must be loaded before a run can start, and a sweep starts its next run while the end of the
// previous one is handled.
TGibbsEngineBinding& Engine() {
  static TGibbsEngineBinding b;
  if (!b.IsBound()) b.Load(fs::path(VARDEX_BIN_DIR) / kGibbsEngineFileName);
  return b;
}

struct Point {
  int chart, series;
  double x, y;
};

// Takes the place of the window: it keeps the texts, points and summaries it is given, in order of
// arrival, and counts chart clears and Theta releases, so that a test can check the sequence
// afterwards.
class RecordingView final : public IModelRunView {
public:
  void SetStatus(const std::string& text, int) override { statuses.push_back(text); }
  void ShowWarning(const std::string& text) override { warnings.push_back(text); }
  TModelPage ActivePage() const override { return page; }
  void ClearRatioChart(int) override { ++clears; }
  void AddRatioPoint(int chart, int series, double x, double y) override { points.push_back({chart, series, x, y}); }
  void ReleaseRawTheta() override { ++releases; }
  void RunEnded(const TModelRunSummary& s) override {
    // The summary is stored before the hook runs, so the hook already sees it in ended.
    ended.push_back(s);
    if (onRunEnded) onRunEnded(s);
  }
  VdNotifyTarget* Target() override { return queue.Target(); }

  std::string Status() const { return statuses.empty() ? std::string() : statuses.back(); }
  // Series 1 holds the Theta ratios and series 2 those of Phi.
  int Points(int series) const {
    int n = 0;
    for (const auto& p : points) n += p.series == series;
    return n;
  }

  MessageQueue queue;
  // Decides whether and where ratio points are charted; tests change it to act as if another tab
  // were open.
  TModelPage page = TModelPage::GibbsLda;
  std::vector<std::string> statuses, warnings;
  std::vector<Point> points;
  std::vector<TModelRunSummary> ended;
  // Called at the end of each run, before a sweep starts the next, so a test can change the
  // controls between two runs.
  std::function<void(const TModelRunSummary&)> onRunEnded;
  int clears = 0, releases = 0;
};

// Gives each test its own folder, corpus, model state and controller. The corpus has 40 documents
// and 40 words, ten words for each of four topics. Loading it is left to the test, because some
// check what happens without it.
class GibbsLdaControllerTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The number format is process-wide and decides how the alpha and beta texts are read and how
    // the copies of a sweep are named. TearDown sets it again because a test may have switched to
    // the decimal comma.
    SetSystemFormatSettings(FormatSettingsForLocale("en_US"));
    ASSERT_TRUE(Engine().IsBound()) << Engine().LoadError();
    corpus = dir.file("c.vdlda");
    test::WriteLdaCorpus(corpus);
    // Matrices come as sent messages and are answered here with the handler's result. WM_LDACALC
    // is posted instead and is taken from the queue by WaitIdle.
    view.queue.SetSendHandler([this](const Message& m) -> intptr_t {
      return m.msg == WM_LDADATAREADY ? handlers.OnLDADataReady(m.wParam, m.lParam) : 0;
    });
    // The next run of a sweep starts through the same click as the first, so it reads the controls
    // afresh.
    handlers.SetSweepRestart(1, [this] { return ctl.Run_ButtonClick(); });
    controls = TGibbsLdaControls::Defaults();
    controls.KEd = "4";
    controls.nitersEd = "50";
    // With 50 iterations this gives five saves: 10, 20, 30, 40 and 50.
    controls.savestepEd = "10";
    controls.OMPThreadsSe = 2;
    // The held-out test passes the same seed to SelectHeldOut to learn which documents were left
    // out.
    controls.seed = 3;
  }
  void TearDown() override {
    // Comes before the members are destroyed, while the state and the view that the handlers refer
    // to still exist.
    handlers.Shutdown({});
    SetSystemFormatSettings(FormatSettingsForLocale("en_US"));
  }
  void Load() {
    NullProgress progress;
    // A failed ASSERT_TRUE leaves only this helper; the calling test goes on with its next line.
    ASSERT_TRUE(LoadModelData(st, corpus, true, 2, progress).ok());
  }
  // Delivers posted messages until no worker runs.
  bool WaitIdle(std::chrono::seconds limit = std::chrono::seconds(60)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    // Handling WM_LDACALC may start the next run of a sweep, and then EngineRunning is true again
    // at this check. One call therefore waits for a whole sweep.
    while (st.EngineRunning()) {
      // Giving up makes the caller's ASSERT_TRUE fail, where the test would otherwise hang.
      if (std::chrono::steady_clock::now() > end) return false;
      // The short wait may return nothing; it brings the loop back to the time limit regularly.
      auto m = view.queue.Wait(std::chrono::milliseconds(50));
      if (m && m->msg == WM_LDACALC) handlers.OnLDACalc(m->wParam);
    }
    return true;
  }

  // The order of these members matters: handlers refers to st and view, and ctl to handlers. They
  // are built from top to bottom and destroyed in reverse, so nothing outlives what it refers to.
  test::TempDir dir;
  std::string corpus;
  TModelState st;
  RecordingView view;
  TModelRunHandlers handlers{st, view};
  TGibbsLdaControls controls;
  // Hands out a copy of the controls on each request, so a change made by a test counts from the
  // next start.
  TGibbsLdaController ctl{handlers, Engine(), [this] { return controls; }};
};

TEST_F(GibbsLdaControllerTest, RunWritesThetaAndPhiAndChartsEveryReceivedMatrix) {
  Load();
  ASSERT_TRUE(ctl.Run_ButtonClick());
  EXPECT_EQ(view.statuses.front(), "Status: Calculating in progress...");
  EXPECT_TRUE(st.EngineRunning());
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(view.clears, 1);
  EXPECT_EQ(view.releases, 1);
  // Iterations 10, 20, 30, 40 and the final 50: one Theta and one Phi point each.
  ASSERT_EQ(view.Points(1), 5);
  ASSERT_EQ(view.Points(2), 5);
  for (int i = 0; i < 10; ++i) {
    // Two points share each saved iteration: i = 4 and i = 5 both give 10 * (2 + 1) = 30.
    EXPECT_EQ(view.points[static_cast<size_t>(i)].x, 10.0 * (i / 2 + 1));
    EXPECT_EQ(view.points[static_cast<size_t>(i)].chart, kGibbsLdaChart);
  }
  // rfind with position 0 tests only the beginning of the text, as the time that follows differs
  // from run to run.
  EXPECT_EQ(view.statuses[1].rfind("Status: Iteration(10) - Time(", 0), 0u) << view.statuses[1];
  EXPECT_EQ(view.Status().rfind("Status: Calculation completed (", 0), 0u) << view.Status();
  EXPECT_EQ(st.m_CurrIteration, 50);
  EXPECT_FALSE(st.EngineRunning());
  EXPECT_EQ(st.m_hStopEvent, nullptr);
  EXPECT_EQ(st.my_lda.K, 4);
  EXPECT_EQ(st.my_lda.niters, 50);
  EXPECT_EQ(st.my_lda.twords, 100);
  EXPECT_EQ(st.my_lda.M, 40);
  EXPECT_EQ(st.my_lda.V, 40);

  TFGStreamData theta, phi;
  ASSERT_TRUE(theta.OpenDataFile(dir.file("c_theta.bin"), true));
  ASSERT_TRUE(phi.OpenDataFile(dir.file("c_phi.bin"), true));
  // Four topic columns follow 23 others: 23 + 4 = 27.
  EXPECT_EQ(theta.ColCount(), 27);
  // One row more than the 40 documents: document d is in row d + 1.
  EXPECT_EQ(theta.RowCount(), 41);
  // The word and one column per topic, with one row for each of the 40 words.
  EXPECT_EQ(phi.ColCount(), 5);
  EXPECT_EQ(phi.RowCount(), 40);
  // With ten words per topic, word 3 of topic 1 is in row 1 * 10 + 3 = 13.
  EXPECT_EQ(phi.GetDataAsText(0, 13), "t1w3");
  // The four generated topics come apart: every document sits on one topic.
  const double last = view.points.back().y;
  EXPECT_GT(last, 0);
  double rowSum = 0;
  // The topic shares of one document must add up to 1. The tolerance allows for values read as
  // float.
  for (int k = 0; k < 4; ++k) rowSum += theta.GetDataAsFloat(23 + k, 7);
  EXPECT_NEAR(rowSum, 1.0, 1e-5);

  ASSERT_EQ(view.ended.size(), 1u);
  const TModelRunSummary& s = view.ended[0];
  EXPECT_TRUE(s.completed);
  ASSERT_EQ(s.topWords.size(), 4u);
  ASSERT_TRUE(s.quality.has_value());
  EXPECT_TRUE(std::isfinite(s.quality->umass));
  EXPECT_TRUE(std::isfinite(s.quality->npmi));
  EXPECT_TRUE(std::isnan(s.quality->perplexity));  // all documents trained on
  EXPECT_EQ(handlers.QualityRows().size(), 1u);
}

TEST_F(GibbsLdaControllerTest, SixRunSweepInOrderWithCopiesNamedInTheRegionalFormat) {
  // Set before anything is read, because both the numbers typed below and the file names checked
  // later use the decimal comma.
  SetSystemFormatSettings(FormatSettingsForLocale("ru_RU"));
  Load();
  controls.MultTopicsCb = true;
  // Topics run over 40, 50 and 60, alpha stays at 0,5 because its range starts and ends there, and
  // beta takes 0,1 and 0,2: 3 * 1 * 2 = 6 runs.
  controls.KEd = "40";
  controls.MultTopicsEndEd = "60";
  controls.MultTopicsStepEd = "10";
  controls.alphaEd = "0,5";
  controls.alphaToEd = "0,5";
  controls.alphaStepEd = "0,1";
  controls.betaEd = "0,1";
  controls.betaToEd = "0,2";
  controls.betaStepEd = "0,1";
  controls.nitersEd = "5";
  controls.savestepEd = "0";
  controls.MultTopicsOutFileFe = dir.file("res.vdlda");
  ASSERT_TRUE(ctl.Run_ButtonClick());
  // Stays 1 while the sweep is under way and is back to 0 after its last run.
  EXPECT_EQ(st.m_gmtStarted, 1);
  ASSERT_TRUE(WaitIdle());
  ASSERT_EQ(view.ended.size(), 6u);
  // Beta changes fastest and the number of topics slowest.
  const TSweepPoint order[] = {{40, 0.5, 0.1}, {40, 0.5, 0.2}, {50, 0.5, 0.1},
                               {50, 0.5, 0.2}, {60, 0.5, 0.1}, {60, 0.5, 0.2}};
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_TRUE(view.ended[i].completed) << i;
    EXPECT_EQ(view.ended[i].K, order[i].Topics) << i;
    EXPECT_DOUBLE_EQ(view.ended[i].alpha, order[i].Alpha) << i;
    EXPECT_DOUBLE_EQ(view.ended[i].beta, order[i].Beta) << i;
    ASSERT_EQ(view.ended[i].copies.size(), 2u);
    for (const auto& c : view.ended[i].copies) EXPECT_TRUE(fs::exists(c)) << c;
  }
  // The template loses its extension and gains the matrix, the topics, and alpha and beta with
  // three decimals. The Theta copy comes first, then Phi.
  EXPECT_EQ(view.ended[0].copies[0], dir.file("res_theta_40_a0,500_b0,100.bin"));
  EXPECT_EQ(view.ended[5].copies[1], dir.file("res_phi_60_a0,500_b0,200.bin"));
  // The copy is the run's own Theta (60 topics: 83 columns).
  TFGStreamData fg;
  ASSERT_TRUE(fg.OpenDataFile(dir.file("res_theta_60_a0,500_b0,200.bin"), true));
  EXPECT_EQ(fg.ColCount(), 83);
  EXPECT_EQ(st.m_gmtStarted, 0);
  EXPECT_EQ(view.Status().rfind("Status: Calculation completed (", 0), 0u);
  // Unasked, a sweep holds nothing out: every run trained on all documents.
  ASSERT_EQ(handlers.QualityRows().size(), 6u);
  for (const auto& r : handlers.QualityRows()) {
    EXPECT_TRUE(std::isfinite(r.umass) && std::isfinite(r.npmi)) << r.topics;
    EXPECT_TRUE(std::isnan(r.perplexity)) << r.topics;
    EXPECT_EQ(r.trainedPercent, 100) << r.topics;
  }
  EXPECT_EQ(view.Status().find("trained on"), std::string::npos) << view.Status();
}

TEST_F(GibbsLdaControllerTest, ASweepHoldsOutOnlyWhenAskedAndSaysSo) {
  Load();
  controls.MultTopicsCb = true;
  controls.KEd = "3";
  controls.MultTopicsEndEd = "4";
  controls.MultTopicsStepEd = "1";
  controls.nitersEd = "10";
  controls.savestepEd = "0";
  // The only setting that makes this sweep leave documents out; the sweep above runs without it.
  controls.holdOut = true;
  controls.MultTopicsOutFileFe = dir.file("res.vdlda");
  ASSERT_TRUE(ctl.Run_ButtonClick());
  ASSERT_TRUE(WaitIdle());
  ASSERT_EQ(handlers.QualityRows().size(), 2u);
  for (const auto& r : handlers.QualityRows()) {
    EXPECT_TRUE(std::isfinite(r.perplexity)) << r.topics;
    EXPECT_GT(r.perplexity, 1.0);
    EXPECT_EQ(r.trainedPercent, 90) << r.topics;  // 4 of the 40 documents held out
  }
  const std::string note = " - trained on 90% of the documents";
  // Without this check a shorter status would make the subtraction below wrap around, as sizes are
  // unsigned.
  ASSERT_GE(view.Status().size(), note.size());
  EXPECT_EQ(view.Status().substr(view.Status().size() - note.size()), note) << view.Status();
}

TEST_F(GibbsLdaControllerTest, StopDuringASweepEndsItWithoutCopiesOfTheStoppedRun) {
  Load();
  // Three runs are planned, with 3, 4 and 5 topics. The first one completes, the second is
  // stopped, and the third must not start.
  controls.MultTopicsCb = true;
  controls.KEd = "3";
  controls.MultTopicsEndEd = "5";
  controls.MultTopicsStepEd = "1";
  controls.nitersEd = "20";
  controls.MultTopicsOutFileFe = dir.file("res.vdlda");
  // After the first run the next ones are long enough to be stopped.
  view.onRunEnded = [this](const TModelRunSummary&) { controls.nitersEd = "100000000"; };
  ASSERT_TRUE(ctl.Run_ButtonClick());
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // WaitIdle would wait for the whole sweep, so this loop delivers messages only until the first
  // run has ended.
  while (view.ended.empty() && std::chrono::steady_clock::now() < end) {
    auto m = view.queue.Wait(std::chrono::milliseconds(50));
    if (m && m->msg == WM_LDACALC) handlers.OnLDACalc(m->wParam);
  }
  ASSERT_EQ(view.ended.size(), 1u);
  // The second run was started while the end of the first was being handled, so it is already
  // running here.
  ASSERT_TRUE(st.EngineRunning());
  EXPECT_EQ(st.m_gmtTopics, 4);
  // Gives the second run some time to get going, so that the stop meets a run under way.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ctl.stop_ButtonClick();
  EXPECT_EQ(view.Status(), "Status: Terminating calculation...");
  // The click only asks for the stop. The run is over once the worker's last message has been
  // delivered.
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(view.Status(), "Status: Calculation terminated by user");
  EXPECT_EQ(st.m_gmtStarted, 0);
  ASSERT_EQ(view.ended.size(), 2u);
  EXPECT_FALSE(view.ended[1].completed);
  // 1 is the engine's own result for a run ended by a stop request.
  EXPECT_EQ(view.ended[1].result, 1);
  // Copies of the completed run stay, with a decimal point in their names under en_US.
  EXPECT_TRUE(fs::exists(dir.file("res_theta_3_a0.500_b0.100.bin")));
  EXPECT_FALSE(fs::exists(dir.file("res_theta_4_a0.500_b0.100.bin")));
  EXPECT_FALSE(fs::exists(dir.file("res_phi_4_a0.500_b0.100.bin")));
  // The stopped run's save steps went to working names, now removed: Phi and
  // Theta still hold the three topics of the completed run.
  for (const char* name : {"c_phi.bin", "c_theta.bin"}) {
    EXPECT_FALSE(fs::exists(RunWorkingName(dir.file(name)))) << name;
    TFGStreamData fg;
    ASSERT_TRUE(fg.OpenDataFile(dir.file(name), true)) << name;
    // The third letter tells the files apart: 'p' for Phi with the word and 3 topics, 4 columns,
    // else Theta with 23 + 3 = 26.
    EXPECT_EQ(fg.ColCount(), name[2] == 'p' ? 4 : 3 + 23) << name;
  }
  // The description beside the kept Phi is still that of its own run.
  const std::string info = TopicModelInfoFileFor(dir.file("c_phi.bin"));
  EXPECT_FALSE(fs::exists(RunWorkingName(info)));
  TTopicModelInfo described;
  std::string error;
  ASSERT_TRUE(ReadTopicModelInfo(info, described, error)) << error;
  EXPECT_EQ(described.topics, 3);
}

TEST_F(GibbsLdaControllerTest, RefusedStarts) {
  // Without model data nothing happens at all.
  EXPECT_FALSE(ctl.Run_ButtonClick());
  // Not even a status text appears, unlike the refusals below.
  EXPECT_TRUE(view.statuses.empty());
  Load();
  // Each refusal says which parameter is wrong.
  const struct {
    // A null warning means that the refusal shows in the status only, with no warning.
    const char* name;
    std::function<void(TGibbsLdaControls&)> set;
    const char* warning;
    const char* status;
  } cases[] = {
      {"topics not a number", [](TGibbsLdaControls& c) { c.KEd = "forty"; }, nullptr,
       "Status: Invalid parameters: Topics \"forty\" is not a whole number"},
      {"alpha in the wrong format", [](TGibbsLdaControls& c) { c.alphaEd = "0,5"; }, nullptr,
       "Status: Invalid parameters: Alpha \"0,5\" is not a number"},
      {"no topics", [](TGibbsLdaControls& c) { c.KEd = std::to_string(0); }, nullptr,
       "Status: Invalid parameters: Topics must be 1 or more, not 0"},
      {"iterations empty", [](TGibbsLdaControls& c) { c.nitersEd = ""; }, nullptr,
       "Status: Invalid parameters: Number of iterations \"\" is not a whole number"},
      {"negative save step", [](TGibbsLdaControls& c) { c.savestepEd = "-1"; }, nullptr,
       "Status: Invalid parameters: the Save step must not be negative"},
      {"sweep without template", [](TGibbsLdaControls& c) { c.MultTopicsCb = true; }, kInvalidTemplateMessage,
       "Status: Invalid parameters: the template file for results"},
      {"sweep template in a missing folder",
       [this](TGibbsLdaControls& c) {
         c.MultTopicsCb = true;
         c.MultTopicsOutFileFe = dir.file("missing/res.vdlda");
       },
       kInvalidTemplateMessage, "Status: Invalid parameters: the template file for results"},
      {"sweep running backwards",
       [this](TGibbsLdaControls& c) {
         c.MultTopicsCb = true;
         c.MultTopicsOutFileFe = dir.file("res.vdlda");
         // The sweep starts at the default number of topics, which is above this end value.
         c.MultTopicsEndEd = "2";
       },
       nullptr, "Status: Invalid parameters: the sweep's ranges run backwards (End value below the start)"},
      {"ISLDA without a table", [](TGibbsLdaControls& c) { c.LDAMethodCb = 1; }, "Cannot open the topic fixing table ",
       "Status: Invalid parameters: no topic fixing table"},
  };
  // Only the path is set and no such file is ever made, so the ISLDA case fails on opening it.
  ctl.SetFixTopicsFile(dir.file("islda.bin"));
  for (const auto& c : cases) {
    // Starting from the defaults leaves just one wrong setting in each case, so the message can
    // only be about that one.
    controls = TGibbsLdaControls::Defaults();
    c.set(controls);
    view.warnings.clear();
    st.m_gmtStarted = 0;
    EXPECT_FALSE(ctl.Run_ButtonClick()) << c.name;
    EXPECT_EQ(view.Status(), c.status) << c.name;
    // A refused sweep must not stay marked as started.
    EXPECT_EQ(st.m_gmtStarted, 0) << c.name;
    EXPECT_FALSE(st.EngineRunning()) << c.name;
    if (c.warning) {
      ASSERT_EQ(view.warnings.size(), 1u) << c.name;
      // Only the beginning is compared, because the warning about the table goes on after this
      // text.
      EXPECT_EQ(view.warnings[0].rfind(c.warning, 0), 0u) << view.warnings[0];
    } else {
      EXPECT_TRUE(view.warnings.empty()) << c.name;
    }
  }
}

TEST_F(GibbsLdaControllerTest, UnboundEngineSaysWhyAndStartsNothing) {
  Load();
  TGibbsEngineBinding missing;
  // Nothing exists at this path in the temporary folder, so the binding stays unbound and keeps
  // the reason that the status repeats.
  missing.Load(dir.file("libgibbsldacore.so"));
  TGibbsLdaController other(handlers, missing, [this] { return controls; });
  // Acts as if a sweep were under way: a refusal must end it, which the check for 0 below
  // confirms.
  st.m_gmtStarted = 1;
  EXPECT_FALSE(other.Run_ButtonClick());
  EXPECT_EQ(view.Status(), "Status: Error on loading GIBBS LDA DLL: file not found.");
  EXPECT_FALSE(st.EngineRunning());
  EXPECT_EQ(st.m_gmtStarted, 0);
  // The refusal comes before the chart is cleared, so an earlier curve would stay.
  EXPECT_EQ(view.clears, 0);
}

TEST_F(GibbsLdaControllerTest, MatricesWhileAnotherTabIsActiveAreWrittenButNotCharted) {
  Load();
  view.page = TModelPage::Other;
  ASSERT_TRUE(ctl.Run_ButtonClick());
  ASSERT_TRUE(WaitIdle());
  EXPECT_TRUE(view.points.empty());
  EXPECT_TRUE(fs::exists(dir.file("c_theta.bin")));
  EXPECT_TRUE(fs::exists(dir.file("c_phi.bin")));
  // On the BigARTM tab only the Theta ratio goes to its chart.
  view.page = TModelPage::BigArtm;
  ASSERT_TRUE(ctl.Run_ButtonClick());
  ASSERT_TRUE(WaitIdle());
  // The run before left no points, so these five all belong to this run: one Theta point per save
  // and none for Phi.
  ASSERT_EQ(view.points.size(), 5u);
  for (const auto& p : view.points) {
    EXPECT_EQ(p.chart, kBigArtmChart);
    EXPECT_EQ(p.series, 1);
  }
}

TEST_F(GibbsLdaControllerTest, IsldaRunReadsTheFixedTopicTable) {
  Load();
  // Only the first two rows give records: "nothere" is not a word of the corpus and "t1w1" has no
  // topic set. Hence the count of 2 below.
  test::WriteFile(dir.file("fix.csv"), "h\nt0w0 2 0 0 0 0\nt0w1 2 0 0 0 0\nnothere 1 0 0 0 0\nt1w1 0 0 0 0 0\n");
  ASSERT_TRUE(ImportFixedTopicCsv(dir.file("fix.csv"), dir.file("islda.bin")).ok);
  ctl.SetFixTopicsFile(dir.file("islda.bin"));
  controls.LDAMethodCb = 1;
  ASSERT_TRUE(ctl.Run_ButtonClick());
  EXPECT_EQ(st.my_lda.islda, dir.file("islda.bin"));
  EXPECT_EQ(st.my_lda.granlda, 0);
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(ctl.FixedRecords(), 2u);
  ASSERT_TRUE(view.ended.back().completed);
  // Every token of a seeded word is in topic 2 (slot value 2 - 1): no other
  // topic gives the word more than its prior share.
  {
    TFGStreamData phi;
    ASSERT_TRUE(phi.OpenDataFile(dir.file("c_phi.bin"), true));
    // Rows 0 and 1 of Phi are t0w0 and t0w1, the two seeded words.
    for (int word : {0, 1})
      for (int k = 1; k <= 4; ++k)
        if (k != 2) {
          // Column 0 is the word, so topic index 1 is in column 2. Its value must be more than ten
          // times that of each other topic.
          EXPECT_GT(phi.GetDataAsFloat(2, word), 10 * phi.GetDataAsFloat(k, word)) << word << " " << k;
        }
  }

  // Method 2 is the granulated one. The table file is still set in the controller, but the run
  // must not take it over, so islda is empty.
  controls.LDAMethodCb = 2;
  controls.gldaWindowSe = 3;
  ASSERT_TRUE(ctl.Run_ButtonClick());
  EXPECT_TRUE(st.my_lda.islda.empty());
  EXPECT_EQ(st.my_lda.granlda, 1);
  EXPECT_EQ(st.my_lda.granwnd, 3);
  ASSERT_TRUE(WaitIdle());
  EXPECT_TRUE(view.ended.back().completed);
}

TEST_F(GibbsLdaControllerTest, HeldOutRunFillsTheHeldOutThetaRowsAndMeasuresPerplexity) {
  Load();
  controls.holdOut = true;
  controls.nitersEd = "100";
  ASSERT_TRUE(ctl.Run_ButtonClick());
  ASSERT_TRUE(WaitIdle());
  ASSERT_EQ(handlers.QualityRows().size(), 1u);
  EXPECT_TRUE(std::isfinite(handlers.QualityRows()[0].perplexity));
  // Repeats the run's own choice with the same number of documents and the same seed, which tells
  // the test which rows to look at.
  const auto held = SelectHeldOut(40, 3);
  TFGStreamData theta;
  ASSERT_TRUE(theta.OpenDataFile(dir.file("c_theta.bin"), true));
  for (int d = 0; d < 40; ++d) {
    if (!held[static_cast<size_t>(d)]) continue;
    // Not the engine's uniform row of an untrained document: the mixture
    // follows the document's words (topic d % 4).
    float top = 0;
    for (int k = 0; k < 4; ++k) top = std::max(top, theta.GetDataAsFloat(23 + k, d + 1));
    // A uniform row would give each of the four topics 0.25, well below this limit.
    EXPECT_GT(top, 0.6f) << d;
  }
}

TEST_F(GibbsLdaControllerTest, FailedEngineRunsAreNotReportedAsCompleted) {
  Load();
  const struct {
    int32_t result;
    const char* status;
  } cases[] = {
      {2, "Status: Calculation failed: the engine rejected the parameters"},
      {3, "Status: Calculation failed: the engine ran out of memory"},
      {-1, "Status: Error on loading GIBBS LDA DLL: file not found."},
      {kRunFixedTableUnreadable, "Status: Calculation failed: the topic fixing table cannot be read"},
      {77, "Status: Calculation completed ("},
  };
  for (const auto& c : cases) {
    // All cases but 77 run as part of a sweep, to show that a failure ends it.
    st.m_gmtStarted = c.result == 77 ? 0 : 1;
    st.m_gmtFileTemp = dir.file("res.vdlda");
    // Two points are listed, so a sweep that wrongly went on after the failure would still have
    // one to run.
    st.m_gmtParamsList = {{4, 0.5, 0.1}, {5, 0.5, 0.1}};
    st.m_gmtCycleParam = 1;
    handlers.BeginRun(TModelRunSetup{});
    // The worker only returns the code, so each result can be tried without calling the engine. It
    // is captured by value because the worker runs apart from this loop.
    handlers.StartWorker([r = c.result] { return r; });
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(view.Status().rfind(c.status, 0), 0u) << c.result << ": " << view.Status();
    EXPECT_EQ(st.m_gmtStarted, 0) << c.result;
  }
}

}  // namespace
}  // namespace vardex
