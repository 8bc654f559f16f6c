// TFastGrid over column data files: binding, visible rows, numbering, focus,
// keyboard, colours and the exports.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QWheelEvent>

#include "corpus/fg_stream_data.h"
#include "gui/widgets/fast_grid.h"
#include "platform/format_settings.h"
#include "test_support.h"

namespace vardex {
namespace {

using test::TempDir;

// A file of `rows` rows: a text column "w<r>", an int column r, a double r/4.
std::string MakeFile(const TempDir& dir, int rows, const std::string& name = "g.bin") {
  // EXPECT is used in this helper since a GoogleTest ASSERT returns without a value, which a
  // function returning a string cannot do. A failed write is thus reported and the loop goes on.
  const std::string fn = dir.file(name);
  TFGStreamData fg;
  EXPECT_TRUE(fg.CreateNewDataFile(fn, 3, rows, 0));
  // The order of the ColumnAdd calls fixes the column numbers: text is 0, int is 1 and double is 2
  // in the writes below and throughout the tests.
  EXPECT_TRUE(fg.ColumnAdd(fgcText, 16, "ColWord", "Word"));
  EXPECT_TRUE(fg.ColumnAdd(fgcInt, 4, "ColFreq", "Freq"));
  EXPECT_TRUE(fg.ColumnAdd(fgcDouble, 8, "ColW", "Weight"));
  for (int r = 0; r < rows; ++r) {
    EXPECT_TRUE(fg.WriteText(0, r, "w" + std::to_string(r)));
    EXPECT_TRUE(fg.WriteInt(1, r, r));
    // Quarters are exact in binary floating point, so a test can compare them without a tolerance:
    // row 3 holds 3 / 4.0 = 0.75.
    EXPECT_TRUE(fg.WriteDouble(2, r, r / 4.0));
  }
  // The file is closed before its name is handed out, so the grid binds a file that this writer no
  // longer holds.
  fg.CloseDataFile();
  return fn;
}

// GoogleTest builds a new fixture for each test, so the grid starts without a file. The directory
// is declared before the grid and therefore destroyed after it, when the grid has let go of its
// file.
class FastGridTest : public ::testing::Test {
protected:
  // The expected number texts contain a decimal point, so the locale is pinned rather than taken
  // from the machine.
  void SetUp() override { SetSystemFormatSettings(FormatSettingsForLocale("en_US")); }
  TempDir dir;
  TFastGrid grid;
};

TEST_F(FastGridTest, BindsAFileAndShowsItsCaptions) {
  ASSERT_TRUE(grid.SetDataFile(MakeFile(dir, 10)));
  EXPECT_EQ(grid.ColCount(), 3);
  EXPECT_EQ(grid.RowCount(), 10);
  EXPECT_EQ(grid.ShownRowCount(), 10);
  EXPECT_EQ(grid.model()->rowCount(), 10);
  EXPECT_EQ(grid.GetHeaderText(1), "Freq");
  EXPECT_EQ(grid.model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Weight"));
  EXPECT_EQ(grid.GetDataVisible(0, 3), "w3");
  // Doubles are shown with five decimals, so the stored 0.75 becomes "0.75000".
  EXPECT_EQ(grid.GetDataVisible(2, 3), "0.75000");
  EXPECT_EQ(grid.model()->data(grid.model()->index(3, 0)).toString(), QStringLiteral("w3"));
  EXPECT_DOUBLE_EQ(grid.GetDataVisibleAsDouble(2, 3), 0.75);
  // Row 3 of the int column holds 3, yet reading it as a double gives 0.0. Int cells need
  // GetDataAsInt, as on the next line.
  EXPECT_EQ(grid.GetDataVisibleAsDouble(1, 3), 0.0);
  EXPECT_EQ(grid.GetDataAsInt(1, 7), 7);
  // Column 3 and row 10 are each one past the end, the last valid ones being 2 and 9. Such reads
  // give an empty text instead of failing.
  EXPECT_EQ(grid.GetDataVisible(3, 0), "");
  EXPECT_EQ(grid.GetDataVisible(0, 10), "");
}

TEST_F(FastGridTest, MissingFileGivesOneEmptyCell) {
  // A good file is bound first, so that the failed binding has something to drop: 3 columns and 4
  // rows shrink to a single cell.
  ASSERT_TRUE(grid.SetDataFile(MakeFile(dir, 4)));
  EXPECT_FALSE(grid.SetDataFile(dir.file("missing.bin")));
  EXPECT_FALSE(grid.DataPresent());
  EXPECT_EQ(grid.ColCount(), 1);
  EXPECT_EQ(grid.RowCount(), 1);
  // RowCount has a floor of 1 for the empty cell, while ShownRowCount counts the rows that have
  // data.
  EXPECT_EQ(grid.ShownRowCount(), 0);
  EXPECT_EQ(grid.GetData(0, 0), "");
  EXPECT_FALSE(grid.SetDataFile(""));
}

TEST_F(FastGridTest, EmptyFileExportsOnlyItsHeader) {
  ASSERT_TRUE(grid.SetDataFile(MakeFile(dir, 0)));
  EXPECT_EQ(grid.RowCount(), 1);
  EXPECT_EQ(grid.ShownRowCount(), 0);
  const std::string out = dir.file("e.csv");
  ASSERT_TRUE(grid.ExportToExcel(out));
  // Every field is quoted and followed by a semicolon, the last one too, and the line ends in CR
  // LF. The RowCount of 1 must not produce a blank data line here.
  EXPECT_EQ(test::ReadFile(out), "\"Word\";\"Freq\";\"Weight\";\r\n");
}

TEST_F(FastGridTest, HiddenRowsAndNumbering) {
  ASSERT_TRUE(grid.SetDataFile(MakeFile(dir, 10)));
  grid.SetStartNumber(5);
  grid.HideRow(0);
  EXPECT_EQ(grid.GetDataVisible(0, 0), "w1");
  // The number belongs to the visible position, not to the data row: the first visible row now
  // shows data row 1 but is still numbered 5.
  EXPECT_EQ(grid.model()->headerData(0, Qt::Vertical).toString(), QStringLiteral("5"));
  EXPECT_EQ(grid.RowCount(), 9);
  EXPECT_EQ(grid.GetData(0, 0), "w0");  // data rows taken directly
  EXPECT_EQ(grid.GetData(0, 9), "");    // beyond the reduced row count
  grid.HideRow(42);                     // outside the list: ignored
  grid.HideRow(-1);
  EXPECT_EQ(grid.RowCount(), 9);
  // HideRow takes a visible position. With w0 already hidden, position 8 is data row 9, so w9
  // disappears and position 7 still shows w8.
  grid.HideRow(8);
  EXPECT_EQ(grid.GetDataVisible(0, 7), "w8");
  grid.ResetAllRows();
  EXPECT_EQ(grid.RowCount(), 10);
  for (int r = 0; r < 10; ++r) EXPECT_EQ(grid.DataRowOf(r), r);
  grid.SetNumbered(false);
  EXPECT_EQ(grid.model()->headerData(0, Qt::Vertical).toString(), QString());
}

TEST_F(FastGridTest, ExportsWriteTheVisibleRows) {
  const std::string fn = dir.file("q.bin");
  {
    // The inner scope ends the writer's life before the grid binds the same file.
    TFGStreamData fg;
    ASSERT_TRUE(fg.CreateNewDataFile(fn, 1, 3, 0));
    ASSERT_TRUE(fg.ColumnAdd(fgcText, 32, "C", "Cap;\"x\""));
    ASSERT_TRUE(fg.WriteText(0, 0, "a;b"));
    ASSERT_TRUE(fg.WriteText(0, 1, "say \"hi\""));
    ASSERT_TRUE(fg.WriteText(0, 2, "plain"));
  }
  ASSERT_TRUE(grid.SetDataFile(fn));
  grid.HideRow(2);
  const std::string out = dir.file("x.csv");
  ASSERT_TRUE(grid.ExportToExcel(out));
  // Cell texts are changed so that they cannot break the line: a semicolon becomes " : " and each
  // double quote a space, which gives "say  hi " with two spaces inside. The caption is written
  // unchanged, and the hidden third row is left out.
  EXPECT_EQ(test::ReadFile(out), "\"Cap;\"x\"\";\r\n\"a : b\";\r\n\"say  hi \";\r\n");
  ASSERT_TRUE(grid.AppendToExcel(out));
  // Appending repeats the two visible rows without a second header. It needs an existing file,
  // hence the refusal for none.csv.
  EXPECT_EQ(test::ReadFile(out), "\"Cap;\"x\"\";\r\n\"a : b\";\r\n\"say  hi \";\r\n\"a : b\";\r\n\"say  hi \";\r\n");
  EXPECT_FALSE(grid.AppendToExcel(dir.file("none.csv")));

  // The dictionary export: rows by GetData, verbatim, no header.
  const std::string csv = dir.file("s.csv");
  ASSERT_TRUE(Save_StringGrid_CSV(grid, nullptr, csv));
  // Only the last row is hidden, so the reduced row count of 2 covers data rows 0 and 1, the same
  // rows that are visible.
  EXPECT_EQ(test::ReadFile(csv), "\"a;b\";\r\n\"say \"hi\"\";\r\n");
}

TEST_F(FastGridTest, FocusIsClampedAndReported) {
  ASSERT_TRUE(grid.SetDataFile(MakeFile(dir, 10)));
  QSignalSpy sel(&grid, &TFastGrid::OnSelChanged);
  grid.SetFocusedCell(99, -5);
  // Points are (column, row). Column 99 is cut to 2 and row -5 is raised to 0, and the one call
  // sends one signal although both coordinates change.
  EXPECT_EQ(grid.FocusedCell(), QPoint(2, 0));
  EXPECT_EQ(sel.count(), 1);
  grid.SetFocusedCell(1, 99);
  EXPECT_EQ(grid.FocusedCell(), QPoint(1, 9));
  EXPECT_EQ(grid.currentIndex().row(), 9);
  // Hiding the focused last row leaves positions 0 to 8, so the focus has to step back from 9 to
  // 8.
  grid.HideRow(9);
  EXPECT_EQ(grid.FocusedCell().y(), 8);
}

TEST_F(FastGridTest, EnterMovesDownThenToTheNextColumn) {
  ASSERT_TRUE(grid.SetDataFile(MakeFile(dir, 3)));
  // Row 2 is the last of three, so Enter has to wrap from here to the top of column 2.
  grid.SetFocusedCell(1, 2);
  QTest::keyClick(&grid, Qt::Key_Return);
  EXPECT_EQ(grid.FocusedCell(), QPoint(2, 0));
  QTest::keyClick(&grid, Qt::Key_Return);
  EXPECT_EQ(grid.FocusedCell(), QPoint(2, 1));
  grid.SetFocusedCell(2, 2);
  QTest::keyClick(&grid, Qt::Key_Enter);
  EXPECT_EQ(grid.FocusedCell(), QPoint(2, 2));  // last row of the last column
  QTest::keyClick(&grid, Qt::Key_PageUp, Qt::ControlModifier);
  EXPECT_EQ(grid.FocusedCell(), QPoint(2, 0));
  QTest::keyClick(&grid, Qt::Key_Down);
  EXPECT_EQ(grid.FocusedCell(), QPoint(2, 1));
  // The wheel moves the focus by one row.
  QWheelEvent down(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
  // A delta of -120 is one standard wheel notch in Qt, turned towards the user. It is sent to the
  // viewport, where a scroll area receives its wheel events.
  QApplication::sendEvent(grid.viewport(), &down);
  EXPECT_EQ(grid.FocusedCell(), QPoint(2, 2));
}

TEST_F(FastGridTest, PropertiesHeadersAndColours) {
  grid.SetMinColWidth(3);
  // The minimum width has a floor of its own: 3 is raised to 5.
  EXPECT_EQ(grid.MinColWidth(), 5);
  grid.SetMinColWidth(80);
  // Raising the minimum also lifts the default width, so the two stay consistent.
  EXPECT_EQ(grid.DefaultColWidth(), 80);
  grid.SetDefaultColWidth(20);  // below the minimum: ignored
  EXPECT_EQ(grid.DefaultColWidth(), 80);
  grid.SetColCount(0);
  EXPECT_EQ(grid.ColCount(), 1);

  ASSERT_TRUE(grid.SetDataFile(MakeFile(dir, 4)));
  grid.SetHeaderText(1, "Frequency");
  grid.SetHeaderText(7, "ignored");
  EXPECT_EQ(grid.GetHeaderText(1), "Frequency");
  EXPECT_EQ(grid.GetHeaderText(7), "");
  TColumnsColors cc{Qt::red, Qt::yellow};
  grid.SetColumnsColors(2, cc);
  grid.SetColumnsColors(5, cc);
  EXPECT_EQ(grid.GetColumnsColors(2), cc);
  // The second colour of the pair is the cell background; column 1, without colours of its own,
  // stays white.
  EXPECT_EQ(grid.model()->data(grid.model()->index(0, 2), Qt::BackgroundRole).value<QColor>(), QColor(Qt::yellow));
  EXPECT_EQ(grid.model()->data(grid.model()->index(0, 1), Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));

  TAlignments al;
  EXPECT_EQ(al.Data, Qt::AlignLeft);
  EXPECT_EQ(al.FixedColText, Qt::AlignRight);
  EXPECT_EQ(al.HeaderText, Qt::AlignHCenter);
  al.Data = Qt::AlignRight;
  grid.SetAlignments(al);
  // The alignment is a set of flags, so only the right-hand bit is tested and a vertical flag
  // beside it does no harm.
  EXPECT_TRUE(grid.model()->data(grid.model()->index(0, 0), Qt::TextAlignmentRole).value<Qt::Alignment>() &
              Qt::AlignRight);
  TColors colors;
  EXPECT_EQ(colors.Background, QColor(128, 128, 128));
  colors.DataCells = Qt::cyan;
  grid.SetColors(colors);
  EXPECT_EQ(grid.Colors().DataEditor, QColor(Qt::cyan));  // follows the cells while EditorEqCells
  // Column 1 is checked because column 2 has its own colours, which would hide the change.
  EXPECT_EQ(grid.model()->data(grid.model()->index(0, 1), Qt::BackgroundRole).value<QColor>(), QColor(Qt::cyan));
}

TEST_F(FastGridTest, TopRowIsClampedAndReported) {
  ASSERT_TRUE(grid.SetDataFile(MakeFile(dir, 200)));
  // The grid needs a size and must be shown, since the number of rows that fit is taken from its
  // layout.
  grid.resize(300, 200);
  grid.show();
  QSignalSpy tl(&grid, &TFastGrid::OnTopLeftChanged);
  grid.SetTopRow(50);
  EXPECT_EQ(grid.TopRow(), 50);
  EXPECT_GE(tl.count(), 1);
  grid.SetTopRow(100000);
  // The last top row is the one that brings the final row fully into view. If 7 whole rows fit,
  // for example, that is 200 - 7 = 193.
  EXPECT_EQ(grid.TopRow(), 200 - grid.FullVisibleRowCount());
}

TEST_F(FastGridTest, CellsAndPointsConvert) {
  ASSERT_TRUE(grid.SetDataFile(MakeFile(dir, 50)));
  grid.resize(400, 300);
  grid.show();
  // Column 3 is valid here although the file has three columns: these coordinates count the
  // row-number column as 0, unlike FocusedCell, whose last column is 2.
  for (auto cell : {QPoint(1, 1), QPoint(2, 3), QPoint(0, 2), QPoint(3, 0)}) {
    const QRect r = grid.CellRect(cell.x(), cell.y());
    ASSERT_FALSE(r.isEmpty()) << cell.x() << "," << cell.y();
    // No cell has the number -9, so a call that leaves its outputs untouched cannot pass.
    int c = -9, row = -9;
    grid.MouseToCell(r.center().x(), r.center().y(), c, row);
    EXPECT_EQ(QPoint(c, row), cell);
  }
  EXPECT_TRUE(grid.CellRect(9, 1).isEmpty());
  grid.SetScrollBars(TFastGrid::ssNone);
  EXPECT_EQ(grid.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  grid.SetScrollBars(TFastGrid::ssVertical);
  EXPECT_EQ(grid.verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
  EXPECT_EQ(grid.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_GE(grid.VisibleColCount(), grid.FullVisibleColCount());
}

TEST_F(FastGridTest, MillionsOfRowsBindWithoutReadingThem) {
  const std::string fn = dir.file("big.bin");
  const int rows = 3'000'000;
  {
    TFGStreamData fg;
    ASSERT_TRUE(fg.CreateNewDataFile(fn, 1, rows, 0));
    ASSERT_TRUE(fg.ColumnAdd(fgcInt, 4, "C", "N"));
    ASSERT_TRUE(fg.WriteInt(0, rows - 1, 77));  // the rows before read as 0
  }
  ASSERT_TRUE(grid.SetDataFile(fn));
  EXPECT_EQ(grid.model()->rowCount(), rows);
  EXPECT_EQ(grid.GetDataVisible(0, rows - 1), "77");
  EXPECT_EQ(grid.GetDataVisible(0, 5), "0");
  grid.resize(300, 300);
  grid.show();
  grid.SetFocusedCell(0, rows - 1);
  // The bounds are loose because the rows that fit into 300 pixels depend on font and style.
  // Together they say that the view ends at the last row.
  EXPECT_GT(grid.TopRow(), rows - 100);
  EXPECT_GE(grid.TopRow() + grid.VisibleRowCount(), rows);
}

TEST(AutoSizeTableTest, ColumnsFitTheirWidestText) {
  QTableWidget t(2, 2);
  t.setItem(0, 0, new QTableWidgetItem(QStringLiteral("a")));
  t.setItem(1, 0, new QTableWidgetItem(QStringLiteral("a much longer text")));
  t.setItem(0, 1, new QTableWidgetItem(QStringLiteral("bb")));
  // Cell (1, 1) has no item at all, so the second column also covers a null item. The expected
  // width is the widest text plus 1 + 5 pixels.
  AutoSizeTable(&t);
  QFontMetrics fm(t.font());
  EXPECT_EQ(t.columnWidth(0), fm.horizontalAdvance(QStringLiteral("a much longer text")) + 1 + 5);
  EXPECT_EQ(t.columnWidth(1), fm.horizontalAdvance(QStringLiteral("bb")) + 1 + 5);
}

}  // namespace
}  // namespace vardex
