// The readers of document files and workbooks, on files saved by the
// writers people use (LibreOffice) and on the smallest packages Word and
// Writer open (documents/make_office_fixtures.py).
#include "prep/document_text.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "prep/column_choice.h"
#include "prep/workbook.h"
#include "prep/zip_archive.h"
#include "support/test_support.h"

namespace vardex {
namespace {
namespace fs = std::filesystem;

std::string Fixture(const std::string& name) { return (fs::path(VARDEX_DOCUMENTS_DIR) / name).string(); }

TEST(DocumentText, FormatsByExtension) {
  // The extension is compared ignoring case. Workbooks of both kinds share one format, and .csv,
  // .doc and a name without an extension fall to Other.
  const std::pair<const char*, TDocumentFormat> cases[] = {
      {"a.txt", TDocumentFormat::Text},      {"a.HTM", TDocumentFormat::Html},     {"b.html", TDocumentFormat::Html},
      {"c.DOCX", TDocumentFormat::Docx},     {"d.odt", TDocumentFormat::Odt},      {"e.pdf", TDocumentFormat::Pdf},
      {"f.xlsx", TDocumentFormat::Workbook}, {"g.ods", TDocumentFormat::Workbook}, {"h.csv", TDocumentFormat::Other},
      {"metadata", TDocumentFormat::Other},  {"i.doc", TDocumentFormat::Other},
  };
  for (const auto& [name, format] : cases) EXPECT_EQ(DocumentFormatOf(name), format) << name;
}

TEST(DocumentText, ReadsEveryParagraphOfWordWriterAndPdfFiles) {
  if (!ZipSupportBuilt()) GTEST_SKIP() << "built without libzip";
  struct Case {
    const char* file;
    TDocumentFormat format;
    const char* text;
  };
  // Paragraphs end in a line break; a table's cell is a paragraph; the
  // deleted run of tracked changes and a comment are not the text.
  const Case cases[] = {
      {"report.docx", TDocumentFormat::Docx,
       "Отчёт о мониторинге\nЖители Казани обсуждают мост & дороги\nprice\t< 5\nThe bridge\nopened in May.\n"},
      {"report.odt", TDocumentFormat::Odt,
       "Отчёт о мониторинге\nЖители Казани  обсуждают мост & дороги\nprice\t< 5\nThe bridge\nopened in May.\n"},
  };
  for (const Case& c : cases) {
    const TDocumentText t = ReadDocumentText(Fixture(c.file), c.format);
    ASSERT_TRUE(t.ok) << c.file << ": " << t.error;
    // The whole text must match, down to the last line break. The Writer file keeps the two spaces
    // after "Казани", which the Word file does not have.
    EXPECT_EQ(t.text, c.text) << c.file;
  }
  const TDocumentText pdf = ReadDocumentText(Fixture("report.pdf"), TDocumentFormat::Pdf);
  ASSERT_TRUE(pdf.ok) << pdf.error;
  // Two sentences are looked up instead of comparing the whole text, so what stands around them,
  // line breaks included, is left open.
  EXPECT_NE(pdf.text.find("Жители Казани обсуждают новый мост."), std::string::npos) << pdf.text;
  EXPECT_NE(pdf.text.find("The bridge opened in May, prices < 5 & rising."), std::string::npos) << pdf.text;
}

TEST(DocumentText, GivesTheReasonAFileCannotBeRead) {
  test::TempDir dir;
  test::WriteFile(dir.path() / "plain.docx", "just text, no archive");
  test::WriteFile(dir.path() / "plain.pdf", "%PDF-1.4 broken");
  // A ZIP archive without the document part: a renamed workbook.
  fs::copy_file(Fixture("posts.xlsx"), dir.path() / "book.docx");
  fs::copy_file(Fixture("posts.xlsx"), dir.path() / "book.odt");
  struct Case {
    std::string file;
    TDocumentFormat format;
    const char* reason;
  };
  // Each reader names what it missed: the archive itself, or the one part that holds the text. The
  // last case leaves the reason empty, as the wording for a file that does not exist is not fixed
  // here.
  const Case cases[] = {
      {dir.file("plain.docx"), TDocumentFormat::Docx, "it is not a ZIP archive"},
      {dir.file("book.docx"), TDocumentFormat::Docx,
       "it is not a Word document (the archive has no word/document.xml)"},
      {dir.file("book.odt"), TDocumentFormat::Odt, "it is not an OpenDocument file (the archive has no content.xml)"},
      {dir.file("plain.pdf"), TDocumentFormat::Pdf, "it is not a readable PDF file"},
      {dir.file("missing.odt"), TDocumentFormat::Odt, ""},
  };
  for (const Case& c : cases) {
    const TDocumentText t = ReadDocumentText(c.file, c.format);
    EXPECT_FALSE(t.ok) << c.file;
    EXPECT_FALSE(t.error.empty()) << c.file;
    // *c.reason is the first character, so an empty reason skips the comparison.
    if (*c.reason) EXPECT_EQ(t.error, c.reason) << c.file;
  }
}

TEST(DocumentText, EscapesWhatTheCleaningTakesForMarkup) {
  // Each sign is escaped once. Were "&" replaced after "<", "a < b" would come out as "a &amp;lt;
  // b". CleanDocument turns the entities back into the signs, so a "<" from a document is not
  // taken for a tag.
  EXPECT_EQ(EscapeForCleaning("a < b & c > d"), "a &lt; b &amp; c &gt; d");
  // In UTF-8 the bytes of Cyrillic letters are all 0x80 or above, so none of them can look like
  // one of the three signs.
  EXPECT_EQ(EscapeForCleaning("Привет"), "Привет");
}

TEST(Workbook, ReadsTheSheetsOfExcelAndCalcFilesAsTheyShowThem) {
  if (!ZipSupportBuilt()) GTEST_SKIP() << "built without libzip";
  for (const char* file : {"posts.xlsx", "posts.ods"}) {
    TWorkbook book;
    std::string error;
    ASSERT_TRUE(book.Load(Fixture(file), error)) << file << ": " << error;
    ASSERT_EQ(book.SheetCount(), 1) << file;
    const TSheet& s = book.Sheet(0);
    ASSERT_EQ(s.rows.size(), 5u) << file;
    EXPECT_EQ(s.rows[0], (TSheetRow{"Дата", "Автор", "Текст", "Город", "Охват"})) << file;
    // Dates as dates, numbers as the numbers stored, an empty cell kept empty.
    EXPECT_EQ(s.rows[1],
              (TSheetRow{"2024-05-01", "ivan_k", "Новый мост в Казани открыли, the bridge is great", "Казань", "1500"}))
        << file;
    EXPECT_EQ(s.rows[2], (TSheetRow{"2024-05-03", "anna", "Пробки на мосту & дороги < вчера", "Москва", "320.5"}))
        << file;
    // The empty text stays as a cell of its own; if it were dropped, "Омск" would move into the
    // text's column.
    EXPECT_EQ(s.rows[3], (TSheetRow{"2024-05-04", "bob", "", "Омск", "7"})) << file;
  }
}

TEST(Workbook, SerialDaysBecomeDates) {
  // Day 0 is 1899-12-30, so 1 is the day after it and 61 is 60 days later still, 1900-03-01. A
  // fraction is the part of a day, 0.75 being 18:00, and a whole number gives a date without a
  // time.
  const std::pair<double, const char*> cases[] = {{45413.0, "2024-05-01"},
                                                  {1.0, "1899-12-31"},
                                                  {61.0, "1900-03-01"},
                                                  {45413.75, "2024-05-01 18:00:00"},
                                                  {36526.5, "2000-01-01 12:00:00"}};
  for (const auto& [serial, text] : cases) EXPECT_EQ(TWorkbook::SerialToDate(serial), text) << serial;
}

TEST(Workbook, RefusesFilesThatAreNoWorkbooks) {
  test::TempDir dir;
  test::WriteFile(dir.path() / "a.xlsx", "not a zip");
  TWorkbook book;
  std::string error;
  EXPECT_FALSE(book.Load(dir.file("a.xlsx"), error));
  // No exact reason is asked for, as this part also runs when libzip is not built in.
  EXPECT_FALSE(error.empty());
  if (ZipSupportBuilt()) {
    fs::copy_file(Fixture("report.docx"), dir.path() / "doc.xlsx");
    // book and error are used again after the failed Load, and the new reason replaces the old
    // one. A Word file is a good ZIP archive, so it takes the look for xl/workbook.xml to refuse
    // it.
    EXPECT_FALSE(book.Load(dir.file("doc.xlsx"), error));
    EXPECT_EQ(error, "it is not an Excel workbook (the archive has no xl/workbook.xml)");
  }
}

TEST(ColumnChoice, ResolvesHeaderNamesIntoTextDateAndFields) {
  // The blanks around "Текст" test that names are trimmed, both for the match and in the captions.
  const std::vector<std::string> header = {"Дата", "Автор", " Текст ", "Город", "Reach"};
  struct Case {
    TColumnChoice choice;
    int text;
    std::vector<int> fields;
    std::vector<std::string> captions;
    const char* error;
  };
  // Without a text column, column 0 is the text. Chosen fields follow the date, and no chosen
  // fields means every column but the text. "reach" finds column 4, and the caption takes the
  // header's spelling, "Reach". A name that is not found fails the whole choice.
  const Case cases[] = {
      {{}, 0, {1, 2, 3, 4}, {"Автор", "Текст", "Город", "Reach"}, ""},
      {{"Текст", "Дата", {"Город", "reach"}}, 2, {0, 3, 4}, {"Дата", "Город", "Reach"}, ""},
      {{"Текст", "", {}}, 2, {0, 1, 3, 4}, {"Дата", "Автор", "Город", "Reach"}, ""},
      {{"Текст", "Дата", {}}, 2, {0, 1, 3, 4}, {"Дата", "Автор", "Город", "Reach"}, ""},
      {{"Body", "", {}},
       0,
       {},
       {},
       "the header has no column \"Body\" (its columns: \"Дата\", \"Автор\", \"Текст\", \"Город\", \"Reach\")"},
      {{"Текст", "", {"Город", "Likes"}},
       0,
       {},
       {},
       "the header has no column \"Likes\" (its columns: \"Дата\", \"Автор\", \"Текст\", \"Город\", \"Reach\")"},
  };
  for (const Case& c : cases) {
    TColumnMap map;
    std::string error;
    const bool ok = ResolveColumns(header, c.choice, map, error);
    EXPECT_EQ(ok, std::string(c.error).empty()) << c.choice.textColumn;
    EXPECT_EQ(error, c.error);
    if (!ok) continue;
    EXPECT_EQ(map.text, c.text) << c.choice.textColumn;
    EXPECT_EQ(map.fields, c.fields) << c.choice.textColumn;
    EXPECT_EQ(map.captions, c.captions) << c.choice.textColumn;
  }
  // Names are trimmed and the empty piece between two commas is dropped.
  EXPECT_EQ(SplitColumnList(" Автор, Город ,,Reach"), (std::vector<std::string>{"Автор", "Город", "Reach"}));
}

}  // namespace
}  // namespace vardex
