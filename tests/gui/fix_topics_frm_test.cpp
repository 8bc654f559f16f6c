// "Topic Fixing": the ten-row window onto the fixed-topic table, its
// write-back, scrolling, search, exchange CSV and reset.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <filesystem>
#include <memory>

#include "corpus/fg_stream_data.h"
#include "corpus/word_id.h"
#include "gui/topic_models/fix_topics_frm.h"
#include "support/main_window_fixture.h"
#include "test_support.h"

namespace vardex {
namespace {

namespace fs = std::filesystem;

// Builds the words "word0", "word1" and so on, each with its id computed from the text. The number
// in a word equals its table row, so a test can tell from a cell which row is on screen.
std::vector<TWordAndFreq> Words(int n) {
  std::vector<TWordAndFreq> wm;
  for (int i = 0; i < n; ++i) {
    std::string w("word");
    w += std::to_string(i);
    wm.push_back(MakeWordAndFreq(WordId(w), 1, w));
  }
  return wm;
}

// The dialog gets the word list by pointer. It is declared after the directory and the list, so it
// is destroyed while both still exist.
class FixTopicsFrmTest : public ::testing::Test {
protected:
  // The word list and the table name must be set before show(), as opening the dialog builds the
  // table from them. Messages are collected instead of shown, since a modal box would block the
  // test.
  void Open(int words) {
    wordMap = Words(words);
    dlg = std::make_unique<TFixTopicsFrm>();
    dlg->SetWordMap(&wordMap);
    dlg->SetTableFile(table);
    dlg->dialogs().message = [this](QWidget*, QMessageBox::Icon, const QString& title, const QString& text) {
      messages.push_back(title + ": " + text);
    };
    dlg->show();
    // A failure here leaves only Open; the calling test goes on.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
  }
  QTableWidget* Grid() const { return FindChild<QTableWidget>(dlg.get(), "FixTopicGrid"); }
  QScrollBar* Scroll() const { return FindChild<QScrollBar>(dlg.get(), "VertSb"); }
  // A cell without an item reads as an empty text, so an expected "" fits both a missing and an
  // empty cell.
  QString Cell(int row, int col) const {
    QTableWidgetItem* item = Grid()->item(row, col);
    return item ? item->text() : QString();
  }
  // The cell must already have an item. The new text reaches the file only through the dialog's
  // write-back, which the tests cause by scrolling, exporting or closing.
  void Type(int row, int col, const QString& text) { Grid()->item(row, col)->setText(text); }
  // Takes column before row, the reverse of Cell and Type. Grid column c is stored column c - 1,
  // and grid row r is table row r plus the scroll value. The file is opened anew at each call, so
  // the result is what was really written.
  int32_t Stored(int col, int row) {
    TFGStreamData fg;
    EXPECT_TRUE(fg.OpenDataFile(table, true));
    return fg.GetDataAsInt(col, row);
  }

  test::TempDir dir;
  std::string table = dir.file("islda.bin");
  std::vector<TWordAndFreq> wordMap;
  std::unique_ptr<TFixTopicsFrm> dlg;
  std::vector<QString> messages;
};

TEST_F(FixTopicsFrmTest, FirstOpeningBuildsTheTableAndShowsRowsOneToTen) {
  Open(25);
  ASSERT_TRUE(fs::exists(table));
  TFGStreamData fg;
  ASSERT_TRUE(fg.OpenDataFile(table, true));
  EXPECT_EQ(fg.RowCount(), 25);
  EXPECT_EQ(dlg->windowTitle(), "Topic Fixing");
  EXPECT_EQ(Grid()->rowCount(), 10);
  EXPECT_EQ(Grid()->horizontalHeaderItem(2)->text(), "Topic 1");
  EXPECT_EQ(Cell(0, 0), "1");
  EXPECT_EQ(Cell(9, 0), "10");
  EXPECT_EQ(Cell(9, 1), "word9");
  EXPECT_EQ(Cell(3, 4), "0");
  // 25 words less the 10 visible rows leave 15 scroll positions below the first.
  EXPECT_EQ(Scroll()->maximum(), 15);
  EXPECT_EQ(dlg->VisibleRows(), 10);
  EXPECT_FALSE(Grid()->item(0, 1)->flags() & Qt::ItemIsEditable);
  EXPECT_TRUE(Grid()->item(0, 2)->flags() & Qt::ItemIsEditable);
  EXPECT_EQ(FindChild<QLineEdit>(dlg.get(), "search_word_edit")->text(), "no");
}

TEST_F(FixTopicsFrmTest, EditsReachTheTableWhenTheViewScrolls) {
  Open(25);
  Type(2, 3, "1");  // "Topic 2" of the third visible row
  Type(4, 2, "x");  // not a number: the stored value stays
  // Scrolling must store the visible rows before it refills the grid; otherwise the edits above
  // would be overwritten by the old values.
  dlg->ScrollBy(1);
  EXPECT_EQ(Stored(2, 2), 1);
  EXPECT_EQ(Stored(1, 4), 0);
  EXPECT_EQ(Cell(0, 0), "2");
  EXPECT_EQ(Cell(1, 3), "1");  // the same table row, one grid row up
  // Grid row 3 now shows table row 4, where "x" was typed; the refill brings back the stored 0.
  EXPECT_EQ(Cell(3, 2), "0");
  dlg->ScrollBy(-1);
  EXPECT_EQ(Cell(2, 3), "1");
  // The mouse wheel and the arrow keys at the edges scroll by one row.
  QWheelEvent down(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
  QApplication::sendEvent(Grid()->viewport(), &down);
  EXPECT_EQ(Scroll()->value(), 1);
  // Down on the last visible row has no row to move to and scrolls instead, from 1 to 2; Up on the
  // first row does the reverse.
  Grid()->setCurrentCell(9, 2);
  QTest::keyClick(Grid(), Qt::Key_Down);
  EXPECT_EQ(Scroll()->value(), 2);
  Grid()->setCurrentCell(0, 2);
  QTest::keyClick(Grid(), Qt::Key_Up);
  EXPECT_EQ(Scroll()->value(), 1);
  // Closing writes back what is on screen.
  Type(0, 6, "3");
  dlg->accept();
  // The scroll value is 1, so grid cell (0, 6) is table row 1, stored column 5.
  EXPECT_EQ(Stored(5, 1), 3);
  EXPECT_FALSE(dlg->TableOpen());
}

TEST_F(FixTopicsFrmTest, SearchBringsTheWordToTheFirstRow) {
  Open(25);
  FindChild<QLineEdit>(dlg.get(), "search_word_edit")->setText("word17");
  QTest::mouseClick(FindChild<QPushButton>(dlg.get(), "button_search"), Qt::LeftButton);
  // The word is in row 17 but the scroll value ends at 25 - 10 = 15, so it lands in the third grid
  // row instead of the first.
  EXPECT_EQ(Scroll()->value(), 15);  // as far as the scroll range goes
  FindChild<QLineEdit>(dlg.get(), "search_word_edit")->setText("word12");
  // Return in the field works like the button. Row 12 lies within the scroll range, so this word
  // does reach the top.
  QTest::keyClick(FindChild<QLineEdit>(dlg.get(), "search_word_edit"), Qt::Key_Return);
  EXPECT_EQ(Cell(0, 1), "word12");
  FindChild<QLineEdit>(dlg.get(), "search_word_edit")->setText("no");
  QTest::mouseClick(FindChild<QPushButton>(dlg.get(), "button_search"), Qt::LeftButton);
  // No word of the list is "no", the text the field starts with, so the view stays where it was.
  EXPECT_EQ(Cell(0, 1), "word12");
}

TEST_F(FixTopicsFrmTest, ExportImportResetAndAFaultyImport) {
  Open(12);
  Type(1, 2, "2");
  Type(3, 6, "5");
  dlg->dialogs().save = [this](QWidget*) { return QString::fromStdString(dir.file("fix.csv")); };
  QTest::mouseClick(FindChild<QPushButton>(dlg.get(), "ExportBtn"), Qt::LeftButton);
  // The copy is taken after the export, when the typed 2 and 5 are in the file; the import below
  // has to reproduce it byte for byte.
  const std::string before = test::ReadFile(table);
  // A row is the word followed by its five topic values, here with the 2 typed under "Topic 1".
  EXPECT_NE(test::ReadFile(dir.file("fix.csv")).find("\"word1\";\"2\";\"0\";\"0\";\"0\";\"0\";\r\n"),
            std::string::npos);

  // A reset answered with No changes nothing; Yes zeroes the table.
  dlg->dialogs().question = [](QWidget*, const QString& title, const QString& text) {
    EXPECT_EQ(title, "Warning");
    EXPECT_EQ(text, "Are you sure you want to reset all topic fixing data?");
    return false;
  };
  QTest::mouseClick(FindChild<QPushButton>(dlg.get(), "ResetAllDataBtn"), Qt::LeftButton);
  // Table row 1, stored column 1 is the cell where 2 was typed.
  EXPECT_EQ(Stored(1, 1), 2);
  dlg->dialogs().question = [](QWidget*, const QString&, const QString&) { return true; };
  QTest::mouseClick(FindChild<QPushButton>(dlg.get(), "ResetAllDataBtn"), Qt::LeftButton);
  EXPECT_EQ(Stored(1, 1), 0);
  EXPECT_EQ(Cell(1, 2), "0");

  // Importing the export restores the table.
  dlg->dialogs().open = [this](QWidget*) { return QString::fromStdString(dir.file("fix.csv")); };
  QTest::mouseClick(FindChild<QPushButton>(dlg.get(), "LoadBtn"), Qt::LeftButton);
  EXPECT_EQ(test::ReadFile(table), before);
  EXPECT_EQ(Cell(1, 2), "2");
  EXPECT_EQ(Cell(3, 6), "5");

  // A faulty line: the rows before it stay, the table is closed.
  test::WriteFile(dir.file("bad.csv"), "h\nword0 1 0 0 0 0\nword1 1 0 0 0\n");
  dlg->dialogs().open = [this](QWidget*) { return QString::fromStdString(dir.file("bad.csv")); };
  QTest::mouseClick(FindChild<QPushButton>(dlg.get(), "LoadBtn"), Qt::LeftButton);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(messages[0].startsWith("Warning: Line 3 of ")) << messages[0].toStdString();
  EXPECT_FALSE(dlg->TableOpen());
  // With the table closed, the grid falls back to a single empty row.
  EXPECT_EQ(Grid()->rowCount(), 1);
  EXPECT_EQ(Cell(0, 1), "");
  EXPECT_EQ(Stored(1, 0), 1);
  TFGStreamData fg;
  ASSERT_TRUE(fg.OpenDataFile(table, true));
  // The import builds the table afresh: of the former 12 rows only the one read before the fault
  // remains.
  EXPECT_EQ(fg.RowCount(), 1);
}

TEST_F(FixTopicsFrmTest, FewerThanTenWordsShowAllAndDoNotScroll) {
  Open(4);
  EXPECT_EQ(Grid()->rowCount(), 4);
  // 4 words less 10 rows would be negative; the scroll range stops at 0, so ScrollBy(1) has no
  // effect.
  EXPECT_EQ(Scroll()->maximum(), 0);
  dlg->ScrollBy(1);
  EXPECT_EQ(Scroll()->value(), 0);
  EXPECT_EQ(Cell(3, 1), "word3");
}

}  // namespace
}  // namespace vardex
