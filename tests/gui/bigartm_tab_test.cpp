// The tab "BigARTM" through its controls: defaults, the sweep label, a run on
// a corpus with metadata dictionaries, the extra Phi menus and their windows,
// the "Graphics..." rule of the date dictionary, and the reset of the menus
// by a load.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <filesystem>
#include <memory>

#include "gui/result_windows/result_sort_commands.h"
#include "gui/result_windows/top_words_window.h"
#include "gui/result_windows/word_topic_window.h"
#include "gui/shell/main_frm.h"
#include "gui/topic_models/bigartm_page.h"
#include "gui/topic_models/bigartm_tab.h"
#include "gui/topic_models/model_tabs.h"
#include "gui/widgets/fast_grid.h"
#include "gui/widgets/ratio_chart.h"
#include "models/artm_corpus_fixture.h"
#include "platform/format_settings.h"
#include "support/main_window_fixture.h"
#include "test_support.h"

namespace vardex {
namespace {

namespace fs = std::filesystem;

// Runs the tab against a generated corpus and its dictionary file, with the file and message
// dialogs answered by lambdas so that clicks on the real buttons never wait for a user. Messages
// are collected as "title: text".
class BigArtmTabTest : public TMainWindowFixture {
protected:
  void SetUp() override {
    SetSystemFormatSettings(FormatSettingsForLocale("en_US"));
    corpus = dir.file("c_bigartm.vdlda");
    dicts = dir.file("c.dwdict");
    // Writes both files up front, since the dialog lambdas below hand out just their paths. Each
    // test has its own copies and may damage them.
    test::WriteArtmCorpus(corpus, dicts);
    OpenMainWindow();
    form3 = &Windows().WordTopic();
    form5 = &Windows().TopWords();
    tabs = ModelTabs(*frm);
    page = BigArtmPage(*frm);
    ASSERT_NE(tabs, nullptr);
    ASSERT_NE(page, nullptr);
    tabs->dialogs().message = [this](QWidget*, QMessageBox::Icon, const QString& title, const QString& text) {
      messages.push_back(title + ": " + text);
    };
    // The lambdas read the path members when a button is clicked, so a test could change the paths
    // after SetUp.
    tabs->dialogs().openCorpus = [this](QWidget*) { return QString::fromStdString(corpus); };
    page->dialogs().wordDicts = [this](QWidget*) { return QString::fromStdString(dicts); };
    frm->MainPageControl()->setCurrentWidget(frm->BigArtmTab());
    ASSERT_NE(ResultSortCommands(), nullptr);
    // Sorting is done by a separate program, so the commands are pointed at the one in the build's
    // program folder.
    ResultSortCommands()->SetSorterProgram(std::string(VARDEX_BIN_DIR) + "/fastcpusort");
  }
  // Stops background work before the window goes away: first a running engine, then a sorter that
  // is still active. Both waits process events, because the window learns of the end through the
  // event loop, and both give up after 20 seconds so that a hang cannot block the whole test run.
  // The null checks cover a SetUp that failed early.
  void TearDown() override {
    if (frm && frm->EngineRunning()) {
      page->bigartm_Stop_ButtonClick();
      (void)QTest::qWaitFor([this] { return !frm->EngineRunning(); }, 20000);
    }
    if (TResultSortCommands* c = ResultSortCommands())
      (void)QTest::qWaitFor([c] { return c->m_ResultSorter() == nullptr; }, 20000);
    TMainWindowFixture::TearDown();
  }
  QStringList MenuTexts(QMenu* m) {
    QStringList out;
    for (QAction* a : m->actions()) out << a->text();
    return out;
  }
  // Finds an entry by its exact text. If there is none, it records a failure and returns null, so
  // callers that trigger the result directly need an entry that exists.
  QAction* MenuItem(QMenu* m, const QString& text) {
    for (QAction* a : m->actions())
      if (a->text() == text) return a;
    ADD_FAILURE() << text.toStdString();
    return nullptr;
  }
  // Goes through the tab as a user would: load the corpus, choose the dictionary file, set the
  // parameters, run. The load has to come first, since without data the run button does nothing.
  // The call returns once the engine has stopped, so tests can look at finished results.
  void LoadAndRun() {
    QTest::mouseClick(Find<QToolButton>("sSpeedButton2"), Qt::LeftButton);
    ASSERT_TRUE(frm->HasModelData());
    QTest::mouseClick(Find<QToolButton>("bartm_worddictsfneBtn"), Qt::LeftButton);
    Find<QLineEdit>("bartm_topics")->setText(QStringLiteral("4"));
    Find<QLineEdit>("bartm_iter")->setText(QStringLiteral("20"));
    // Extra commands go in one per line. A fixed seed and thread count keep the run from depending
    // on the defaults for either.
    Find<QPlainTextEdit>("bigartm_CommandMemo")->setPlainText(QStringLiteral("seed 5\nthreads 2"));
    QTest::mouseClick(Find<QToolButton>("bigartm_Run_Button"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !frm->EngineRunning(); }, 60000));
  }

  test::TempDir dir;
  std::string corpus, dicts;
  TWordTopicWindow* form3 = nullptr;
  TTopWordsWindow* form5 = nullptr;
  TModelTabs* tabs = nullptr;
  TBigArtmPage* page = nullptr;
  std::vector<QString> messages;
};

TEST_F(BigArtmTabTest, ControlsAndTheirDefaults) {
  EXPECT_EQ(Find<QLineEdit>("bartm_topics")->text(), "40");
  EXPECT_EQ(Find<QLineEdit>("bartm_iter")->text(), "100");
  EXPECT_EQ(Find<QLineEdit>("bartm_step")->text(), "10");
  EXPECT_EQ(Find<QLineEdit>("bartmMultTopicsEndEd")->text(), "200");
  EXPECT_EQ(Find<QLineEdit>("bartmMultTopicsStepEd")->text(), "10");
  EXPECT_EQ(Find<QToolButton>("bigartm_Run_Button")->text(), "Run simulation");
  EXPECT_EQ(Find<QToolButton>("bigartm_Stop_Button")->text(), "Stop simulation");
  // The end field belongs to the series over several topic counts and stays disabled until the
  // check box is ticked. The same box turns the label of the first field from a single number into
  // the start of the range, and a second click has to undo both.
  EXPECT_FALSE(Find<QLineEdit>("bartmMultTopicsEndEd")->isEnabled());
  EXPECT_EQ(Find<QLabel>("bartm_topicsLb")->text(), "Number of topics:");
  QTest::mouseClick(Find<QCheckBox>("bartmMultTopicsCb"), Qt::LeftButton);
  EXPECT_EQ(Find<QLabel>("bartm_topicsLb")->text(), "Begin of topics:");
  EXPECT_TRUE(Find<QLineEdit>("bartmMultTopicsEndEd")->isEnabled());
  QTest::mouseClick(Find<QCheckBox>("bartmMultTopicsCb"), Qt::LeftButton);
  EXPECT_EQ(Find<QLabel>("bartm_topicsLb")->text(), "Number of topics:");
  // No dictionaries yet: both menus hold the single inactive entry.
  EXPECT_EQ(MenuTexts(Find<QMenu>("bartmExtraPhiPm")), QStringList{"(No extra Phi matrixes)"});
  EXPECT_EQ(MenuTexts(Find<QMenu>("bartmExtraPhiSortPm")), QStringList{"(No extra Phi matrixes)"});
  // Compares pointers: each button must open the very menu object that the run later refills, not
  // a copy with the same entries.
  EXPECT_EQ(Find<QToolButton>("sSpeedButton8")->menu(), Find<QMenu>("bartmExtraPhiPm"));
  EXPECT_EQ(Find<QToolButton>("sSpeedButton11")->menu(), Find<QMenu>("bartmExtraPhiSortPm"));
  // Without data "Run simulation" does nothing.
  QTest::mouseClick(Find<QToolButton>("bigartm_Run_Button"), Qt::LeftButton);
  EXPECT_FALSE(frm->EngineRunning());
}

TEST_F(BigArtmTabTest, RunFillsTheMenusAndTheyOpenTheExtraPhiWindows) {
  LoadAndRun();
  auto* status = Find<QLabel>("sStatusBar4Panel0");
  EXPECT_TRUE(status->text().startsWith("Status: Calculation completed (")) << status->text().toStdString();
  EXPECT_GT(Find<TRatioChart>("bigartm_Chart")->Count(1), 0);
  EXPECT_EQ(Find<TRatioChart>("bigartm_Chart")->Count(2), 0);
  // The entries are named after the corpus fields of the dictionaries, here 3 and 7, and both
  // menus list them in the same order.
  EXPECT_EQ(MenuTexts(Find<QMenu>("bartmExtraPhiPm")), (QStringList{"Field 3", "Field 7"}));
  EXPECT_EQ(MenuTexts(Find<QMenu>("bartmExtraPhiSortPm")), (QStringList{"Field 3", "Field 7"}));
  // Field 3 is the date dictionary, which is why the loop below expects "Graphics..." for that
  // entry alone.
  EXPECT_EQ(frm->m_datecol, 3);

  // The raw view of "Field 7": the words - topics window on the second extra Phi.
  MenuItem(Find<QMenu>("bartmExtraPhiPm"), "Field 7")->trigger();
  ASSERT_TRUE(form3->isVisible());
  EXPECT_EQ(form3->windowTitle(), "Words - Topics Distributions - Field 7");
  // The file number follows the position in the menu, not the field: "Field 7" is the second entry
  // and so opens phi2.
  EXPECT_EQ(FindIn<TFastGrid>(form3, "fgDataGrid")->DataFileName(), dir.file("c_bigartm_phi2.bin"));
  EXPECT_EQ(FindIn<TFastGrid>(form3, "fgDataGrid")->GetHeaderText(0), "Word");
  EXPECT_EQ(FindIn<TFastGrid>(form3, "fgDataGrid")->GetHeaderText(2), "2");

  // The sorted view of the date dictionary enables "Graphics...", the other one does not.
  for (const char* name : {"Field 3", "Field 7"}) {
    MenuItem(Find<QMenu>("bartmExtraPhiSortPm"), name)->trigger();
    EXPECT_EQ(form5->windowTitle(), QStringLiteral("Words with high probability - ") + name);
    // The right side is true for "Field 3" and false for "Field 7". As the date entry comes first,
    // the second pass also proves that the button is switched off again.
    EXPECT_EQ(FindIn<QPushButton>(form5, "ShowGraphFrmBtn")->isEnabled(), std::string(name) == "Field 3") << name;
    // Waits until the sorter is gone before the grid is read and before the next pass asks for
    // another sort.
    ASSERT_TRUE(QTest::qWaitFor([] { return ResultSortCommands()->m_ResultSorter() == nullptr; }, 20000));
    EXPECT_TRUE(form5->isVisible());
    // One column for each of the 4 topics of the run. The raw view above differs in that its
    // column 0 holds the words.
    EXPECT_EQ(FindIn<TFastGrid>(form5, "fgDataGrid")->ColCount(), 4);
  }

  // The inactive entry does nothing; a load releases the dictionaries.
  tabs->LoadLDAData(QString::fromStdString(corpus), true);
  EXPECT_EQ(MenuTexts(Find<QMenu>("bartmExtraPhiPm")), QStringList{"(No extra Phi matrixes)"});
  // The window is still open from the raw view above. It is hidden first so that the visibility
  // check can tell whether the placeholder entry opened it.
  form3->hide();
  Find<QMenu>("bartmExtraPhiPm")->actions().first()->trigger();
  EXPECT_FALSE(form3->isVisible());
}

TEST_F(BigArtmTabTest, AnInvalidDictionaryFileWarnsAndStartsNothing) {
  std::string bytes = test::ReadFile(dicts);
  // Changes the first byte and keeps the length, so the file still exists and can be read but is
  // no longer accepted as a dictionary file.
  bytes[0] = 1;
  test::WriteFile(dicts, bytes);
  QTest::mouseClick(Find<QToolButton>("sSpeedButton2"), Qt::LeftButton);
  QTest::mouseClick(Find<QToolButton>("bartm_worddictsfneBtn"), Qt::LeftButton);
  QTest::mouseClick(Find<QToolButton>("bigartm_Run_Button"), Qt::LeftButton);
  EXPECT_FALSE(frm->EngineRunning());
  // Counted after all three clicks, so loading the corpus and choosing the file may not add a
  // message of their own to the single warning.
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "Warning: Invalid word dictioonary file.");
  EXPECT_EQ(Find<QLabel>("sStatusBar4Panel0")->text(), "Status: Invalid parameters");
}

}  // namespace
}  // namespace vardex
