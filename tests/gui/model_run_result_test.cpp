// A model run through the Gibbs LDA tab replaces the previous result only
// when it completes: a stopped run and a run cut short by closing the window
// leave Phi and Theta as they were, with nothing of their save steps.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <filesystem>

#include "corpus/fg_stream_data.h"
#include "gui/result_windows/doc_topic_window.h"
#include "gui/result_windows/result_dialogs.h"
#include "gui/result_windows/word_topic_window.h"
#include "gui/shell/running_jobs.h"
#include "gui/topic_models/gibbs_lda_tab.h"
#include "gui/topic_models/model_tabs.h"
#include "gui/widgets/fast_grid.h"
#include "gui/widgets/window_fit.h"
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
  auto* gauge = Find<QProgressBar>("sGauge2");
  EXPECT_EQ(gauge->value(), gauge->maximum());  // 100 % once the run completed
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
    EXPECT_LT(Find<QProgressBar>("sGauge2")->value(), Find<QProgressBar>("sGauge2")->maximum()) << c.how;
    if (std::string(c.how) == "stop") {
      QTest::mouseClick(Find<QToolButton>("stop_Button"), Qt::LeftButton);
      ASSERT_TRUE(WaitIdle());
      EXPECT_EQ(Label("sStatusBar2Panel0"), "Status: Calculation terminated by user");
      EXPECT_EQ(Label("sStatusBar2Panel2"), "Result: the previous one, kept (the run did not complete)");
      EXPECT_EQ(Label("sStatusBar4Panel2"), Label("sStatusBar2Panel2"));
      EXPECT_EQ(Find<QProgressBar>("sGauge2")->value(), 0);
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

TEST_F(ModelRunResultTest, OpenWindowsShowTheNewResultAndExportWhatTheFileHolds) {
  const TResultDialogs saved = ResultDialogs();
  QString exportFile = QString::fromStdString(dir.file("phi.csv"));
  QStringList messages;
  ResultDialogs().save = [&](QWidget*) { return exportFile; };
  ResultDialogs().message = [&](QWidget*, QMessageBox::Icon, const QString&, const QString& text) { messages << text; };
  Open();
  Run("3", "20");
  ASSERT_TRUE(WaitIdle());
  Click("TW_view_But");
  Click("TD_view_But");
  TWordTopicWindow& words = Windows().WordTopic();
  TDocTopicWindow& docs = Windows().DocTopic();
  auto* phiGrid = FindIn<TFastGrid>(&words, "fgDataGrid");
  auto* thetaGrid = FindIn<TFastGrid>(&docs, "fgDocsTopicDist");
  ASSERT_TRUE(words.isVisible() && docs.isVisible());
  EXPECT_EQ(phiGrid->ColCount(), 1 + 3);
  EXPECT_EQ(thetaGrid->ColCount(), 23 + 3);

  // A run with five topics: both windows show its files once it completes.
  Run("5", "20");
  ASSERT_TRUE(WaitIdle());
  EXPECT_TRUE(QTest::qWaitFor([&] { return phiGrid->ColCount() == 1 + 5 && thetaGrid->ColCount() == 23 + 5; }, 5000))
      << phiGrid->ColCount() << " " << thetaGrid->ColCount();
  EXPECT_TRUE(words.StatusText().startsWith(QStringLiteral("Shown again: "))) << words.StatusText().toStdString();

  // The file replaced behind the window's back (a copy of another run): the
  // export writes what the file holds, whether or not the window saw it yet.
  const std::string phi = dir.file("c_phi.bin");
  Run("2", "20");
  ASSERT_TRUE(WaitIdle());
  QTest::mouseClick(FindIn<QPushButton>(&words, "SaveToExcelBtn"), Qt::LeftButton);
  const std::string csv = test::ReadFile(exportFile.toStdString());
  const std::string header = csv.substr(0, csv.find('\n'));
  EXPECT_NE(header.find(";\"2\";"), std::string::npos) << header;
  EXPECT_EQ(header.find(";\"3\";"), std::string::npos) << header;
  EXPECT_EQ(phiGrid->ColCount(), 1 + 2);

  // A file that goes closes its window, saying why.
  fs::remove(phi);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !words.isVisible(); }, 5000));
  auto* notice = frm->findChild<QMessageBox*>(QStringLiteral("resultWindowClosedBox"));
  ASSERT_NE(notice, nullptr);
  EXPECT_TRUE(notice->isVisible());
  EXPECT_TRUE(notice->text().endsWith(QString::fromStdString(phi) + QStringLiteral(" was removed")))
      << notice->text().toStdString();
  EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(docs.isVisible());
  ResultDialogs() = saved;
}

TEST_F(ModelRunResultTest, ResultWindowsOpenInsideTheScreenAndComeBackFromMinimised) {
  Open();
  Run("3", "20");
  ASSERT_TRUE(WaitIdle());
  struct Case {
    const char* command;
    QWidget* window;
  };
  const Case cases[] = {{"TD_view_But", &Windows().DocTopic()}, {"TW_view_But", &Windows().WordTopic()}};
  const QSize small = FirstWindowSize(QRect(0, 0, 1024, 768));
  for (const Case& c : cases) {
    Click(c.command);
    ASSERT_TRUE(c.window->isVisible()) << c.command;
    // Nothing in it asks for more than a 1024 x 768 screen gives.
    EXPECT_LE(c.window->minimumSizeHint().width(), small.width()) << c.command;
    EXPECT_LE(c.window->minimumSizeHint().height(), small.height()) << c.command;
    // Inside the screen as far as its smallest size lets it (the test
    // screen may be smaller than 1024 x 768).
    const QRect available = c.window->screen()->availableGeometry();
    auto inside = [&] {
      const QSize least = c.window->minimumSizeHint();
      return c.window->x() >= available.x() && c.window->y() >= available.y() &&
             c.window->width() <= std::max(available.width() - kFrameAllowanceW, least.width()) &&
             c.window->height() <= std::max(available.height() - kFrameAllowanceH, least.height()) &&
             (c.window->geometry().right() <= available.right() || c.window->x() == available.x());
    };
    EXPECT_TRUE(inside()) << c.command;
    // Minimised, then asked for again: it comes back as it was.
    c.window->showMinimized();
    QApplication::processEvents();
    Click(c.command);
    QApplication::processEvents();
    EXPECT_FALSE(c.window->isMinimized()) << c.command;
    EXPECT_TRUE(c.window->isVisible()) << c.command;
    // Moved off the screen and asked for again: back inside it.
    c.window->move(available.right() + 200, available.bottom() + 200);
    Click(c.command);
    EXPECT_TRUE(inside()) << c.command;
  }
}

}  // namespace
}  // namespace vardex
