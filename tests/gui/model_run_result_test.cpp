// A model run through the Gibbs LDA tab replaces the previous result only
// when it completes: a stopped run and a run cut short by closing the window
// leave Phi and Theta as they were, with nothing of their save steps.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <filesystem>

#include "corpus/fg_stream_data.h"
#include "gui/shell/running_jobs.h"
#include "gui/topic_models/gibbs_lda_tab.h"
#include "gui/topic_models/model_tabs.h"
#include "models/lda_corpus_fixture.h"
#include "models/model_files.h"
#include "platform/format_settings.h"
#include "support/main_window_fixture.h"
#include "test_support.h"

namespace vardex {
namespace {

namespace fs = std::filesystem;

class ModelRunResultTest : public TMainWindowFixture {
protected:
  void SetUp() override {
    SetSystemFormatSettings(FormatSettingsForLocale("en_US"));
    corpus = dir.file("c.vdlda");
    test::WriteLdaCorpus(corpus);
  }
  void Open() {
    OpenMainWindow();
    ModelTabs(*frm)->dialogs().openCorpus = [this](QWidget*) { return QString::fromStdString(corpus); };
    frm->MainPageControl()->setCurrentWidget(frm->GibbsLdaTab());
    QTest::mouseClick(Find<QToolButton>("sSpeedButton9"), Qt::LeftButton);
    ASSERT_TRUE(frm->HasModelData());
  }
  void Run(const char* topics, const char* iterations) {
    SetField("KEd", topics);
    SetField("nitersEd", iterations);
    SetField("savestepEd", "1");
    QTest::mouseClick(Find<QToolButton>("Run_Button"), Qt::LeftButton);
  }
  bool WaitIdle() {
    return QTest::qWaitFor([this] { return !frm->EngineRunning(); }, 30000);
  }
  // The topics of a result file (Phi: after the word column).
  static int PhiTopics(const std::string& file) {
    TFGStreamData fg;
    return fg.OpenDataFile(file, true) ? fg.ColCount() - 1 : -1;
  }

  test::TempDir dir;
  std::string corpus;
};

TEST_F(ModelRunResultTest, AStoppedOrClosedRunLeavesThePreviousResult) {
  Open();
  Run("3", "20");
  ASSERT_TRUE(WaitIdle());
  const std::string phi = dir.file("c_phi.bin"), theta = dir.file("c_theta.bin");
  ASSERT_EQ(PhiTopics(phi), 3);
  EXPECT_EQ(Label("sStatusBar2Panel2"), "Result: this run (3 topics)");
  const std::string phiBytes = test::ReadFile(phi), thetaBytes = test::ReadFile(theta);

  struct Case {
    const char* how;
  };
  for (const Case c : {Case{"stop"}, Case{"close"}}) {
    Run("5", "100000000");
    ASSERT_TRUE(frm->EngineRunning());
    // The save steps arrive under working names; the result stays.
    ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(RunWorkingName(phi)); }, 20000)) << c.how;
    EXPECT_EQ(test::ReadFile(phi), phiBytes) << c.how;
    if (std::string(c.how) == "stop") {
      QTest::mouseClick(Find<QToolButton>("stop_Button"), Qt::LeftButton);
      ASSERT_TRUE(WaitIdle());
      EXPECT_EQ(Label("sStatusBar2Panel0"), "Status: Calculation terminated by user");
      EXPECT_EQ(Label("sStatusBar2Panel2"), "Result: the previous one, kept (the run did not complete)");
      EXPECT_EQ(Label("sStatusBar4Panel2"), Label("sStatusBar2Panel2"));
    } else {
      frm->RunningJobs().SetCloseQuestion([](QWidget*, const QStringList&) { return true; });
      frm->close();
      ASSERT_TRUE(WaitIdle());
      frm.reset();
    }
    EXPECT_EQ(test::ReadFile(phi), phiBytes) << c.how;
    EXPECT_EQ(test::ReadFile(theta), thetaBytes) << c.how;
    EXPECT_FALSE(fs::exists(RunWorkingName(phi))) << c.how;
    EXPECT_FALSE(fs::exists(RunWorkingName(theta))) << c.how;
  }

  // A run that completes replaces the result.
  Open();
  Run("5", "20");
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(PhiTopics(phi), 5);
  EXPECT_EQ(Label("sStatusBar2Panel2"), "Result: this run (5 topics)");
  EXPECT_FALSE(fs::exists(RunWorkingName(phi)));
}

}  // namespace
}  // namespace vardex
