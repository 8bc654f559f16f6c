// TDBFTable on small tables written by shapelib: columns read as raw text,
// numbers and texts written in place (read back by shapelib too), invalid
// tables and refused writes that change nothing.
#include "results/dbf_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>

#include "platform/codepage.h"
#include "results/map_fixtures.h"
#include "test_support.h"

namespace vardex {
namespace {

using test::DbfField;

std::string W(const char* utf8) { return Utf8ToCp1251(utf8); }

class DbfTable : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(
        test::WriteDbf(file,
                       {{"ID", 'N', 4, 0},
                        {"NAME", 'C', 12, 0},
                        {"DAY", 'D', 8, 0},
                        {"OK", 'L', 1, 0},
                        {"VALUE", 'N', 8, 2},
                        {"NOTE", 'M', 10, 0}},
                       {{"1", W("Москва"), "20240105", "T", "7", ""}, {"2", "Kazan", "20231231", "F", "3.5", ""}}));
    original = test::ReadFile(file);
  }
  test::TempDir dir;
  std::string file = dir.file("t.dbf");
  std::string original;
};

TEST_F(DbfTable, ReadsHeaderFieldsAndRawColumns) {
  TDBFTable t(file);
  ASSERT_TRUE(t.Valid());
  EXPECT_EQ(t.FileName(), file);
  EXPECT_EQ(t.FieldsCount(), 6);
  EXPECT_EQ(t.RecordCount(), 2);
  EXPECT_EQ(t.FieldName(1), "NAME");
  EXPECT_EQ(t.Field(4).fType, 'N');
  EXPECT_EQ(t.Field(4).fLength, 8);
  EXPECT_EQ(t.Field(4).fDec, 2);
  EXPECT_EQ(t.Header().FullHeadSize, 33 + 32 * 6);

  std::vector<std::string> col{"stale"};
  ASSERT_TRUE(t.GetColumnAsText(1, col));  // padding kept, 8-bit text as stored
  EXPECT_EQ(col, (std::vector<std::string>{W("Москва") + std::string(6, ' '), "Kazan       "}));
  ASSERT_TRUE(t.GetColumnAsText(0, col));
  EXPECT_EQ(col, (std::vector<std::string>{"   1", "   2"}));
  ASSERT_TRUE(t.GetColumnAsText(4, col));
  EXPECT_EQ(col, (std::vector<std::string>{"    7.00", "    3.50"}));
  ASSERT_TRUE(t.GetColumnAsText(2, col));
  EXPECT_EQ(col[1], "20231231");
  ASSERT_TRUE(t.GetColumnAsText(3, col));
  EXPECT_EQ(col, (std::vector<std::string>{"T", "F"}));
  // A memo field is accepted by the table but not read; neither is a column
  // outside it. The list is cleared either way.
  for (int bad : {5, 6, -1}) {
    col = {"stale"};
    EXPECT_FALSE(t.GetColumnAsText(bad, col)) << bad;
    EXPECT_TRUE(col.empty()) << bad;
  }
}

TEST_F(DbfTable, InvalidTablesHaveNoFields) {
  struct Case {
    const char* what;
    std::string bytes;  // empty: no file at all
  };
  std::string badSignature = original, badType = original, fieldTooWide = original;
  badSignature[0] = '\x30';             // a Visual FoxPro table
  badType[32 + 11] = 'I';               // first field an integer of another dBASE
  fieldTooWide[32 + 32 + 16] = '\x60';  // NAME reaches beyond the record
  const Case cases[] = {{"missing", ""},
                        {"short header", original.substr(0, 20)},
                        {"signature", badSignature},
                        {"field type", badType},
                        {"field width", fieldTooWide}};
  for (const Case& c : cases) {
    const std::string f = dir.file(std::string("bad_") + std::to_string(&c - cases) + ".dbf");
    if (!c.bytes.empty()) test::WriteFile(f, c.bytes);
    TDBFTable t(f);
    EXPECT_FALSE(t.Valid()) << c.what;
    EXPECT_EQ(t.FieldsCount(), 0) << c.what;
    EXPECT_EQ(t.RecordCount(), 0) << c.what;
    std::vector<std::string> col;
    EXPECT_FALSE(t.GetColumnAsText(0, col)) << c.what;
    EXPECT_FALSE(t.SetDataAsNumeric(0, 0, 1)) << c.what;
    EXPECT_FALSE(t.SetDataAsText(0, 0, "x")) << c.what;
    if (!c.bytes.empty()) EXPECT_EQ(test::ReadFile(f), c.bytes) << c.what;
  }
}

// The record count is the header's claim: a count far beyond the file is
// refused as a table cut short, with no memory reserved for it.
TEST_F(DbfTable, ARecordCountBeyondTheFileIsRefusedAsCutShort) {
  for (int32_t claimed : {3, 0x7fffffff}) {
    std::string bytes = original;
    std::memcpy(bytes.data() + 4, &claimed, sizeof claimed);
    const std::string f = dir.file("claims_" + std::to_string(claimed) + ".dbf");
    test::WriteFile(f, bytes);
    TDBFTable t(f, true);
    ASSERT_TRUE(t.Valid());
    EXPECT_EQ(t.RecordCount(), claimed);
    std::vector<std::string> col{"stale"};
    EXPECT_FALSE(t.GetColumnAsText(1, col)) << claimed;
    EXPECT_TRUE(col.empty());
  }
}

TEST(DbfTableNumbers, FormattedCutAndPaddedLikeDBase) {
  struct Case {
    char type;
    int width, decimals;
    double value;
    const char* stored;  // nullptr: refused, field unchanged
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {'N', 8, 2, 12.5, "   12.50"},  // twelve and a half, two decimals
      {'N', 8, 0, 12.5, "      13"},  // no decimals: the rounded integer
      {'N', 8, 0, -2.5, "      -3"},  // rounded half away from zero
      {'N', 10, 4, 0.000049, "    0.0000"},
      {'F', 9, 3, -1.0006, "   -1.001"},
      {'N', 5, 3, 12.3456, "12.34"},  // decimals cut to the width
      {'C', 6, 0, 7, "     7"},       // a text field takes numbers too
      {'N', 4, 0, 12345, nullptr},    // the integer digits do not fit
      {'N', 6, 2, 1e300, nullptr},
      {'N', 8, 2, nan, nullptr},
  };
  test::TempDir dir;
  const std::string file = dir.file("n.dbf");
  std::vector<DbfField> fields;
  std::vector<std::string> row;
  for (const Case& c : cases) {
    fields.push_back({"F" + std::to_string(fields.size()), c.type, c.width, c.decimals});
    row.push_back(c.type == 'C' ? "old" : "1");
  }
  ASSERT_TRUE(test::WriteDbf(file, fields, {row, row}));
  const std::string before = test::ReadFile(file);
  std::vector<std::string> untouched(fields.size());
  {
    TDBFTable t(file);
    ASSERT_TRUE(t.Valid());
    for (size_t i = 0; i < fields.size(); ++i) {
      std::vector<std::string> col;
      ASSERT_TRUE(t.GetColumnAsText(static_cast<int>(i), col));
      untouched[i] = col[1];
      const Case& c = cases[i];
      EXPECT_EQ(t.SetDataAsNumeric(static_cast<int>(i), 1, c.value), c.stored != nullptr) << i;
    }
  }
  TDBFTable t(file, true);
  for (size_t i = 0; i < fields.size(); ++i) {
    std::vector<std::string> col;
    ASSERT_TRUE(t.GetColumnAsText(static_cast<int>(i), col));
    EXPECT_EQ(col[1], cases[i].stored ? cases[i].stored : untouched[i]) << i;
    EXPECT_EQ(col[0], untouched[i]) << i;  // the other record keeps its value
  }
  // shapelib, which knows nothing of this class, reads the written numbers.
  EXPECT_EQ(test::ReadDbfCell(file, 1, 0), "12.50");
  EXPECT_EQ(test::ReadDbfCell(file, 1, 4), "-1.001");
  EXPECT_EQ(test::ReadFile(file).size(), before.size());
  EXPECT_EQ(test::DbfRecordCount(file), 2);
}

TEST_F(DbfTable, WritesTextsAsWindows1251AndRefusesUnsuitableWrites) {
  {
    TDBFTable t(file);
    ASSERT_TRUE(t.Valid());
    EXPECT_TRUE(t.SetDataAsText(1, 0, "Екатеринбург-Сити"));  // UTF-8 in, cut to 12 bytes
    EXPECT_TRUE(t.SetDataAsText(1, 1, "Уфа"));
    EXPECT_TRUE(t.SetDataAsText(2, 1, "20250101"));
    EXPECT_TRUE(t.SetDataAsText(3, 1, "T"));
    // Types that do not fit, and cells outside the table.
    EXPECT_FALSE(t.SetDataAsText(0, 0, "12"));         // N
    EXPECT_FALSE(t.SetDataAsText(5, 0, "memo"));       // M
    EXPECT_FALSE(t.SetDataAsNumeric(2, 0, 20240101));  // D
    EXPECT_FALSE(t.SetDataAsNumeric(3, 0, 1));         // L
    for (auto [col, row] : {std::pair{-1, 0}, {6, 0}, {1, -1}, {1, 2}}) {
      EXPECT_FALSE(t.SetDataAsText(col, row, "x")) << col << "," << row;
      EXPECT_FALSE(t.SetDataAsNumeric(col, row, 1)) << col << "," << row;
    }
  }
  {
    TDBFTable readOnly(file, true);
    ASSERT_TRUE(readOnly.Valid());
    EXPECT_FALSE(readOnly.SetDataAsText(1, 0, "x"));
    EXPECT_FALSE(readOnly.SetDataAsNumeric(4, 0, 1));
  }
  TDBFTable t(file, true);
  std::vector<std::string> col;
  ASSERT_TRUE(t.GetColumnAsText(1, col));
  EXPECT_EQ(col, (std::vector<std::string>{W("Екатеринбург"), std::string(9, ' ') + W("Уфа")}));
  EXPECT_EQ(test::ReadDbfCell(file, 1, 1), W("Уфа"));
  EXPECT_EQ(test::ReadDbfCell(file, 1, 2), "20250101");
  EXPECT_EQ(test::ReadDbfCell(file, 1, 3), "T");
  EXPECT_EQ(test::ReadDbfCell(file, 0, 0), "1");  // refused writes changed nothing
  EXPECT_EQ(test::ReadDbfCell(file, 0, 4), "7.00");
  EXPECT_EQ(test::ReadFile(file).size(), original.size());
  // Only the three written cells differ from the original bytes.
  const std::string now = test::ReadFile(file);
  int changed = 0;
  for (size_t i = 0; i < now.size(); ++i) changed += now[i] != original[i];
  EXPECT_LE(changed, 12 + 12 + 8 + 1);
  EXPECT_EQ(now.substr(0, t.Header().FullHeadSize), original.substr(0, t.Header().FullHeadSize));
}

}  // namespace
}  // namespace vardex
