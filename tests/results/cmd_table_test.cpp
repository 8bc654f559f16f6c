// vardex-cli table info / table export on small files.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "corpus/fg_stream_data.h"
#include "test_support.h"

namespace vardex {
namespace {

// Runs the built vardex-cli as a separate process and judges it by exit code, printed output and
// the files it writes. The fixture first writes a small table with TFGStreamData, then each test
// passes its command line to RunCli and checks the RunResult.
struct RunResult {
  int code = -1;
  std::string output;
};

RunResult RunCli(const std::string& args) {
  RunResult r;
  // The shell parses args as it stands, so callers put paths in single quotes. Standard error
  // joins the pipe, which lets tests find error messages in the output.
  const std::string cmd = std::string("VARDEX_LOCALE=ru_RU '") + VARDEX_BIN_DIR + "/vardex-cli' " + args + " 2>&1";
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
  int status = ::pclose(p);
  // A program ended by a signal gives -1. That is nonzero too, so the bad-file test also looks for
  // an error text.
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

class TableCommand : public ::testing::Test {
protected:
  void SetUp() override {
    if (!std::filesystem::exists(std::string(VARDEX_BIN_DIR) + "/vardex-cli"))
      GTEST_SKIP() << "vardex-cli is not built";
    TFGStreamData f;
    ASSERT_TRUE(f.CreateNewDataFile(m_table, 2, 2, 0));
    ASSERT_TRUE(f.ColumnAdd(fgcText, 12, "Col_Word", "\xD1\xEB\xEE\xE2\xEE"));  // "Слово" in Windows-1251
    ASSERT_TRUE(f.ColumnAdd(fgcDouble, 0, "Col_Topic1", "Topic 1"));
    // WriteData takes the column first, then the row. This text holds both the separator and the
    // quote of the exported file.
    ASSERT_TRUE(f.WriteData(0, 0, "a;\"b\""));
    ASSERT_TRUE(f.WriteData(1, 0, 0.5));
    ASSERT_TRUE(f.WriteData(0, 1, "c"));
    ASSERT_TRUE(f.WriteData(1, 1, 1234.5));
  }
  // Must stay above m_table, whose initializer calls it.
  test::TempDir m_dir;
  std::string m_table = m_dir.file("t.bin");
};

TEST_F(TableCommand, InfoListsColumnsAndRows) {
  RunResult r = RunCli("table info '" + m_table + "'");
  ASSERT_EQ(r.code, 0) << r.output;
  EXPECT_NE(r.output.find("Columns: 2"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("Rows: 2"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("text    12     Col_Word / Слово"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("double  8      Col_Topic1 / Topic 1"), std::string::npos) << r.output;
}

TEST_F(TableCommand, ExportWritesTheSemicolonFile) {
  const std::string out = m_dir.file("t.csv");
  RunResult r = RunCli("table export '" + m_table + "' '" + out + "'");
  ASSERT_EQ(r.code, 0) << r.output;
  // Inside a text the semicolon becomes " : " and each quote a space, so a;"b" is written as a,
  // space, colon, two spaces, b, space.
  EXPECT_EQ(test::ReadFile(out),
            "\"\xD1\xEB\xEE\xE2\xEE\";\"Topic 1\";\r\n"
            "\"a :  b \";\"0,50000\";\r\n"
            "\"c\";\"1234,50000\";\r\n");
}

TEST_F(TableCommand, BadFilesFailClearly) {
  const std::string bad = m_dir.file("bad.bin");
  test::WriteFile(bad, "not a table at all");
  // The last command reads a good table but writes into a directory that does not exist, so it
  // covers failure on the output side.
  for (const std::string& args : {"table info '" + bad + "'", "table info '" + m_dir.file("missing.bin") + "'",
                                  "table export '" + bad + "' '" + m_dir.file("x.csv") + "'",
                                  "table export '" + m_table + "' '" + m_dir.file("no/such/x.csv") + "'"}) {
    RunResult r = RunCli(args);
    EXPECT_NE(r.code, 0) << args;
    EXPECT_NE(r.output.find("Error: "), std::string::npos) << args << "\n" << r.output;
  }
  EXPECT_FALSE(std::filesystem::exists(m_dir.file("x.csv")));
}

}  // namespace
}  // namespace vardex
