// vardex-cli import --xlsx with the columns chosen by header name, the
// header names kept as the fields' captions, and a folder of documents.
#include <gtest/gtest.h>

#include <filesystem>

#include "corpus/binary_doc.h"
#include "corpus/field_captions.h"
#include "corpus/meta_block.h"
#include "platform/codepage.h"
#include "platform/paths.h"
#include "prep/standin_env.h"
#include "run_cli.h"

namespace vardex {
namespace {
namespace fs = std::filesystem;

// Full path of a ready-made sample document; the folder is fixed when the test is compiled.
std::string Fixture(const std::string& name) { return (fs::path(VARDEX_DOCUMENTS_DIR) / name).string(); }

// Import() wraps the caller's options with the command name and the analyser folder, so the tests
// list only what they vary. A test that needs other analysers has to call test::RunCli itself.
class CliImportWorkbook : public ::testing::Test {
protected:
  void SetUp() override {
    if (!test::CliBuilt()) GTEST_SKIP() << "vardex-cli not built";
  }
  // Takes the list by value because it adds to it; the caller's copy stays as it was and can still
  // be printed in a failure message.
  test::CliResult Import(std::vector<std::string> args) const {
    args.insert(args.begin(), "import");
    // The explicit std::string gives both elements one type, without which the braced list could
    // not be deduced.
    for (const std::string& a : {std::string("--analyser-dir"), AnalyserDir().string()}) args.push_back(a);
    return test::RunCli(args);
  }
  test::StandinAnalysers an_;
  test::TempDir dir_;
};

TEST_F(CliImportWorkbook, ChosenColumnsAndTheirCaptions) {
  const std::string out = dir_.file("posts.vdlda");
  // Sheets are counted from 1. The date column becomes field 1 and the field columns follow in the
  // order given, so "Автор" is field 2 and "Охват" field 3.
  const test::CliResult r = Import({"--xlsx", Fixture("posts.xlsx"), "--sheet", "1", "--text-column", "Текст",
                                    "--date-column", "Дата", "--field-columns", "Автор,Охват", "--out", out});
  ASSERT_EQ(r.exit_code, 0) << r.all();
  EXPECT_NE(r.out.find("Documents written: 3\n"), std::string::npos) << r.out;
  // A row with an empty text cell is reported but does not fail the import, and it is not among
  // the three documents.
  EXPECT_NE(r.out.find("  1 rows without text skipped\n"), std::string::npos) << r.out;
  TBinaryDoc doc(out, false);
  ASSERT_EQ(doc.GetDocumentCount(), 3);
  std::string orig, meta;
  ASSERT_TRUE(doc.GetOrigDocument(1, orig, meta));
  // The ampersand and the angle bracket must arrive as plain characters, neither left as XML
  // entities nor taken for the start of a tag.
  EXPECT_EQ(Cp1251ToUtf8(orig), "Пробки на мосту & дороги < вчера");
  const int n = static_cast<int>(meta.size());
  EXPECT_EQ(GetMetaField(meta.data(), n, 1), "2024-05-03");
  EXPECT_EQ(GetMetaField(meta.data(), n, 2), "anna");
  EXPECT_EQ(GetMetaField(meta.data(), n, 3), "320.5");
  // Captions begin with field 1, so the caption at index i names field i + 1: index 0, "Дата",
  // goes with the date read from field 1 above.
  EXPECT_EQ(ReadFieldCaptions(out), (std::vector<std::string>{"Дата", "Автор", "Охват"}));
  // The captions file is UTF-8 with one name per line, unlike the document text and metadata,
  // which need converting from CP1251.
  EXPECT_EQ(test::ReadFile(FieldCaptionsFileName(out)), "Дата\nАвтор\nОхват\n");
}

TEST_F(CliImportWorkbook, RefusedChoices) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {{"--xlsx", Fixture("posts.xlsx"), "--text-column", "Body"}, "the header has no column \"Body\""},
      {{"--xlsx", Fixture("posts.xlsx"), "--sheet", "3"}, "has no sheet 3 (it has 1)"},
      {{"--folder", dir_.path().string(), "--text-column", "Текст"}, "choose columns of a CSV file or a workbook"},
      {{"--xlsx", Fixture("posts.xlsx"), "--csv", Fixture("posts.csv")}, "excludes"},
  };
  for (const Case& c : cases) {
    // A copy, since the table is const and the output option is added to it. The cases can share
    // one output name because none of them may create it.
    std::vector<std::string> args = c.args;
    args.push_back("--out");
    args.push_back(dir_.file("x.vdlda"));
    const test::CliResult r = Import(args);
    EXPECT_NE(r.exit_code, 0) << test::JoinArgs(args);
    EXPECT_NE(r.all().find(c.message), std::string::npos) << r.all();
    EXPECT_FALSE(fs::exists(dir_.file("x.vdlda")));
  }
}

TEST_F(CliImportWorkbook, FolderOfDocumentsNamesTheFilesItSkips) {
  fs::create_directories(dir_.path() / "docs");
  fs::copy_file(Fixture("report.odt"), dir_.path() / "docs" / "1.odt");
  fs::copy_file(Fixture("report.pdf"), dir_.path() / "docs" / "2.pdf");
  // The name and the first bytes say PDF but the body is cut off, so the file is tried and then
  // skipped by name. The run still exits with 0, unlike one that loses documents to a crashing
  // analyser.
  test::WriteFile(dir_.path() / "docs" / "3.pdf", "%PDF-1.4 truncated");
  test::WriteFile(dir_.path() / "docs" / "metadata.csv", "1,Автор Один\n2,Автор Два\n");
  const std::string out = dir_.file("d.vdlda");
  const test::CliResult r = Import({"--folder", (dir_.path() / "docs").string(), "--out", out});
  ASSERT_EQ(r.exit_code, 0) << r.all();
  EXPECT_NE(r.out.find("Documents written: 2\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  skipped 3.pdf: it is not a readable PDF file\n"), std::string::npos) << r.out;
  TBinaryDoc doc(out, false);
  std::string orig, meta;
  ASSERT_TRUE(doc.GetOrigDocument(0, orig, meta));
  // Document 0 comes from 1.odt and takes the metadata line numbered 1, which shows that names are
  // matched for formats other than .txt too.
  EXPECT_EQ(Cp1251ToUtf8(GetMetaField(meta.data(), static_cast<int>(meta.size()), 0)), "Автор Один");
  // rfind with position 0 can match only at the very start, so this tests how the text begins and
  // leaves the rest of the report open.
  EXPECT_EQ(Cp1251ToUtf8(orig).rfind("Отчёт о мониторинге Жители Казани", 0), 0u) << Cp1251ToUtf8(orig);
}

// The whole analysis from a workbook with its columns chosen: the dates in
// field 1 give the topic table by month, the header names the fields.
TEST(CliPipelineWorkbook, ChosenColumnsThroughTheWholeAnalysis) {
  if (!test::CliBuilt()) GTEST_SKIP() << "vardex-cli not built";
  for (const char* analyser : {"mystem", "porterstem"})
    if (!fs::exists(fs::path(VARDEX_BIN_DIR) / analyser)) GTEST_SKIP() << analyser << " not built";
  test::TempDir dir;
  const std::string out = dir.file("out");
  const test::CliResult r = test::RunCli({"pipeline", "--xlsx", Fixture("posts.xlsx"), "--text-column", "Текст",
                                          "--date-column", "Дата", "--field-columns", "Автор,Город", "--out-dir", out,
                                          "--topics", "2", "--iters", "50", "--hdp-iters", "5", "--no-stability"});
  // Stops here on failure, since the checks below read files that only a finished run has written.
  ASSERT_EQ(r.exit_code, 0) << r.all();
  EXPECT_NE(r.out.find("  documents: 3, missing: 0"), std::string::npos) << r.out;
  // The captions travel with the corpus through its vocabulary and stop-word copies.
  for (const char* corpus : {"corpus_fields.txt", "corpus_vocab_fields.txt", "corpus_clean_fields.txt"})
    EXPECT_EQ(test::ReadFile(fs::path(out) / corpus), "Дата\nАвтор\nГород\n") << corpus;
  // The table by month depends on the dates from --date-column, so its line in the output shows
  // that they reached the later steps as field 1.
  EXPECT_NE(r.out.find("crosstab.csv  - topics by month"), std::string::npos) << r.out;
  EXPECT_TRUE(fs::exists(fs::path(out) / "overview.xlsx"));
}

}  // namespace
}  // namespace vardex
