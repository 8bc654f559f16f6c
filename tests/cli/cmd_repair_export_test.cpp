// vardex-cli repair ... and export-table ... on a small corpus.
#include <gtest/gtest.h>

#include <filesystem>

#include "corpus_tools/meta_corpus_fixture.h"
#include "platform/codepage.h"
#include "run_cli.h"
#include "test_support.h"

namespace vardex {
namespace {

namespace fs = std::filesystem;
using test::Meta;

// The regional format of these commands' dates: Russian.
test::CliResult RunCli(const std::vector<std::string>& args) { return test::RunCliIn("ru_RU", args); }

// Each test gets its own temporary directory with a fresh in.vdlda, so one test's output files
// cannot disturb another's. The tests run the real program on that corpus and read the written
// corpora back through Field, or look at console text, table bytes and the directory listing.
class RepairExportCommands : public ::testing::Test {
protected:
  void SetUp() override {
    // GTEST_SKIP returns from SetUp and the test body does not run, so no test sees a missing
    // corpus.
    if (!fs::exists(std::string(VARDEX_BIN_DIR) + "/vardex-cli")) GTEST_SKIP() << "vardex-cli is not built";
    // The fields differ on purpose. Document 0 has a readable date and a city in field 4; document
    // 1 has the unreadable date "x" and a lower-case city in field 6; document 2 has no tokens and
    // no date or city at all.
    test::WriteMetaCorpus(
        in, {{{"one", {"a", "b"}, Meta({{0, "spam-bot"}, {3, "2015-03-15 12:00:00"}, {4, Utf8ToCp1251("Москва")}})},
              {"two", {"a"}, Meta({{0, "reader"}, {3, "x"}, {6, Utf8ToCp1251("санкт-петербург")}})},
              {"three", {}, Meta({{0, "empty"}})}},
             {"a", "b"}});
  }
  // Opens the corpus anew on each call, so it reads what the finished command left on disk. The
  // original text is fetched too because one call returns both, and is dropped. A failed read is
  // reported by EXPECT, which does not stop the test.
  std::string Field(const std::string& file, int docid, int field) {
    TBinaryDoc doc(file, false);
    std::string orig, meta;
    EXPECT_TRUE(doc.GetOrigDocument(docid, orig, meta)) << file << " " << docid;
    return GetMetaField(meta.data(), static_cast<int>(meta.size()), field);
  }

  // Must stay declared before in: members are initialised in declaration order, and the
  // initialiser of in calls dir.file.
  test::TempDir dir;
  std::string in = dir.file("in.vdlda");
};

TEST_F(RepairExportCommands, RepairsWriteCorrectedCopies) {
  const std::string dates = dir.file("dates.vdlda");
  test::CliResult r = RunCli({"repair", "dates", in, dates});
  ASSERT_EQ(r.exit_code, 0) << r.all();
  EXPECT_NE(r.all().find("Kept 2 of 3 documents, 1 with changed metadata"), std::string::npos) << r.all();
  // The date 2015-03-15 12:00:00 loses its time and takes the Russian day.month.year order.
  EXPECT_EQ(Field(dates, 0, 3), "15.03.2015");

  // "spam" has to match inside the author "spam-bot", with the carriage return stripped. The blank
  // second line must not count as an entry that fits every author, or "reader" would go as well.
  test::WriteFile(dir.file("bad.txt"), "spam\r\n\r\n");
  const std::string clean = dir.file("clean.vdlda");
  r = RunCli({"repair", "bad-ids", in, clean, "--list", dir.file("bad.txt"), "--field", "author"});
  ASSERT_EQ(r.exit_code, 0) << r.all();
  // Document 0 is now the former document 1, as the removed document leaves no gap in the
  // numbering.
  EXPECT_EQ(Field(clean, 0, 0), "reader");

  const std::string cities = dir.file("cities.vdlda");
  // With city field 4 and region field 5, document 0 gets a region for "Москва", while document 1,
  // which has no field 4, keeps an empty one.
  r = RunCli({"repair", "cities", in, cities, "--city-field", "4", "--region-field", "5"});
  ASSERT_EQ(r.exit_code, 0) << r.all();
  EXPECT_EQ(Field(cities, 0, 5), Utf8ToCp1251("Москва"));
  EXPECT_EQ(Field(cities, 1, 5), "");
  r = RunCli({"repair", "cities", in, cities});  // fields 6 and 7
  ASSERT_EQ(r.exit_code, 0) << r.all();
  EXPECT_EQ(Field(cities, 1, 7), Utf8ToCp1251("санкт-петербург"));

  // The unreadable date "x" of document 1 is emptied, but its author stays and the document keeps
  // its number.
  const std::string meta = dir.file("meta.vdlda");
  r = RunCli({"repair", "metadata", in, meta});
  ASSERT_EQ(r.exit_code, 0) << r.all();
  EXPECT_EQ(Field(meta, 1, 0), "reader");
  EXPECT_EQ(Field(meta, 1, 3), "");
}

TEST_F(RepairExportCommands, BadArgumentsAndFailuresExplainThemselves) {
  // The corpus is passed as the list as well; its content does not matter, because the expected
  // message is about the field number 21.
  test::CliResult r = RunCli({"repair", "bad-ids", in, dir.file("o.vdlda"), "--list", in, "--field", "21"});
  EXPECT_NE(r.exit_code, 0);
  EXPECT_NE(r.all().find("--field must be author or a number"), std::string::npos) << r.all();
  r = RunCli({"repair", "dates", dir.file("missing.vdlda"), dir.file("o.vdlda")});
  EXPECT_NE(r.exit_code, 0);
  EXPECT_NE(r.all().find("Error on saving LDA file: "), std::string::npos) << r.all();
  // Input and output are the same path, which has to be refused.
  r = RunCli({"repair", "dates", in, in});
  EXPECT_NE(r.exit_code, 0);
  // "matrix" alone is no table kind; the kinds carry their format, as in matrix-tab and
  // matrix-csv.
  r = RunCli({"export-table", "matrix", in, dir.file("o.csv")});
  EXPECT_NE(r.exit_code, 0);
  r = RunCli({"export-table", "originals", in, dir.file("o.csv"), "--threads", "0"});
  EXPECT_NE(r.exit_code, 0);
  // After five failed commands the directory holds the input alone, so neither a partial output
  // nor a temporary file is left behind.
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(dir.path())) left.push_back(e.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"in.vdlda"});
}

TEST_F(RepairExportCommands, ExportTableWritesTheNamedFile) {
  // The capital "A" must match the lemma "a" and still stand in the header as it was typed.
  test::WriteFile(dir.file("words.txt"), "A\nb\n");
  const std::string matrix = dir.file("m.tab");
  test::CliResult r =
      RunCli({"export-table", "matrix-tab", in, matrix, "--words", dir.file("words.txt"), "--field", "3"});
  ASSERT_EQ(r.exit_code, 0) << r.all();
  EXPECT_NE(r.all().find("Wrote 2 lines from 3 bag-of-words documents"), std::string::npos) << r.all();
  const std::string bytes = test::ReadFile(matrix);
  // The 28 characters end two letters into the first metadata heading, just far enough to fix the
  // order: class, text, the listed words, then metadata.
  EXPECT_EQ(bytes.substr(0, 28), "myclass\toriginal data\tA\tb\tMe");
  // Field 3 fills the class column. Text "one" holds both words, so its counts are 1 and 1; text
  // "two" holds "a" alone, giving 1 and 0.
  EXPECT_NE(bytes.find("\r\n2015-03-15 12:00:00\tone\t1\t1\t"), std::string::npos) << bytes;
  EXPECT_NE(bytes.find("\r\nx\ttwo\t1\t0\t"), std::string::npos) << bytes;

  const std::string lem = dir.file("lem.csv");  // written as named: no second ".csv"
  r = RunCli({"export-table", "lemmatized", in, lem, "--threads", "2"});
  ASSERT_EQ(r.exit_code, 0) << r.all();
  // Each lemma is followed by a space, the last one too, and the first metadata field comes next.
  EXPECT_EQ(test::ReadFile(lem).substr(0, 12), "\"a b \";\"spam");
  // The file names have no extension, so the check also shows that none is added to them.
  for (const char* kind : {"originals", "orange-docs", "matrix-csv"}) {
    r = RunCli({"export-table", kind, in, dir.file(kind)});
    EXPECT_EQ(r.exit_code, 0) << kind << ": " << r.all();
    EXPECT_TRUE(fs::exists(dir.file(kind))) << kind;
  }
}

}  // namespace
}  // namespace vardex
