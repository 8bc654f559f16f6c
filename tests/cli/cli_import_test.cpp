#include <gtest/gtest.h>

#include <filesystem>

#include "corpus/binary_doc.h"
#include "corpus/meta_block.h"
#include "platform/codepage.h"
#include "platform/paths.h"
#include "prep/standin_env.h"
#include "run_cli.h"

namespace vardex {
namespace {

namespace fs = std::filesystem;

class CliImportTest : public ::testing::Test {
protected:
  void SetUp() override {
    // A skip in SetUp keeps the test body from running, so a missing binary shows as a skipped
    // test and not as a row of failures.
    if (!fs::exists(fs::path(VARDEX_BIN_DIR) / "vardex-cli")) GTEST_SKIP() << "vardex-cli not built";
    fs::create_directories(dir_.path() / "docs");
    // The members are constructed before SetUp runs, so the folder is asked for while an_ already
    // exists.
    analysers_ = (AnalyserDir()).string();
  }
  fs::path Path(const std::string& name) const { return dir_.path() / name; }

  test::StandinAnalysers an_;
  // tmp_ must stay declared before tmpdir_, whose initialiser reads tmp_.path(); members are built
  // in declaration order and destroyed in reverse.
  test::TempDir dir_, tmp_;
  // Bad CSV records go to err_N.txt in the temporary folder: a folder of this test's own.
  test::ScopedEnv tmpdir_{"TMPDIR", tmp_.path().string()};
  std::string analysers_;
};

TEST_F(CliImportTest, FolderImportWithSummary) {
  test::WriteFile(Path("docs/1.txt"), "<p>Первый</p> документ");
  test::WriteFile(Path("docs/2.txt"), "Second document");
  // The first column is matched with the file name without its extension and is not kept as a
  // field: the line starting with 1 belongs to 1.txt, and its field 0 is the author. The metadata
  // file is not counted as a document, hence two written.
  test::WriteFile(Path("docs/metadata.csv"), "1,Автор,01.02.2024\n2,B,03.04.2024\n");
  auto r = test::RunCli({"import", "--folder", Path("docs").string(), "--out", Path("c.vdlda").string(),
                         "--analyser-dir", analysers_, "--slots", "3", "--log", Path("log.txt").string()});
  ASSERT_EQ(r.exit_code, 0) << r.all();
  EXPECT_NE(r.all().find("Documents written: 2\n"), std::string::npos) << r.all();
  EXPECT_NE(r.all().find("Documents missing: 0\n"), std::string::npos);
  EXPECT_NE(r.all().find("Bad records: 0\n"), std::string::npos);
  // Both lines are the same, so the check holds in whichever order the slots finish.
  EXPECT_EQ(an_.Args(), "[-c] [-wl] [-e] [utf-8]\n[-c] [-wl] [-e] [utf-8]\n");
  TBinaryDoc doc(Path("c.vdlda").string(), false);
  ASSERT_EQ(doc.GetDocumentCount(), 2);
  std::string orig, meta;
  ASSERT_TRUE(doc.GetOrigDocument(0, orig, meta));
  // The opening tag leaves nothing, and the space from the closing tag meets the one already in
  // the source, which makes two.
  EXPECT_EQ(orig, Utf8ToCp1251("Первый  документ"));  // the closing paragraph tag is a space
  EXPECT_EQ(GetMetaField(meta.data(), static_cast<int>(meta.size()), 0), Utf8ToCp1251("Автор"));
  EXPECT_NE(test::ReadFile(Path("log.txt")).find("]TDelTagMystemAnsiThread::Execute completed\r\n"), std::string::npos);
}

TEST_F(CliImportTest, CsvImportAnsiWithOwnParametersAndABadRecord) {
  // The offsets count CP1251 bytes, one per Cyrillic letter: the header takes 0-2, the first
  // record 3-20, "no separator" 21-32, its CR 33 and its LF 34, hence err_34.txt below. Changing
  // any earlier text moves that number.
  test::WriteFile(Path("src.csv"), Utf8ToCp1251("h\r\nтекст;ник;Москва\r\nno separator\r\nвторой;;\r\n"));
  auto r = test::RunCli({"import", "--csv", Path("src.csv").string(), "--out", Path("c.vdlda").string(), "--codepage",
                         "ansi", "--params", "-x \"a b\"", "--analyser-dir", analysers_});
  ASSERT_EQ(r.exit_code, 0) << r.all();
  // The header "h" has no separator either, yet it counts neither as a document nor as a bad
  // record.
  EXPECT_NE(r.all().find("Documents written: 2\n"), std::string::npos) << r.all();
  EXPECT_NE(r.all().find("Bad records: 1\n"), std::string::npos);
  EXPECT_EQ(an_.Args(), "[-c] [-wl]\n[-c] [-wl]\n");  // the CSV path always runs "-c -wl"
  // The bad record went to err_<position of its LF>.txt in the temporary folder.
  const fs::path err = TempDir() / "err_34.txt";
  EXPECT_EQ(test::ReadFile(err), "no separator");
  fs::remove(err);
  TBinaryDoc doc(Path("c.vdlda").string(), false);
  ASSERT_EQ(doc.GetDocumentCount(), 2);
  std::string orig, meta;
  // The bad record takes no number: the third data line becomes document 1, and its field 0 holds
  // "2", the same count starting from 1.
  ASSERT_TRUE(doc.GetOrigDocument(1, orig, meta));
  EXPECT_EQ(orig, Utf8ToCp1251("второй"));
  EXPECT_EQ(GetMetaField(meta.data(), static_cast<int>(meta.size()), 0), "2");
}

TEST_F(CliImportTest, FolderParametersAreSplitWithoutAShell) {
  test::WriteFile(Path("docs/1.txt"), "x");
  auto r = test::RunCli({"import", "--folder", Path("docs").string(), "--out", Path("c.vdlda").string(), "--params",
                         "-c \"two words\" ;touch pwned", "--analyser-dir", analysers_});
  ASSERT_EQ(r.exit_code, 0) << r.all();
  // Quotes group words into one argument and are dropped, while the semicolon stays an ordinary
  // character. The given parameters replace the default ones, so no "-e utf-8" appears here.
  EXPECT_EQ(an_.Args(), "[-c] [two words] [;touch] [pwned]\n");
  // A shell would have taken the semicolon as the end of a command and run touch, creating this
  // file.
  EXPECT_FALSE(fs::exists("pwned"));
}

// Every run here has an output name of its own, so a file left by one case cannot be mistaken for
// that of another.
TEST_F(CliImportTest, RefusalsAndFailures) {
  test::WriteFile(Path("docs/1.txt"), "x");
  test::WriteFile(Path("src.csv"), "h\r\na;b\r\n");
  // Both sources.
  auto both = test::RunCli({"import", "--folder", Path("docs").string(), "--csv", Path("src.csv").string(), "--out",
                            Path("b.vdlda").string()});
  EXPECT_NE(both.exit_code, 0);
  EXPECT_FALSE(fs::exists(Path("b.vdlda")));
  // A trash list that cannot be read: clear message, nothing written.
  auto trash = test::RunCli({"import", "--folder", Path("docs").string(), "--out", Path("t.vdlda").string(), "--trash",
                             Path("missing.txt").string(), "--analyser-dir", analysers_});
  EXPECT_EQ(trash.exit_code, 1);
  EXPECT_NE(trash.all().find("Error: Cannot read the file with trash data: "), std::string::npos) << trash.all();
  EXPECT_FALSE(fs::exists(Path("t.vdlda")));
  // A folder without a single .txt file: refused, nothing written.
  fs::create_directories(Path("notexts"));
  // The folder is not empty, so the refusal must come from the kinds of file it holds.
  test::WriteFile(Path("notexts/a.csv"), "x");
  auto notexts = test::RunCli({"import", "--folder", Path("notexts").string(), "--out", Path("e.vdlda").string(),
                               "--analyser-dir", analysers_});
  EXPECT_EQ(notexts.exit_code, 1);
  EXPECT_NE(notexts.all().find("Error: Cannot import " + Path("notexts").string() +
                               ": the folder holds no .txt, .html, .docx, .odt, .pdf, .xlsx or .ods files."),
            std::string::npos)
      << notexts.all();
  EXPECT_FALSE(fs::exists(Path("e.vdlda")));
  // No analyser: every document missing, and an error exit.
  fs::create_directories(Path("empty"));
  // The analyser folder exists but is empty, so the import gets as far as starting an analyser and
  // fails there, with docs/1.txt as the 1 of 1 missing.
  auto none = test::RunCli({"import", "--folder", Path("docs").string(), "--out", Path("n.vdlda").string(),
                            "--analyser-dir", Path("empty").string()});
  EXPECT_EQ(none.exit_code, 1);
  EXPECT_NE(none.all().find("Documents missing: 1\n"), std::string::npos) << none.all();
  EXPECT_NE(none.all().find("Error: No usable document was written (1 of 1 documents are missing (1 whose analyser "
                            "could not be started)): no result file was created"),
            std::string::npos)
      << none.all();
  EXPECT_FALSE(fs::exists(Path("n.vdlda")));  // no corpus without documents
}

}  // namespace
}  // namespace vardex
