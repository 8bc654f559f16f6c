// vardex-cli table info / table export on small files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "corpus/fg_stream_data.h"
#include "run_cli.h"
#include "test_support.h"

namespace vardex {
namespace {

// The commands under the Russian regional format (a decimal comma).
test::CliResult RunCli(const std::vector<std::string>& args) { return test::RunCliIn("ru_RU", args); }

// Writes a table of one text and one number column with two rows through the library, then lets
// the commands read it from disk. The writing object is local to SetUp, so it is gone before any
// command starts.
class TableCommand : public ::testing::Test {
protected:
  void SetUp() override {
    if (!std::filesystem::exists(std::string(VARDEX_BIN_DIR) + "/vardex-cli"))
      GTEST_SKIP() << "vardex-cli is not built";
    TFGStreamData f;
    ASSERT_TRUE(f.CreateNewDataFile(m_table, 2, 2, 0));
    ASSERT_TRUE(f.ColumnAdd(fgcText, 12, "Col_Word", "\xD1\xEB\xEE\xE2\xEE"));  // "Слово" in Windows-1251
    ASSERT_TRUE(f.ColumnAdd(fgcDouble, 0, "Col_Topic1", "Topic 1"));
    // The arguments are column, row and value. The semicolon and quotes in this text are the
    // characters that would break a semicolon-separated export.
    ASSERT_TRUE(f.WriteData(0, 0, "a;\"b\""));
    ASSERT_TRUE(f.WriteData(1, 0, 0.5));
    ASSERT_TRUE(f.WriteData(0, 1, "c"));
    ASSERT_TRUE(f.WriteData(1, 1, 1234.5));
  }
  // Declared before m_table, whose initialiser needs it.
  test::TempDir m_dir;
  std::string m_table = m_dir.file("t.bin");
};

TEST_F(TableCommand, InfoListsColumnsAndRows) {
  test::CliResult r = RunCli({"table", "info", m_table});
  ASSERT_EQ(r.exit_code, 0) << r.all();
  EXPECT_NE(r.all().find("Columns: 2"), std::string::npos) << r.all();
  EXPECT_NE(r.all().find("Rows: 2"), std::string::npos) << r.all();
  // The caption is stored in Windows-1251 but printed in UTF-8.
  EXPECT_NE(r.all().find("text    12     Col_Word / Слово"), std::string::npos) << r.all();
  // The width is 8 although the column was added with 0: a double has a fixed size.
  EXPECT_NE(r.all().find("double  8      Col_Topic1 / Topic 1"), std::string::npos) << r.all();
}

TEST_F(TableCommand, ExportWritesTheSemicolonFile) {
  const std::string out = m_dir.file("t.csv");
  test::CliResult r = RunCli({"table", "export", m_table, out});
  ASSERT_EQ(r.exit_code, 0) << r.all();
  // The captions stay in Windows-1251 and every line ends with a semicolon. Inside a text, a
  // semicolon becomes " : " and a quote becomes a space, so a;"b" is written as "a :  b ". Numbers
  // get five decimals and a comma.
  EXPECT_EQ(test::ReadFile(out),
            "\"\xD1\xEB\xEE\xE2\xEE\";\"Topic 1\";\r\n"
            "\"a :  b \";\"0,50000\";\r\n"
            "\"c\";\"1234,50000\";\r\n");
}

TEST_F(TableCommand, BadFilesFailClearly) {
  const std::string bad = m_dir.file("bad.bin");
  test::WriteFile(bad, "not a table at all");
  // Covers a file of another kind and a missing one for info, then a bad input and an output
  // directory that does not exist for export.
  const std::vector<std::string> cases[] = {{"table", "info", bad},
                                            {"table", "info", m_dir.file("missing.bin")},
                                            {"table", "export", bad, m_dir.file("x.csv")},
                                            {"table", "export", m_table, m_dir.file("no/such/x.csv")}};
  for (const std::vector<std::string>& args : cases) {
    test::CliResult r = RunCli(args);
    EXPECT_NE(r.exit_code, 0) << test::JoinArgs(args);
    EXPECT_NE(r.all().find("Error: "), std::string::npos) << test::JoinArgs(args) << "\n" << r.all();
  }
  // The export of the bad file must fail before it creates its output.
  EXPECT_FALSE(std::filesystem::exists(m_dir.file("x.csv")));
}

}  // namespace
}  // namespace vardex
