// The BigARTM run controller with the real ARTM engine: runs on a corpus
// whose records carry metadata blocks, the extra Phi files, the dictionaries
// and their menus, the ethnonym list, sweeps, stops, refused starts and a
// command text the engine refuses.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <random>
#include <set>

#include "corpus/binary_doc.h"
#include "corpus/fg_stream_data.h"
#include "corpus/meta_block.h"
#include "corpus/word_id.h"
#include "models/artm_corpus_fixture.h"
#include "models/bigartm_controller.h"
#include "models/model_files.h"
#include "platform/format_settings.h"
#include "platform/message_queue.h"
#include "test_support.h"

namespace vardex {
namespace {

namespace fs = std::filesystem;

// Drives the BigARTM controller as its tab would, with a recording view in place of the window,
// and checks the files, statuses and state that result. A click starts the engine; its data
// messages go through the queue's send handler straight to OnLDADataReady, while WM_LDACALC waits
// in the queue until WaitIdle hands it to OnLDACalc. A test therefore loads the model data, sets
// the controls, clicks and pumps with WaitIdle before it looks at the results. The model state,
// the view and the handlers are shared by all these steps.
class RecordingView final : public IModelRunView {
public:
  void SetStatus(const std::string& text, int bars) override {
    statuses.push_back(text);
    lastBars = bars;
  }
  void ShowWarning(const std::string& text) override { warnings.push_back(text); }
  TModelPage ActivePage() const override { return TModelPage::BigArtm; }
  void ClearRatioChart(int chart) override { clears.push_back(chart); }
  void AddRatioPoint(int chart, int series, double, double) override { points.emplace_back(chart, series); }
  void RunEnded(const TModelRunSummary& s) override { ended.push_back(s); }
  VdNotifyTarget* Target() override { return queue.Target(); }
  std::string Status() const { return statuses.empty() ? std::string() : statuses.back(); }

  MessageQueue queue;
  std::vector<std::string> statuses, warnings;
  std::vector<int> clears;
  std::vector<std::pair<int, int>> points;
  std::vector<TModelRunSummary> ended;
  int lastBars = 0;
};

using test::kTopics;
using test::WriteArtmCorpus;

class BigArtmControllerTest : public ::testing::Test {
protected:
  void SetUp() override {
    SetSystemFormatSettings(FormatSettingsForLocale("en_US"));
    // The fixture writes a corpus that already has the extended records, so the dictionary command
    // is not needed first. Output names derive from this path, for example c_bigartm_phi1.bin.
    corpus = dir.file("c_bigartm.vdlda");
    dicts = dir.file("c.dwdict");
    WriteArtmCorpus(corpus, dicts);
    // Data messages are answered at once, inside the send, and do not pass through WaitIdle; other
    // sent messages get 0.
    view.queue.SetSendHandler([this](const Message& m) -> intptr_t {
      return m.msg == WM_LDADATAREADY ? handlers.OnLDADataReady(m.wParam, m.lParam) : 0;
    });
    // The numbers are given as text, as typed into the fields, so the controller's own parsing is
    // tested too.
    controls.bartm_topics = "4";
    controls.bartm_iter = "30";
    controls.bartm_step = "10";
    controls.bartm_worddictsfne = dicts;
    controls.threads = 2;
    controls.seed = 3;
    ctl.onDictsChanged = [this] { ++menuRebuilds; };
  }
  // Runs while the state, view and queue still exist, also when a test has failed half-way and
  // left a run going.
  void TearDown() override { handlers.Shutdown({}); }
  void Load() {
    NullProgress progress;
    // A failed ASSERT leaves only this helper, not the test that called it, so the test goes on
    // without model data.
    ASSERT_TRUE(LoadModelData(st, corpus, true, 2, progress).ok());
  }
  bool WaitIdle(std::chrono::seconds limit = std::chrono::seconds(60)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    // Nobody else takes messages from the queue, so a test that skips this loop never sees its run
    // finish. The wait is at most 50 ms at a time, which lets the loop check the state and the
    // deadline even when no message comes. False means the limit passed with the engine still
    // running.
    while (st.EngineRunning()) {
      if (std::chrono::steady_clock::now() > end) return false;
      auto m = view.queue.Wait(std::chrono::milliseconds(50));
      if (m && m->msg == WM_LDACALC) handlers.OnLDACalc(m->wParam);
    }
    return true;
  }
  // Row index of the largest value of each row of a topic-word file.
  static std::vector<int> BestTopicPerRow(const std::string& file, int rows) {
    TFGStreamData fg;
    EXPECT_TRUE(fg.OpenDataFile(file, true)) << file;
    std::vector<int> best(static_cast<size_t>(rows), 0);
    for (int r = 0; r < rows; ++r) {
      float top = -1;
      // Column 0 holds the word, so topics start at 1 and the result is a topic number counted
      // from 1. The start value -1 lies below any probability, so a row of zeros yields topic 1;
      // on a tie the lowest topic wins.
      for (int k = 1; k < fg.ColCount(); ++k)
        if (fg.GetDataAsFloat(k, r) > top) {
          top = fg.GetDataAsFloat(k, r);
          best[static_cast<size_t>(r)] = k;
        }
    }
    return best;
  }

  test::TempDir dir;
  std::string corpus, dicts;
  TModelState st;
  RecordingView view;
  TModelRunHandlers handlers{st, view};
  TBigArtmControls controls;
  // The controller asks for the controls through this function, so changes a test makes after
  // construction count at the next click. Handlers and controller hold on to the members above
  // them, which is why the declaration order matters.
  TBigArtmController ctl{handlers, [this] { return controls; }};
  int menuRebuilds = 0;
};

TEST_F(BigArtmControllerTest, RunWritesThetaPhiAndOneExtraPhiPerDictionary) {
  Load();
  ASSERT_TRUE(ctl.bigartm_Run_ButtonClick());
  EXPECT_EQ(view.statuses.front(), "Status: Calculating in progress...");
  ASSERT_TRUE(WaitIdle());
  // rfind with position 0 tests for a prefix; the rest of the text varies from run to run.
  EXPECT_EQ(view.Status().rfind("Status: Calculation completed (", 0), 0u) << view.Status();
  EXPECT_EQ(view.clears, std::vector<int>{kBigArtmChart});
  // Theta ratios of iterations 10, 20 and 30 go to the BigARTM chart; Phi's are not charted here.
  EXPECT_EQ(view.points, (std::vector<std::pair<int, int>>{{1, 1}, {1, 1}, {1, 1}}));
  EXPECT_EQ(st.my_lda.worddict, dicts);
  EXPECT_EQ(st.my_lda.alpha, 0);
  EXPECT_EQ(st.my_lda.twords, 100);

  const auto call = ctl.LastCall();
  EXPECT_EQ(call.dictCount, 2);
  // The city nobody names lies beyond the engine's rows.
  EXPECT_EQ(call.engineDictSizes, (std::vector<int32_t>{4, 2}));
  EXPECT_EQ(ctl.Dicts().bartm_dict_sizes, (std::vector<int32_t>{4, 3}));
  EXPECT_EQ(ctl.Dicts().m_datecol, 3);

  ASSERT_TRUE(fs::exists(dir.file("c_bigartm_theta.bin")));
  ASSERT_TRUE(fs::exists(dir.file("c_bigartm_phi.bin")));
  for (int n : {1, 2}) {
    const std::string f = dir.file("c_bigartm_phi" + std::to_string(n) + ".bin");
    EXPECT_EQ(ctl.WrittenExtraPhi(n), f);
    TFGStreamData fg;
    ASSERT_TRUE(fg.OpenDataFile(f, true)) << f;
    EXPECT_EQ(fg.ColCount(), kTopics + 1);
    EXPECT_EQ(fg.RowCount(), n == 1 ? 4 : 3);
    EXPECT_EQ(fg.ColumnGetName(0), "Col_Word");
    EXPECT_EQ(fg.ColumnGetCapt(0), "Word");
    EXPECT_EQ(fg.ColumnGetName(2), "Col_Topic2");
    EXPECT_EQ(fg.ColumnGetCapt(2), "Topic 2");
    EXPECT_EQ(fg.GetDataAsText(0, 1), n == 1 ? "author1" : "city1");
    if (n == 2) {
      EXPECT_EQ(fg.GetDataAsText(0, 2), "unusedcity");
      // The row the engine knows nothing about is filled with zeros, so the rows still match the
      // dictionary's positions.
      for (int k = 1; k <= kTopics; ++k) EXPECT_EQ(fg.GetDataAsFloat(k, 2), 0.0f);
    }
  }
  EXPECT_FALSE(fs::exists(dir.file("c_bigartm_phi3.bin")));

  // The planted link: each author's mass is on the topic of its documents' words.
  const std::vector<int> authorTopic = BestTopicPerRow(dir.file("c_bigartm_phi1.bin"), kTopics);
  const std::vector<int> wordTopic = BestTopicPerRow(dir.file("c_bigartm_phi.bin"), kTopics * 10);
  std::set<int> distinct(authorTopic.begin(), authorTopic.end());
  // Without this check a model that put all authors and words on one topic would pass the
  // comparison below.
  EXPECT_EQ(distinct.size(), static_cast<size_t>(kTopics));
  // The engine may number the topics in any order, so authors are compared with words, not with
  // planted numbers. The word map lists ten words per topic, so rows 20 to 29 belong to topic 2
  // and must agree with author2.
  for (int a = 0; a < kTopics; ++a)
    for (int i = 0; i < 10; ++i)
      EXPECT_EQ(wordTopic[static_cast<size_t>(a * 10 + i)], authorTopic[static_cast<size_t>(a)]);
}

TEST_F(BigArtmControllerTest, DictionariesMakeTheMenusAndNoneGivesTheEmptyEntry) {
  ASSERT_TRUE(ctl.LoadBigARTMDicts(dicts));
  EXPECT_EQ(ctl.MenuEntries(false), (std::vector<TExtraPhiMenuEntry>{{"Field 3", 1}, {"Field 7", 2}}));
  // The flag selects the second menu, whose entries carry the dictionary number negated; 0 is left
  // for the entry that stands for no dictionary.
  EXPECT_EQ(ctl.MenuEntries(true), (std::vector<TExtraPhiMenuEntry>{{"Field 3", -1}, {"Field 7", -2}}));
  EXPECT_EQ(menuRebuilds, 1);
  ctl.ReleaseDicts();
  EXPECT_EQ(ctl.Dicts().bartm_dict_cnt, 0);
  EXPECT_EQ(ctl.MenuEntries(false), (std::vector<TExtraPhiMenuEntry>{{kNoExtraPhiCaption, 0}}));
  // No file named, or a named file that does not exist: no dictionaries, no error.
  for (const std::string& f : {std::string(), dir.file("missing.dwdict")}) {
    ASSERT_TRUE(ctl.LoadBigARTMDicts(f));
    EXPECT_EQ(ctl.MenuEntries(true), (std::vector<TExtraPhiMenuEntry>{{kNoExtraPhiCaption, 0}}));
  }
  EXPECT_TRUE(view.warnings.empty());

  // No dictionary file: the engine gets a count of 0 and no extra Phi is written.
  Load();
  controls.bartm_worddictsfne.clear();
  ASSERT_TRUE(ctl.bigartm_Run_ButtonClick());
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(ctl.LastCall().dictCount, 0);
  EXPECT_EQ(view.Status().rfind("Status: Calculation completed (", 0), 0u) << view.Status();
  EXPECT_FALSE(fs::exists(dir.file("c_bigartm_phi1.bin")));
}

TEST_F(BigArtmControllerTest, AWrongVersionOrACutFileRefusesTheStart) {
  Load();
  std::string bytes = test::ReadFile(dicts);
  bytes[0] = 3;
  test::WriteFile(dir.file("v3.dwdict"), bytes);
  controls.bartm_worddictsfne = dir.file("v3.dwdict");
  EXPECT_FALSE(ctl.bigartm_Run_ButtonClick());
  EXPECT_EQ(view.warnings, std::vector<std::string>{kInvalidWordDictMessage});
  EXPECT_EQ(view.Status(), "Status: Invalid parameters");
  EXPECT_FALSE(st.EngineRunning());

  // The fixture file has 4 + 3 = 7 words, 1451 bytes in all. The cut keeps the header and two
  // whole records, 1146 bytes, so only a comparison with the counts in the header can reveal it.
  test::WriteFile(dir.file("cut.dwdict"), test::ReadFile(dicts).substr(0, 1024 + 61 * 2));
  controls.bartm_worddictsfne = dir.file("cut.dwdict");
  EXPECT_FALSE(ctl.bigartm_Run_ButtonClick());
  ASSERT_EQ(view.warnings.size(), 2u);
  EXPECT_NE(view.warnings[1].find("cut.dwdict"), std::string::npos);
  EXPECT_EQ(view.Status(), "Status: Invalid parameters");
}

TEST_F(BigArtmControllerTest, InvalidFieldsAndNoDataStartNothing) {
  EXPECT_FALSE(ctl.bigartm_Run_ButtonClick());  // no model data: nothing happens
  EXPECT_TRUE(view.statuses.empty());
  Load();
  for (auto set : std::vector<std::function<void(TBigArtmControls&)>>{
           [](TBigArtmControls& c) { c.bartm_topics = "four"; }, [](TBigArtmControls& c) { c.bartm_iter = ""; },
           [](TBigArtmControls& c) { c.bartm_step = "1,5"; }, [](TBigArtmControls& c) { c.bartm_topics = "0"; }}) {
    // Each case starts from valid controls, so exactly one field is wrong at a time.
    TBigArtmControls saved = controls;
    set(controls);
    EXPECT_FALSE(ctl.bigartm_Run_ButtonClick());
    EXPECT_EQ(view.Status(), "Status: Invalid parameters");
    // A refused start must not leave runs counted as pending, or the next start would begin in a
    // false state.
    EXPECT_EQ(st.m_gmtStarted, 0);
    controls = saved;
  }
  // The sweep's template must lie in an existing folder.
  controls.bartmMultTopicsCb = true;
  controls.bartmMultTopicsOutFileFe = dir.file("no/such/folder/r.vdlda");
  EXPECT_FALSE(ctl.bigartm_Run_ButtonClick());
  EXPECT_EQ(view.warnings, std::vector<std::string>{"Invalid template file name for multiple results."});
  EXPECT_EQ(view.Status(), "Status: Invalid parameters");
}

TEST_F(BigArtmControllerTest, SweepFrom40To60Step10RunsThreeTimes) {
  Load();
  controls.bartmMultTopicsCb = true;
  controls.bartm_topics = "40";
  controls.bartmMultTopicsEndEd = "60";
  controls.bartmMultTopicsStepEd = "10";
  controls.bartm_iter = "2";
  controls.bartm_step = "0";
  controls.bartmMultTopicsOutFileFe = dir.file("res.vdlda");
  ASSERT_TRUE(ctl.bigartm_Run_ButtonClick());
  // The sweep covers 40, 50 and 60. With the first run started, two are still to come; the count
  // is back at 0 after the last.
  EXPECT_EQ(st.m_gmtStarted, 2);
  ASSERT_TRUE(WaitIdle(std::chrono::seconds(120)));
  ASSERT_EQ(view.ended.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_TRUE(view.ended[i].completed);
    EXPECT_EQ(view.ended[i].K, 40 + 10 * static_cast<int>(i));
    const std::string k = std::to_string(40 + 10 * i);
    // Only the topic count differs between the three names, so it alone keeps one run from
    // overwriting another. The template gives the folder and the stem res, without its extension.
    EXPECT_TRUE(fs::exists(dir.file("res_theta_" + k + "_a0.000_b0.000.bin"))) << k;
    EXPECT_TRUE(fs::exists(dir.file("res_phi_" + k + "_a0.000_b0.000.bin"))) << k;
  }
  EXPECT_EQ(st.m_gmtStarted, 0);
  EXPECT_EQ(view.Status().rfind("Status: Calculation completed (", 0), 0u);

  // A step of 0 makes one run instead of repeating the first count for ever.
  view.ended.clear();
  controls.bartmMultTopicsStepEd = "0";
  ASSERT_TRUE(ctl.bigartm_Run_ButtonClick());
  ASSERT_TRUE(WaitIdle());
  ASSERT_EQ(view.ended.size(), 1u);
  EXPECT_EQ(view.ended[0].K, 40);
  EXPECT_EQ(st.m_gmtStarted, 0);
}

TEST_F(BigArtmControllerTest, EthnonymsAreWordIndicesAndAMissingWordGivesZero) {
  Load();
  test::WriteFile(dir.file("eth.txt"), "t2w3\r\nnotinthecorpus\r\nt0w1\n");
  controls.bartm_etnonimdictfne = dir.file("eth.txt");
  ASSERT_TRUE(ctl.bigartm_Run_ButtonClick());
  ASSERT_TRUE(WaitIdle());
  // The word map holds ten words per topic, so t2w3 is at 2 * 10 + 3 = 23 and t0w1 at 1. The
  // missing word keeps its place with 0, which is also the index of t0w0. CRLF and plain LF line
  // ends are both accepted.
  EXPECT_EQ(ctl.LastCall().ethnonyms, (std::vector<int32_t>{23, 0, 1}));
  EXPECT_EQ(view.Status().rfind("Status: Calculation completed (", 0), 0u) << view.Status();
  EXPECT_TRUE(ReadEthnonymIndices(dir.file("none.txt"), st.m_ModelWordMap).empty());
}

TEST_F(BigArtmControllerTest, TheCommandTextGoesLineByLineAndABadLineFailsTheRun) {
  Load();
  controls.threads = 0;  // the C entry, as the tab calls it
  controls.seed = -1;
  controls.bigartm_CommandMemo = "seed 4\nsmooth_phi 0.1\nfrobnicate 3\n";
  ASSERT_TRUE(ctl.bigartm_Run_ButtonClick());
  ASSERT_TRUE(WaitIdle());
  // The engine receives UTF-16 text with CRLF line ends, although the memo used plain LF.
  EXPECT_EQ(ctl.LastCall().command, u"seed 4\r\nsmooth_phi 0.1\r\nfrobnicate 3\r\n");
  // The controller does not check the commands itself: the click succeeds and the error arrives as
  // the end of the run, with the line number counted from 1.
  EXPECT_EQ(view.Status().rfind("Status: Calculation failed: ", 0), 0u) << view.Status();
  EXPECT_NE(view.Status().find("line 3"), std::string::npos) << view.Status();
  ASSERT_EQ(view.warnings.size(), 1u);
  EXPECT_NE(view.warnings[0].find("frobnicate"), std::string::npos) << view.warnings[0];
  ASSERT_EQ(view.ended.size(), 1u);
  EXPECT_FALSE(view.ended[0].completed);
}

TEST_F(BigArtmControllerTest, StopEndsTheRunAsTerminated) {
  Load();
  // Enough iterations that the run is still going when the stop comes.
  controls.bartm_iter = "100000";
  controls.bartm_step = "0";
  ASSERT_TRUE(ctl.bigartm_Run_ButtonClick());
  ctl.bigartm_Stop_ButtonClick();
  // Set by the click itself, before any message is handled; the final status appears only once
  // WaitIdle has pumped the end of the run.
  EXPECT_EQ(view.Status(), "Status: Terminating calculation...");
  EXPECT_EQ(view.lastBars, kBigArtmBar);
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(view.Status(), "Status: Calculation terminated by user");
}

TEST_F(BigArtmControllerTest, ExtraPhiOfAMissingOrEmptyDictionaryIsIgnored) {
  Load();
  ASSERT_TRUE(ctl.LoadBigARTMDicts(dicts));
  // No engine runs here: the handler is called directly, so the test must supply the topic count
  // that tells how many row pointers to read.
  st.my_lda.K = 2;
  double row[3] = {0.5, 0.25, 0.25};
  const double* rows[2] = {row, row};
  // Kind 5 is dictionary 3, which the file does not have.
  handlers.OnLDADataReady(5 | (7 << 8), reinterpret_cast<intptr_t>(rows));
  EXPECT_FALSE(fs::exists(dir.file("c_bigartm_phi3.bin")));
  EXPECT_FALSE(fs::exists(RunWorkingName(dir.file("c_bigartm_phi3.bin"))));
  // The iteration is taken over even though the matrix is ignored.
  EXPECT_EQ(st.m_CurrIteration, 7);
  // Kind 4 is dictionary 2 ("Field 7", three words), written under its
  // working name until the run completes.
  handlers.OnLDADataReady(4 | (8 << 8), reinterpret_cast<intptr_t>(rows));
  EXPECT_FALSE(fs::exists(dir.file("c_bigartm_phi2.bin")));
  TFGStreamData fg;
  ASSERT_TRUE(fg.OpenDataFile(RunWorkingName(dir.file("c_bigartm_phi2.bin")), true));
  EXPECT_EQ(fg.RowCount(), 3);
  // The matrix comes as one row per topic with a value per word and is written turned round, so
  // column 1, row 0 is the first topic's value for the first word.
  EXPECT_EQ(fg.GetDataAsFloat(1, 0), 0.5f);
  EXPECT_EQ(fg.GetDataAsText(0, 2), "unusedcity");
}

TEST(ArtmCommandText, EveryLineEndsInCrLf) {
  EXPECT_EQ(ArtmCommandText(""), "");
  EXPECT_EQ(ArtmCommandText("a\nb"), "a\r\nb\r\n");
  // An existing CRLF is not doubled and an empty line is kept, which keeps the engine's line
  // numbers equal to those in the memo.
  EXPECT_EQ(ArtmCommandText("a\r\n\r\nb\n"), "a\r\n\r\nb\r\n");
}

}  // namespace
}  // namespace vardex
