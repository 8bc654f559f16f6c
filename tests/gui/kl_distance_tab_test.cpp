// The comparison tab "Kullback-Leibler Distance, Jaccard index" through its
// widgets: loading two solutions, the distance run (matrix, joint
// dictionary, topic match list, one-to-one matching), the exports and the
// failures a user meets.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <deque>
#include <filesystem>
#include <memory>

#include "gui/compare/kl_distance_tab.h"
#include "gui/shell/main_frm.h"
#include "gui/shell/tab_status_bar.h"
#include "gui/shell/wait_frm.h"
#include "gui/widgets/fast_grid.h"
#include "platform/format_settings.h"
#include "results/result_fixtures.h"
#include "support/main_window_fixture.h"
#include "test_support.h"

namespace vardex {
namespace {

// One message box caught by the message hook, so a test can check title and text instead of facing
// a modal window.
struct Shown {
  QString title, text;
};

// Swaps the file and message dialogs of the tab for hooks that answer from fixture fields and
// record what they were asked. Button clicks therefore run to their end unattended.
class KlDistanceTab : public TMainWindowFixture {
protected:
  void SetUp() override {
    SetSystemFormatSettings(FormatSettingsForLocale("en_US"));
    // KlDistanceDialogs() hands out one shared object, so its hooks are copied here and put back
    // in TearDown.
    saved = KlDistanceDialogs();
    // Each call takes the next queued path. With the queue used up it returns a null QString, as
    // Qt's own file dialog does on cancel.
    KlDistanceDialogs().open = [this](QWidget*, const QString& title, const QString& filter) {
      openTitles.push_back(title);
      openFilters.push_back(filter);
      if (openAnswers.empty()) return QString();
      QString f = openAnswers.front();
      openAnswers.pop_front();
      return f;
    };
    // Unlike the open queue, saveAnswer is not used up: the same path is returned until the test
    // sets another.
    KlDistanceDialogs().save = [this](QWidget*, const QString& title, const QString&, const QString&) {
      saveTitles.push_back(title);
      return saveAnswer;
    };
    KlDistanceDialogs().message = [this](QWidget*, QMessageBox::Icon, const QString& title, const QString& text) {
      messages.push_back({title, text});
    };
    OpenMainWindow();
    tab = frm->KlDistanceTab();
    // A fatal failure here leaves SetUp and makes GoogleTest skip the test body, so no test runs
    // with a null tab.
    ASSERT_NE(tab, nullptr);
    // Both inputs are called s.csv, and loading writes a file beside each, hence a folder per
    // solution.
    std::filesystem::create_directories(dir.path() / "a");
    std::filesystem::create_directories(dir.path() / "b");
    // Three words and two topics, each topic column summing to 1. Topic 1 is led by x (0.6), topic
    // 2 by z (0.8).
    test::WriteFile(dir.path() / "a" / "s.csv",
                    "\"Word\";\"1\";\"2\";\r\n\"x\";\"0.60000\";\"0.10000\";\r\n\"y\";\"0.30000\";\"0.10000\";\r\n"
                    "\"z\";\"0.10000\";\"0.80000\";\r\n");
    // Four words and three topics, with the leaders swapped: z leads topic 1 (0.7), x leads topic
    // 2 (0.6). The word w and topic 3 exist only here, which makes the two solutions differ in
    // size.
    test::WriteFile(dir.path() / "b" / "s.csv",
                    "\"Word\";\"1\";\"2\";\"3\";\r\n\"z\";\"0.70000\";\"0.10000\";\"0.3\";\r\n"
                    "\"x\";\"0.20000\";\"0.60000\";\"0.3\";\r\n\"y\";\"0.05\";\"0.25\";\"0.2\";\r\n"
                    "\"w\";\"0.05\";\"0.05\";\"0.2\";\r\n");
  }
  // The hooks capture this fixture, so they must leave the shared object before it is destroyed.
  // They go last, staying in place while the base class tears down.
  void TearDown() override {
    TMainWindowFixture::TearDown();
    KlDistanceDialogs() = saved;
  }
  QString File(const std::string& rel) { return QString::fromStdString((dir.path() / rel).string()); }
  // The clicks use up the queue in order, so the first solution must be queued and clicked first.
  void LoadBoth() {
    openAnswers = {File("a/s.csv"), File("b/s.csv")};
    FindIn<QPushButton>(tab, "button_first_cluster")->click();
    FindIn<QPushButton>(tab, "button_second_cluster")->click();
  }

  test::TempDir dir;
  TKlDistanceTab* tab = nullptr;
  TKlDistanceDialogs saved;
  std::deque<QString> openAnswers;
  QStringList openTitles, openFilters, saveTitles;
  QString saveAnswer;
  std::vector<Shown> messages;
};

TEST_F(KlDistanceTab, ControlsAsSpecified) {
  EXPECT_EQ(FindIn<QPushButton>(tab, "button_first_cluster")->toolTip(), QStringLiteral("Load firts cluster solution"));
  EXPECT_EQ(FindIn<QPushButton>(tab, "button_second_cluster")->toolTip(),
            QStringLiteral("Load second cluster solution"));
  EXPECT_EQ(FindIn<QPushButton>(tab, "Button_run_distance")->toolTip(),
            QStringLiteral("Calculation Kullback Leibler Distance"));
  EXPECT_EQ(FindIn<QPushButton>(tab, "Words_compar_Button")->toolTip(),
            QStringLiteral("Saving matrix KLB distance to csv file"));
  EXPECT_EQ(FindIn<QPushButton>(tab, "sSpeedButton1")->toolTip(), QStringLiteral("save topic to topic into txt file"));
  EXPECT_EQ(FindIn<QPushButton>(tab, "sBitBtn1")->text(), QStringLiteral("Export to CSV..."));
  EXPECT_EQ(FindIn<QSpinBox>(tab, "JaccardDepthEd")->value(), 100);
  EXPECT_EQ(FindIn<QSpinBox>(tab, "JaccardDepthEd")->minimum(), 1);
  EXPECT_EQ(FindIn<QSpinBox>(tab, "JaccardDepthEd")->maximum(), 100000);
  QStringList captions;
  // findChildren searches the whole subtree, so nested groups count too, and the check below does
  // not depend on their order.
  for (QGroupBox* g : tab->findChildren<QGroupBox*>()) captions << g->title();
  for (const char* c : {"First cluster solution", "Second cluster solution", "Kullback - Leibler Distance",
                        "Joint Dictionary", "Topic to Topic"})
    EXPECT_TRUE(captions.contains(QString::fromLatin1(c))) << c;
  EXPECT_NE(tab->findChild<QPushButton*>(QStringLiteral("sSpeedButton4")), nullptr);
}

// One long scenario in which each step uses the state left by the one before: load, run, run
// again, then the four exports.
TEST_F(KlDistanceTab, LoadRunAndExport) {
  LoadBoth();
  // The streamed text is evaluated only when the assertion fails, so messages[0] is not touched
  // while the list is empty.
  ASSERT_TRUE(messages.empty()) << messages[0].text.toStdString();
  // value(0) yields an empty string when no dialog was opened, so the check fails instead of
  // reading past the end.
  EXPECT_EQ(openTitles.value(0), QStringLiteral("Load cluster solution (most probable words)"));
  EXPECT_EQ(openFilters.value(0), QStringLiteral("Vardex words data (*.csv)"));
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "a" / "first_solution.bin"));
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "b" / "second_solution.bin"));
  // Word is column 1 and the topics follow it, which puts Topic 2 in column 3.
  EXPECT_EQ(FindIn<TFastGrid>(tab, "FastGrid_sol1")->GetHeaderText(3), "Topic 2");
  EXPECT_EQ(FindIn<TFastGrid>(tab, "FastGrid_sol2")->GetHeaderText(1), "Word");
  EXPECT_EQ(FindIn<TFastGrid>(tab, "FastGrid_sol2")->ShownRowCount(), 4);

  FindIn<QPushButton>(tab, "Button_run_distance")->click();
  ASSERT_TRUE(messages.empty()) << messages[0].text.toStdString();
  EXPECT_EQ(WaitFrm(), nullptr);
  // The joint dictionary goes beside the first solution's CSV.
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "a" / "joint_dic.bin"));
  // The union of x, y, z and z, x, y, w has four words. Finding w in the first row shows the order
  // is not that of loading, as w comes last in the second file.
  EXPECT_EQ(FindIn<TFastGrid>(tab, "FastGrid_joint_Dic")->ShownRowCount(), 4);
  EXPECT_EQ(FindIn<TFastGrid>(tab, "FastGrid_joint_Dic")->GetDataVisible(1, 0), "w");
  // N = max(3, 4): the fourth column (no topic 3 in the first solution) keeps 1E+10 as distance.
  ASSERT_EQ(FindIn<QTableWidget>(tab, "KLB_matrix")->columnCount(), 4);
  // Row 0 and column 0 hold the captions, so topic k sits at index k.
  EXPECT_EQ(FindIn<QTableWidget>(tab, "KLB_matrix")->item(0, 1)->text(), QStringLiteral("Topic 1"));
  EXPECT_EQ(FindIn<QTableWidget>(tab, "KLB_matrix")->item(3, 0)->text(), QStringLiteral("Topic 3"));
  // One line per topic number up to the larger count, three here. A line starts with the topic and
  // ends with its match; topic 3 has no counterpart in the first solution and gets zeros.
  const QStringList lines = FindIn<QPlainTextEdit>(tab, "topic_Memo")->toPlainText().split(QLatin1Char('\n'));
  ASSERT_EQ(lines.size(), 3);
  EXPECT_TRUE(lines[0].startsWith(QStringLiteral("1 "))) << lines[0].toStdString();
  EXPECT_TRUE(lines[0].endsWith(QStringLiteral(" 2"))) << lines[0].toStdString();  // x-heavy topic 1 is topic 2 of B
  EXPECT_TRUE(lines[1].endsWith(QStringLiteral(" 1"))) << lines[1].toStdString();  // z-heavy topic 2 is topic 1 of B
  EXPECT_EQ(lines[2], QStringLiteral("3 0 0"));
  // The matching has two lines, not three: the first solution has only two topics to pair off.
  EXPECT_EQ(FindIn<QPlainTextEdit>(tab, "matching_Memo")->toPlainText().split(QLatin1Char('\n')).size(), 2);

  // A second run appends a second block.
  FindIn<QPushButton>(tab, "Button_run_distance")->click();
  // 3 + 3 lines, with no blank line between the blocks.
  EXPECT_EQ(FindIn<QPlainTextEdit>(tab, "topic_Memo")->toPlainText().split(QLatin1Char('\n')).size(), 6);

  // Exports: the matrix gets ".csv" appended (also to a name ending in .csv),
  // the match list ".txt".
  saveAnswer = File("matrix.csv");
  FindIn<QPushButton>(tab, "Words_compar_Button")->click();
  EXPECT_EQ(saveTitles.value(0), QStringLiteral("Save data to CSV"));
  const std::string matrix = test::ReadFile(dir.path() / "matrix.csv.csv");
  EXPECT_EQ(matrix.substr(0, matrix.find("\r\n")), "\"\";\"Topic 1\";\"Topic 2\";\"Topic 3\";");
  saveAnswer = File("list");
  FindIn<QPushButton>(tab, "sSpeedButton1")->click();
  EXPECT_EQ(test::ReadFile(dir.path() / "list.txt").substr(0, 4), lines[0].left(4).toStdString());
  saveAnswer = File("jaccard.csv");
  FindIn<QPushButton>(tab, "sBitBtn1")->click();
  // This export and the next keep the chosen name as it is, with no second extension.
  const auto rows = test::ParseCsv(test::ReadFile(dir.path() / "jaccard.csv"));
  // The depth field still holds 100, but the shorter word list has three words and limits the
  // rows.
  ASSERT_EQ(rows.size(), 4u);      // header + L = 3 words
  EXPECT_EQ(rows[0].size(), 12u);  // six pairs (two blocks), two columns each
  saveAnswer = File("one.csv");
  FindIn<QPushButton>(tab, "matching_ExportBtn")->click();
  // The header is exactly 32 characters long, so this compares all of it and no data.
  EXPECT_EQ(test::ReadFile(dir.path() / "one.csv").substr(0, 32), "topic1;topic2;similarity;jaccard");
  EXPECT_TRUE(messages.empty());
}

// Messages pile up over the whole test, so the expected count grows from 1 to 2.
TEST_F(KlDistanceTab, FailuresSayWhy) {
  // Distance before loading.
  FindIn<QPushButton>(tab, "Button_run_distance")->click();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].title, QStringLiteral("Error"));
  EXPECT_TRUE(messages[0].text.contains(QStringLiteral("Load both")));

  // A value that is not a number: the load stops naming the line, the
  // wait dialog is closed and the grid left detached.
  test::WriteFile(dir.path() / "bad.csv", "\"Word\";\"1\";\r\n\"x\";\"0.5\";\r\n\"y\";\"n/a\";\r\n");
  // A good load comes first; otherwise the empty grid after the bad one would prove nothing.
  openAnswers = {File("a/s.csv")};
  FindIn<QPushButton>(tab, "button_first_cluster")->click();
  ASSERT_TRUE(FindIn<TFastGrid>(tab, "FastGrid_sol1")->DataPresent());
  openAnswers = {File("bad.csv")};
  FindIn<QPushButton>(tab, "button_first_cluster")->click();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_TRUE(messages[1].text.contains(QStringLiteral("Line 3"))) << messages[1].text.toStdString();
  EXPECT_EQ(WaitFrm(), nullptr);
  EXPECT_FALSE(FindIn<TFastGrid>(tab, "FastGrid_sol1")->DataPresent());
  // A failed load also drops the solution that was loaded before it.
  EXPECT_FALSE(tab->Cluster(0).Loaded());

  // The Jaccard export without a match list only says so.
  saveAnswer = File("j.csv");
  FindIn<QPushButton>(tab, "sBitBtn1")->click();
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "j.csv"));
  EXPECT_TRUE(FindIn<TTabStatusBar>(tab, "klStatusBar")->PanelText(0).contains(QStringLiteral("empty")));
}

}  // namespace
}  // namespace vardex
