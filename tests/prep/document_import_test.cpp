// The import of what analysts are sent: a folder of web pages, Word,
// Writer and PDF documents and workbooks beside plain texts, and a workbook
// or CSV source whose columns are chosen by their header names.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>

#include "corpus/binary_doc.h"
#include "corpus/field_captions.h"
#include "corpus/meta_block.h"
#include "platform/codepage.h"
#include "prep/import.h"
#include "prep/zip_archive.h"
#include "standin_env.h"
#include "support/test_support.h"

namespace vardex {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string Fixture(const std::string& name) { return (fs::path(VARDEX_DOCUMENTS_DIR) / name).string(); }

struct Outcome {
  TImportStats stats;
  std::string error;
  int written = 0;
};

// The step as the program runs it: the worker on its thread, the corpus
// (with its fields' captions) written on this one.
Outcome Import(const std::string& source, const std::string& out, const TColumnChoice& choice = {}, int sheet = 0) {
  Outcome o;
  TCallQueue queue;
  TImportCorpusWriter writer(out);
  bool done = false;
  auto worker = TImportWorker::Create(source, "-c -wl -e  utf-8", "", kCodePageUtf, kStemRussian);
  // The choice and the sheet go in before Start, since the worker is on its own thread from then
  // on.
  worker->SetColumnChoice(choice, sheet);
  // The worker's callbacks pass through the queue and run inside RunUntil on this thread, so they
  // may touch o, writer and done without a lock.
  worker->Synchronize = queue.AsSyncCall();
  worker->OnMystemAnsiReady = [&](void*, int docid, TBorrowedMemoryStream& orig, TBorrowedMemoryStream& lem,
                                  const TDocMetaData* md) {
    writer.OnMystemAnsiReady(docid, orig.View(), lem.View(), md);
  };
  worker->OnProgress = [&](void*, int, bool isDone) {
    if (!isDone) return;
    done = true;
    o.written = writer.Written();
    // A corpus is kept only when the run has no error and wrote at least one document. In the
    // other cases the draft is dropped, and the tests of failed imports rely on that when they
    // look for no file.
    if (worker->ErrorText().empty() && o.written > 0)
      writer.Finish(worker->FieldCaptions());
    else
      writer.Discard();
  };
  worker->Start();
  // done is set by the last progress call. The wait after it lets the thread end before its
  // statistics and error are read.
  queue.RunUntil([&] { return done; });
  EXPECT_TRUE(worker->WaitFinished(10s));
  o.stats = worker->Stats();
  o.error = worker->ErrorText();
  return o;
}

struct Doc {
  std::string orig;                 // UTF-8
  std::vector<std::string> fields;  // author, then fields 1..4 (UTF-8)
};

std::map<int, Doc> Read(const std::string& file) {
  TBinaryDoc corpus(file, false);
  std::map<int, Doc> docs;
  for (const auto& rec : corpus.Index()) {
    std::string orig, meta;
    // EXPECT and not ASSERT, since gtest's ASSERT macros return without a value and so cannot
    // stand in a function that returns a map.
    EXPECT_TRUE(corpus.GetOrigDocument(rec.docid, orig, meta));
    Doc d{Cp1251ToUtf8(orig), {}};
    // Field f lands at index f, so fields[0] is the author, and a field the document lacks is an
    // empty string.
    for (int f = 0; f <= 4; ++f)
      d.fields.push_back(Cp1251ToUtf8(GetMetaField(meta.data(), static_cast<int>(meta.size()), f)));
    docs[rec.docid] = d;
  }
  return docs;
}

// Runs of blanks as one space: how many a tag leaves is the cleaning's business.
std::string Squeezed(const std::string& s) {
  std::string out;
  // A blank is taken only after a character that is no blank: "  a  b " gives "a b ", with the
  // leading run gone and the last one cut to a single space.
  for (char c : s)
    if (c != ' ' || (!out.empty() && out.back() != ' ')) out += c;
  return out;
}

class DocumentImport : public ::testing::Test {
protected:
  // A skip in SetUp also keeps the test's body from running.
  void SetUp() override {
    if (!ZipSupportBuilt()) GTEST_SKIP() << "built without libzip";
  }
  test::StandinAnalysers an_;
  // Sources and results lie in separate folders, so a corpus cannot turn up among the files of a
  // source folder.
  test::TempDir src_, out_;
};

TEST_F(DocumentImport, FolderWithOneFileOfEachKind) {
  const fs::path docs = src_.path() / "docs";
  fs::create_directories(docs);
  for (const char* f : {"report.docx", "report.odt", "report.pdf", "posts.xlsx"}) fs::copy_file(Fixture(f), docs / f);
  test::WriteFile(
      docs / "page.html",
      "<html><head><title>Мост</title></head><body><p>Жители Казани</p><p>обсуждают мост.</p></body></html>");
  test::WriteFile(docs / "plain.txt", "Просто текст");
  test::WriteFile(docs / "broken.docx", "not an archive");
  test::WriteFile(docs / "notes.csv", "left alone");
  const Outcome o = Import(docs.string(), out_.file("c.vdlda"));
  EXPECT_EQ(o.error, "");
  // Files in name order: page.html, plain.txt, posts.xlsx (4 rows),
  // report.docx, report.odt, report.pdf; broken.docx skipped.
  const auto read = Read(out_.file("c.vdlda"));
  // 9 is 1 page, 1 plain text, 4 workbook rows and 3 documents. broken.docx comes first by name
  // but takes no number: page.html has id 0 and the workbook's rows have ids 2 to 5.
  ASSERT_EQ(read.size(), 9u);
  std::vector<std::string> texts;
  for (const auto& [id, d] : read) texts.push_back(d.orig);
  EXPECT_EQ(Squeezed(texts[0]), "Мост Жители Казани обсуждают мост.");
  EXPECT_EQ(texts[1], "Просто текст");
  EXPECT_EQ(texts[2], "2024-05-01");  // a workbook in a folder: first column the text, as in a CSV source
  // The date column went to the text, so the fields start with the next column: field 1 is the
  // author's name and field 2 the post.
  EXPECT_EQ(read.at(2).fields[1], "ivan_k");
  EXPECT_EQ(read.at(2).fields[2], "Новый мост в Казани открыли, the bridge is great");
  // Each paragraph's line break has become a space and the last one is trimmed, while "&" and "<"
  // come through the cleaning as text.
  EXPECT_EQ(texts[6],
            "Отчёт о мониторинге Жители Казани обсуждают мост & дороги price \t< 5 The bridge opened in May.");
  EXPECT_EQ(texts[7],
            "Отчёт о мониторинге Жители Казани  обсуждают мост & дороги price \t< 5 The bridge opened in May.");
  EXPECT_NE(texts[8].find("Жители Казани обсуждают новый мост."), std::string::npos) << texts[8];
  EXPECT_NE(texts[8].find("The bridge opened in May, prices < 5 & rising."), std::string::npos) << texts[8];
  EXPECT_EQ(o.stats.unreadableDocuments, 1);
  ASSERT_EQ(o.stats.skippedNotes.size(), 1u);
  EXPECT_EQ(o.stats.skippedNotes[0], "broken.docx: it is not a ZIP archive");
  const auto notes = ImportSummaryNotes(o.stats);
  EXPECT_NE(std::find(notes.begin(), notes.end(), "skipped broken.docx: it is not a ZIP archive"), notes.end());
}

TEST_F(DocumentImport, WorkbookWithChosenColumnsAndTheirCaptions) {
  for (const char* file : {"posts.xlsx", "posts.ods"}) {
    const std::string out = out_.file(std::string(file) + ".vdlda");
    // The choice names the text column, the date column and the further fields. The date becomes
    // field 1, so Автор and Город follow as fields 2 and 3.
    const Outcome o = Import(Fixture(file), out, TColumnChoice{"Текст", "Дата", {"Автор", "Город"}});
    EXPECT_EQ(o.error, "") << file;
    EXPECT_EQ(o.stats.emptyRows, 1) << file;  // bob's row has no text
    const auto read = Read(out);
    ASSERT_EQ(read.size(), 3u) << file;
    EXPECT_EQ(read.at(0).orig, "Новый мост в Казани открыли, the bridge is great") << file;
    // The author field holds the row's running number, counted from 1. bob's empty row uses up
    // none: petr, on the fourth row, has id 2 and number 3.
    EXPECT_EQ(read.at(0).fields, (std::vector<std::string>{"1", "2024-05-01", "ivan_k", "Казань", ""})) << file;
    EXPECT_EQ(read.at(1).orig, "Пробки на мосту & дороги < вчера") << file;
    EXPECT_EQ(read.at(2).fields, (std::vector<std::string>{"3", "2024-05-07", "petr", "Казань", ""})) << file;
    EXPECT_EQ(ReadFieldCaptions(out), (std::vector<std::string>{"Дата", "Автор", "Город"})) << file;
  }
}

TEST_F(DocumentImport, CsvColumnsByHeaderName) {
  const Outcome o = Import(Fixture("posts.csv"), out_.file("csv.vdlda"), TColumnChoice{"текст", "", {"Охват"}});
  // posts.csv separates by "," and so is one column to the ";" reader: the
  // header names one column, and "текст" is not it.
  EXPECT_NE(o.error.find("the header has no column \"текст\""), std::string::npos) << o.error;
  EXPECT_FALSE(fs::exists(out_.file("csv.vdlda")));

  // With ";" as the separator the same lower-case names match "Текст" and "Дата", so Cyrillic
  // names are compared ignoring case.
  test::WriteFile(src_.path() / "s.csv", "Дата;Текст;Охват\r\n2024-05-01;Первый пост;10\r\n2024-05-02;Второй;20\r\n");
  const Outcome ok = Import(src_.file("s.csv"), out_.file("s.vdlda"), TColumnChoice{"текст", "дата", {"Охват"}});
  EXPECT_EQ(ok.error, "");
  const auto read = Read(out_.file("s.vdlda"));
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read.at(1).orig, "Второй");
  EXPECT_EQ(read.at(1).fields, (std::vector<std::string>{"2", "2024-05-02", "20", "", ""}));
  EXPECT_EQ(ReadFieldCaptions(out_.file("s.vdlda")), (std::vector<std::string>{"Дата", "Охват"}));

  // Without a choice: the first column is the text and the header names the fields.
  const Outcome plain = Import(src_.file("s.csv"), out_.file("p.vdlda"));
  EXPECT_EQ(plain.error, "");
  EXPECT_EQ(Read(out_.file("p.vdlda")).at(0).orig, "2024-05-01");
  // The date column is the text now, so it has no caption.
  EXPECT_EQ(ReadFieldCaptions(out_.file("p.vdlda")), (std::vector<std::string>{"Текст", "Охват"}));
}

TEST_F(DocumentImport, WorkbookFailuresLeaveNoCorpus) {
  test::WriteFile(src_.path() / "bad.xlsx", "no archive");
  struct Case {
    std::string source;
    TColumnChoice choice;
    // Counted from 0, while the message counts from 1: sheet 1 of a workbook with one sheet is
    // reported as sheet 2.
    int sheet;
    std::string error;
  };
  const Case cases[] = {
      {src_.file("bad.xlsx"),
       {},
       0,
       "Cannot read the workbook " + src_.file("bad.xlsx") + ": it is not a ZIP archive."},
      {Fixture("posts.xlsx"), {}, 1, "The workbook " + Fixture("posts.xlsx") + " has no sheet 2 (it has 1)."},
      {Fixture("posts.ods"),
       {"Body", "", {}},
       0,
       "Cannot import " + Fixture("posts.ods") +
           ": the header has no column \"Body\" (its columns: \"Дата\", \"Автор\", \"Текст\", \"Город\", \"Охват\")."},
  };
  for (const Case& c : cases) {
    const Outcome o = Import(c.source, out_.file("x.vdlda"), c.choice, c.sheet);
    EXPECT_EQ(o.error, c.error);
    EXPECT_FALSE(fs::exists(out_.file("x.vdlda"))) << c.error;
  }
}

}  // namespace
}  // namespace vardex
