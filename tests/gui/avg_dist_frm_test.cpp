// The word-distance window "Average distance between words" and the two
// word-distance commands of the "Gibbs LDA sampling" tab (AvgDistBtn and the
// Phi share sSpeedButton12).
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <filesystem>
#include <memory>

#include "corpus/binary_doc.h"
#include "gui/compare/word_distance_window.h"
#include "gui/result_windows/result_dialogs.h"
#include "gui/shell/main_frm.h"
#include "gui/topic_models/gibbs_lda_tab.h"
#include "gui/widgets/fast_grid.h"
#include "platform/format_settings.h"
#include "platform/paths.h"
#include "results/result_fixtures.h"
#include "support/main_window_fixture.h"
#include "test_support.h"

namespace vardex {
namespace {

// One call of the message dialog, stored so that a test can check it after the click that caused
// it.
struct Shown {
  QMessageBox::Icon icon;
  QString title, text;
};

// Stands in for a fitted and sorted model with tiny files written by hand, so the expected
// distances can be worked out on paper. Lambdas replace the message and save dialogs, which keeps
// a modal box from halting the test.
class AvgDistWindow : public TMainWindowFixture {
protected:
  void SetUp() override {
    SetSystemFormatSettings(FormatSettingsForLocale("en_US"));
    // The calculation leaves wordsdist.bin in the work folder, so each test gets a temporary one
    // of its own.
    UseWorkDir(work.path());
    // ResultDialogs() hands out a shared object by reference. The current set is copied before an
    // entry is replaced, because the new lambda captures this fixture and must not stay installed
    // after it is gone.
    saved = ResultDialogs();
    ResultDialogs().message = [this](QWidget*, QMessageBox::Icon icon, const QString& title, const QString& text) {
      messages.push_back({icon, title, text});
    };
    OpenMainWindow();
    avg = &Windows().WordDistance();
    // Reads saveAnswer when the dialog is asked for, not now, so a test chooses each target file
    // by setting it just before the click.
    avg->SetSaveDialog([this](QWidget*) { return saveAnswer; });

    // Corpus: document 1 "a b c", document 2 "c x a"; topic 1 lists both.
    frm->m_CurrLDABinFile = dir.file("c.vdlda");
    {
      // The writer has its own block so that it is destroyed, and done with the file, before a
      // calculation reads the corpus.
      TBinaryDoc w(frm->m_CurrLDABinFile, true);
      w.AddDocuments(0, "t", "A{a} B{b} C{c}", nullptr, 0);
      w.AddDocuments(1, "t", "C{c} X{x} A{a}", nullptr, 0);
    }
    // These names are set by hand because no run fills them in. The two sort-valid flags are left
    // alone, and the first click of the calculation test relies on that.
    frm->m_TmpFilePhiSortName = dir.file("vd_phi_sort_3.bin");
    frm->m_TmpFileThetaSortName = dir.file("vd_theta_sort_4.bin");
    // Each entry is a name and its probability, in falling order: one topic with the words a, b
    // and c, then for Theta the same topic with documents 1 and 2.
    ASSERT_TRUE(test::WriteSorted(frm->m_TmpFilePhiSortName, {{"a:0.5", "b:0.3", "c:0.2"}}));
    ASSERT_TRUE(test::WriteSorted(frm->m_TmpFileThetaSortName, {{"1:0.9", "2:0.8"}}));
  }
  void TearDown() override {
    // The base teardown goes first, while the recording dialog is still installed; the shared set
    // is put back afterwards.
    TMainWindowFixture::TearDown();
    ResultDialogs() = saved;
  }

  test::TempDir dir, work;
  TWordDistanceWindow* avg = nullptr;
  TResultDialogs saved;
  std::vector<Shown> messages;
  QString saveAnswer;
};

TEST_F(AvgDistWindow, OpenedFromTheGibbsTabWithItsDefaults) {
  auto* btn = frm->GibbsLdaTab()->findChild<QToolButton*>(QStringLiteral("AvgDistBtn"));
  ASSERT_NE(btn, nullptr);
  EXPECT_EQ(btn->text(), QStringLiteral("Matrix distance calculation"));
  btn->click();
  EXPECT_TRUE(avg->isVisible());
  EXPECT_EQ(avg->windowTitle(), QStringLiteral("Average distance between words"));
  EXPECT_EQ(FindIn<QLineEdit>(avg, "WordsNumEd")->text(), QStringLiteral("100"));
  EXPECT_EQ(FindIn<QLineEdit>(avg, "TopicsNumEd")->text(), QStringLiteral("1"));
  EXPECT_EQ(FindIn<QLineEdit>(avg, "DocsNumEd")->text(), QStringLiteral("10"));
  EXPECT_EQ(FindIn<QLineEdit>(avg, "MaxDistEd")->text(), QStringLiteral("10"));
  EXPECT_EQ(FindIn<QPushButton>(avg, "HideBtn")->text(), QStringLiteral("Calculate distance"));
  EXPECT_EQ(FindIn<QPushButton>(avg, "button_network")->text(), QStringLiteral("Matrix to network"));
}

TEST_F(AvgDistWindow, CalculatesShowsAndExports) {
  // Not sorted since the model was loaded: nothing is computed, no message.
  FindIn<QPushButton>(avg, "HideBtn")->click();
  EXPECT_TRUE(messages.empty());
  EXPECT_FALSE(FindIn<TFastGrid>(avg, "WordsDistFg")->DataPresent());
  EXPECT_TRUE(FindIn<QLabel>(avg, "StatusLbl")->text().contains(QStringLiteral("sort")));

  // Marks both sorted files as current, which gets the same button past the refusal above.
  frm->m_PhiSortValid = frm->m_ThetaSortValid = true;
  // Three is the number of words in the topic, so the matrix is 3 by 3 under the headers Word, a,
  // b and c. The other parameters keep their defaults; asking for 10 documents when the topic has
  // two is no error.
  FindIn<QLineEdit>(avg, "WordsNumEd")->setText(QStringLiteral("3"));
  FindIn<QPushButton>(avg, "HideBtn")->click();
  ASSERT_TRUE(messages.empty()) << messages[0].text.toStdString();
  EXPECT_TRUE(avg->isEnabled());
  EXPECT_TRUE(std::filesystem::exists(work.path() / "wordsdist.bin"));
  ASSERT_TRUE(FindIn<TFastGrid>(avg, "WordsDistFg")->DataPresent());
  EXPECT_EQ(FindIn<TFastGrid>(avg, "WordsDistFg")->GetHeaderText(0), "Word");
  EXPECT_EQ(FindIn<TFastGrid>(avg, "WordsDistFg")->GetHeaderText(1), "a");
  EXPECT_EQ(FindIn<TFastGrid>(avg, "WordsDistFg")->GetHeaderText(3), "c");
  // a-c: 2 apart in document 1, 2 apart in document 2.
  EXPECT_EQ(FindIn<TFastGrid>(avg, "WordsDistFg")->GetDataVisible(3, 0), "2.00000");
  EXPECT_EQ(FindIn<TFastGrid>(avg, "WordsDocsAvgDistFg")->GetHeaderText(2), "Average Distance");
  // The arguments are the column, then the data row counted from 0 without the header: row 1 is b,
  // and column 1 holds its 0.3 from the sorted Phi.
  EXPECT_EQ(FindIn<TFastGrid>(avg, "WordsDocsAvgDistFg")->GetDataVisible(1, 1), "0.30000");

  saveAnswer = QString::fromStdString(dir.file("m.csv"));
  FindIn<QPushButton>(avg, "SaveToExcelBtn")->click();
  const auto rows = test::ParseCsv(test::ReadFile(dir.file("m.csv")));
  // One header row and one row each for a, b and c.
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"Word", "a", "b", "c"}));
  saveAnswer = QString::fromStdString(dir.file("v.csv"));
  FindIn<QPushButton>(avg, "WordsDocs2EBtn")->click();
  EXPECT_EQ(test::ParseCsv(test::ReadFile(dir.file("v.csv")))[0],
            (std::vector<std::string>{"Word", "Probability", "Average Distance"}));

  // A parameter that is no integer.
  FindIn<QLineEdit>(avg, "DocsNumEd")->setText(QStringLiteral("ten"));
  FindIn<QPushButton>(avg, "HideBtn")->click();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].title, QStringLiteral("Error"));
  EXPECT_EQ(messages[0].text, QStringLiteral("Error on calculating."));
  // Checked on the error path too: a window left disabled would give the user no way to correct
  // the entry.
  EXPECT_TRUE(avg->isEnabled());
}

TEST_F(AvgDistWindow, PhiShare) {
  auto* btn = frm->GibbsLdaTab()->findChild<QToolButton*>(QStringLiteral("sSpeedButton12"));
  ASSERT_NE(btn, nullptr);
  btn->click();  // no model yet
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(messages[0].text.contains(QStringLiteral("no Phi matrix")));
  frm->m_TmpFilePhiName = dir.file("c_phi.bin");
  // The four values of the single topic sum to 1, and just one of them, 0.7, stands out from the
  // 0.1 of the others. The expected 25 equals one word in four as a percentage.
  ASSERT_TRUE(test::WritePhi(frm->m_TmpFilePhiName, {"a", "b", "c", "d"}, {{0.7f}, {0.1f}, {0.1f}, {0.1f}}));
  btn->click();
  // The list is not cleared between the clicks, so the refusal stays at index 0 and the result
  // follows at index 1.
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[1].title, QStringLiteral("Vardex"));
  EXPECT_EQ(messages[1].text, QStringLiteral("25"));
}

}  // namespace
}  // namespace vardex
