// The HDP tab refuses an input the library cannot use before anything is
// written, follows the training log while a run goes on, and shows the
// topics of the final snapshot when it ends.
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QTableWidget>
#include <QTest>
#include <filesystem>
#include <memory>

#include "gui/hdp/hdp_tab.h"
#include "gui/shell/main_frm.h"
#include "gui/shell/tab_status_bar.h"
#include "hdp/kestrel.h"
#include "support/main_window_fixture.h"
#include "test_support.h"

namespace vardex {
namespace {

namespace fs = std::filesystem;

class HdpResultsView : public TMainWindowFixture {
protected:
  void SetUp() override {
    OpenMainWindow();
    tab = frm->HdpTab();
    fs::create_directory(dir.path() / "out");
    FindIn<QLineEdit>(tab, "hdpOutFolderDe")->setText(QString::fromStdString(dir.file("out")));
  }
  void TearDown() override {
    if (frm->m_hdpRun) {
      hdpStopInference();
      (void)QTest::qWaitFor([this] { return !frm->m_hdpRun; }, 20000);
    }
    for (auto* box : frm->findChildren<QMessageBox*>()) box->close();
    TMainWindowFixture::TearDown();
  }
  QString Status(int panel = 0) const { return FindIn<TTabStatusBar>(tab, "hdpSBar")->PanelText(panel); }
  QMessageBox* MessageBox() const { return frm->findChild<QMessageBox*>(QStringLiteral("hdpMessageBox")); }

  test::TempDir dir;
  THdpTab* tab = nullptr;
};

TEST_F(HdpResultsView, ACorpusFileGivenAsInputIsRefusedBeforeAnythingIsWritten) {
  // A corpus file (binary, "Vardexv3...") instead of an LDA-C file.
  test::WriteFile(dir.path() / "corpus.vdlda", std::string("Vardexv3") + std::string(64, '\0'));
  FindIn<QLineEdit>(tab, "hdpInFileFne")->setText(QString::fromStdString(dir.file("corpus.vdlda")));
  tab->hdpStartBtnClick();
  EXPECT_FALSE(frm->m_hdpRun);
  EXPECT_EQ(Status(), QStringLiteral("Status: Calculations were not started"));
  ASSERT_NE(MessageBox(), nullptr);
  EXPECT_TRUE(
      MessageBox()->text().startsWith(QStringLiteral("Cannot use ") + FindIn<QLineEdit>(tab, "hdpInFileFne")->text()));
  EXPECT_TRUE(MessageBox()->text().contains(QStringLiteral("not an LDA-C file"))) << MessageBox()->text().toStdString();
  EXPECT_TRUE(fs::is_empty(dir.path() / "out"));  // no train.log, no snapshot
  EXPECT_FALSE(FindIn<QGroupBox>(tab, "hdpTopicsGb")->isVisible());

  // An LDA-C file without a single document is refused the same way.
  MessageBox()->close();
  test::WriteFile(dir.path() / "blank.ldac", "\r\n\r\n");
  FindIn<QLineEdit>(tab, "hdpInFileFne")->setText(QString::fromStdString(dir.file("blank.ldac")));
  tab->hdpStartBtnClick();
  EXPECT_FALSE(frm->m_hdpRun);
  QTest::qWait(10);
  ASSERT_NE(MessageBox(), nullptr);
  EXPECT_TRUE(MessageBox()->text().contains(QStringLiteral("holds no documents")));
  EXPECT_TRUE(fs::is_empty(dir.path() / "out"));
}

TEST_F(HdpResultsView, TheTopicsOfTheFinalSnapshotAreShownAfterARun) {
  // Three clear themes over words 1-9; the word list the LDA-C export writes
  // beside the file names them.
  std::string ldac;
  for (int d = 0; d < 60; ++d) {
    const int base = 1 + 3 * (d % 3);
    ldac +=
        "3 " + std::to_string(base) + ":4 " + std::to_string(base + 1) + ":3 " + std::to_string(base + 2) + ":2 \r\n";
  }
  test::WriteFile(dir.path() / "themes.ldac", ldac);
  test::WriteFile(dir.path() / "themes.lex", "cat\r\ndog\r\nmouse\r\nrain\r\nsnow\r\nwind\r\nred\r\ngreen\r\nblue\r\n");
  FindIn<QLineEdit>(tab, "hdpInFileFne")->setText(QString::fromStdString(dir.file("themes.ldac")));
  FindIn<QLineEdit>(tab, "hdpMaxIterEd")->setText("20");
  FindIn<QLineEdit>(tab, "hdpSaveLagEd")->setText("0");  // no snapshot notices: the bar follows the log
  tab->hdpStartBtnClick();
  ASSERT_TRUE(frm->m_hdpRun);
  ASSERT_TRUE(QTest::qWaitFor([this] { return !frm->m_hdpRun; }, 30000));
  EXPECT_EQ(Status(), QStringLiteral("Status: Calculations completed"));

  // The last log line: sweep, topic count and likelihood.
  const QString sweep = FindIn<QLabel>(tab, "hdpSBarPanel2")->text();
  EXPECT_TRUE(sweep.startsWith(QStringLiteral("Sweep 20 of 20: "))) << sweep.toStdString();
  EXPECT_TRUE(sweep.contains(QStringLiteral(" topics, likelihood -"))) << sweep.toStdString();

  ASSERT_TRUE(FindIn<QGroupBox>(tab, "hdpTopicsGb")->isVisibleTo(tab));
  const std::string info = test::ReadFile(dir.path() / "out" / "final.info");
  const size_t at = info.find("num_topics: ");
  ASSERT_NE(at, std::string::npos);
  const int topics = std::stoi(info.substr(at + 12));
  EXPECT_TRUE(FindIn<QLabel>(tab, "hdpTopicsLb")
                  ->text()
                  .startsWith(QStringLiteral("Number of topics: ") + QString::number(topics)))
      << FindIn<QLabel>(tab, "hdpTopicsLb")->text().toStdString();
  EXPECT_TRUE(FindIn<QLabel>(tab, "hdpTopicsLb")->text().contains(QStringLiteral("themes.lex")));
  ASSERT_EQ(FindIn<QTableWidget>(tab, "hdpTopicsGrid")->rowCount(), topics);
  long long tokens = 0;
  QStringList allWords;
  for (int r = 0; r < topics; ++r) {
    tokens += FindIn<QTableWidget>(tab, "hdpTopicsGrid")->item(r, 1)->text().toLongLong();
    const QStringList words =
        FindIn<QTableWidget>(tab, "hdpTopicsGrid")->item(r, 2)->text().split(QStringLiteral(", "), Qt::SkipEmptyParts);
    EXPECT_LE(words.size(), 10);
    allWords << words;
  }
  EXPECT_EQ(tokens, 60 * 9);  // every token belongs to one topic
  for (const char* w : {"cat", "snow", "blue"}) EXPECT_TRUE(allWords.contains(QString::fromLatin1(w))) << w;

  // Without the word list the words are their numbers.
  fs::remove(dir.path() / "themes.lex");
  FindIn<QLineEdit>(tab, "hdpMaxIterEd")->setText("2");
  tab->hdpStartBtnClick();
  ASSERT_TRUE(QTest::qWaitFor([this] { return !frm->m_hdpRun; }, 30000));
  EXPECT_TRUE(FindIn<QLabel>(tab, "hdpTopicsLb")->text().contains(QStringLiteral("shown by number")));
  EXPECT_TRUE(FindIn<QTableWidget>(tab, "hdpTopicsGrid")->item(0, 2)->text().at(0).isDigit());
}

}  // namespace
}  // namespace vardex
