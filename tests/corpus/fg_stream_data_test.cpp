/*
 * Checks TFGStreamData, a table of typed columns in a binary file, through its own getters and by
 * looking at the raw bytes on disk. The usual path is to create a file, declare its columns in
 * order, write cells, let the object go so that the file is complete and released, then reopen it
 * and read. The third number in the header picks the layout: 0 stores column after column, -1 row
 * after row, and a positive number means text cells of that width without descriptors. Number
 * formatting is process-wide, so tests that name a locale restore it afterwards.
 */
#include "corpus/fg_stream_data.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/format_settings.h"
#include "test_support.h"

namespace vardex {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// Joins a prefix and a number (kept out of line: GCC 12 warns wrongly on
// inline string concatenation).
std::string Tag(const char* prefix, int n) {
  std::string s(prefix);
  s += std::to_string(n);
  return s;
}

// Reads four bytes as a number in the machine's own byte order. They are copied because descriptor
// fields are not aligned, such as the width at offset 13. The caller must make sure that off + 4
// stays within the string.
int32_t I32At(const std::string& bytes, size_t off) {
  int32_t v;
  std::memcpy(&v, bytes.data() + off, 4);
  return v;
}

// Runs a block with the given process-wide number format, then restores it.
class ScopedFormat {
public:
  // The initialiser saves the current settings before the body replaces them; in the other order
  // the destructor would restore the new locale.
  explicit ScopedFormat(const char* locale) : m_saved(SystemFormatSettings()) {
    SetSystemFormatSettings(FormatSettingsForLocale(locale));
  }
  ~ScopedFormat() { SetSystemFormatSettings(m_saved); }

private:
  FormatSettings m_saved;
};

// A small column-major file: word (text 8), count (int), p (float), w (double).
void MakeSample(const std::string& name, int rows) {
  // A failed ASSERT returns from this helper alone, so the calling test still runs on. At the end
  // f goes out of scope and lets go of the file, which callers need before they reopen it.
  TFGStreamData f;
  ASSERT_TRUE(f.CreateNewDataFile(name, 4, rows, 0));
  ASSERT_TRUE(f.ColumnAdd(fgcText, 8, "Col_Word", "Word"));
  ASSERT_TRUE(f.ColumnAdd(fgcInt, 0, "Col_Count", "Count"));
  ASSERT_TRUE(f.ColumnAdd(fgcFloat, 0, "Col_P", "Probability"));
  ASSERT_TRUE(f.ColumnAdd(fgcDouble, 0, "Col_W", "Weight"));
  // Row 2, for example, holds "w2", 20, 0.5 and 3.0. These fractions are exact in binary, so the
  // tests can compare them with EXPECT_EQ. One row takes 8 + 4 + 4 + 8 = 24 bytes.
  for (int r = 0; r < rows; ++r) {
    ASSERT_TRUE(f.WriteData(0, r, Tag("w", r)));
    ASSERT_TRUE(f.WriteData(1, r, int32_t{r * 10}));
    ASSERT_TRUE(f.WriteData(2, r, 0.25f * static_cast<float>(r)));
    ASSERT_TRUE(f.WriteData(3, r, 1.5 * r));
  }
}

TEST(FGStreamData, ColumnMajorBytesAndReadBack) {
  TempDir dir;
  const std::string name = dir.file("a.bin");
  MakeSample(name, 3);
  const std::string bytes = ReadFile(name);
  // Cells start after the 12-byte header and four descriptors of 139 bytes: type 1, width 4,
  // reserved 4, then name and caption with 1 + 64 bytes each. So d is 568 and the file has 568 + 3
  // * 24 = 640 bytes.
  const size_t d = 12 + 4 * 139;
  ASSERT_EQ(bytes.size(), d + 3 * (8 + 4 + 4 + 8));
  EXPECT_EQ(I32At(bytes, 0), 4);
  EXPECT_EQ(I32At(bytes, 4), 3);
  EXPECT_EQ(I32At(bytes, 8), 0);
  // First descriptor: type, width, reserved, name and caption with length bytes.
  EXPECT_EQ(bytes[12], 1);
  EXPECT_EQ(I32At(bytes, 13), 8);
  EXPECT_EQ(I32At(bytes, 17), 0);
  EXPECT_EQ(bytes[21], 8);
  EXPECT_EQ(bytes.substr(22, 8), "Col_Word");
  // The caption's length byte comes after the whole name field, 1 + 4 + 4 + 65 = 74 bytes into the
  // descriptor.
  EXPECT_EQ(bytes[12 + 74], 4);
  EXPECT_EQ(bytes.substr(12 + 75, 4), "Word");
  EXPECT_EQ(bytes[12 + 139], 2);  // second column: fgcInt, width 4
  // The column was added with width 0; the stored 4 comes from its type.
  EXPECT_EQ(I32At(bytes, 12 + 139 + 1), 4);
  EXPECT_EQ(I32At(bytes, 12 + 3 * 139 + 1), 8);  // double
  // Column blocks: text cells at d, ints after 3 text cells.
  EXPECT_EQ(bytes.substr(d + 8, 8), std::string("w1\0\0\0\0\0\0", 8));
  EXPECT_EQ(I32At(bytes, d + 3 * 8 + 2 * 4), 20);
  double w2;
  // The doubles follow three rows of text, int and float, 3 * 16 = 48 bytes past d, and row 2 lies
  // another 16 bytes on.
  std::memcpy(&w2, bytes.data() + d + 3 * (8 + 4 + 4) + 2 * 8, 8);
  EXPECT_EQ(w2, 3.0);

  TFGStreamData f;
  ASSERT_TRUE(f.OpenDataFile(name, true));
  EXPECT_EQ(f.ColCount(), 4);
  EXPECT_EQ(f.RowCount(), 3);
  EXPECT_EQ(f.ColumnGetType(0), fgcText);
  EXPECT_EQ(f.ColumnGetType(3), fgcDouble);
  EXPECT_EQ(f.ColumnGetType(4), fgcNone);
  EXPECT_EQ(f.ColumnGetType(-1), fgcNone);
  EXPECT_EQ(f.ColumnGetCapt(2), "Probability");
  EXPECT_EQ(f.ColumnGetCapt(4), "");
  EXPECT_EQ(f.ColumnGetName(1), "Col_Count");
  EXPECT_EQ(f.GetDataAsText(0, 2), "w2");
  EXPECT_EQ(f.GetDataAsInt(1, 2), 20);
  EXPECT_EQ(f.GetDataAsFloat(2, 2), 0.5f);
  EXPECT_EQ(f.GetDataAsDouble(3, 2), 3.0);
  // Out of range and wrong types give neutral values.
  EXPECT_EQ(f.GetDataAsText(0, 3), "");
  EXPECT_EQ(f.GetDataAsInt(1, -1), 0);
  EXPECT_EQ(f.GetDataAsText(1, 0), "");
  EXPECT_EQ(f.GetDataAsInt(0, 1), 0);
  EXPECT_EQ(f.GetDataVisible(1, 2), "20");
  EXPECT_EQ(f.GetDataVisible(0, 1), "w1");
  EXPECT_EQ(f.GetDataVisible(5, 0), "");
  // A read-only object does not write.
  EXPECT_FALSE(f.WriteData(1, 0, int32_t{5}));
  // Row 0 held 0 before the refused write, so a 5 here would mean that it got through.
  EXPECT_EQ(f.GetDataAsInt(1, 0), 0);
}

TEST(FGStreamData, TextWidthEdgeCases) {
  TempDir dir;
  const std::string name = dir.file("t.bin");
  {
    TFGStreamData f;
    ASSERT_TRUE(f.CreateNewDataFile(name, 1, 4, 0));
    ASSERT_TRUE(f.ColumnAdd(fgcText, 5, "Col_T", "T"));
    // A text as wide as its column leaves no room for a closing zero, so reading has to stop at
    // the column width as well as at a zero byte.
    EXPECT_TRUE(f.WriteData(0, 0, "abcde"));     // exactly the width
    EXPECT_TRUE(f.WriteData(0, 1, "abcdefgh"));  // longer: cut
    EXPECT_TRUE(f.WriteData(0, 2, "xyz"));
    EXPECT_TRUE(f.WriteData(0, 2, ""));  // empty overwrites with zeros
    EXPECT_TRUE(f.WriteData(0, 3, "ab"));
  }
  const std::string bytes = ReadFile(name);
  const size_t d = 12 + 139;
  ASSERT_EQ(bytes.size(), d + 4 * 5);
  EXPECT_EQ(bytes.substr(d, 5), "abcde");
  EXPECT_EQ(bytes.substr(d + 5, 5), "abcde");
  EXPECT_EQ(bytes.substr(d + 10, 5), std::string(5, '\0'));
  EXPECT_EQ(bytes.substr(d + 15, 5), std::string("ab\0\0\0", 5));
  TFGStreamData f;
  ASSERT_TRUE(f.OpenDataFile(name, true));
  EXPECT_EQ(f.GetDataAsText(0, 0), "abcde");
  EXPECT_EQ(f.GetDataAsText(0, 1), "abcde");
  EXPECT_EQ(f.GetDataAsText(0, 2), "");
  EXPECT_EQ(f.GetDataAsText(0, 3), "ab");
}

TEST(FGStreamData, UnwrittenCellsBeforeWrittenOnesReadAsZero) {
  TempDir dir;
  const std::string name = dir.file("u.bin");
  {
    TFGStreamData f;
    ASSERT_TRUE(f.CreateNewDataFile(name, 2, 5, 0));
    ASSERT_TRUE(f.ColumnAdd(fgcText, 6, "Col_Word", "Word"));
    ASSERT_TRUE(f.ColumnAdd(fgcInt, 0, "Col_N", "N"));
    // Rows 0 to 2 are skipped, which leaves a gap that must read back as empty. The write to the
    // last int cell below brings the file to its full length, as OpenDataFile requires by default.
    EXPECT_TRUE(f.WriteData(0, 3, "late"));
    EXPECT_TRUE(f.WriteData(1, 4, int32_t{-7}));
  }
  TFGStreamData f;
  ASSERT_TRUE(f.OpenDataFile(name, true));
  EXPECT_EQ(f.GetDataAsText(0, 0), "");
  EXPECT_EQ(f.GetDataAsText(0, 3), "late");
  EXPECT_EQ(f.GetDataAsInt(1, 0), 0);
  EXPECT_EQ(f.GetDataAsInt(1, 4), -7);
  // The 99s prove that the zeros come from the call and not from the vector's own initial values.
  std::vector<int32_t> col(5, 99);
  ASSERT_TRUE(f.GetColumnAsInt(1, col));
  EXPECT_EQ(col, (std::vector<int32_t>{0, 0, 0, 0, -7}));
}

TEST(FGStreamData, ColumnsByNameIgnoreAsciiCase) {
  TempDir dir;
  const std::string name = dir.file("n.bin");
  TFGStreamData f;
  ASSERT_TRUE(f.CreateNewDataFile(name, 3, 2, 0));
  ASSERT_TRUE(f.ColumnAdd(fgcText, 10, "Col_Word", "Word"));
  ASSERT_TRUE(f.ColumnAdd(fgcInt, 0, "Col_Topic1", "Topic 1"));
  // A name already in use is accepted; a lookup by name then gives the lower index, here 1 and not
  // 2.
  ASSERT_TRUE(f.ColumnAdd(fgcDouble, 0, "Col_Topic1", "Duplicate name"));
  EXPECT_EQ(f.GetColByName("col_word"), 0);
  EXPECT_EQ(f.GetColByName("COL_TOPIC1"), 1);  // the first of equal names
  EXPECT_EQ(f.GetColByName("Col_Missing"), -1);
  // Names must match over their full length; a prefix is not enough.
  EXPECT_EQ(f.GetColByName("Col_Wor"), -1);
  EXPECT_TRUE(f.WriteData("col_word", 1, "apple"));
  EXPECT_TRUE(f.WriteData("col_topic1", 1, int32_t{3}));
  // Text, int, float and double each have their own overload by name, so each is tried on a
  // missing column.
  EXPECT_FALSE(f.WriteData("Col_Missing", 1, "x"));
  EXPECT_FALSE(f.WriteData("Col_Missing", 1, int32_t{1}));
  EXPECT_FALSE(f.WriteData("Col_Missing", 1, 1.0f));
  EXPECT_FALSE(f.WriteData("Col_Missing", 1, 1.0));
  EXPECT_FALSE(f.WriteData("col_word", 1, int32_t{1}));  // type mismatch
  EXPECT_EQ(f.GetDataAsText(0, 1), "apple");
  EXPECT_EQ(f.GetDataAsInt(1, 1), 3);
}

// The argument's type picks the WriteData overload, and it must match the column exactly: 0.5 is a
// double and 0.5f a float, so not even these two mix. Code that writes computed values has to cast
// them to the column's type first or the write is refused.
TEST(FGStreamData, TypesAreNeverConvertedOnWriteOrRead) {
  TempDir dir;
  const std::string name = dir.file("ty.bin");
  TFGStreamData f;
  ASSERT_TRUE(f.CreateNewDataFile(name, 3, 1, 0));
  ASSERT_TRUE(f.ColumnAdd(fgcFloat, 0, "F", "F"));
  ASSERT_TRUE(f.ColumnAdd(fgcDouble, 0, "D", "D"));
  ASSERT_TRUE(f.ColumnAdd(fgcInt, 0, "I", "I"));
  EXPECT_FALSE(f.WriteData(0, 0, 0.5));   // double into a float column
  EXPECT_FALSE(f.WriteData(1, 0, 0.5f));  // float into a double column
  EXPECT_FALSE(f.WriteData(2, 0, "1"));
  EXPECT_FALSE(f.WriteData(0, 1, 0.5f));  // row out of range
  EXPECT_FALSE(f.WriteData(3, 0, 0.5f));  // column out of range
  ASSERT_TRUE(f.WriteData(0, 0, 0.5f));
  ASSERT_TRUE(f.WriteData(1, 0, 0.5));
  // Both cells hold one half by now, so a 0 from the wrong getter means a refused type and not an
  // empty cell.
  EXPECT_EQ(f.GetDataAsDouble(0, 0), 0.0);
  EXPECT_EQ(f.GetDataAsFloat(1, 0), 0.0f);
  EXPECT_EQ(f.GetDataAsInt(0, 0), 0);
  EXPECT_EQ(f.GetDataAsFloat(0, 0), 0.5f);
  EXPECT_EQ(f.GetDataAsDouble(1, 0), 0.5);
  ScopedFormat en("en_US");
  EXPECT_EQ(f.GetDataVisible(0, 0), "0.50000");
  EXPECT_EQ(f.GetDataVisible(1, 0), "0.50000");
}

// Numbers are formatted when GetDataVisible is called, not when they are stored, so the same open
// file shows "0,50000" under ru_RU and "0.50000" under en_US.
TEST(FGStreamData, VisibleNumbersFollowTheRegionalFormat) {
  TempDir dir;
  const std::string name = dir.file("v.bin");
  TFGStreamData f;
  ASSERT_TRUE(f.CreateNewDataFile(name, 2, 4, 0));
  ASSERT_TRUE(f.ColumnAdd(fgcFloat, 0, "F", "F"));
  ASSERT_TRUE(f.ColumnAdd(fgcDouble, 0, "D", "D"));
  ASSERT_TRUE(f.WriteData(0, 0, 0.5f));
  ASSERT_TRUE(f.WriteData(1, 0, 123.456789));
  ASSERT_TRUE(f.WriteData(1, 1, 123456789012.0));
  ASSERT_TRUE(f.WriteData(1, 2, -0.0000012));
  ASSERT_TRUE(f.WriteData(0, 3, 1.0f / 3.0f));
  {
    ScopedFormat ru("ru_RU");
    EXPECT_EQ(f.GetDataVisible(0, 0), "0,50000");
    // Five decimals are kept, with rounding: 123.456789 becomes 123,45679.
    EXPECT_EQ(f.GetDataVisible(1, 0), "123,45679");
    // A number this large changes to an exponent with eight significant digits: 1.23456789012E11
    // becomes 1,2345679E11.
    EXPECT_EQ(f.GetDataVisible(1, 1), "1,2345679E11");
    // -0.0000012 rounds to zero at five decimals, and its minus sign goes too.
    EXPECT_EQ(f.GetDataVisible(1, 2), "0,00000");
    EXPECT_EQ(f.GetDataVisible(0, 3), "0,33333");
    EXPECT_EQ(f.GetDataVisible(0, 1), "0,00000");  // never written
  }
  ScopedFormat en("en_US");
  EXPECT_EQ(f.GetDataVisible(0, 0), "0.50000");
}

// In a text cell ";" becomes " : " and a quote becomes a space, so neither looks like the edge of
// a field. Captions are not changed: the header line keeps the ";" and the quotes of the first
// one. The last field of a line also ends in ";", and lines end in CR LF.
TEST(FGStreamData, ExportWritesQuotedFieldsWithReplacements) {
  TempDir dir;
  const std::string name = dir.file("e.bin");
  const std::string out = dir.file("e.csv");
  {
    TFGStreamData f;
    ASSERT_TRUE(f.CreateNewDataFile(name, 3, 2, 0));
    ASSERT_TRUE(f.ColumnAdd(fgcText, 40, "Col_Text", "Text; \"raw\""));
    ASSERT_TRUE(f.ColumnAdd(fgcInt, 0, "Col_N", "N"));
    ASSERT_TRUE(f.ColumnAdd(fgcFloat, 0, "Col_P", "P"));
    ASSERT_TRUE(f.WriteData(0, 0, "a;b \"quoted\" c"));
    ASSERT_TRUE(f.WriteData(1, 0, int32_t{12}));
    ASSERT_TRUE(f.WriteData(2, 0, 0.5f));
    ASSERT_TRUE(f.WriteData(0, 1, "\xCF\xF0\xE8\xE2\xE5\xF2"));  // Windows-1251 text stays as is
    ASSERT_TRUE(f.WriteData(1, 1, int32_t{-3}));
    ASSERT_TRUE(f.WriteData(2, 1, 2.0f));
  }
  TFGStreamData f;
  ASSERT_TRUE(f.OpenDataFile(name, true));
  // The export writes numbers in the format that holds during the call, so the locale has to be
  // set before it.
  ScopedFormat ru("ru_RU");
  ASSERT_TRUE(f.ExportToExcel(out));
  EXPECT_EQ(ReadFile(out),
            "\"Text; \"raw\"\";\"N\";\"P\";\r\n"
            "\"a : b  quoted  c\";\"12\";\"0,50000\";\r\n"
            "\"\xCF\xF0\xE8\xE2\xE5\xF2\";\"-3\";\"2,00000\";\r\n");
  // An export into a folder that does not exist fails.
  EXPECT_FALSE(f.ExportToExcel(dir.file("missing/e.csv")));
}

TEST(FGStreamData, FileWithoutRowsExportsOnlyItsHeader) {
  TempDir dir;
  const std::string name = dir.file("z.bin");
  {
    TFGStreamData f;
    ASSERT_TRUE(f.CreateNewDataFile(name, 3, 5, 0));
    ASSERT_TRUE(f.ColumnAdd(fgcText, 4, "A", "Alpha"));
    ASSERT_TRUE(f.ColumnAdd(fgcInt, 0, "B", "Beta"));
    ASSERT_TRUE(f.ColumnAdd(fgcDouble, 0, "C", "Gamma"));
  }
  // Set RowCount 0 in the header: three columns, no rows.
  std::string bytes = ReadFile(name);
  // The row count takes bytes 4 to 7 of the header; the file was created with 5.
  std::memset(bytes.data() + 4, 0, 4);
  // Cutting at 12 + 3 * 139 = 429 bytes drops any cell bytes, because data beyond the claimed rows
  // would make the file count as damaged.
  WriteFile(name, bytes.substr(0, 12 + 3 * 139));
  TFGStreamData f;
  ASSERT_TRUE(f.OpenDataFile(name, true));
  EXPECT_EQ(f.ColCount(), 3);
  EXPECT_EQ(f.RowCount(), 0);
  EXPECT_EQ(f.GetDataVisible(0, 0), "");
  std::vector<int32_t> col(3);
  // The column exists and is an int, but a read that asks for rows from a table without any fails.
  EXPECT_FALSE(f.GetColumnAsInt(1, col));
  const std::string out = dir.file("z.csv");
  ASSERT_TRUE(f.ExportToExcel(out));
  EXPECT_EQ(ReadFile(out), "\"Alpha\";\"Beta\";\"Gamma\";\r\n");
}

TEST(FGStreamData, GrowableFileStoresItsRowCount) {
  TempDir dir;
  const std::string name = dir.file("g.bin");
  {
    TFGStreamData f;
    // A row count of 0 at creation makes the file growable: writes may go past the current end,
    // and the count follows the highest row written.
    ASSERT_TRUE(f.CreateNewDataFile(name, 1, 0, 0));
    ASSERT_TRUE(f.ColumnAdd(fgcInt, 0, "Col_N", "N"));
    // Claiming a row moves the counter by itself: the second call gives 1 although row 0 is not
    // written yet.
    EXPECT_EQ(f.GetNextFreeRow(), 0);
    EXPECT_EQ(f.GetNextFreeRow(), 1);
    for (int r = 0; r < 10; ++r) ASSERT_TRUE(f.WriteData(0, r, int32_t{r + 100}));
    EXPECT_EQ(f.RowCount(), 10);
    // While the object holds the file, the header keeps the 0 from creation, even though
    // RowCount() already gives 10.
    EXPECT_EQ(I32At(ReadFile(name), 4), 0);  // stored only when let go
  }
  const std::string bytes = ReadFile(name);
  EXPECT_EQ(I32At(bytes, 4), 10);
  TFGStreamData f;
  ASSERT_TRUE(f.OpenDataFile(name, true));
  EXPECT_EQ(f.RowCount(), 10);
  EXPECT_EQ(f.GetDataAsInt(0, 9), 109);

  // Closing explicitly stores the count too.
  const std::string name2 = dir.file("g2.bin");
  TFGStreamData g;
  ASSERT_TRUE(g.CreateNewDataFile(name2, 1, 0, 0));
  ASSERT_TRUE(g.ColumnAdd(fgcText, 3, "T", "T"));
  // Writing row 4 first makes five rows, 0 to 4, and 5 is what the header gets on closing. The
  // object then reports 0 rows because it no longer has a file.
  ASSERT_TRUE(g.WriteData(0, 4, "abc"));
  g.CloseDataFile();
  EXPECT_EQ(g.RowCount(), 0);
  EXPECT_EQ(I32At(ReadFile(name2), 4), 5);
}

TEST(FGStreamData, RowRecordLayout) {
  TempDir dir;
  const std::string name = dir.file("r.bin");
  {
    TFGStreamData f;
    ASSERT_TRUE(f.CreateNewDataFile(name, 3, 0, -1));  // growable row records
    ASSERT_TRUE(f.ColumnAdd(fgcText, 3, "T", "Text"));
    ASSERT_TRUE(f.ColumnAdd(fgcInt, 0, "I", "Int"));
    ASSERT_TRUE(f.ColumnAdd(fgcDouble, 0, "D", "Double"));
    for (int r = 0; r < 3; ++r) {
      ASSERT_TRUE(f.WriteData(0, r, std::string(1, static_cast<char>('a' + r))));
      ASSERT_TRUE(f.WriteData(1, r, int32_t{r}));
      ASSERT_TRUE(f.WriteData(2, r, r + 0.5));
    }
  }
  const std::string bytes = ReadFile(name);
  // A row is 3 + 4 + 8 = 15 bytes without padding, so its int lies at offset 3 and its double at
  // offset 7.
  const size_t d = 12 + 3 * 139, w = 3 + 4 + 8;
  ASSERT_EQ(bytes.size(), d + 3 * w);
  EXPECT_EQ(I32At(bytes, 4), 3);
  EXPECT_EQ(I32At(bytes, 8), -1);
  EXPECT_EQ(bytes.substr(d + w, 3), std::string("b\0\0", 3));
  EXPECT_EQ(I32At(bytes, d + w + 3), 1);
  double v;
  // Row 2 starts 2 * 15 = 30 bytes past d, and its double, 2 + 0.5, lies 7 bytes further.
  std::memcpy(&v, bytes.data() + d + 2 * w + 7, 8);
  EXPECT_EQ(v, 2.5);
  TFGStreamData f;
  ASSERT_TRUE(f.OpenDataFile(name, true));
  EXPECT_EQ(f.GetDataAsText(0, 2), "c");
  EXPECT_EQ(f.GetDataAsInt(1, 2), 2);
  EXPECT_EQ(f.GetDataAsDouble(2, 1), 1.5);
  std::vector<int32_t> col(3);
  // The ints of this column are 15 bytes apart in the file, so a whole-column read has to step
  // over the other cells.
  ASSERT_TRUE(f.GetColumnAsInt(1, col));
  EXPECT_EQ(col, (std::vector<int32_t>{0, 1, 2}));
  std::vector<std::string> texts;
  ASSERT_TRUE(f.GetColumnAsText(0, texts));
  EXPECT_EQ(texts, (std::vector<std::string>{"a", "b", "c"}));
  ScopedFormat en("en_US");
  const std::string out = dir.file("r.csv");
  ASSERT_TRUE(f.ExportToExcel(out));
  EXPECT_EQ(ReadFile(out),
            "\"Text\";\"Int\";\"Double\";\r\n\"a\";\"0\";\"0.50000\";\r\n\"b\";\"1\";\"1.50000\";\r\n"
            "\"c\";\"2\";\"2.50000\";\r\n");
}

TEST(FGStreamData, FixedCellLayout) {
  TempDir dir;
  const std::string name = dir.file("f.bin");
  {
    TFGStreamData f;
    // The size 4 makes every cell a text of four bytes. Both columns exist at once, so cells can
    // be written without any ColumnAdd.
    ASSERT_TRUE(f.CreateNewDataFile(name, 2, 3, 4));
    EXPECT_FALSE(f.ColumnAdd(fgcText, 4, "X", "X"));  // no descriptors in this layout
    ASSERT_TRUE(f.WriteData(1, 2, "zz"));
    ASSERT_TRUE(f.WriteData(0, 0, "abcdef"));
    EXPECT_FALSE(f.WriteData(0, 1, int32_t{1}));
  }
  const std::string bytes = ReadFile(name);
  ASSERT_EQ(bytes.size(), 12u + 6 * 4);
  EXPECT_EQ(bytes.substr(12, 4), "abcd");
  // This layout also goes column by column: column 1, row 2 is cell 1 * 3 + 2 = 5 and starts at 12
  // + 5 * 4 = 32.
  EXPECT_EQ(bytes.substr(12 + (1 * 3 + 2) * 4, 4), std::string("zz\0\0", 4));
  TFGStreamData f;
  ASSERT_TRUE(f.OpenDataFile(name, true));
  EXPECT_EQ(f.ColumnGetType(1), fgcText);
  // No captions are stored here, so the column number stands in for one, in the export's header
  // line too.
  EXPECT_EQ(f.ColumnGetCapt(0), "0");
  EXPECT_EQ(f.ColumnGetCapt(1), "1");
  EXPECT_EQ(f.GetDataAsText(1, 2), "zz");
  EXPECT_EQ(f.GetDataVisible(0, 0), "abcd");
  EXPECT_EQ(f.GetDataAsInt(0, 0), 0);
  std::vector<int32_t> col(3);
  EXPECT_FALSE(f.GetColumnAsInt(0, col));
  const std::string out = dir.file("f.csv");
  ASSERT_TRUE(f.ExportToExcel(out));
  EXPECT_EQ(ReadFile(out), "\"0\";\"1\";\r\n\"abcd\";\"\";\r\n\"\";\"\";\r\n\"\";\"zz\";\r\n");
}

// GetColumnAsText appends to the vector and trims both ends, while the blank inside "two three"
// stays. The unwritten row 1 still gets an empty entry, so positions after the old content keep
// matching the row numbers.
TEST(FGStreamData, ColumnAsTextTrimsControlsAndBlanks) {
  TempDir dir;
  const std::string name = dir.file("ct.bin");
  TFGStreamData f;
  ASSERT_TRUE(f.CreateNewDataFile(name, 2, 3, 0));
  ASSERT_TRUE(f.ColumnAdd(fgcInt, 0, "I", "I"));
  ASSERT_TRUE(f.ColumnAdd(fgcText, 12, "T", "T"));
  ASSERT_TRUE(f.WriteData(1, 0, "  one \t"));
  ASSERT_TRUE(f.WriteData(1, 2, "\x01two three\n"));
  std::vector<std::string> texts{"kept"};
  ASSERT_TRUE(f.GetColumnAsText(1, texts));
  EXPECT_EQ(texts, (std::vector<std::string>{"kept", "one", "", "two three"}));
  EXPECT_FALSE(f.GetColumnAsText(0, texts));
}

// Four threads fill one object. GetNextFreeRow must give each number to a single thread, which
// then writes both cells of that row with no lock in the test itself.
TEST(FGStreamData, ConcurrentWritersClaimDistinctRows) {
  TempDir dir;
  const std::string name = dir.file("c.bin");
  constexpr int kRows = 4000, kThreads = 4;
  {
    TFGStreamData f;
    ASSERT_TRUE(f.CreateNewDataFile(name, 2, kRows, 0));
    ASSERT_TRUE(f.ColumnAdd(fgcInt, 0, "Col_Row", "Row"));
    ASSERT_TRUE(f.ColumnAdd(fgcText, 16, "Col_Text", "Text"));
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < kThreads; ++t) {
      // t is copied because the loop changes it while the threads run. f and failures are shared
      // and must outlive the joins below.
      threads.emplace_back([&, t] {
        for (;;) {
          int r = f.GetNextFreeRow();
          // The counter runs on past the declared row count, so each writer stops at the first
          // number that is kRows or more.
          if (r >= kRows) break;
          if (!f.WriteData(0, r, int32_t{r}) || !f.WriteData(1, r, Tag("t", t) + Tag("r", r))) ++failures;
        }
      });
    }
    // The writers must be finished before the block ends, because f is destroyed there. That also
    // completes the file for the checks that follow.
    for (auto& th : threads) th.join();
    EXPECT_EQ(failures.load(), 0);
  }
  TFGStreamData f;
  ASSERT_TRUE(f.OpenDataFile(name, true));
  std::vector<int32_t> col(kRows);
  ASSERT_TRUE(f.GetColumnAsInt(0, col));
  for (int r = 0; r < kRows; ++r) {
    // Above row 0, a row that no thread had claimed would read as 0 and not as its own number.
    ASSERT_EQ(col[static_cast<size_t>(r)], r);
    const std::string text = f.GetDataAsText(1, r);
    // Which thread got a row varies from run to run, so the comparison starts at the 'r': "t2r17"
    // gives "r17".
    ASSERT_EQ(text.substr(text.find('r')), Tag("r", r));
  }
  // Several threads may read one object at once.
  std::vector<std::thread> readers;
  std::atomic<int> mismatches{0};
  for (int t = 0; t < kThreads; ++t)
    readers.emplace_back([&] {
      for (int r = 0; r < kRows; ++r)
        if (f.GetDataAsInt(0, r) != r) ++mismatches;
    });
  for (auto& th : readers) th.join();
  EXPECT_EQ(mismatches.load(), 0);
}

TEST(FGStreamData, TruncatedCellsReadAsEmpty) {
  TempDir dir;
  const std::string name = dir.file("tr.bin");
  MakeSample(name, 4);
  std::string bytes = ReadFile(name);
  const size_t d = 12 + 4 * 139;
  // Keep the text column, the first int cell and half of the second.
  WriteFile(name, bytes.substr(0, d + 4 * 8 + 4 + 2));
  TFGStreamData f;
  // Refused with its damage, unless it is opened for viewing.
  std::string error;
  EXPECT_FALSE(f.OpenDataFile(name, true, &error));
  EXPECT_EQ(error, name + " is damaged: its header claims 4 rows, it holds 1");
  ASSERT_TRUE(f.OpenDataFile(name, true, &error, TFGStreamData::ShortFiles::Allow));
  // The count stays as the header claims it, so a viewer can walk over all four rows and meets
  // empty cells where data is missing.
  EXPECT_EQ(f.RowCount(), 4);
  EXPECT_EQ(f.GetDataAsText(0, 3), "w3");
  EXPECT_EQ(f.GetDataAsInt(1, 0), 0);  // row 0 of the ints was 0 anyway
  EXPECT_EQ(f.GetDataAsInt(1, 1), 0);  // a cell cut in half reads as 0, not 10
  EXPECT_EQ(f.GetDataAsInt(1, 3), 0);
  EXPECT_EQ(f.GetDataAsDouble(3, 3), 0.0);
  EXPECT_EQ(f.GetDataVisible(2, 3), "0.00000");
  // The 5s show that cells missing from the file are set to 0 and not left alone.
  std::vector<int32_t> col(4, 5);
  ASSERT_TRUE(f.GetColumnAsInt(1, col));
  EXPECT_EQ(col, (std::vector<int32_t>{0, 0, 0, 0}));
  EXPECT_TRUE(f.ExportToExcel(dir.file("tr.csv")));
}

TEST(FGStreamData, BrokenFilesAreRejected) {
  TempDir dir;
  const std::string good = dir.file("good.bin");
  MakeSample(good, 2);
  const std::string bytes = ReadFile(good);
  const std::string bad = dir.file("bad.bin");
  // A refused open must leave the object as if no file had been given: no counts and no readable
  // cells. Each call overwrites the same file, and its f is gone before the next call writes.
  auto rejects = [&](const std::string& content, const char* what) {
    WriteFile(bad, content);
    TFGStreamData f;
    EXPECT_FALSE(f.OpenDataFile(bad, true)) << what;
    EXPECT_FALSE(f.IsOpen()) << what;
    EXPECT_EQ(f.ColCount(), 0) << what;
    EXPECT_EQ(f.RowCount(), 0) << what;
    EXPECT_EQ(f.GetDataAsText(0, 0), "") << what;
  };
  // Changes one number in a copy of the good file, so each case breaks a single rule. Offset 0 is
  // the column count, 4 the row count, and 12 + 139 * k + 1 the width of column k.
  auto patched = [&](size_t off, int32_t v) {
    std::string b = bytes;
    std::memcpy(b.data() + off, &v, 4);
    return b;
  };
  rejects("", "empty");
  rejects(bytes.substr(0, 11), "header cut short");
  rejects(bytes.substr(0, 12 + 139 * 2 + 50), "descriptors cut short");
  rejects(patched(0, -1), "negative column count");
  // A million descriptors would take 139 million bytes, so the size of the file is enough to
  // refuse the claim.
  rejects(patched(0, 1000000), "column count beyond the file");
  rejects(patched(4, -5), "negative row count");
  rejects(patched(12 + 1, 5000), "text wider than 4096");
  // The width must agree with the type; a wrong one would move the cells that come after it.
  rejects(patched(12 + 139 + 1, 8), "int of width 8");
  {
    std::string b = bytes;
    b[12 + 139] = 9;  // no such column type
    rejects(b, "unknown type");
    b = bytes;
    // Offset 9 in a descriptor is the length byte of the name, after type, width and reserved
    // bytes.
    b[12 + 9] = 65;  // name longer than 64
    rejects(b, "name length");
  }
  {
    std::string b = bytes;
    // 2000000000 cells of 4096 bytes come to about 8.2E12 bytes.
    int32_t h[3] = {1, 2000000000, 4096};  // fixed cells, absurd extent still fits int64
    std::memcpy(b.data(), h, 12);
    TFGStreamData f;
    WriteFile(bad, b);
    EXPECT_FALSE(f.OpenDataFile(bad, true));  // claims far more than it holds
    // Opened for viewing, its missing cells read as empty.
    EXPECT_TRUE(f.OpenDataFile(bad, true, nullptr, TFGStreamData::ShortFiles::Allow));
    // This is the last row the header claims, far beyond the real end of the file.
    EXPECT_EQ(f.GetDataAsText(0, 1999999999), "");
    // 2E9 * 2E9 * 4096 is about 1.6E22, while int64 ends near 9.2E18, so this extent cannot be
    // computed without overflow.
    int32_t h2[3] = {2000000000, 2000000000, 4096};
    std::memcpy(b.data(), h2, 12);
    rejects(b, "extent beyond any file");
    int32_t h3[3] = {1, 1, 5000};
    std::memcpy(b.data(), h3, 12);
    rejects(b, "fixed cells wider than 4096");
  }
  rejects("Vardexv3 this is a corpus file, not a table", "other format");
  // The fixed seed gives the same 200 contents on each run, so a failure can be repeated. Sizes go
  // from 0 to 1999 bytes.
  std::mt19937 rng(12345);
  for (int i = 0; i < 200; ++i) {
    std::string random(static_cast<size_t>(rng() % 2000), '\0');
    for (auto& c : random) c = static_cast<char>(rng());
    WriteFile(bad, random);
    TFGStreamData f;
    if (f.OpenDataFile(bad, true)) {
      // Whatever opens must read safely.
      for (int c = -1; c <= f.ColCount(); ++c)
        for (int r = -1; r < 3; ++r) (void)f.GetDataVisible(c, r);
    }
  }
  TFGStreamData f;
  EXPECT_FALSE(f.OpenDataFile(dir.file("missing.bin"), true));
  EXPECT_FALSE(f.OpenDataFile(dir.path().string(), true));  // a folder
}

// Every refusal is one sentence naming the file and what is wrong with it,
// and the claims of a header are checked against the size before any read.
TEST(FGStreamData, RefusalsNameTheFileAndTheDamage) {
  TempDir dir;
  const std::string good = dir.file("good.bin");
  MakeSample(good, 3);
  const std::string bytes = ReadFile(good);
  const size_t d = 12 + 4 * 139;
  const std::string bad = dir.file("bad.bin");
  auto patched = [&](size_t off, int32_t v) {
    std::string b = bytes;
    std::memcpy(b.data() + off, &v, 4);
    return b;
  };
  // The expected error is the path, a blank and the message. Rows held are the cell bytes divided
  // by 24: one byte short of 72 gives 2 rows, and 75 bytes give 3 rows and 3 bytes more.
  struct Case {
    std::string content;
    std::string message;  // after "<file> "
  };
  const Case cases[] = {
      {"", "is empty"},
      {bytes.substr(0, 7), "is not a column data file: it holds 7 bytes, less than a header"},
      {bytes.substr(0, 12 + 139 + 5), "is damaged: its header claims 4 columns, it holds the descriptors of 1"},
      {bytes.substr(0, d + 10), "is damaged: its header claims 3 rows, it holds 0"},
      {bytes.substr(0, bytes.size() - 1), "is damaged: its header claims 3 rows, it holds 2"},
      {bytes + "xyz", "is damaged: its header claims 3 rows, it holds 3 and 3 bytes more"},
      {patched(4, 2000000000), "is damaged: its header claims 2000000000 rows, it holds 3"},
      {patched(4, 2), "is damaged: its header claims 2 rows, it holds 3"},
      {patched(4, -1), "is not a column data file: its header claims -1 rows"},
      {patched(0, -3), "is not a column data file: its header claims -3 columns"},
      {patched(0, 0), "is not a column data file: its header claims 3 rows but no columns"},
      {patched(8, 5000), "is not a column data file: its header claims cells of 5000 bytes"},
      {patched(12 + 1, 5000), "is not a column data file: column 1 is a text column of width 5000"},
      {std::string(12, '\0') + "tail", "is damaged: its header claims 0 columns of no bytes, but 4 bytes follow"},
  };
  for (const Case& c : cases) {
    WriteFile(bad, c.content);
    TFGStreamData f;
    std::string error;
    EXPECT_FALSE(f.OpenDataFile(bad, true, &error)) << c.message;
    EXPECT_EQ(error, bad + " " + c.message);
    EXPECT_FALSE(f.IsOpen());
  }
  TFGStreamData f;
  std::string error;
  EXPECT_FALSE(f.OpenDataFile(dir.file("none.bin"), true, &error));
  EXPECT_EQ(error, dir.file("none.bin") + " does not exist");
  EXPECT_FALSE(f.OpenDataFile(dir.path().string(), true, &error));
  EXPECT_EQ(error, dir.path().string() + " is a folder, not a column data file");
  // The object that was refused twice opens a good file, so a failed open needs no cleaning up by
  // the caller.
  ASSERT_TRUE(f.OpenDataFile(good, true, &error));
}

TEST(FGStreamData, LifecycleAndSharing) {
  TempDir dir;
  const std::string name = dir.file("l.bin");
  TFGStreamData w;
  EXPECT_FALSE(w.ColumnAdd(fgcInt, 0, "X", "X"));  // no file
  EXPECT_FALSE(w.WriteData(0, 0, int32_t{1}));
  EXPECT_FALSE(w.ExportToExcel(dir.file("x.csv")));
  EXPECT_FALSE(w.CreateNewDataFile(name, -1, 1, 0));
  // Missing folders are not created on the way.
  EXPECT_FALSE(w.CreateNewDataFile(dir.file("no/such/folder.bin"), 1, 1, 0));
  ASSERT_TRUE(w.CreateNewDataFile(name, 1, 2, 0));
  EXPECT_FALSE(w.ColumnAdd(fgcText, 4097, "T", "T"));
  EXPECT_FALSE(w.ColumnAdd(fgcText, -1, "T", "T"));
  const std::string longName(70, 'n'), longCapt(80, 'c');
  // Names and captions that are too long are cut to 64 bytes and the column is still added,
  // whereas the widths 4097 and -1 above refuse it.
  ASSERT_TRUE(w.ColumnAdd(fgcText, 4096, longName, longCapt));
  EXPECT_FALSE(w.ColumnAdd(fgcInt, 0, "Extra", "Extra"));  // more than ColCount
  EXPECT_EQ(w.ColumnGetName(0), longName.substr(0, 64));
  EXPECT_EQ(w.ColumnGetCapt(0), longCapt.substr(0, 64));
  ASSERT_TRUE(w.WriteData(0, 1, std::string(5000, 'x')));
  // The file is held exclusively while it is being created.
  TFGStreamData r;
  EXPECT_FALSE(r.OpenDataFile(name, true));
  w.CloseDataFile();
  EXPECT_EQ(w.ColCount(), 0);
  ASSERT_TRUE(r.OpenDataFile(name, true));
  EXPECT_EQ(r.GetDataAsText(0, 1), std::string(4096, 'x'));
  EXPECT_EQ(r.GetDataAsText(0, 0), "");
  // Readers and writers opened on an existing file share it.
  TFGStreamData rw;
  ASSERT_TRUE(rw.OpenDataFile(name, false));
  EXPECT_TRUE(rw.WriteData(0, 0, "shared"));
  // r was opened before this write and sees it without reopening, so its cells are not a snapshot
  // from the time of opening.
  EXPECT_EQ(r.GetDataAsText(0, 0), "shared");
  // But it cannot be created anew while they hold it.
  TFGStreamData again;
  EXPECT_FALSE(again.CreateNewDataFile(name, 1, 1, 0));
  // Reader and writer both have to let go before the name can be created anew.
  r.CloseDataFile();
  rw.CloseDataFile();
  EXPECT_TRUE(again.CreateNewDataFile(name, 1, 1, 0));
}

}  // namespace
}  // namespace vardex

namespace vardex {
namespace {

TEST(FGStreamData, WholeNumericColumns) {
  test::TempDir dir;
  // A column is one block in layout 0 but spread over the rows in layout -1, so the whole-column
  // calls are checked on both.
  for (int recSize : {0, -1}) {
    const std::string name = dir.file(Tag("col", -recSize) + ".bin");
    const std::vector<int32_t> ints{5, -6, 7, 8};
    const std::vector<float> floats{0.5f, 1.5f, 2.5f, 3.5f};
    const std::vector<double> doubles{0.25, 1.25, 2.25, 3.25};
    {
      TFGStreamData f;
      ASSERT_TRUE(f.CreateNewDataFile(name, 3, 4, recSize));
      ASSERT_TRUE(f.ColumnAdd(fgcInt, 0, "I", "I"));
      ASSERT_TRUE(f.ColumnAdd(fgcFloat, 0, "F", "F"));
      ASSERT_TRUE(f.ColumnAdd(fgcDouble, 0, "D", "D"));
      ASSERT_TRUE(f.WriteColumnInt(0, 0, ints.data(), ints.size()));
      // Three values from row 1 on fill rows 1 to 3. Row 0 stays unwritten and must read as 0,
      // which is why fl starts with 9s.
      ASSERT_TRUE(f.WriteColumnFloat(1, 1, floats.data(), 3));
      ASSERT_TRUE(f.WriteColumnDouble(2, 0, doubles.data(), doubles.size()));
      // The call is refused as a whole: row 3 still reads 3.25 at the end, while writing just the
      // part that fits would have left 2.25 there.
      EXPECT_FALSE(f.WriteColumnDouble(2, 1, doubles.data(), doubles.size()));  // past the last row
      EXPECT_FALSE(f.WriteColumnDouble(1, 0, doubles.data(), 1));               // wrong type
      EXPECT_FALSE(f.WriteColumnInt(0, -1, ints.data(), 1));
    }
    TFGStreamData f;
    ASSERT_TRUE(f.OpenDataFile(name, true)) << recSize;
    std::vector<int32_t> i(4);
    std::vector<float> fl(4, 9.f);
    // The vector's size sets how many rows are read from row 0 on, so two places receive 0.25 and
    // 1.25 of the four values.
    std::vector<double> d(2);
    ASSERT_TRUE(f.GetColumnAsInt(0, i));
    ASSERT_TRUE(f.GetColumnAsFloat(1, fl));
    ASSERT_TRUE(f.GetColumnAsDouble(2, d));
    EXPECT_EQ(i, ints);
    EXPECT_EQ(fl, (std::vector<float>{0.f, 0.5f, 1.5f, 2.5f}));
    EXPECT_EQ(d, (std::vector<double>{0.25, 1.25}));
    EXPECT_FALSE(f.GetColumnAsDouble(1, d));
    EXPECT_EQ(f.GetDataAsDouble(2, 3), 3.25);
  }
}

TEST(FGStreamData, WholeTextColumnGivesTheBytesOfCellWrites) {
  TempDir dir;
  const std::vector<std::string> texts = {"abcd", "toolongtext", "", "ab"};
  // Pass 0 writes the texts cell by cell and pass 1 with a single call, both to rows 1 to 4. The
  // two files must be equal byte for byte, including the cut of "toolongtext" to "tool" and the
  // padding of shorter texts.
  for (int pass = 0; pass < 2; ++pass) {
    TFGStreamData fg;
    ASSERT_TRUE(fg.CreateNewDataFile(dir.file(pass ? "column.bin" : "cells.bin"), 2, 5));
    ASSERT_TRUE(fg.ColumnAdd(fgcInt, 4, "Col_N", "N"));
    ASSERT_TRUE(fg.ColumnAdd(fgcText, 4, "Col_Word", "Word"));
    if (pass) {
      ASSERT_TRUE(fg.WriteColumnText(1, 1, texts));
    } else {
      for (size_t i = 0; i < texts.size(); ++i) ASSERT_TRUE(fg.WriteText(1, 1 + static_cast<int>(i), texts[i]));
    }
    EXPECT_FALSE(fg.WriteColumnText(0, 0, texts));  // not a text column
    EXPECT_FALSE(fg.WriteColumnText(1, 2, texts));  // beyond the last row
    fg.CloseDataFile();
  }
  EXPECT_EQ(ReadFile(dir.file("column.bin")), ReadFile(dir.file("cells.bin")));
  TFGStreamData fg;
  ASSERT_TRUE(fg.OpenDataFile(dir.file("column.bin"), true));
  EXPECT_EQ(fg.GetDataAsText(1, 1), "abcd");
  EXPECT_EQ(fg.GetDataAsText(1, 2), "tool");
  EXPECT_EQ(fg.GetDataAsText(1, 3), "");
}

}  // namespace
}  // namespace vardex
