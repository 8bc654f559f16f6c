// The viewer as a user moves through a corpus: the mouse wheel and the keys
// scroll the nine rows, a cell shows its whole text in a tool tip and, on
// double-click, in a read-only window, and the status bar counts the
// documents until the tab is left.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QWheelEvent>
#include <memory>

#include "corpus/field_captions.h"
#include "corpus_tools/corpus_fixture.h"
#include "gui/shell/main_frm.h"
#include "gui/shell/tab_status_bar.h"
#include "gui/viewer/viewer_controller.h"
#include "support/main_window_fixture.h"
#include "test_support.h"

namespace vardex {
namespace {

class ViewerNavigation : public TMainWindowFixture {
protected:
  void SetUp() override {
    OpenMainWindow();
    frm->MainPageControl()->setCurrentIndex(1);
    viewer = Viewer();
    ASSERT_NE(viewer, nullptr);
    std::vector<test::FixtureDoc> docs;
    for (int i = 0; i < 30; ++i) docs.push_back({"original text " + std::to_string(i), {"alpha", "beta"}, "a"});
    docs[1].orig = std::string(3000, 'x') + " end of a long document";
    test::WriteCorpus(corpus, docs, {"alpha", "beta"});
    ASSERT_TRUE(viewer->OpenCorpus(QString::fromStdString(corpus)));
  }
  int First() const { return Find<QScrollBar>("vbfGridScroll")->value(); }
  QString Cell(int r, int c) const { return Find<QTableWidget>("vbfGrid")->item(r, c)->text(); }
  void Wheel(int angle) {
    QWidget* vp = Find<QTableWidget>("vbfGrid")->viewport();
    const QPointF pos(vp->width() / 2.0, vp->height() / 2.0);
    QWheelEvent e(pos, vp->mapToGlobal(pos), QPoint(), QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(vp, &e);
  }
  void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(Find<QTableWidget>("vbfGrid"), key, mods);
  }

  test::TempDir dir;
  std::string corpus = dir.file("nav.vdlda");
  TViewerController* viewer = nullptr;
};

TEST_F(ViewerNavigation, WheelAndKeysScrollTheNineRows) {
  const int lines = QApplication::wheelScrollLines();
  Wheel(-120);  // one notch down
  EXPECT_EQ(First(), lines);
  EXPECT_EQ(Cell(0, 0), QString::number(lines));
  EXPECT_EQ(Cell(0, 1), QStringLiteral("original text ") + QString::number(lines));
  Wheel(120);
  EXPECT_EQ(First(), 0);
  Wheel(120);  // already at the top
  EXPECT_EQ(First(), 0);
  Wheel(-60);  // half a notch does nothing yet, the second half does
  EXPECT_EQ(First(), 0);
  Wheel(-60);
  EXPECT_EQ(First(), lines);

  Key(Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(First(), 0);
  EXPECT_EQ(Find<QTableWidget>("vbfGrid")->currentRow(), 0);
  Key(Qt::Key_PageDown);
  EXPECT_EQ(First(), 9);
  Key(Qt::Key_PageUp);
  EXPECT_EQ(First(), 0);
  // Down moves the current row to the last one, then the rows themselves.
  for (int i = 0; i < 8; ++i) Key(Qt::Key_Down);
  EXPECT_EQ(Find<QTableWidget>("vbfGrid")->currentRow(), 8);
  EXPECT_EQ(First(), 0);
  Key(Qt::Key_Down);
  EXPECT_EQ(First(), 1);
  EXPECT_EQ(Cell(8, 0), QStringLiteral("9"));
  Key(Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(First(), 21);  // 30 documents - 9 rows
  EXPECT_EQ(Cell(8, 0), QStringLiteral("29"));
  Key(Qt::Key_PageDown);
  EXPECT_EQ(First(), 21);
}

TEST_F(ViewerNavigation, CellsShowTheirWholeText) {
  QTableWidgetItem* item = Find<QTableWidget>("vbfGrid")->item(1, 1);
  EXPECT_TRUE(item->toolTip().contains(QStringLiteral("xxxxxxxx")));
  EXPECT_TRUE(item->toolTip().contains(QStringLiteral("double-click")));  // longer than a tool tip shows
  EXPECT_TRUE(Find<QTableWidget>("vbfGrid")->item(0, 1)->toolTip().contains(QStringLiteral("original text 0")));

  const QRect cell = Find<QTableWidget>("vbfGrid")->visualItemRect(item);
  // A double-click is a press followed by the double-click event on the same cell.
  QTest::mousePress(Find<QTableWidget>("vbfGrid")->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
  QTest::mouseDClick(Find<QTableWidget>("vbfGrid")->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
  auto* window = frm->findChild<QDialog*>(QStringLiteral("vbfCellTextFrm"));
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  auto* text = window->findChild<QPlainTextEdit*>(QStringLiteral("vbfCellTextMm"));
  ASSERT_NE(text, nullptr);
  EXPECT_TRUE(text->isReadOnly());
  EXPECT_EQ(text->toPlainText(), item->text());
  EXPECT_TRUE(text->toPlainText().endsWith(QStringLiteral("end of a long document")));
  EXPECT_TRUE(window->windowTitle().startsWith(QStringLiteral("Document 1 - Original document")));
  window->close();
}

TEST_F(ViewerNavigation, StatusCountsTheDocumentsUntilTheTabIsLeft) {
  EXPECT_EQ(Label("vbfStatusBarPanel0"), QStringLiteral("Status: file is loaded"));
  EXPECT_EQ(Label("vbfStatusBarPanel2"), QStringLiteral("Documents: 30"));  // the count's panel
  QTabBar* bar = frm->MainPageControl()->tabBar();
  QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(0).center());
  ASSERT_FALSE(viewer->IsOpen());
  EXPECT_EQ(Label("vbfStatusBarPanel0"), QStringLiteral("Status:"));
  EXPECT_TRUE(Label("vbfStatusBarPanel2").isEmpty());
  // With no corpus shown, the wheel has nothing to move and a filter says why.
  Wheel(-120);
  EXPECT_EQ(First(), 0);
  EXPECT_FALSE(viewer->ExcludeShortDocs());
  EXPECT_TRUE(Label("vbfStatusBarPanel0").startsWith(QStringLiteral("Status: Exclude short docs needs")));
}

TEST_F(ViewerNavigation, AnLdaCExportBecomesTheHdpInputAndSaysWhatItWrote) {
  const QString ldac = QString::fromStdString(dir.file("nav.ldac"));
  ASSERT_TRUE(viewer->ExportToLdaC(ldac));
  EXPECT_EQ(Label("vbfStatusBarPanel0"), QStringLiteral("Status: 30 lines written to nav.ldac, words to nav.lex"));
  EXPECT_EQ(frm->findChild<QLineEdit*>(QStringLiteral("hdpInFileFne"))->text(), ldac);
}

// A corpus imported from a workbook names its fields by the header's
// names: the grid's headers and the filter's columns show them.
TEST_F(ViewerNavigation, FieldsAreNamedByTheirCaptions) {
  auto* grid = Find<QTableWidget>("vbfGrid");
  auto* column = Find<QComboBox>("filtColumnCb");
  EXPECT_EQ(grid->horizontalHeaderItem(4)->text(), QStringLiteral("Field 1"));
  ASSERT_TRUE(WriteFieldCaptions(corpus, {"Дата", "", "Город"}));
  ASSERT_TRUE(viewer->OpenCorpus(QString::fromStdString(corpus)));
  const QString expected[] = {QStringLiteral("Дата"), QStringLiteral("Field 2"), QStringLiteral("Город"),
                              QStringLiteral("Field 4")};
  auto* dictFields = Find<QListWidget>("dbaFieldsListLb");
  auto* dictDate = Find<QComboBox>("dbaDateTimeFieldCb");
  for (int k = 1; k <= 4; ++k) {
    EXPECT_EQ(grid->horizontalHeaderItem(3 + k)->text(), expected[k - 1]) << k;
    EXPECT_EQ(column->itemText(k), expected[k - 1]) << k;
    EXPECT_EQ(dictFields->item(k - 1)->text(), expected[k - 1]) << k;  // the ARTM dictionaries' fields
    EXPECT_EQ(dictDate->itemText(k), expected[k - 1]) << k;
  }
  // Another corpus without captions: the numbers again.
  ASSERT_TRUE(WriteFieldCaptions(corpus, {}));
  ASSERT_TRUE(viewer->OpenCorpus(QString::fromStdString(corpus)));
  EXPECT_EQ(grid->horizontalHeaderItem(4)->text(), QStringLiteral("Field 1"));
  EXPECT_EQ(column->itemText(3), QStringLiteral("Field 3"));
}

}  // namespace
}  // namespace vardex
