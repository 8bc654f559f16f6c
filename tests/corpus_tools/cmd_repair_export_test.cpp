// vardex-cli repair ... and export-table ... on a small corpus.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>

#include "meta_corpus_fixture.h"
#include "platform/codepage.h"
#include "test_support.h"

namespace vardex {
namespace {

namespace fs = std::filesystem;
using test::Meta;

struct RunResult {
  // Stays -1 when the command cannot be started, so a check for exit code 0 fails.
  int code = -1;
  std::string output;
};

RunResult RunCli(const std::string& args) {
  RunResult r;
  // The locale is fixed because repaired dates follow it. Standard error is joined to standard
  // output, since popen reads only the latter and the tests look for error texts.
  const std::string cmd = std::string("VARDEX_LOCALE=ru_RU '") + VARDEX_BIN_DIR + "/vardex-cli' " + args + " 2>&1";
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  // fread adds no terminating zero, so the count n decides how much is appended. The loop ends at
  // end of file, when the output is complete.
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) r.output.append(buf, n);
  int status = ::pclose(p);
  // pclose returns a wait status, not the exit code. A process ended by a signal has no exit code
  // and gives -1.
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

class RepairExportCommands : public ::testing::Test {
protected:
  void SetUp() override {
    // A skip in SetUp returns at once and also skips the test body, so no corpus is written.
    if (!fs::exists(std::string(VARDEX_BIN_DIR) + "/vardex-cli")) GTEST_SKIP() << "vardex-cli is not built";
    // The documents differ on purpose: "one" has a real date and a city in field 4, "two" has no
    // date but a city in field 6, and "three" has no words, so the repairs leave it out.
    test::WriteMetaCorpus(in, {{{"one", {"a", "b"}, Meta({{0, "spam-bot"}, {3, "2015-03-15 12:00:00"}, {4, Utf8ToCp1251("Москва")}})},
                                {"two", {"a"}, Meta({{0, "reader"}, {3, "x"}, {6, Utf8ToCp1251("санкт-петербург")}})},
                                {"three", {}, Meta({{0, "empty"}})}},
                               {"a", "b"}});
  }
  std::string Field(const std::string& file, int docid, int field) {
    TBinaryDoc doc(file, false);
    std::string orig, meta;
    EXPECT_TRUE(doc.GetOrigDocument(docid, orig, meta)) << file << " " << docid;
    return GetMetaField(meta.data(), static_cast<int>(meta.size()), field);
  }
  // Quotes a path for the shell that popen starts, so spaces do not split it. The path must not
  // hold a single quote.
  std::string Q(const std::string& path) { return "'" + path + "'"; }

  test::TempDir dir;
  std::string in = dir.file("in.vdlda");
};

TEST_F(RepairExportCommands, RepairsWriteCorrectedCopies) {
  const std::string dates = dir.file("dates.vdlda");
  RunResult r = RunCli("repair dates " + Q(in) + " " + Q(dates));
  ASSERT_EQ(r.code, 0) << r.output;
  // "three" is dropped for having no words; "x" in "two" is no date and stays, which leaves one
  // change.
  EXPECT_NE(r.output.find("Kept 2 of 3 documents, 1 with changed metadata"), std::string::npos) << r.output;
  EXPECT_EQ(Field(dates, 0, 3), "15.03.2015");

  // "spam" is found inside "spam-bot". The blank line must be ignored: an empty text is contained
  // in every author and would remove them all.
  test::WriteFile(dir.file("bad.txt"), "spam\r\n\r\n");
  const std::string clean = dir.file("clean.vdlda");
  r = RunCli("repair bad-ids " + Q(in) + " " + Q(clean) + " --list " + Q(dir.file("bad.txt")) + " --field author");
  ASSERT_EQ(r.code, 0) << r.output;
  // With "one" removed, "two" moves up to number 0.
  EXPECT_EQ(Field(clean, 0, 0), "reader");

  const std::string cities = dir.file("cities.vdlda");
  r = RunCli("repair cities " + Q(in) + " " + Q(cities) + " --city-field 4 --region-field 5");
  ASSERT_EQ(r.code, 0) << r.output;
  EXPECT_EQ(Field(cities, 0, 5), Utf8ToCp1251("Москва"));
  // "two" has its city in field 6, so with field 4 as the city nothing is filled in.
  EXPECT_EQ(Field(cities, 1, 5), "");
  r = RunCli("repair cities " + Q(in) + " " + Q(cities));  // fields 6 and 7
  ASSERT_EQ(r.code, 0) << r.output;
  EXPECT_EQ(Field(cities, 1, 7), Utf8ToCp1251("санкт-петербург"));

  const std::string meta = dir.file("meta.vdlda");
  r = RunCli("repair metadata " + Q(in) + " " + Q(meta));
  ASSERT_EQ(r.code, 0) << r.output;
  EXPECT_EQ(Field(meta, 1, 0), "reader");
  // "two" has no run of integers and a date, so the realignment clears everything but the author,
  // including the "x".
  EXPECT_EQ(Field(meta, 1, 3), "");
}

TEST_F(RepairExportCommands, BadArgumentsAndFailuresExplainThemselves) {
  // The fields are numbered 0 to 20, so 21 is the first number out of range. The list is an
  // existing file, which leaves --field as the bad argument.
  RunResult r = RunCli("repair bad-ids " + Q(in) + " " + Q(dir.file("o.vdlda")) + " --list " + Q(in) + " --field 21");
  EXPECT_NE(r.code, 0);
  EXPECT_NE(r.output.find("--field must be author or a number"), std::string::npos) << r.output;
  r = RunCli("repair dates " + Q(dir.file("missing.vdlda")) + " " + Q(dir.file("o.vdlda")));
  EXPECT_NE(r.code, 0);
  EXPECT_NE(r.output.find("Error on saving LDA file: "), std::string::npos) << r.output;
  r = RunCli("repair dates " + Q(in) + " " + Q(in));
  EXPECT_NE(r.code, 0);
  // The matrix kinds are matrix-tab and matrix-csv; the bare word is refused.
  r = RunCli("export-table matrix " + Q(in) + " " + Q(dir.file("o.csv")));
  EXPECT_NE(r.code, 0);
  r = RunCli("export-table originals " + Q(in) + " " + Q(dir.file("o.csv")) + " --threads 0");
  EXPECT_NE(r.code, 0);
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(dir.path())) left.push_back(e.path().filename().string());
  // None of the refused commands may leave an output or temporary file. With one expected name,
  // the order of the listing does not matter.
  EXPECT_EQ(left, std::vector<std::string>{"in.vdlda"});
}

TEST_F(RepairExportCommands, ExportTableWritesTheNamedFile) {
  // The capital A still counts the word "a", but the column heading keeps the spelling of the
  // list.
  test::WriteFile(dir.file("words.txt"), "A\nb\n");
  const std::string matrix = dir.file("m.tab");
  RunResult r = RunCli("export-table matrix-tab " + Q(in) + " " + Q(matrix) + " --words " + Q(dir.file("words.txt")) +
                       " --field 3");
  ASSERT_EQ(r.code, 0) << r.output;
  EXPECT_NE(r.output.find("Wrote 2 lines from 3 bag-of-words documents"), std::string::npos) << r.output;
  const std::string bytes = test::ReadFile(matrix);
  EXPECT_EQ(bytes.substr(0, 28), "myclass\toriginal data\tA\tb\tMe");
  // Field 3 supplies the class column. "one" has a and b once each, giving 1 and 1; "two" below
  // has only a, giving 1 and 0.
  EXPECT_NE(bytes.find("\r\n2015-03-15 12:00:00\tone\t1\t1\t"), std::string::npos) << bytes;
  EXPECT_NE(bytes.find("\r\nx\ttwo\t1\t0\t"), std::string::npos) << bytes;

  const std::string lem = dir.file("lem.csv");  // written as named: no second ".csv"
  r = RunCli("export-table lemmatized " + Q(in) + " " + Q(lem) + " --threads 2");
  ASSERT_EQ(r.code, 0) << r.output;
  // The fixture stores the lemmatized text as "{a}{b}"; the table shows each word followed by a
  // space. The author comes next, and two threads must still put "one" first.
  EXPECT_EQ(test::ReadFile(lem).substr(0, 12), "\"a b \";\"spam");
  for (const char* kind : {"originals", "orange-docs", "matrix-csv"}) {
    r = RunCli(std::string("export-table ") + kind + " " + Q(in) + " " + Q(dir.file(kind)));
    EXPECT_EQ(r.code, 0) << kind << ": " << r.output;
    EXPECT_TRUE(fs::exists(dir.file(kind))) << kind;
  }
}

}  // namespace
}  // namespace vardex
