/*
 * Takes the Phi of two Gibbs LDA runs from the model window through csv files into the comparison
 * tab. The model holds one run at a time, so the first is exported before the second starts, and
 * the two files are then handed to the tab in that order. File and message dialogs are
 * process-wide function objects; they are swapped for canned answers around the clicks and put
 * back afterwards.
 */
#include "walkthrough_compare.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <deque>
#include <memory>

#include "gui/compare/kl_distance_tab.h"
#include "gui/result_windows/result_dialogs.h"
#include "gui/result_windows/result_windows.h"
#include "gui/result_windows/word_topic_window.h"
#include "gui/shell/main_frm.h"
#include "gui/topic_models/gibbs_lda_tab.h"
#include "gui/widgets/fast_grid.h"
#include "support/main_window_fixture.h"
#include "test_support.h"

namespace vardex {
namespace fs = std::filesystem;

namespace {

// The raw Phi window of the current model, exported whole to csv.
void ExportPhi(TMainFrm& frm, const fs::path& csv) {
  auto* view = frm.GibbsLdaTab()->findChild<QToolButton*>(QStringLiteral("TW_view_But"));
  ASSERT_NE(view, nullptr);
  // The idle-time rules enable the result commands once the run has ended.
  ASSERT_TRUE(QTest::qWaitFor([&] { return view->isEnabled(); }, 5000));
  view->click();
  ASSERT_NE(frm.ResultWindows(), nullptr);
  TWordTopicWindow* phiWindow = &frm.ResultWindows()->WordTopic();
  ASSERT_TRUE(phiWindow->isVisible());
  ASSERT_GT(FindChild<TFastGrid>(phiWindow, "fgDataGrid")->ShownRowCount(), 0);
  // A number far above the sample's vocabulary, so that it cuts no words off and both files cover
  // the same words.
  FindChild<QLineEdit>(phiWindow, "words_number_export_edit_no_sort")->setText(QStringLiteral("1000000"));
  // The replacement captures csv by reference and must not outlive this call. No ASSERT stands
  // between here and the restoring line, because its early return would leave the replacement
  // installed.
  const TResultDialogs saved = ResultDialogs();
  ResultDialogs().save = [&](QWidget*) { return QString::fromStdString(csv.string()); };
  FindChild<QPushButton>(phiWindow, "SaveToExcelBtn")->click();
  ResultDialogs() = saved;
  // Hidden again so that the visibility check in the next call proves that its own click opened
  // the window.
  phiWindow->hide();
  ASSERT_TRUE(fs::exists(csv)) << phiWindow->StatusText().toStdString();
}

}  // namespace

// Expects a finished run with 10 topics in frm; the header and the sizes checked below follow from
// 10 and 8. A failed ASSERT only returns from this function, so the caller has to test
// HasFatalFailure() before going on.
void WalkThroughCompareTwoRuns(TMainFrm& frm, const fs::path& dir) {
  const fs::path run1 = dir / "runs" / "run1.csv", run2 = dir / "runs" / "run2.csv";
  fs::create_directories(dir / "runs");
  // The ASSERTs inside ExportPhi end only ExportPhi; this wrapper makes them stop the walk here as
  // well.
  ASSERT_NO_FATAL_FAILURE(ExportPhi(frm, run1));
  // The second run: the same corpus with 8 topics instead of 10.
  auto* k = frm.findChild<QLineEdit*>(QStringLiteral("KEd"));
  ASSERT_NE(k, nullptr);
  k->setText(QStringLiteral("8"));
  auto* run = frm.findChild<QToolButton*>(QStringLiteral("Run_Button"));
  ASSERT_NE(run, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return run->isEnabled(); }, 5000));
  QTest::mouseClick(run, Qt::LeftButton);
  // Without this check, a click that started nothing would pass the wait below at once, and the
  // first run would be exported twice.
  ASSERT_TRUE(frm.EngineRunning());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !frm.EngineRunning(); }, 60000));
  ASSERT_NO_FATAL_FAILURE(ExportPhi(frm, run2));
  // Cuts the file at its first line break; the header has a column for the word, one for each of
  // the 10 topics, and a closing semicolon.
  const std::string header = test::ReadFile(run1).substr(0, test::ReadFile(run1).find("\r\n"));
  EXPECT_EQ(header, "\"Word\";\"1\";\"2\";\"3\";\"4\";\"5\";\"6\";\"7\";\"8\";\"9\";\"10\";");

  // The comparison tab: both exports, the distance run, the matrix.
  TKlDistanceTab* tab = frm.KlDistanceTab();
  ASSERT_NE(tab, nullptr);
  const int index = frm.MainPageControl()->indexOf(tab);
  ASSERT_GE(index, 0);
  frm.MainPageControl()->setCurrentIndex(index);
  QApplication::processEvents();
  const TKlDistanceDialogs saved = KlDistanceDialogs();
  // The two cluster buttons each take one answer from the front, so the order makes run1 the first
  // solution and run2 the second. A further request gets an empty name instead of reading an empty
  // queue.
  std::deque<QString> answers = {QString::fromStdString(run1.string()), QString::fromStdString(run2.string())};
  std::vector<QString> messages;
  KlDistanceDialogs().open = [&](QWidget*, const QString&, const QString&) {
    QString f = answers.empty() ? QString() : answers.front();
    if (!answers.empty()) answers.pop_front();
    return f;
  };
  // Messages are collected because a real modal box would block the test; the list must still be
  // empty after the three clicks.
  KlDistanceDialogs().message = [&](QWidget*, QMessageBox::Icon, const QString&, const QString& text) {
    messages.push_back(text);
  };
  QTest::mouseClick(FindChild<QPushButton>(tab, "button_first_cluster"), Qt::LeftButton);
  QTest::mouseClick(FindChild<QPushButton>(tab, "button_second_cluster"), Qt::LeftButton);
  QTest::mouseClick(FindChild<QPushButton>(tab, "Button_run_distance"), Qt::LeftButton);
  // Restored before the next ASSERT can return, since the replacements refer to local variables.
  // The results are read without a wait, so the distance run has to finish within its click.
  KlDistanceDialogs() = saved;
  ASSERT_TRUE(messages.empty()) << messages.front().toStdString();
  EXPECT_TRUE(fs::exists(dir / "runs" / "joint_dic.bin"));
  // Topic t stands in column t + 1, so topic 10 is in column 11.
  EXPECT_EQ(FindChild<TFastGrid>(tab, "FastGrid_sol1")->GetHeaderText(11), "Topic 10");
  // Both runs used the same corpus, so joining their words adds none to those of the first.
  EXPECT_EQ(FindChild<TFastGrid>(tab, "FastGrid_joint_Dic")->ShownRowCount(),
            FindChild<TFastGrid>(tab, "FastGrid_sol1")->ShownRowCount());
  // N = max(11, 9): rows 9 and 10 (no such topics in the second run) keep
  // 1E+10 as distance and get large negative similarities.
  ASSERT_EQ(FindChild<QTableWidget>(tab, "KLB_matrix")->columnCount(), 11);
  ASSERT_EQ(FindChild<QTableWidget>(tab, "KLB_matrix")->rowCount(), 11);
  // Row 0 and column 0 hold headings: topics of the first run go across, those of the second go
  // down. Cell (10, 1) therefore asks for a tenth topic that the second run lacks.
  EXPECT_EQ(FindChild<QTableWidget>(tab, "KLB_matrix")->item(0, 10)->text(), QStringLiteral("Topic 10"));
  EXPECT_TRUE(FindChild<QTableWidget>(tab, "KLB_matrix")->item(10, 1)->text().startsWith(QLatin1Char('-')))
      << FindChild<QTableWidget>(tab, "KLB_matrix")->item(10, 1)->text().toStdString();
  // The most distant computed pair has similarity 0.
  bool zero = false;
  // Covers the 10 x 8 cells where both topics exist; rows 9 and 10 are left out because they hold
  // no computed pair.
  for (int c = 1; c < 11; ++c)
    for (int r = 1; r < 9; ++r)
      zero = zero || FindChild<QTableWidget>(tab, "KLB_matrix")->item(r, c)->text() == QStringLiteral("0.000");
  EXPECT_TRUE(zero);
  // A best match for each of the 10 topics, 8 pairs one to one.
  EXPECT_EQ(FindChild<QPlainTextEdit>(tab, "topic_Memo")->toPlainText().split(QLatin1Char('\n')).size(), 10);
  // One-to-one matching ends with the smaller run, min(10, 8) = 8. Splitting counts an empty piece
  // after a final line break, so the text must not end with one.
  EXPECT_EQ(FindChild<QPlainTextEdit>(tab, "matching_Memo")->toPlainText().split(QLatin1Char('\n')).size(), 8);
}

}  // namespace vardex
