// The tab "Gibbs LDA sampling" through its controls: defaults, loading a
// corpus, runs with their chart and files, stop, sweeps with the quality
// chart, the engine-binding warning and the OpenCL device list.
#include <gtest/gtest.h>

#include <QApplication>
#include <QAreaSeries>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QValueAxis>
#include <filesystem>
#include <memory>

#include "gui/result_windows/doc_topic_window.h"
#include "gui/result_windows/top_documents_window.h"
#include "gui/result_windows/top_words_window.h"
#include "gui/shell/main_frm.h"
#include "gui/shell/running_jobs.h"
#include "gui/shell/tab_status_bar.h"
#include "gui/topic_models/gibbs_lda_page.h"
#include "gui/topic_models/gibbs_lda_tab.h"
#include "gui/topic_models/model_tabs.h"
#include "gui/topic_models/quality_chart.h"
#include "gui/widgets/fast_grid.h"
#include "gui/widgets/ratio_chart.h"
#include "models/lda_corpus_fixture.h"
#include "platform/format_settings.h"
#include "platform/opencl_devices.h"
#include "support/main_window_fixture.h"
#include "test_support.h"

namespace vardex {
namespace {

namespace fs = std::filesystem;

// Each test calls Open itself, so it can first change the locale or the engine binding. The
// pointers to the tabs and the page belong to the current window: after frm.reset() they must not
// be used until Open has run again.
class GibbsLdaTabTest : public TMainWindowFixture {
protected:
  void SetUp() override { SetSystemFormatSettings(FormatSettingsForLocale("en_US")); }
  void Open() {
    OpenMainWindow();
    tabs = ModelTabs(*frm);
    page = GibbsLdaPage(*frm);
    ASSERT_NE(tabs, nullptr);
    ASSERT_NE(page, nullptr);
    // Messages are collected rather than shown, because a modal box would wait for a user.
    tabs->dialogs().message = [this](QWidget*, QMessageBox::Icon, const QString& title, const QString& text) {
      messages.push_back(title + ": " + text);
    };
    // The hook reads nextFile when it is called, so LoadCorpus can choose another file each time.
    tabs->dialogs().openCorpus = [this](QWidget*) { return nextFile; };
    // Switching to the tab comes last. Its first activation also fills the OpenCL device list.
    frm->MainPageControl()->setCurrentWidget(frm->GibbsLdaTab());
  }
  // A test that fails halfway may leave a run going, so it is stopped and awaited before the
  // window is destroyed. The wait processes events, through which the end of the run reaches the
  // window. The window may already be gone, hence the null check.
  void TearDown() override {
    if (frm && frm->EngineRunning()) {
      page->stop_ButtonClick();
      (void)QTest::qWaitFor([this] { return !frm->EngineRunning(); }, 20000);
    }
    TMainWindowFixture::TearDown();
    // The format settings outlive the test, so those changed to ru_RU are put back for the next
    // one.
    SetSystemFormatSettings(FormatSettingsForLocale("en_US"));
  }
  QString Text(const char* name) { return Label(name); }
  // The name must be set before the click, which asks for it through the hook. The load is
  // complete when the click returns; the tests read its results without waiting.
  void LoadCorpus(const std::string& file) {
    nextFile = QString::fromStdString(file);
    QTest::mouseClick(Find<QToolButton>("sSpeedButton9"), Qt::LeftButton);
  }
  // Waits for the end of the run; the controls then follow at once.
  bool WaitIdle(int ms = 30000) {
    const bool idle = QTest::qWaitFor([this] { return !frm->EngineRunning(); }, ms);
    // The rules are applied by hand instead of waiting for the window to do so. Run_Button is
    // disabled during a run, and a click on a disabled button is lost, so a test could not start
    // its next run without this. It also happens after a timeout, when the result is false.
    frm->ApplyIdleRules();
    return idle;
  }

  test::TempDir dir;
  TModelTabs* tabs = nullptr;
  TGibbsLdaPage* page = nullptr;
  QString nextFile;
  std::vector<QString> messages;
};

TEST_F(GibbsLdaTabTest, ControlsWithTheirCaptionsAndDefaults) {
  // The locale has to be set before the window is built, as the fields get their default texts
  // then: 0.5 appears as "0,5".
  SetSystemFormatSettings(FormatSettingsForLocale("ru_RU"));
  Open();
  const struct {
    const char* name;
    const char* text;
  } edits[] = {{"nitersEd", "100"},    {"savestepEd", "10"},  {"KEd", "40"},
               {"alphaEd", "0,5"},     {"betaEd", "0,1"},     {"MultTopicsEndEd", "200"},
               {"alphaToEd", "0,5"},   {"betaToEd", "0,1"},   {"MultTopicsStepEd", "10"},
               {"alphaStepEd", "0,1"}, {"betaStepEd", "0,1"}, {"MultTopicsOutFileEd", ""}};
  for (const auto& e : edits)
    if (auto* w = Find<QLineEdit>(e.name)) {
      EXPECT_EQ(w->text(), QString::fromLatin1(e.text)) << e.name;
    }
  EXPECT_FALSE(Find<QCheckBox>("MultTopicsCb")->isChecked());
  EXPECT_EQ(Find<QCheckBox>("MultTopicsCb")->text(), "Multiple topics simulation:");
  EXPECT_TRUE(Find<QRadioButton>("methodOMPCb")->isChecked());
  auto* method = Find<QComboBox>("LDAMethodCb");
  ASSERT_EQ(method->count(), 3);
  EXPECT_EQ(method->itemText(1), "ISLDA");
  EXPECT_EQ(method->itemText(2), "Granulate LDA");
  EXPECT_EQ(method->currentIndex(), 0);
  auto* window = Find<QSpinBox>("gldaWindowSe");
  EXPECT_EQ(window->minimum(), 1);
  EXPECT_EQ(window->maximum(), 50);
  EXPECT_EQ(window->value(), 1);
  EXPECT_EQ(Find<QToolButton>("Run_Button")->text(), "Run simulation");
  EXPECT_EQ(Find<QToolButton>("stop_Button")->text(), "Stop simulation");
  EXPECT_EQ(Find<QToolButton>("sSpeedButton9")->text(), "Load data into LDA");
  EXPECT_EQ(Find<QToolButton>("sSpeedButton2")->text(), "Load data into LDA");
  EXPECT_EQ(Find<QPushButton>("ISLDAFixTopicsBtn")->text(), "Fix topics...");
  EXPECT_EQ(Find<QPushButton>("save_chart_perplexity")->text(), "Saving chart to txt file");
  EXPECT_EQ(Text("sStatusBar2Panel0"), "Status:");
  EXPECT_EQ(Text("sStatusBar2Panel1"), "File name:  ");
  EXPECT_EQ(Text("sStatusBar4Panel0"), "Status:");
  EXPECT_NE(Find<QProgressBar>("sGauge2"), nullptr);
  EXPECT_EQ(page->Chart()->chart()->axes(Qt::Horizontal).first()->titleText(), "Iteration");
  EXPECT_EQ(page->Chart()->chart()->axes(Qt::Vertical).first()->titleText(), "Value");
  EXPECT_EQ(page->Chart()->Series(1)->objectName(), "Series1");
  EXPECT_EQ(page->Chart()->Series(2)->objectName(), "Series2");

  // The OpenCL device list: hidden, filled at the first activation.
  auto* ocl = Find<QComboBox>("oclDevListCb");
  // isHidden reports that the control itself was hidden; isVisible would also be false because of
  // a hidden parent.
  EXPECT_TRUE(ocl->isHidden());
  EXPECT_TRUE(Find<QLabel>("oclDevListLb")->isHidden());
  ASSERT_FALSE(frm->m_OpenCLDevList.empty());
  EXPECT_EQ(frm->m_OpenCLDevList, OpenCLDeviceList());
  EXPECT_EQ(ocl->count(), static_cast<int>(frm->m_OpenCLDevList.size()));
  EXPECT_EQ(ocl->currentIndex(), 0);

  // Idle rules.
  frm->ApplyIdleRules();
  // With the sweep off and plain LDA selected, the sweep fields and the topic fixing have no use,
  // and without a run there is nothing to stop.
  EXPECT_FALSE(Find<QLineEdit>("MultTopicsEndEd")->isEnabled());
  EXPECT_FALSE(Find<QWidget>("MultTopicsOutFileFe")->isEnabled());
  EXPECT_FALSE(Find<QPushButton>("ISLDAFixTopicsBtn")->isEnabled());
  EXPECT_FALSE(Find<QToolButton>("stop_Button")->isEnabled());
  Find<QCheckBox>("MultTopicsCb")->setChecked(true);
  // Entry 2, Granulate LDA, is the one that shows the window size; entry 1, ISLDA, hides it again
  // and enables the topic fixing.
  method->setCurrentIndex(2);
  frm->ApplyIdleRules();
  EXPECT_TRUE(Find<QLineEdit>("betaStepEd")->isEnabled());
  EXPECT_TRUE(Find<QWidget>("MultTopicsOutFileFe")->isEnabled());
  EXPECT_FALSE(window->isHidden());
  method->setCurrentIndex(1);
  frm->ApplyIdleRules();
  EXPECT_TRUE(Find<QPushButton>("ISLDAFixTopicsBtn")->isEnabled());
  EXPECT_TRUE(window->isHidden());
}

TEST_F(GibbsLdaTabTest, LoadShowsTheCountsAndDeletesOldResultFiles) {
  Open();
  const std::string corpus = dir.file("c.vdlda");
  test::WriteLdaCorpus(corpus);
  // Two leftovers are planted, one named after the corpus and one with a name independent of it.
  // Loading has to remove both.
  test::WriteFile(dir.file("c_theta.bin"), "old");
  test::WriteFile(dir.file("vd_phi_sort_3.bin"), "old");
  LoadCorpus(corpus);
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(Text("Label_nuber_doc"), "Number of documents: 40");
  EXPECT_EQ(Text("Label_nuber_uniwords"), "Number of words in documents: 40");
  EXPECT_EQ(Text("Label_nuber_doc2"), "Number of documents: 40");
  EXPECT_EQ(Text("Label_nuber_uniwords2"), "Number of words in documents: 40");
  for (const char* bar : {"sStatusBar2", "sStatusBar4"}) {
    // The joined string is a temporary that lives until the end of the whole expression, so
    // c_str() stays valid during the call.
    EXPECT_EQ(Text((std::string(bar) + "Panel0").c_str()), "Status: Documents as bag of words are loaded");
    EXPECT_EQ(Text((std::string(bar) + "Panel1").c_str()), "File name: c.vdlda");
  }
  EXPECT_EQ(Find<QProgressBar>("sGauge2")->value(), 100);
  EXPECT_FALSE(fs::exists(dir.file("c_theta.bin")));
  EXPECT_FALSE(fs::exists(dir.file("vd_phi_sort_3.bin")));
  EXPECT_EQ(frm->m_CurrLDABinFile, corpus);
  // Result names come from the corpus name, in the same directory: c.vdlda gives c_phi.bin.
  EXPECT_EQ(frm->m_TmpFilePhiName, dir.file("c_phi.bin"));
  EXPECT_EQ(frm->m_datecol, 0);
  ASSERT_FALSE(frm->m_FileHistory.empty());
  EXPECT_EQ(frm->m_FileHistory.front(), corpus);
  EXPECT_EQ(frm->dataset.docs.size(), 40u);

  // An old corpus: both messages, no model data left.
  test::LdaCorpusSpec old;
  // A corpus written without its bags stands for the old format.
  old.withBags = false;
  test::WriteLdaCorpus(dir.file("old.vdlda"), old);
  LoadCorpus(dir.file("old.vdlda"));
  EXPECT_EQ(messages, (std::vector<QString>{"Error: This file has old format; it is not supported.",
                                            "Error: Error on loading LDA file."}));
  // The failed load also drops the model of the corpus loaded before, and the file does not enter
  // the history, which still has one entry.
  EXPECT_FALSE(frm->HasModelData());
  EXPECT_EQ(frm->m_FileHistory.size(), 1u);
}

TEST_F(GibbsLdaTabTest, RunWithASaveStepChartsWritesFilesAndReports) {
  Open();
  const std::string corpus = dir.file("c.vdlda");
  test::WriteLdaCorpus(corpus);
  LoadCorpus(corpus);
  Find<QLineEdit>("KEd")->setText("4");
  Find<QLineEdit>("nitersEd")->setText("50");
  Find<QLineEdit>("savestepEd")->setText("10");
  QTest::mouseClick(Find<QToolButton>("Run_Button"), Qt::LeftButton);
  // The click only starts the run; the calculation continues while the test goes on.
  EXPECT_TRUE(frm->EngineRunning());
  frm->ApplyIdleRules();
  EXPECT_TRUE(Find<QToolButton>("stop_Button")->isEnabled());
  EXPECT_FALSE(Find<QToolButton>("Run_Button")->isEnabled());
  EXPECT_FALSE(Find<QWidget>("gldaParamsGb")->isEnabled());
  ASSERT_TRUE(WaitIdle());
  frm->ApplyIdleRules();
  EXPECT_TRUE(Find<QToolButton>("Run_Button")->isEnabled());
  EXPECT_TRUE(Text("sStatusBar2Panel0").startsWith("Status: Calculation completed ("))
      << Text("sStatusBar2Panel0").toStdString();
  EXPECT_EQ(Text("sStatusBar4Panel0"), Text("sStatusBar2Panel0"));
  // 50 iterations with a save step of 10 give points at 10, 20, 30, 40 and 50. The counts are
  // asserted first, because front() and back() need at least one point.
  ASSERT_EQ(page->Chart()->Count(1), 5);
  ASSERT_EQ(page->Chart()->Count(2), 5);
  EXPECT_EQ(page->Chart()->Points(1).front().x, 10.0);
  EXPECT_EQ(page->Chart()->Points(2).back().x, 50.0);
  EXPECT_TRUE(fs::exists(dir.file("c_phi.bin")));
  EXPECT_TRUE(fs::exists(dir.file("c_theta.bin")));
  // The quality chart has the run's coherence.
  EXPECT_EQ(page->QualityChart()->Series(0)->count(), 1);
  EXPECT_EQ(page->QualityChart()->Series(2)->count(), 0);  // no documents held out

  // The chart's text export.
  page->dialogs().saveChart = [this](QWidget*) { return QString::fromStdString(dir.file("chart.txt")); };
  QTest::mouseClick(Find<QPushButton>("save_chart_perplexity"), Qt::LeftButton);
  const std::string text = test::ReadFile(dir.file("chart.txt"));
  // One line for each chart point, without a heading.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 5);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test. The
  // first point, x = 10, is written with ten decimals.
  EXPECT_EQ(text.rfind("10.0000000000 ", 0), 0u) << text;
  EXPECT_TRUE(messages.empty());

  // A second run starts with a clean chart.
  Find<QLineEdit>("nitersEd")->setText("20");
  Find<QLineEdit>("savestepEd")->setText("0");
  QTest::mouseClick(Find<QToolButton>("Run_Button"), Qt::LeftButton);
  ASSERT_TRUE(WaitIdle());
  // Without save steps a run leaves a single point, and the five of the first run are gone.
  EXPECT_EQ(page->Chart()->Count(1), 1);
}

// The asymmetric alpha is off by default; switched on it changes the result,
// and switched off again the next run is the plain one again (the engine keeps
// its settings between runs, so every run sets the switch).
TEST_F(GibbsLdaTabTest, OptimisedAlphaSwitch) {
  Open();
  auto* cb = Find<QCheckBox>("gldaOptimizeAlphaCb");
  auto* every = Find<QSpinBox>("gldaOptimizeAlphaSe");
  EXPECT_FALSE(cb->isChecked());
  EXPECT_FALSE(every->isEnabled());
  // 0 means switched off, whatever the disabled spin box shows; once the box is checked, its value
  // is passed on, as the 2 below.
  EXPECT_EQ(page->ReadControls().optimizeAlpha, 0);
  const std::string corpus = dir.file("c.vdlda");
  test::WriteLdaCorpus(corpus);
  LoadCorpus(corpus);
  Find<QLineEdit>("KEd")->setText("4");
  Find<QLineEdit>("nitersEd")->setText("20");
  Find<QLineEdit>("savestepEd")->setText("0");
  // Each run writes the same c_theta.bin, so its bytes are kept before the next run replaces them.
  // EXPECT is used because the lambda returns a value, which rules out ASSERT.
  auto run = [&] {
    QTest::mouseClick(Find<QToolButton>("Run_Button"), Qt::LeftButton);
    EXPECT_TRUE(WaitIdle());
    EXPECT_TRUE(Text("sStatusBar2Panel0").startsWith("Status: Calculation completed ("));
    return test::ReadFile(dir.file("c_theta.bin"));
  };
  const std::string fixed = run();
  cb->setChecked(true);
  EXPECT_TRUE(every->isEnabled());
  every->setValue(2);
  EXPECT_EQ(page->ReadControls().optimizeAlpha, 2);
  const std::string optimised = run();
  // The comparison is made outside the macro, so a failure does not print the binary contents.
  EXPECT_FALSE(optimised == fixed);
  cb->setChecked(false);
  // This relies on repeatable runs: equal settings give equal bytes. Any trace left by the
  // optimised run would show as a difference.
  EXPECT_TRUE(run() == fixed);
  EXPECT_TRUE(messages.empty());
}

TEST_F(GibbsLdaTabTest, SuggestedFillsThePriorsOfTheTopicsField) {
  SetSystemFormatSettings(FormatSettingsForLocale("ru_RU"));
  Open();
  auto* alpha = Find<QLineEdit>("alphaEd");
  auto* beta = Find<QLineEdit>("betaEd");
  auto* suggest = Find<QPushButton>("gldaSuggestPriorsBtn");
  EXPECT_EQ(suggest->text(), "Suggested");
  EXPECT_EQ(alpha->text(), "0,5");  // the fields keep their own defaults until asked
  EXPECT_EQ(beta->text(), "0,1");
  const struct {
    const char* topics;
    const char* alpha;  // the last good suggestion stays when K is no number of topics
    const char* beta;
    const char* status;
  } cases[] = {
      {"40", "0,5", "0,1", "Status:"},
      {"300", "0,066667", "0,016667", "Status:"},
      {"100", "0,2", "0,05", "Status:"},
      {"0", "0,2", "0,05", "Status: Invalid parameters"},
      {"abc", "0,2", "0,05", "Status: Invalid parameters"},
  };
  // The expected numbers fit 20 / K for alpha and 5 / K for beta: 300 topics give 0.066667 and
  // 0.016667. For 40 topics 5 / K would be 0.125, and the button gives 0.1. The cases share one
  // window and depend on their order, as the last two expect the values left by 100.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.topics);
    Find<QLineEdit>("KEd")->setText(QString::fromLatin1(c.topics));
    QTest::mouseClick(suggest, Qt::LeftButton);
    EXPECT_EQ(alpha->text(), QString::fromLatin1(c.alpha));
    EXPECT_EQ(beta->text(), QString::fromLatin1(c.beta));
    EXPECT_EQ(Text("sStatusBar2Panel0"), QString::fromLatin1(c.status));
  }
  // What the button wrote is what a run reads.
  Find<QLineEdit>("KEd")->setText("100");
  QTest::mouseClick(suggest, Qt::LeftButton);
  const TGibbsLdaControls c = page->ReadControls();
  double a = 0, b = 0;
  // The controls are handed over as texts, so they have to be parsed under the same locale that
  // wrote the decimal comma.
  ASSERT_TRUE(TryParseDouble(c.alphaEd, a));
  ASSERT_TRUE(TryParseDouble(c.betaEd, b));
  EXPECT_DOUBLE_EQ(a, 0.2);
  EXPECT_DOUBLE_EQ(b, 0.05);
  EXPECT_TRUE(messages.empty());
}

TEST_F(GibbsLdaTabTest, ResultWindowsLetGoOfTheFilesALoadDeletesAndKeepThemDuringARun) {
  Open();
  test::WriteLdaCorpus(dir.file("c.vdlda"));
  LoadCorpus(dir.file("c.vdlda"));
  Find<QLineEdit>("KEd")->setText("3");
  Find<QLineEdit>("nitersEd")->setText("10");
  QTest::mouseClick(Find<QToolButton>("Run_Button"), Qt::LeftButton);
  ASSERT_TRUE(WaitIdle());
  // One grid from each of three result windows. All are bound to the same file, as only their hold
  // on it matters here.
  TFastGrid* grids[] = {FindIn<TFastGrid>(&Windows().DocTopic(), "fgDocsTopicDist"),
                        FindIn<TFastGrid>(&Windows().TopDocuments(), "fgDataGrid"),
                        FindIn<TFastGrid>(&Windows().TopWords(), "fgDataGrid")};
  auto bindAll = [&] {
    // ASSERT is possible here because the lambda returns nothing; a failure ends only the lambda.
    for (TFastGrid* g : grids) ASSERT_TRUE(g->SetDataFile(dir.file("c_theta.bin")));
  };
  bindAll();
  // A run keeps them: it writes under working names until it completes.
  QTest::mouseClick(Find<QToolButton>("Run_Button"), Qt::LeftButton);
  for (TFastGrid* g : grids) EXPECT_TRUE(g->DataPresent());
  ASSERT_TRUE(WaitIdle());
  // The grids are bound again after the run, so each surely holds a file when the load has to
  // release it.
  bindAll();
  // A load releases all three, and what was said of the earlier result goes.
  EXPECT_EQ(Text("sStatusBar2Panel2"), "Result: this run (3 topics)");
  // The status text was checked just before, because an empty panel afterwards proves something
  // only if it was filled.
  LoadCorpus(dir.file("c.vdlda"));
  for (TFastGrid* g : grids) EXPECT_FALSE(g->DataPresent());
  EXPECT_EQ(Text("sStatusBar2Panel2"), "");
  EXPECT_EQ(Windows().DocTopic().StatusText(), "");
  EXPECT_EQ(Windows().TopWords().StatusText(), "");
}

TEST_F(GibbsLdaTabTest, StopEndsTheRunAsTerminatedByUser) {
  Open();
  test::WriteLdaCorpus(dir.file("c.vdlda"));
  LoadCorpus(dir.file("c.vdlda"));
  // So many iterations cannot finish within the test, so only the stop can end this run.
  Find<QLineEdit>("nitersEd")->setText("100000000");
  Find<QLineEdit>("savestepEd")->setText("0");
  QTest::mouseClick(Find<QToolButton>("Run_Button"), Qt::LeftButton);
  ASSERT_TRUE(frm->EngineRunning());
  // While it runs the tabs stay where they are and no other corpus loads.
  EXPECT_FALSE(frm->MainPageControlPageChanging());
  // The refusal appears in the status bar alone, and the loaded corpus stays in place for the
  // running engine.
  LoadCorpus(dir.file("c.vdlda"));
  EXPECT_EQ(Text("sStatusBar2Panel0"), "Status: Stop the calculation before loading another file");
  EXPECT_TRUE(frm->HasModelData());
  // Stop is enabled by these rules, so they must be applied before the click can have an effect.
  frm->ApplyIdleRules();
  QTest::mouseClick(Find<QToolButton>("stop_Button"), Qt::LeftButton);
  // Read straight after the click, before the test processes events again; the final text appears
  // only when the run has really ended.
  EXPECT_EQ(Text("sStatusBar2Panel0"), "Status: Terminating calculation...");
  EXPECT_EQ(Text("sStatusBar4Panel0"), "Status: Terminating calculation...");
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(Text("sStatusBar2Panel0"), "Status: Calculation terminated by user");
  // Zero marks that no calculation is under way any more; a completed sweep ends with the same
  // value.
  EXPECT_EQ(frm->m_gmtStarted, 0);
}

TEST_F(GibbsLdaTabTest, ClosingTheWindowDuringARunStopsTheEngine) {
  Open();
  test::WriteLdaCorpus(dir.file("c.vdlda"));
  LoadCorpus(dir.file("c.vdlda"));
  Find<QLineEdit>("nitersEd")->setText("100000000");
  Find<QLineEdit>("savestepEd")->setText("1");  // the engine keeps sending matrices
  QTest::mouseClick(Find<QToolButton>("Run_Button"), Qt::LeftButton);
  ASSERT_TRUE(frm->EngineRunning());
  EXPECT_EQ(frm->RunningJobs().Names(), QStringList{"Topic model calculation"});
  // Processing events for a while lets some matrices arrive, so the close meets a run in full
  // swing.
  QTest::qWait(200);
  // The close asks, stops the engine and closes once the run has ended.
  QStringList asked;
  // The hook writes to a local list. It belongs to this window, which is destroyed before the test
  // ends; the second window is destroyed directly and needs no answer.
  frm->RunningJobs().SetCloseQuestion([&](QWidget*, const QStringList& names) {
    asked = names;
    return true;
  });
  frm->close();
  EXPECT_EQ(asked, QStringList{"Topic model calculation"});
  // The end of the run and the closing are awaited separately, since the window closes only after
  // the run has ended.
  ASSERT_TRUE(WaitIdle(10000));
  EXPECT_TRUE(QTest::qWaitFor([this] { return !frm->isVisible(); }, 5000));
  EXPECT_FALSE(frm->RunningJobs().Any());
  // Closing only hides the window; the object lives on, so its labels can still be read.
  EXPECT_EQ(Text("sStatusBar2Panel0"), "Status: Calculation terminated by user");

  // Destroying the window during a run stops the engine too.
  frm.reset();
  // A new window needs new pointers and hooks, which Open sets; the old ones went with the first
  // window.
  Open();
  LoadCorpus(dir.file("c.vdlda"));
  Find<QLineEdit>("nitersEd")->setText("100000000");
  Find<QLineEdit>("savestepEd")->setText("1");  // the engine keeps sending matrices
  QTest::mouseClick(Find<QToolButton>("Run_Button"), Qt::LeftButton);
  ASSERT_TRUE(frm->EngineRunning());
  QTest::qWait(200);
  QElapsedTimer t;
  t.start();
  // The destructor has to stop the engine by itself, without a question and without the test
  // waiting for events. With this number of iterations, returning within ten seconds shows that it
  // did.
  frm.reset();
  EXPECT_LT(t.elapsed(), 10000);
}

TEST_F(GibbsLdaTabTest, SweepFillsTheQualityChartAndItsReport) {
  Open();
  test::WriteLdaCorpus(dir.file("c.vdlda"));
  LoadCorpus(dir.file("c.vdlda"));
  Find<QLineEdit>("nitersEd")->setText("30");
  Find<QLineEdit>("savestepEd")->setText("0");
  Find<QCheckBox>("MultTopicsCb")->setChecked(true);
  // From 3 to 5 topics in steps of 1 gives three runs. Alpha and beta add none, since their end
  // values equal their starts, 0.5 and 0.1.
  Find<QLineEdit>("KEd")->setText("3");
  Find<QLineEdit>("MultTopicsEndEd")->setText("5");
  Find<QLineEdit>("MultTopicsStepEd")->setText("1");
  Find<QLineEdit>("MultTopicsOutFileEd")->setText(QString::fromStdString(dir.file("res.vdlda")));
  Find<QCheckBox>("gldaHoldOutCb")->setChecked(true);  // the perplexity needs held-out documents
  QTest::mouseClick(Find<QToolButton>("Run_Button"), Qt::LeftButton);
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(frm->m_gmtStarted, 0);
  EXPECT_TRUE(Text("sStatusBar2Panel0").endsWith(" - trained on 90% of the documents"))
      << Text("sStatusBar2Panel0").toStdString();
  // The template res.vdlda is expanded for each run with the topic count and both priors to three
  // decimals; this is the file of the last run.
  EXPECT_TRUE(fs::exists(dir.file("res_phi_5_a0.500_b0.100.bin")));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(page->QualityChart()->Series(i)->count(), 3) << i;
  page->dialogs().saveQuality = [this](QWidget*) { return QString::fromStdString(dir.file("q.csv")); };
  QTest::mouseClick(Find<QPushButton>("gldaSaveQualityBtn"), Qt::LeftButton);
  const std::string csv = test::ReadFile(dir.file("q.csv"));
  // The report starts with its heading and the first run, 3 topics with 30 iterations. Here the
  // priors are written without padding, unlike in the file names.
  EXPECT_EQ(csv.rfind("topics;alpha;beta;iterations;umass;npmi;perplexity;seconds;trained\n3;0.5;0.1;30;", 0), 0u)
      << csv;
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '%'), 3) << csv;
  EXPECT_NE(csv.find(";90%\n"), std::string::npos) << csv;
  // The heading and three runs make four lines, and each run has one percent sign, counted above.
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 4);

  // An invalid template stops nothing but says so.
  Find<QLineEdit>("MultTopicsOutFileEd")->setText(QString::fromStdString(dir.file("none/res.vdlda")));
  // The directory "none" does not exist, so the template is refused before the engine starts.
  QTest::mouseClick(Find<QToolButton>("Run_Button"), Qt::LeftButton);
  EXPECT_FALSE(frm->EngineRunning());
  // The single message also shows that the sweep before it raised none.
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "Warning: Invalid template file name for multiple results.");
  EXPECT_EQ(Text("sStatusBar2Panel0"), "Status: Invalid parameters");
}

TEST_F(GibbsLdaTabTest, EngineBindingProblemIsReportedHalfASecondAfterStart) {
  // The path of the real engine is kept for binding it again below.
  const fs::path engine = fs::path(VARDEX_BIN_DIR) / kGibbsEngineFileName;
  // The engine object is shared by the whole process. It is pointed at a missing file before the
  // window opens, so that the start-up check finds it unbound.
  GibbsEngine().Load(dir.file("libgibbsldacore.so"));
  Open();
  // The box is found by its object name among the visible top-level widgets. The cast on the null
  // gives both returns the same type, which the lambda's deduced result requires.
  auto warning = [] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == "OnLoadTimerWarning" && w->isVisible()) return qobject_cast<QMessageBox*>(w);
    return static_cast<QMessageBox*>(nullptr);
  };
  // Three seconds leave ample room for the half-second delay on a slow machine.
  ASSERT_TRUE(QTest::qWaitFor([&] { return warning() != nullptr; }, 3000));
  EXPECT_EQ(warning()->windowTitle(), "Warning");
  EXPECT_EQ(warning()->text(), "Error on loading GIBBS LDA DLL: file not found.");
  // The timer has done its work and must not fire again, or the warning would come back.
  EXPECT_FALSE(Find<QTimer>("OnLoadTimer")->isActive());
  // A run cannot start and says why.
  test::WriteLdaCorpus(dir.file("c.vdlda"));
  LoadCorpus(dir.file("c.vdlda"));
  QTest::mouseClick(Find<QToolButton>("Run_Button"), Qt::LeftButton);
  EXPECT_FALSE(frm->EngineRunning());
  EXPECT_EQ(Text("sStatusBar2Panel0"), "Status: Error on loading GIBBS LDA DLL: file not found.");
  // Binding the real engine again is needed for the rest of this test and for the tests after it,
  // which share the object.
  GibbsEngine().Load(engine);
  ASSERT_TRUE(GibbsEngine().IsBound());

  // Bound: no warning.
  frm.reset();
  // Old message boxes are deleted first, since a leftover one could be taken for a new warning.
  // The list is a copy, so deleting widgets does not disturb the loop.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (qobject_cast<QMessageBox*>(w)) delete w;
  Open();
  // 700 ms is longer than the half-second delay, so a warning would have appeared by now.
  QTest::qWait(700);
  EXPECT_EQ(warning(), nullptr);
}

TEST_F(GibbsLdaTabTest, FixTopicsNeedsALoadedCorpus) {
  Open();
  int opened = 0;
  // The hook replaces the dialog and counts its openings, while checking that it gets the table
  // file kept by the window.
  page->dialogs().fixTopics = [&](QWidget*, const QString& table) {
    ++opened;
    EXPECT_EQ(table.toStdString(), frm->m_TmpFixTopicsFile);
  };
  // The handler is called directly because plain LDA is selected, for which the button is
  // disabled.
  page->ISLDAFixTopicsBtnClick();
  EXPECT_EQ(opened, 0);
  EXPECT_EQ(messages, std::vector<QString>{"Warning: You should load LDA file first."});
  test::WriteLdaCorpus(dir.file("c.vdlda"));
  LoadCorpus(dir.file("c.vdlda"));
  page->ISLDAFixTopicsBtnClick();
  EXPECT_EQ(opened, 1);
}

}  // namespace
}  // namespace vardex
