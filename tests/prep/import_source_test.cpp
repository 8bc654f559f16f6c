// Step 1's source check and the corpus written under a temporary name.
#include <gtest/gtest.h>

#include <filesystem>

#include "corpus/binary_doc.h"
#include "prep/import.h"
#include "prep/import_source.h"
#include "test_support.h"

namespace vardex {
namespace {
namespace fs = std::filesystem;

TEST(ImportSource, RefusesSourcesThatCannotGiveADocument) {
  test::TempDir dir;
  fs::create_directories(dir.path() / "texts");
  fs::create_directories(dir.path() / "empty");
  fs::create_directories(dir.path() / "other");
  // The upper-case extension must count as a text file; txtFiles is 1 for this folder.
  test::WriteFile(dir.path() / "texts" / "1.TXT", "x");
  // Not one of the kinds a folder is read for, so this folder is refused just like the empty one.
  test::WriteFile(dir.path() / "other" / "a.csv", "x");
  test::WriteFile(dir.path() / "src.csv", "h\r\na;b\r\n");
  test::WriteFile(dir.path() / "empty.csv", "");
  struct Case {
    std::string source;
    ImportSourceKind kind;
    const char* reason;  // empty = accepted
  };
  // The same path can pass as one kind and fail as the other: src.csv is good as a CSV file and
  // refused as a folder, and texts the other way round.
  const Case cases[] = {
      {dir.file("texts"), ImportSourceKind::Folder, ""},
      {dir.file("missing"), ImportSourceKind::Folder, "the folder does not exist"},
      {dir.file("src.csv"), ImportSourceKind::Folder, "it is not a folder"},
      {dir.file("empty"), ImportSourceKind::Folder, "the folder holds no .txt, .html, .docx, .odt, .pdf, .xlsx or .ods files"},
      {dir.file("other"), ImportSourceKind::Folder, "the folder holds no .txt, .html, .docx, .odt, .pdf, .xlsx or .ods files"},
      {dir.file("src.csv"), ImportSourceKind::CsvFile, ""},
      {dir.file("missing.csv"), ImportSourceKind::CsvFile, "the file does not exist"},
      {dir.file("texts"), ImportSourceKind::CsvFile, "it is a folder, not a file"},
      {dir.file("empty.csv"), ImportSourceKind::CsvFile, "the file is empty"},
      {"", ImportSourceKind::Folder, "no folder is given"},
  };
  for (const Case& c : cases) {
    const ImportSourceCheck check = CheckImportSource(c.source, c.kind);
    // An empty reason stands for acceptance, so ok and reason must agree.
    EXPECT_EQ(check.ok, std::string(c.reason).empty()) << c.source;
    EXPECT_EQ(check.reason, c.reason) << c.source;
  }
  EXPECT_EQ(CheckImportSource(dir.file("texts"), ImportSourceKind::Folder).txtFiles, 1);
  const ImportSourceCheck missing = CheckImportSource(dir.file("missing"), ImportSourceKind::Folder);
  EXPECT_EQ(ImportSourceRefusalText(dir.file("missing"), missing),
            "Cannot import " + dir.file("missing") + ": the folder does not exist.");
}

TEST(ImportCorpusWriter, TheResultExistsOnlyWhenFinished) {
  test::TempDir dir;
  const std::string out = dir.file("c.vdlda");
  {
    TImportCorpusWriter writer(out);
    writer.OnMystemAnsiReady(0, "orig", "lem{lem}", nullptr);
    EXPECT_FALSE(fs::exists(out));  // written under a temporary name meanwhile
    EXPECT_TRUE(fs::exists(writer.TempFileName()));
    // Beside the result, so that putting it in place can be a rename within one file system.
    EXPECT_EQ(fs::path(writer.TempFileName()).parent_path(), dir.path());
    ASSERT_TRUE(writer.Finish());
    EXPECT_FALSE(fs::exists(writer.TempFileName()));
  }
  // Opened only after the block has ended and the writer is gone.
  TBinaryDoc doc(out, false);
  EXPECT_EQ(doc.GetDocumentCount(), 1);

  // Discarded, or dropped unfinished: nothing is left, the old result stays.
  const std::string other = dir.file("d.vdlda");
  std::string tmp;
  {
    TImportCorpusWriter writer(other);
    writer.OnMystemAnsiReady(0, "orig", "lem{lem}", nullptr);
    // Kept outside the block, as the name is needed after the writer is destroyed.
    tmp = writer.TempFileName();
  }
  // The destructor alone removed the draft, and no result was made from it.
  EXPECT_FALSE(fs::exists(tmp));
  EXPECT_FALSE(fs::exists(other));
  {
    // The target exists already here; Discard must leave it as it was.
    TImportCorpusWriter writer(out);
    writer.Discard();
  }
  TBinaryDoc again(out, false);
  EXPECT_EQ(again.GetDocumentCount(), 1);
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path())) ++entries;
  // Only c.vdlda is left: a draft forgotten by one of the three writers would be a second entry.
  EXPECT_EQ(entries, 1);
}

}  // namespace
}  // namespace vardex
