/*
 * Checks the viewer tab on a small corpus: what the grid, scroll bar and status panels show, what
 * leaving the tab closes, and what the filters and the LDA-C export write. The fixture opens the
 * window and writes the corpus but does not load it, so each test begins with OpenCorpus. The
 * expected counts rest on the mix of empty and three-word documents made in SetUp. Results are
 * looked for in the same temporary directory as the corpus.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <memory>

#include "corpus_tools/corpus_fixture.h"
#include "gui/shell/main_frm.h"
#include "gui/shell/tab_status_bar.h"
#include "gui/viewer/viewer_controller.h"
#include "support/main_window_fixture.h"
#include "test_support.h"

namespace vardex {
namespace {

class ViewerTab : public TMainWindowFixture {
protected:
  void SetUp() override {
    OpenMainWindow();
    frm->MainPageControl()->setCurrentIndex(1);
    viewer = Viewer();
    ASSERT_NE(viewer, nullptr);
    std::vector<test::FixtureDoc> docs;
    // Documents 0, 3, 6 and 9 get no words; the other eight get alpha once and beta twice.
    for (int i = 0; i < 12; ++i)
      docs.push_back({"orig " + std::to_string(i),
                      i % 3 == 0 ? std::vector<std::string>{} : std::vector<std::string>{"alpha", "beta", "beta"},
                      "author" + std::to_string(i)});
    test::WriteCorpus(corpus, docs, {"alpha", "beta"});
  }
  QString Cell(int r, int c) { return Find<QTableWidget>("vbfGrid")->item(r, c)->text(); }

  test::TempDir dir;
  std::string corpus = dir.file("view.vdlda");
  TViewerController* viewer = nullptr;
};

TEST_F(ViewerTab, OpensScrollsAndShowsRows) {
  ASSERT_TRUE(viewer->OpenCorpus(QString::fromStdString(corpus)));
  EXPECT_EQ(Find<QScrollBar>("vbfGridScroll")->maximum(), 3);  // 12 documents - 9
  EXPECT_EQ(Label("vbfStatusBarPanel0"), QStringLiteral("Status: file is loaded"));
  EXPECT_EQ(Label("vbfStatusBarPanel1"), QStringLiteral("File name: view.vdlda"));
  EXPECT_EQ(Cell(1, 0), QStringLiteral("1"));
  EXPECT_EQ(Cell(1, 1), QStringLiteral("orig 1"));
  EXPECT_EQ(Cell(1, 2), QStringLiteral("alpha beta beta "));
  EXPECT_EQ(Cell(1, 3), QStringLiteral("author1"));
  // The scroll value is the document in the top row, so row 8 now shows document 3 + 8 = 11.
  Find<QScrollBar>("vbfGridScroll")->setValue(3);
  EXPECT_EQ(Cell(8, 0), QStringLiteral("11"));
  EXPECT_EQ(Cell(8, 1), QStringLiteral("orig 11"));
}

TEST_F(ViewerTab, LeavingTheTabEmptiesTheGridButExportsStillWork) {
  ASSERT_TRUE(viewer->OpenCorpus(QString::fromStdString(corpus)));
  QTabBar* bar = frm->MainPageControl()->tabBar();
  QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(0).center());
  EXPECT_FALSE(viewer->IsOpen());
  EXPECT_FALSE(frm->m_vbfOpen);
  EXPECT_TRUE(Cell(0, 1).isEmpty());
  ASSERT_TRUE(viewer->ExportToLdaC(QString::fromStdString(dir.file("out.ldac"))));
  std::string ldac = test::ReadFile(dir.file("out.ldac"));
  // Document 0 is empty and gives no line, so the file starts with document 1: two distinct words,
  // the first once, the second twice.
  EXPECT_EQ(ldac.substr(0, 12), "2 1:1 2:2 \r\n");
}

TEST_F(ViewerTab, FilterButtonsWriteReducedCopies) {
  ASSERT_TRUE(viewer->OpenCorpus(QString::fromStdString(corpus)));
  // The four empty documents fall below this threshold and the eight with three words pass it.
  Find<QLineEdit>("vbfWordsThresEd")->setText(QStringLiteral("2"));
  QTest::mouseClick(Find<QPushButton>("vbfSaveNonEmptyBtn"), Qt::LeftButton);
  TBinaryDoc we(dir.file("view_we.vdlda"), false);
  EXPECT_EQ(we.GetDocumentCount(), 8);  // every document with 3 words
  // All eight non-empty documents hold alpha, so a count of 8 shows that the upper-case entry
  // matches it.
  Find<QPlainTextEdit>("vbfWordsMm")->setPlainText(QStringLiteral("ALPHA"));
  QTest::mouseClick(Find<QPushButton>("sBitBtn3"), Qt::LeftButton);
  TBinaryDoc ww(dir.file("view_ww.vdlda"), false);
  EXPECT_EQ(ww.GetDocumentCount(), 8);
  EXPECT_TRUE(viewer->IsOpen());  // the viewer still shows the source
}

TEST_F(ViewerTab, BadThresholdWarnsAndWritesNothing) {
  ASSERT_TRUE(viewer->OpenCorpus(QString::fromStdString(corpus)));
  Find<QLineEdit>("vbfWordsThresEd")->setText(QStringLiteral("x"));
  // The bad threshold makes the export fail as a whole: it returns false, sets the message and
  // leaves no file behind.
  EXPECT_FALSE(viewer->ExportToLdaC(QString::fromStdString(dir.file("bad.ldac"))));
  EXPECT_EQ(viewer->LastMessage(), QStringLiteral("Error on export."));
  EXPECT_FALSE(std::filesystem::exists(dir.file("bad.ldac")));
  EXPECT_FALSE(viewer->ExcludeShortDocs());
  EXPECT_TRUE(viewer->LastMessage().startsWith(QStringLiteral("Error on saving LDA file: ")));
}

}  // namespace
}  // namespace vardex
