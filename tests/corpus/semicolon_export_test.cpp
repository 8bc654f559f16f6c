/*
 * Checks the export of quoted fields, each followed by its own semicolon, first as text appended
 * to a string and then through a file writer. Values are cleaned of quotes and semicolons, while
 * headers and raw fields keep them. The writer needs Create or OpenAppend first, and can be opened
 * again after Close.
 */
#include "corpus/semicolon_export.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace vardex {
namespace {

TEST(SemicolonExport, ValueFieldsReplaceSemicolonsThenQuotes) {
  struct Case {
    const char* value;
    const char* field;
  };
  const Case cases[] = {
      {"", "\"\";"},         {"plain", "\"plain\";"},
      {"a;b", "\"a : b\";"}, {"say \"hi\"", "\"say  hi \";"},
      {";\"", "\" :  \";"},  {"\xE0\xE1\xE2", "\"\xE0\xE1\xE2\";"},  // 8-bit text unchanged
  };
  for (const auto& c : cases) {
    std::string line;
    AppendSemicolonValue(line, c.value);
    EXPECT_EQ(line, c.field) << c.value;
  }
  // The semicolon turns into " : " first and each quote then into one space, hence the two spaces
  // before the y.
  EXPECT_EQ(SemicolonCleanValue("x;\"y\""), "x :  y ");
}

TEST(SemicolonExport, HeaderAndRawFieldsAreWrittenAsTheyAre) {
  std::string line;
  AppendSemicolonHeader(line, "Topic; \"1\"");
  AppendSemicolonRaw(line, "a;b");
  EndSemicolonLine(line);
  EXPECT_EQ(line, "\"Topic; \"1\"\";\"a;b\";\r\n");
}

TEST(SemicolonExport, WriterCreatesAndAppends) {
  test::TempDir dir;
  const std::string name = dir.file("out.csv");
  SemicolonWriter w;
  EXPECT_FALSE(w.OpenAppend(name));  // appending needs an existing file
  EXPECT_FALSE(w.Ok());
  ASSERT_TRUE(w.Create(name));
  w.Header("H;1");
  w.Header("H2");
  w.EndLine();
  w.Value("v;1");
  w.Raw("r\"2");
  w.EndLine();
  EXPECT_TRUE(w.Ok());
  ASSERT_TRUE(w.Close());
  EXPECT_FALSE(w.Close());
  ASSERT_TRUE(w.OpenAppend(name));
  w.Value("\"x\"");
  w.EndLine();
  ASSERT_TRUE(w.Close());
  EXPECT_EQ(test::ReadFile(name), "\"H;1\";\"H2\";\r\n\"v : 1\";\"r\"2\";\r\n\" x \";\r\n");
  EXPECT_FALSE(w.Create(dir.file("missing/out.csv")));
}

TEST(SemicolonExport, WriteErrorsAreReported) {
  SemicolonWriter w;
  if (!w.Create("/dev/full")) GTEST_SKIP() << "/dev/full is not available";
  // Each value takes 13 bytes with its quotes and semicolon, so 130,000 bytes go to a full device,
  // and Close has to report the loss.
  for (int i = 0; i < 10000; ++i) w.Value("0123456789");
  w.EndLine();
  EXPECT_FALSE(w.Close());
}

}  // namespace
}  // namespace vardex
