// The fixed-topic table of ISLDA: built from a word map, exchanged as CSV,
// searched, and read into the engine's records.
#include <gtest/gtest.h>

#include <cstring>

#include "column_data_damage.h"
#include "corpus/fg_stream_data.h"
#include "corpus/word_id.h"
#include "models/fixed_topics.h"
#include "test_support.h"

namespace vardex {
namespace {

// Builds fixed-topic tables in a temporary folder and reads them back to check their contents,
// either as plain rows or as the records the Gibbs engine takes. WordMap supplies the word lists;
// a word's index there is its position in the list, and repeated words are kept. ReadTable turns a
// table file into rows that compare with ==, so two tables can be checked in one expectation. CSV
// text goes through the import into a table before records are read from it, and the later tests
// feed in missing or damaged files and search the word map directly.
std::vector<TWordAndFreq> WordMap(const std::vector<std::string>& words) {
  std::vector<TWordAndFreq> wm;
  for (const auto& w : words) wm.push_back(MakeWordAndFreq(WordId(w), 1, w));
  return wm;
}

struct Row {
  std::string word;
  std::array<int32_t, 5> v;
  bool operator==(const Row&) const = default;
};
// A function that returns a value cannot use ASSERT_TRUE, so a failed open is recorded as a test
// failure and the loop still runs over whatever RowCount gives.
std::vector<Row> ReadTable(const std::string& file) {
  TFGStreamData fg;
  EXPECT_TRUE(fg.OpenDataFile(file, true));
  std::vector<Row> rows;
  for (int r = 0; r < fg.RowCount(); ++r) {
    Row row{fg.GetDataAsText(0, r), {}};
    // Column 0 holds the word, so value c sits in column c + 1.
    for (int c = 0; c < 5; ++c) row.v[static_cast<size_t>(c)] = fg.GetDataAsInt(c + 1, r);
    rows.push_back(row);
  }
  return rows;
}

TEST(FixedTopicTable, EmptyTableHasOneZeroRowPerWordInWordMapOrder) {
  test::TempDir dir;
  const std::string table = dir.file("islda.bin");
  // "b" before "a" shows that the rows are not sorted, and the Cyrillic word that text outside
  // ASCII survives the table.
  ASSERT_TRUE(CreateEmptyFixedTopicTable(table, WordMap({"b", "a", "слово"})));
  TFGStreamData fg;
  ASSERT_TRUE(fg.OpenDataFile(table, true));
  ASSERT_EQ(fg.ColCount(), 6);
  EXPECT_EQ(fg.ColumnGetType(0), fgcText);
  EXPECT_EQ(fg.ColumnGetSize(0), 60);
  EXPECT_EQ(fg.ColumnGetName(0), "Col_Word");
  EXPECT_EQ(fg.ColumnGetCapt(0), "Word");
  for (int c = 1; c <= 5; ++c) {
    EXPECT_EQ(fg.ColumnGetType(c), fgcInt);
    EXPECT_EQ(fg.ColumnGetName(c), "Col_Topic" + std::to_string(c));
    EXPECT_EQ(fg.ColumnGetCapt(c), "Topic" + std::to_string(c));
  }
  // The empty braces zero all five values of a row.
  EXPECT_EQ(ReadTable(table), (std::vector<Row>{{"b", {}}, {"a", {}}, {"слово", {}}}));
}

TEST(FixedTopicTable, ExportThenImportReproducesTheTable) {
  test::TempDir dir;
  const std::string table = dir.file("islda.bin");
  ASSERT_TRUE(CreateEmptyFixedTopicTable(table, WordMap({"alpha", "beta", "gamma"})));
  {
    // The inner scope closes this writer before ReadTable and the export open the same file.
    TFGStreamData fg;
    ASSERT_TRUE(fg.OpenDataFile(table, false));
    // The arguments are column, row, value: this puts 1 into Topic 2 of "beta", as the CSV below
    // shows.
    fg.WriteInt(2, 1, 1);
    fg.WriteInt(5, 2, 3);
    fg.WriteInt(1, 0, -4);
  }
  const std::vector<Row> before = ReadTable(table);
  std::string error;
  ASSERT_TRUE(ExportFixedTopicCsv(table, dir.file("fix.csv"), error)) << error;
  // Every field is quoted and followed by a semicolon, the last one too, and lines end in CR LF.
  // The header has "Topic 1" with a space, unlike the column caption "Topic1".
  EXPECT_EQ(test::ReadFile(dir.file("fix.csv")),
            "\"Word\";\"Topic 1\";\"Topic 2\";\"Topic 3\";\"Topic 4\";\"Topic 5\";\r\n"
            "\"alpha\";\"-4\";\"0\";\"0\";\"0\";\"0\";\r\n"
            "\"beta\";\"0\";\"1\";\"0\";\"0\";\"0\";\r\n"
            "\"gamma\";\"0\";\"0\";\"0\";\"0\";\"3\";\r\n");
  const TFixedTopicImport r = ImportFixedTopicCsv(dir.file("fix.csv"), dir.file("again.bin"));
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.rows, 3);
  EXPECT_EQ(ReadTable(dir.file("again.bin")), before);
  // Stronger than comparing rows: the header and column descriptions must match byte for byte too.
  EXPECT_EQ(test::ReadFile(dir.file("again.bin")), test::ReadFile(table));
}

TEST(FixedTopicTable, ImportStopsAtABadLineKeepingTheRowsBeforeIt) {
  test::TempDir dir;
  const struct {
    const char* name;
    std::string csv;
    int rows, badLine;
  } cases[] = {
      {"letter in a value", "h\nw1 1 0 0 0 0\nw2;x;0;0;0;0\nw3 1 1 1 1 1\n", 1, 3},
      {"too few values", "h\r\nw1 1 0 0 0 0\r\nw2 1 2 3 4 5\r\nw3 1 2\r\n", 2, 4},
      {"no line after the header", "\"Word\";\n", 0, 0},
      // Blank lines are skipped; extra fields ignored; tabs separate too.
      {"blank lines", "h\n\nw1\t2\t0\t0\t0\t0\t9\n  \nw2 0 0 0 0 1\n", 2, 0},
  };
  for (const auto& c : cases) {
    test::WriteFile(dir.file("in.csv"), c.csv);
    const TFixedTopicImport r = ImportFixedTopicCsv(dir.file("in.csv"), dir.file("t.bin"));
    EXPECT_EQ(r.ok, c.badLine == 0) << c.name;
    EXPECT_EQ(r.rows, c.rows) << c.name;
    EXPECT_EQ(r.badLine, c.badLine) << c.name;
    if (c.badLine) {
      EXPECT_NE(r.error.find("Line " + std::to_string(c.badLine) + " "), std::string::npos) << r.error;
    }
    // The table is written even when the import fails, and holds just the rows before the bad
    // line.
    EXPECT_EQ(ReadTable(dir.file("t.bin")).size(), static_cast<size_t>(c.rows)) << c.name;
  }
  // Reads what the last case left behind: the sixth value, 9, was dropped.
  EXPECT_EQ(ReadTable(dir.file("t.bin"))[0], (Row{"w1", {2, 0, 0, 0, 0}}));
}

TEST(FixedTopicTable, RecordsOfRowsWithValuesForWordsOfTheWordMap) {
  test::TempDir dir;
  test::WriteFile(dir.file("in.csv"),
                  "h\n"
                  "gamma 0 0 0 0 0\n"    // nothing fixed: no record
                  "beta 2 0 0 0 5\n"     // topics 1 and 4 (values minus 1), the rest -1
                  "unknown 1 0 0 0 0\n"  // not in the word map: skipped
                  "alpha 0 1 0 0 0\n");
  ASSERT_TRUE(ImportFixedTopicCsv(dir.file("in.csv"), dir.file("t.bin")).ok);
  std::vector<TGibbsFixedTopic> records;
  int skipped = 0;
  // "beta" is in the word map at 1 and 3; its record must carry the first index. Records follow
  // the order of the table, so "beta" precedes "alpha".
  ASSERT_TRUE(ReadFixedTopicRecords(dir.file("t.bin"), WordMap({"alpha", "beta", "gamma", "beta"}), records, &skipped));
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].word, 1);
  EXPECT_EQ(std::vector<int32_t>(records[0].topics, records[0].topics + 5), (std::vector<int32_t>{1, -1, -1, -1, 4}));
  EXPECT_EQ(records[1].word, 0);
  EXPECT_EQ(std::vector<int32_t>(records[1].topics, records[1].topics + 5), (std::vector<int32_t>{-1, 0, -1, -1, -1}));
  // Only "unknown" counts as skipped, not the all-zero row of "gamma".
  EXPECT_EQ(skipped, 1);
  EXPECT_FALSE(ReadFixedTopicRecords(dir.file("none.bin"), WordMap({"alpha"}), records));
  // A failed read also empties the records left by the call before.
  EXPECT_TRUE(records.empty());
}

// A table cut short (or claiming rows it does not hold) is damaged: no
// records, and no memory sized by its claim.
TEST(FixedTopicTable, ACutShortTableGivesNoRecords) {
  test::TempDir dir;
  test::WriteFile(dir.file("in.csv"), "h\nbeta 2 0 0 0 5\nalpha 0 1 0 0 0\n");
  ASSERT_TRUE(ImportFixedTopicCsv(dir.file("in.csv"), dir.file("t.bin")).ok);
  std::vector<TGibbsFixedTopic> records;
  // The whole table reads well first, so the refusals below come from the damage, and the first of
  // them finds two old records to clear.
  ASSERT_TRUE(ReadFixedTopicRecords(dir.file("t.bin"), WordMap({"alpha", "beta"}), records));
  ASSERT_EQ(records.size(), 2u);
  std::vector<std::string> bad = test::CutShortCopies(dir.file("t.bin"));
  // Six columns without cells (no type) claiming 2^31 - 1 rows over 846 bytes.
  std::string noCells(12 + 6 * 139, '\0');
  const int32_t head[3] = {6, 0x7fffffff, 0};
  // The three integers fill the first 12 bytes; the other 834 stay zero.
  std::memcpy(noCells.data(), head, sizeof head);
  test::WriteFile(dir.file("no_cells.bin"), noCells);
  bad.push_back(dir.file("no_cells.bin"));
  for (const std::string& f : bad) {
    EXPECT_FALSE(ReadFixedTopicRecords(f, WordMap({"alpha", "beta"}), records)) << f;
    EXPECT_TRUE(records.empty()) << f;
  }
}

TEST(FixedTopicTable, SearchFindsTheFirstEntryOfTheWord) {
  const auto wm = WordMap({"no-such", "beta", "alpha", "beta"});
  EXPECT_EQ(FindModelWord(wm, "beta"), 1);
  EXPECT_EQ(FindModelWord(wm, "alpha"), 2);
  // "no" is only the beginning of "no-such", so a match must cover the whole word.
  EXPECT_EQ(FindModelWord(wm, "no"), -1);
}

}  // namespace
}  // namespace vardex
