#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "corpus/binary_doc.h"
#include "corpus/meta_block.h"
#include "platform/codepage.h"
#include "platform/log.h"
#include "platform/paths.h"
#include "platform/text_encoding.h"
#include "prep/csv_source.h"
#include "prep/html_text.h"
#include "prep/import.h"
#include "prep/source_text.h"
#include "standin_env.h"

namespace vardex {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// --- cleaning, trash lists, CSV records ----------------------------------------------

TEST(CleanDocument, MarkupEntityAndLineEnds) {
  // Block tags and line breaks are spaces; the soft-hyphen entity vanishes.
  EXPECT_EQ(CleanDocument("<p>Hello&SHY;world</p>\r\nline", {}, true), "Helloworld   line");
  // A stray NUL is a space; a "<" or ">" that is no markup is text.
  EXPECT_EQ(CleanDocument(std::string("a\tb\0c>d<e", 10), {}, false), "a \tb c>d<e");
  // The trimming comes after the tags are gone and the line ends are spaces, so only the x between
  // them is left.
  EXPECT_EQ(CleanDocument("  \r\n<b>x</b>\r\n ", {}, true), "x");
  // The bytes are no valid UTF-8 and 0x98 has no character in Windows-1251, yet 8-bit text passes
  // them through; only the entity between them goes, whatever its case.
  EXPECT_EQ(CleanDocument("\xFF\xC0&Shy;\x98", {}, false), "\xFF\xC0\x98");  // other bytes stay
}

TEST(CleanDocument, TrashIgnoresCaseInTheDocumentsEncoding) {
  // Entries are trimmed before they are matched, and an empty one matches nothing.
  const std::vector<std::string> utfTrash = {"  Читать далее  ", "", "XX"};
  // Each match leaves one space. After "Текст" that makes three: the one before the phrase, the
  // one in its place and the one behind it.
  EXPECT_EQ(CleanDocument("Текст ЧИТАТЬ ДАЛЕЕ и читать Далее, xx!", utfTrash, true), "Текст   и  ,  !");
  const std::vector<std::string> ansiTrash = {Utf8ToCp1251("Читать далее")};
  EXPECT_EQ(CleanDocument(Utf8ToCp1251("а ЧИТАТЬ ДАЛЕЕ б чИтАть дАлее"), ansiTrash, false), Utf8ToCp1251("а   б"));
  // Ё and ё are one letter ignoring case in both encodings.
  EXPECT_EQ(ReplaceIgnoringCase("ЁЛКА ёлка", "ёлка", "-", true), "- -");
  EXPECT_EQ(ReplaceIgnoringCase(Utf8ToCp1251("ЁЛКА ёлка"), Utf8ToCp1251("ёлка"), "-", false), "- -");
  // An empty search text would match at every position without moving on, so the text comes back
  // as it is.
  EXPECT_EQ(ReplaceIgnoringCase("abc", "", "-", true), "abc");
}

TEST(CleanDocument, WordsStayApartAndEntitiesAreDecoded) {
  // Entities are decoded in one pass: "&amp;amp;" becomes "&amp;" and is not decoded again.
  // "&#xZZ;" has no hex digits and "&unknown;" is no known name, so both stay as written.
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"каталога\nСИНТАКСИС", "каталога СИНТАКСИС"},                        // a line break between words
      {"модуль</td><td>содержимое", "модуль  содержимое"},                  // a table cell
      {"a<br/>b<LI>c</Li>d<h3>e</h3>", "a b c d e"},                        // block tags in any case
      {"<b>Параметры</b><b>Сервис</b> <i>x</i>y", "Параметры Сервис x y"},  // inline elements between letters
      {"<b>жир</b>, <i>курсив</i>.", "жир, курсив."},                       // no space where none was needed
      {"x &gt; y &lt; z &quot;q&quot; &amp;amp; a&nbsp;b", "x > y < z \"q\" &amp; a b"},
      {"&#1055;&#x440;&#1080;вет &#65; &#xZZ; &unknown; & alone", "Привет A &#xZZ; &unknown; & alone"},
  };
  for (const auto& c : cases) EXPECT_EQ(CleanDocument(c.in, {}, true), c.out) << c.in;
  // In 8-bit text a numeric entity becomes its Windows-1251 letter, or "?".
  EXPECT_EQ(CleanDocument("&#1103;&#8364;&#20013;", {}, false), "\xFF\x88?");
}

TEST(CleanDocument, OnlyWhatParsesAsMarkupGoes) {
  // Both look like a tag at first. In longNoTag the ">" comes about 3000 characters after the "<",
  // and longName has 100 letters, so the length limits decide and the whole text is kept.
  const std::string longNoTag = "a<b " + std::string(3000, 'x') + " end>", longName = "<" + std::string(100, 'n') + ">";
  const struct {
    std::string in, out;
  } cases[] = {
      // Script and style hold code, not text; a comment may hold ">".
      {"<style>em { margin: 0 }</style>text<script type=\"x\">if (a < 2) b();</script> more", "text more"},
      {"<SCRIPT>x()</SCRIPT>y <Style media=\"print\">p{}</STYLE >z", "y z"},
      {"a<!-- x > y -->b <!-- never closed", "a b <!-- never closed"},
      // A "<" that starts no tag, and every ">", are text.
      {"if a < b and c > d then x<3 y>2, 1<2", "if a < b and c > d then x<3 y>2, 1<2"},
      {"text <b", "text <b"},
      {longNoTag, longNoTag},  // no ">" within a tag's length
      {longName, longName},
      // A tag is a name after "<", attributes with quoted values included.
      {"<a title=\"a > b\" href='x'>link</a> and <img src=\"p.png\"/>", "link and"},
      {"<!DOCTYPE html><?xml version=\"1.0\"?>x", "x"},
      {"cat <file> done", "cat  done"},
  };
  for (const auto& c : cases) EXPECT_EQ(CleanDocument(c.in, {}, true), c.out) << c.in;
}

TEST(CleanDocument, EveryHtml5EntityIsDecoded) {
  EXPECT_EQ(
      CleanDocument("&ndash; &laquo;Да&raquo;&hellip; &eacute;&darr;&rarr;&oelig; &NotEqualTilde; &Eacute;", {}, true),
      "\u2013 \u00ABДа\u00BB\u2026 \u00E9\u2193\u2192\u0153 \u2242\u0338 \u00C9");
  // Legacy names need no ";" when no word follows; an unknown name stays.
  EXPECT_EQ(CleanDocument("&copy 2024 &nothing &madeup; AT&T", {}, true), "\u00A9 2024 &nothing &madeup; AT&T");
  // In 8-bit text: Windows-1251's characters, "?" for the others.
  EXPECT_EQ(CleanDocument("&ndash;&laquo;&eacute;", {}, false), "\x96\xAB?");
  // Two results, since some entities stand for two characters: &NotEqualTilde; above is U+2242
  // with U+0338.
  char32_t a = 0, b = 0;
  // The name goes in without the "&" but with its ";", which is part of the key.
  EXPECT_TRUE(LookUpEntity("CounterClockwiseContourIntegral;", a, b));
  EXPECT_EQ(a, 0x2233u);
  EXPECT_FALSE(LookUpEntity("ndash", a, b));  // this one needs its ";"
}

TEST(SourceText, EncodingIsDecidedPerFile) {
  // é, ü and ß are not in Windows-1251 and are folded to plain Latin letters; ß becomes two
  // letters but counts once in folded.
  const std::string utf = "Мир café Müller Straße", cp = Utf8ToCp1251("Мир");
  // A UTF-8 step: UTF-8 stays, Windows-1251 is recognised; a byte-order mark is dropped.
  TSourceText a = PrepareFolderText("\xEF\xBB\xBF" + utf, {}, true);
  EXPECT_FALSE(a.recoded);
  // original is Windows-1251 in either kind of step, as the corpus stores it, while analysed is in
  // the encoding of the step.
  EXPECT_EQ(a.original, Utf8ToCp1251("Мир cafe Muller Strasse"));
  EXPECT_EQ(a.analysed, "Мир cafe Muller Strasse");  // UTF-8 for the analyser
  EXPECT_EQ(a.folded, 3);
  // The bytes of "Мир" in Windows-1251 are no valid UTF-8, which is how the two can be told apart.
  TSourceText b = PrepareFolderText(cp, {}, true);
  EXPECT_TRUE(b.recoded);
  EXPECT_EQ(b.original, cp);
  EXPECT_EQ(b.analysed, "Мир");
  // An ANSI step: Windows-1251 stays, UTF-8 is recognised.
  TSourceText c = PrepareFolderText(cp, {}, false);
  EXPECT_FALSE(c.recoded);
  EXPECT_EQ(c.analysed, cp);
  TSourceText d = PrepareFolderText(utf, {}, false);
  EXPECT_TRUE(d.recoded);
  EXPECT_EQ(d.analysed, Utf8ToCp1251("Мир cafe Muller Strasse"));
  // Braces and characters Windows-1251 cannot hold: spaces for the analyser, "?" stored.
  TSourceText e = PrepareFolderText("perror{perror} 中文→x", {}, true);
  EXPECT_EQ(e.original,
            "perror{perror} ??"
            "?x");
  // The word{lemma} output uses braces as its own marks, so those of the text must not reach the
  // analyser. Five spaces stand before the x: the closing brace, the blank and the three
  // characters.
  EXPECT_EQ(e.analysed, "perror perror     x");
  EXPECT_EQ(e.replaced, 3);
  // Binary and empty files.
  EXPECT_EQ(PrepareFolderText(std::string("MZ\0\0\x90", 5), {}, true).kind, TSourceKind::Binary);
  EXPECT_EQ(PrepareFolderText("", {}, true).kind, TSourceKind::Empty);
  // Whether a file is empty is judged after the cleaning, so one with nothing but tags counts as
  // empty.
  EXPECT_EQ(PrepareFolderText(" \r\n<html><body></body></html>\r\n", {}, true).kind, TSourceKind::Empty);
  // Trash entries match whichever encoding the list was written in.
  EXPECT_EQ(PrepareFolderText("а ЧИТАТЬ ДАЛЕЕ б", {Utf8ToCp1251("читать далее")}, true).analysed, "а   б");
}

TEST(CsvSource, LineEndsQuotesAndBadRecords) {
  test::TempDir dir;
  // Writes the bytes over the same file, reads it to the end and gives the detected line end with
  // all records, the header and the bad ones included.
  auto read = [&](const std::string& bytes) {
    test::WriteFile(dir.path() / "s.csv", bytes);
    TCsvSourceReader reader(dir.file("s.csv"));
    std::vector<TCsvRecord> records;
    TCsvRecord rec;
    while (reader.Next(rec)) records.push_back(rec);
    return std::make_pair(reader.CrLf(), records);
  };
  // LF only: records end at LF.
  auto [crlf1, lf] = read("h;a\none;x\n\ntwo;y");
  EXPECT_FALSE(crlf1);
  ASSERT_EQ(lf.size(), 3u);
  EXPECT_EQ(lf[1].fields, (std::vector<std::string>{"one", "x"}));
  EXPECT_EQ(lf[2].fields, (std::vector<std::string>{"two", "y"}));
  EXPECT_EQ(lf[2].line, 4);
  // CR LF: a lone LF belongs to the record; quoted fields hold ";", line breaks and doubled quotes.
  auto [crlf2, q] = read("h\r\n\"a;b\r\nc \"\"q\"\"\";m1;\"m;2\"\r\nplain\nline;z\r\n\"never closed;x\r\nlast;y\r\n");
  EXPECT_TRUE(crlf2);
  ASSERT_EQ(q.size(), 5u);
  // The quotes around a field go and a doubled one becomes single, while the separator and the
  // line break inside stay.
  EXPECT_EQ(q[1].fields, (std::vector<std::string>{"a;b\r\nc \"q\"", "m1", "m;2"}));
  EXPECT_EQ(q[2].fields, (std::vector<std::string>{"plain\nline", "z"}));
  // An open quote costs its own line only. If it ran on to the end of the file, the record after
  // it would be lost.
  EXPECT_EQ(q[3].error, "a quoted field is not closed");
  EXPECT_EQ(q[3].raw, "\"never closed;x");
  EXPECT_EQ(q[3].line, 6);
  EXPECT_EQ(q[4].fields, (std::vector<std::string>{"last", "y"}));
}

TEST(TrashList, EntriesAreTrimmedAndMissingFileFails) {
  test::TempDir dir;
  test::WriteFile(dir.path() / "t.txt", "\xEF\xBB\xBF  one \r\n\r\n\ttwo words\nthree");
  std::vector<std::string> entries;
  ASSERT_TRUE(LoadTrashList(dir.file("t.txt"), entries));
  EXPECT_EQ(entries, (std::vector<std::string>{"one", "two words", "three"}));
  EXPECT_FALSE(LoadTrashList(dir.file("missing.txt"), entries));
  // A path that exists but is a folder must fail too, not give an empty list.
  EXPECT_FALSE(LoadTrashList(dir.path().string(), entries));
}

TEST(CsvSourceRecord, FieldsAndBadRecords) {
  std::string text;
  TDocMetaData md;
  ASSERT_TRUE(ParseCsvSourceRecord("text one;nick1;Moscow", 0, text, md));
  EXPECT_EQ(text, "text one");
  EXPECT_EQ(md.id, 0);
  // The author is the record's number plus one: 0 gives "1", and 1 gives "2" below.
  EXPECT_EQ(md.auth, "1");
  EXPECT_EQ(md.AddField(1), "nick1");
  EXPECT_EQ(md.AddField(2), "Moscow");
  // text and md are used again, so the values of the first record must be replaced: field 1 is
  // empty now and no longer "nick1".
  ASSERT_TRUE(ParseCsvSourceRecord("text two;;", 1, text, md));
  EXPECT_EQ(text, "text two");
  EXPECT_EQ(md.auth, "2");
  EXPECT_EQ(md.AddField(1), "");
  EXPECT_EQ(md.AddField(2), "");
  std::string many = "t";
  // 22 fields after the text; the record is accepted and the 20th still comes out whole.
  for (int k = 1; k <= 22; ++k) many += ";f" + std::to_string(k);
  ASSERT_TRUE(ParseCsvSourceRecord(many, 5, text, md));
  EXPECT_EQ(md.AddField(20), "f20");
  EXPECT_FALSE(ParseCsvSourceRecord("no separator here", 0, text, md));
}

// --- whole imports with the stand-in analyser ---------------------------------------------

struct ImportResult {
  TImportStats stats;
  std::string error;
  std::vector<std::pair<int, bool>> progress;
  std::vector<int> deliveredOrder;
  int written = 0;
  int maxSlotsSeen = 0;
  bool doneSeen = false;
  // Set when a document arrives after the final progress call, which must not happen.
  bool resultAfterDone = false;
};

// Runs the step the way the program does: the worker on its own thread, the
// corpus written on this thread. onResult runs after each document is written.
ImportResult RunImport(const std::string& txtin, const std::string& out, const std::string& params,
                       const std::string& trash, int page, int stemid = kStemRussian,
                       std::function<void(int)> onResult = {}) {
  ImportResult r;
  TCallQueue queue;
  auto writer = std::make_unique<TImportCorpusWriter>(out);
  auto worker = TImportWorker::Create(txtin, params, trash, page, stemid);
  worker->Synchronize = queue.AsSyncCall();
  worker->OnMystemAnsiReady = [&](void*, int docid, TBorrowedMemoryStream& orig, TBorrowedMemoryStream& lem,
                                  const TDocMetaData* md) {
    if (r.doneSeen) r.resultAfterDone = true;
    r.maxSlotsSeen = std::max(r.maxSlotsSeen, TAnalyserSlots::InUse());
    writer->OnMystemAnsiReady(docid, orig.View(), lem.View(), md);
    r.deliveredOrder.push_back(docid);
    // Called after the write, so a test that releases the next analyser from here knows that this
    // result is in the corpus.
    if (onResult) onResult(docid);
  };
  worker->OnProgress = [&](void*, int progress, bool done) {
    r.progress.emplace_back(progress, done);
    if (done) {
      r.doneSeen = true;
      r.written = writer->Written();
      // Called whatever the run gave, so the tests of failed runs look at the counts and not at
      // the file.
      writer->Finish();
    }
  };
  worker->Start();
  queue.RunUntil([&] { return r.doneSeen; });
  // The final call comes from a thread that is still running; Stats and ErrorText are read once it
  // has ended.
  EXPECT_TRUE(worker->WaitFinished(10s));
  r.stats = worker->Stats();
  r.error = worker->ErrorText();
  return r;
}

struct StoredDoc {
  std::string orig, lem, meta;
};

// The map sorts by docid, so the order of the index, in which documents were written, can only be
// had through order.
std::map<int, StoredDoc> ReadCorpus(const std::string& file, std::vector<int>* order = nullptr) {
  TBinaryDoc doc(file, false);
  std::map<int, StoredDoc> docs;
  for (const auto& rec : doc.Index()) {
    StoredDoc d;
    EXPECT_TRUE(doc.GetOrigDocument(rec.docid, d.orig, d.meta));
    // Both getters hand out the metadata; the copy that comes with the lemmas is dropped.
    std::string meta2;
    EXPECT_TRUE(doc.GetLemDocument(rec.docid, d.lem, meta2));
    docs[rec.docid] = d;
    if (order) order->push_back(rec.docid);
  }
  return docs;
}

std::string Meta(const StoredDoc& d, int field) {
  return GetMetaField(d.meta.data(), static_cast<int>(d.meta.size()), field);
}

class ImportTest : public ::testing::Test {
protected:
  void SetUp() override {
    fs::create_directories(src_.path() / "docs");
    OpenLog(out_.path() / "log.txt");
  }
  // The log lies in out_, so it is closed before that folder is destroyed with the fixture.
  void TearDown() override { CloseLog(); }
  std::string Log() const { return test::ReadFile(out_.path() / "log.txt"); }
  std::string Docs() const { return (src_.path() / "docs").string(); }
  void Doc(const std::string& name, const std::string& text) const {
    test::WriteFile(src_.path() / "docs" / name, text);
  }
  std::string Out() const { return out_.file("corpus.vdlda"); }

  test::StandinAnalysers an_;
  // tmp_ has to stand before tmpdir_: members are built in the order of their declaration, and
  // tmpdir_ reads its path.
  test::TempDir src_, out_, tmp_;
  // Bad CSV records go to err_N.txt in the temporary folder: a folder of this test's own.
  test::ScopedEnv tmpdir_{"TMPDIR", tmp_.path().string()};
};

TEST_F(ImportTest, FolderWithMetadataUtf8) {
  Doc("12.txt", "<p>Привет, <b>Мир</b></p>\r\nстрока");
  Doc("13.txt", "Hello World");
  Doc("note.txt", "Заметка &shy;один");
  Doc("14.txt", "Без метаданных");
  Doc("readme.md", "not a document");
  // A row names its file with or without the extension, and "," and ";" both separate, even in one
  // table. The blanks around x are trimmed.
  test::WriteFile(src_.path() / "docs" / "metadata.csv",
                  "12,Автор Один,2015-03-01,Москва\r\n13;author13;f1\nnote.txt,Автор Три, x \n");
  auto r = RunImport(Docs() + "/", Out(), "-c -wl -e  utf-8", "", kCodePageUtf);
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(r.stats.documents, 4);
  EXPECT_EQ(r.written, 4);
  // One analyser run for each document. The two blanks before utf-8 make no empty argument.
  std::string expectedArgs;
  for (int i = 0; i < 4; ++i) expectedArgs += "[-c] [-wl] [-e] [utf-8]\n";
  EXPECT_EQ(an_.Args(), expectedArgs);

  auto docs = ReadCorpus(Out());
  ASSERT_EQ(docs.size(), 4u);
  // Files are taken in name order: 12, 13, 14, note.
  EXPECT_EQ(docs[0].orig, Utf8ToCp1251("Привет, Мир   строка"));
  EXPECT_EQ(docs[0].lem, Utf8ToCp1251("Привет{Привет}, Мир{Мир}   строка{строка}"));
  EXPECT_EQ(Meta(docs[0], 0), Utf8ToCp1251("Автор Один"));
  EXPECT_EQ(Meta(docs[0], 1), "2015-03-01");
  EXPECT_EQ(Meta(docs[0], 2), Utf8ToCp1251("Москва"));
  EXPECT_EQ(docs[1].lem, "hello{hello} world{world}");  // ASCII capitals lowered
  EXPECT_EQ(Meta(docs[1], 0), "author13");
  EXPECT_EQ(docs[2].orig, Utf8ToCp1251("Без метаданных"));
  EXPECT_TRUE(docs[2].meta.empty());  // 14.txt has no row: datasize 0
  EXPECT_EQ(docs[3].orig, Utf8ToCp1251("Заметка один"));
  EXPECT_EQ(Meta(docs[3], 0), Utf8ToCp1251("Автор Три"));
  EXPECT_EQ(Meta(docs[3], 1), "x");

  ASSERT_FALSE(r.progress.empty());
  EXPECT_EQ(r.progress.back(), std::make_pair(100, true));
  // The done flag must come once, as the caller finishes its corpus on it.
  EXPECT_EQ(std::count_if(r.progress.begin(), r.progress.end(), [](auto& p) { return p.second; }), 1);
  EXPECT_FALSE(r.resultAfterDone);
  std::string log = Log();
  for (const char* line :
       {"]TDelTagMystemAnsiThread::Create\r\n", "]TDelTagMystemAnsiThread::Execute\r\n",
        "]TDelTagMystemAnsiThread: metadata loaded\r\n", "]TDelTagMystemAnsiThread::Execute i=3\r\n",
        "]TDelTagMystemAnsiThread: Try exec mystem docid=3\r\n",
        "]TDelTagMystemAnsiThread: process mystem created OK\r\n", "]TDelTagMystemAnsiThread::Execute completed\r\n"})
    EXPECT_NE(log.find(line), std::string::npos) << line;
}

TEST_F(ImportTest, FolderAnsiWithTrashList) {
  Doc("1.txt", Utf8ToCp1251("Новость. Читать далее... конец ЧИТАТЬ ДАЛЕЕ"));
  test::WriteFile(src_.path() / "trash.txt", Utf8ToCp1251("  читать далее \r\n\r\n"));
  auto r = RunImport(Docs(), Out(), "-c -wl", (src_.path() / "trash.txt").string(), kCodePageAnsi);
  EXPECT_EQ(r.written, 1);
  auto docs = ReadCorpus(Out());
  // The first match leaves a space beside the one before it, hence two. The one at the end is
  // trimmed away.
  EXPECT_EQ(docs[0].orig, Utf8ToCp1251("Новость.  ... конец"));
  EXPECT_EQ(an_.Args(), "[-c] [-wl]\n");
}

TEST_F(ImportTest, EnglishEngineRunsPorterstemWithTheParameters) {
  Doc("1.txt", "Cats");
  // Without mystem in the folder the run can only succeed through porterstem.
  fs::remove(AnalyserDir() / "mystem");
  auto r = RunImport(Docs(), Out(), "--lang  en \"two words\"", "", kCodePageAnsi, kStemEnglish);
  EXPECT_EQ(r.written, 1);
  // Parameters are split at blanks, but a quoted part stays one argument and loses its quotes.
  EXPECT_EQ(an_.Args(), "[--lang] [en] [two words]\n");
}

TEST_F(ImportTest, CsvSourceUtf8IsDecodedOnce) {
  const std::string csv =
      "header;a;b\r\nтекст один;ник1;Москва\r\ntext two;;\r\nbad record without separator\r\n"
      "строка\rс CR;x\r\n";
  test::WriteFile(src_.path() / "src.csv", csv);
  auto r = RunImport((src_.path() / "src.csv").string(), Out(), "-c -wl -e  utf-8", "", kCodePageUtf);
  // The header and the bad record are not counted as documents.
  EXPECT_EQ(r.stats.documents, 3);
  EXPECT_EQ(r.stats.badRecords, 1);
  EXPECT_EQ(r.written, 3);
  // The analyser gets no encoding option on this path.
  EXPECT_EQ(an_.Args(), "[-c] [-wl]\n[-c] [-wl]\n[-c] [-wl]\n");
  auto docs = ReadCorpus(Out());
  ASSERT_EQ(docs.size(), 3u);
  EXPECT_EQ(docs[0].orig, Utf8ToCp1251("текст один"));
  EXPECT_EQ(docs[0].lem, Utf8ToCp1251("текст{текст} один{один}"));
  EXPECT_EQ(Meta(docs[0], 0), "1");
  EXPECT_EQ(Meta(docs[0], 1), Utf8ToCp1251("ник1"));
  EXPECT_EQ(Meta(docs[0], 2), Utf8ToCp1251("Москва"));
  EXPECT_EQ(docs[1].orig, "text two");
  EXPECT_EQ(Meta(docs[1], 0), "2");
  EXPECT_EQ(Meta(docs[1], 1), "");
  // The bad record did not take a number; a lone CR belongs to the record.
  EXPECT_EQ(docs[2].orig, Utf8ToCp1251("строка\rс CR"));
  EXPECT_EQ(Meta(docs[2], 0), "3");
  // The bad record went to err_<position>.txt in the temporary folder.
  size_t pos = csv.find("bad record") + std::string("bad record without separator").size() + 1;
  // pos is the offset of the record's CR plus one, in bytes of the UTF-8 source.
  fs::path err = TempDir() / ("err_" + std::to_string(pos) + ".txt");
  EXPECT_EQ(test::ReadFile(err), "bad record without separator");
  fs::remove(err);
  EXPECT_EQ(r.progress.back(), std::make_pair(100, true));
}

TEST_F(ImportTest, CsvWithLfEndsAndQuotedFields) {
  // LF line ends, a quoted text holding ";" and a line break, a record without
  // ";" and a quote that is never closed: the good records keep their fields.
  const std::string csv = "text;f1;f2\n\"один; два\nтри\";ник;Москва\nno separator\ntext two;;x\n\"open;y\n";
  test::WriteFile(src_.path() / "src.csv", csv);
  auto r = RunImport((src_.path() / "src.csv").string(), Out(), "-c -wl -e  utf-8", "", kCodePageUtf);
  EXPECT_EQ(r.written, 2);
  EXPECT_EQ(r.stats.badRecords, 2);
  EXPECT_EQ(r.stats.badRecordNotes,
            (std::vector<std::string>{"line 4: no \";\" after the text", "line 6: a quoted field is not closed"}));
  auto docs = ReadCorpus(Out());
  ASSERT_EQ(docs.size(), 2u);
  EXPECT_EQ(docs[0].orig, Utf8ToCp1251("один; два\nтри"));
  EXPECT_EQ(Meta(docs[0], 1), Utf8ToCp1251("ник"));
  EXPECT_EQ(Meta(docs[0], 2), Utf8ToCp1251("Москва"));
  EXPECT_EQ(docs[1].orig, "text two");
  EXPECT_EQ(Meta(docs[1], 2), "x");
  EXPECT_NE(Log().find("bad record at line 4: no \";\" after the text"), std::string::npos);
  // The names depend on byte positions, so these files are found by what they hold.
  for (const auto& f : fs::directory_iterator(TempDir()))
    if (f.path().filename().string().rfind("err_", 0) == 0 &&
        (test::ReadFile(f.path()) == "no separator" || test::ReadFile(f.path()) == "\"open;y"))
      fs::remove(f.path());
}

TEST_F(ImportTest, CsvInWindows1251InAUtf8Import) {
  test::WriteFile(src_.path() / "src.csv", Utf8ToCp1251("текст;поле\nпривет мир;Москва\n"));
  auto r = RunImport((src_.path() / "src.csv").string(), Out(), "-c -wl -e  utf-8", "", kCodePageUtf);
  EXPECT_EQ(r.written, 1);
  // The encoding is decided for the file as a whole: two lines, one recoded file.
  EXPECT_EQ(r.stats.recodedFiles, 1);
  auto docs = ReadCorpus(Out());
  EXPECT_EQ(docs[0].orig, Utf8ToCp1251("привет мир"));
  EXPECT_EQ(Meta(docs[0], 1), Utf8ToCp1251("Москва"));
}

TEST_F(ImportTest, FolderOfDamagedAndMixedInputs) {
  Doc("a_cp1251.txt", Utf8ToCp1251("Привет мир"));  // Windows-1251 in a UTF-8 import
  Doc("b_cafe.txt", "café Müller {braces} ok");     // letters Windows-1251 cannot hold
  Doc("c_empty.txt", "");                           // empty
  // The literal is split after \x7F because the E behind it is a hex digit and would be read as
  // part of the escape. The length 11 is given since the bytes hold NULs, at which a plain literal
  // would end.
  Doc("d_binary.txt", std::string("\x7F"
                                  "ELF\0\0\0junk",
                                  11));  // binary
  Doc("e_html.txt",
      "<html><title>Заголовок</title><body>каталога\nСИНТАКСИС<table><tr><td>модуль</td>"
      "<td>содержимое</td></tr></table>&lt;x&gt;</body></html>");
  auto r = RunImport(Docs(), Out(), "-c -wl -e  utf-8", "", kCodePageUtf);
  EXPECT_EQ(r.stats.binaryFiles, 1);
  EXPECT_EQ(r.stats.emptyFiles, 1);
  EXPECT_EQ(r.stats.recodedFiles, 1);
  // One for é and one for ü.
  EXPECT_EQ(r.stats.foldedChars, 2);
  EXPECT_EQ(r.written, 3);
  auto docs = ReadCorpus(Out());
  ASSERT_EQ(docs.size(), 3u);  // skipped files take no number: 0, 1, 2
  EXPECT_EQ(docs[0].lem, Utf8ToCp1251("Привет{Привет} мир{мир}"));
  EXPECT_EQ(docs[1].orig, "cafe Muller {braces} ok");
  // orig keeps the braces while the analyser got spaces for them, which is why two spaces stand on
  // either side of the word.
  EXPECT_EQ(docs[1].lem, "cafe{cafe} muller{muller}  braces{braces}  ok{ok}");
  const std::string html = Cp1251ToUtf8(docs[2].lem);
  for (const char* w : {"{Заголовок}", "каталога{каталога}", "СИНТАКСИС{СИНТАКСИС}", "модуль{модуль}",
                        "содержимое{содержимое}", "<x{x}>"})
    EXPECT_NE(html.find(w), std::string::npos) << w << " in " << html;
  const std::vector<std::string> notes = ImportSummaryNotes(r.stats);
  ASSERT_EQ(notes.size(), 5u);
  // Empty and binary files are left out of this count: b_cafe.txt and e_html.txt are the two in
  // UTF-8.
  EXPECT_EQ(notes[3], "sources by encoding: 2 UTF-8, 1 Windows-1251");
  const std::string log = Log();
  EXPECT_NE(log.find("d_binary.txt is binary, skipped"), std::string::npos);
  EXPECT_NE(log.find("c_empty.txt holds no text, skipped"), std::string::npos);
  EXPECT_NE(log.find("a_cp1251.txt read as Windows-1251"), std::string::npos);
}

TEST_F(ImportTest, Utf8FileInAnAnsiImport) {
  Doc("1.txt", "Привет café");
  auto r = RunImport(Docs(), Out(), "-c -wl", "", kCodePageAnsi);
  EXPECT_EQ(r.stats.recodedFiles, 1);
  auto docs = ReadCorpus(Out());
  EXPECT_EQ(docs[0].orig, Utf8ToCp1251("Привет cafe"));
  EXPECT_EQ(docs[0].lem, Utf8ToCp1251("Привет{Привет} cafe{cafe}"));
}

TEST_F(ImportTest, ResultsAreStoredInTheOrderAnalysersFinish) {
  // Documents 0..4 wait for their release; each result releases the next in
  // the order 1, 0, 2, 4, 3 (document 2 and 3 start only when slots free).
  for (int i = 0; i < 5; ++i)
    Doc(std::to_string(i) + ".txt", "doc" + std::to_string(i) + " @wait=go" + std::to_string(i) + "@");
  // With two slots, 0 and 1 run first. Result 1 frees a slot for 2, result 0 one for 3 and result
  // 2 one for 4, so 4 can end before 3. An order that named 4 first would wait for ever.
  const std::vector<int> order = {1, 0, 2, 4, 3};
  size_t next = 0;
  // One release before the run, as the others come from the results and there would be no first
  // one.
  an_.Release("go" + std::to_string(order[next++]));
  auto r = RunImport(Docs(), Out(), "-c -wl", "", kCodePageAnsi, kStemRussian, [&](int) {
    if (next < order.size()) an_.Release("go" + std::to_string(order[next++]));
  });
  EXPECT_EQ(r.deliveredOrder, order);
  std::vector<int> indexOrder;
  auto docs = ReadCorpus(Out(), &indexOrder);
  // The index keeps the order of writing and is not sorted by docid.
  EXPECT_EQ(indexOrder, order);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(docs[i].orig.substr(0, 4), "doc" + std::to_string(i));
  TBinaryDoc doc(Out(), false);
  std::string lem;
  // Found by its docid, although it stands fourth in the index.
  ASSERT_TRUE(doc.GetDocument(4, lem));
  EXPECT_EQ(lem.substr(0, 14), "doc4{doc4} @wa");
}

TEST_F(ImportTest, NeverMoreAnalysersThanSlots) {
  for (int i = 0; i < 6; ++i) Doc(std::to_string(i) + ".txt", "x @sleep=60@");
  auto r = RunImport(Docs(), Out(), "", "", kCodePageAnsi);
  EXPECT_EQ(r.written, 6);
  EXPECT_LE(an_.MaxRunning(), 2);
  EXPECT_GE(an_.MaxRunning(), 1);
  EXPECT_LE(r.maxSlotsSeen, 2);
  // Each slot has been given back, or later imports in this process would have fewer.
  EXPECT_EQ(TAnalyserSlots::InUse(), 0);
}

TEST_F(ImportTest, MoreSlotsWhenRaised) {
  SetAnalyserSlotLimit(4);
  for (int i = 0; i < 4; ++i) Doc(std::to_string(i) + ".txt", "x @wait=all@");
  // All four must run at once: the last one to start releases them all.
  std::thread releaser([&] {
    // At most 2000 waits of 5 ms, about 10 seconds. The release comes even if four do not run
    // together, so the test fails instead of hanging.
    for (int k = 0; k < 2000 && an_.MaxRunning() < 4; ++k) std::this_thread::sleep_for(5ms);
    an_.Release("all");
  });
  auto r = RunImport(Docs(), Out(), "", "", kCodePageAnsi);
  // The thread uses an_ and must end before the fixture does; a std::thread destroyed while still
  // joinable ends the program.
  releaser.join();
  EXPECT_EQ(r.written, 4);
  EXPECT_EQ(an_.MaxRunning(), 4);
}

TEST_F(ImportTest, CrashingSilentFailingAndHangingAnalysers) {
  // Puts an end to the hanging analyser of document 3.
  SetAnalyserTimeLimit(1500ms);
  Doc("0.txt", "fine text");
  Doc("1.txt", "crash here @crash@");
  Doc("2.txt", "silent @silent@");
  Doc("3.txt", "hang @hang@");
  Doc("4.txt", "fail @fail@");
  Doc("5.txt", "fine again");
  auto r = RunImport(Docs(), Out(), "", "", kCodePageAnsi);
  EXPECT_TRUE(r.doneSeen);
  EXPECT_EQ(r.stats.documents, 6);
  // The crash, the hang and exit code 3. The silent analyser is no failure, so its document is
  // stored.
  EXPECT_EQ(r.stats.analyserFailed, 3);
  EXPECT_EQ(r.written, 3);
  auto docs = ReadCorpus(Out());
  // A failed document keeps its number, so the ids of the others have gaps.
  EXPECT_EQ((std::set<int>{0, 2, 5}), [&] {
    std::set<int> s;
    for (auto& [k, v] : docs) s.insert(k);
    return s;
  }());
  EXPECT_EQ(docs[2].lem, "{00000}");  // an analyser that writes nothing
  EXPECT_EQ(docs[5].lem, "fine{fine} again{again}");
  std::string log = Log();
  EXPECT_NE(log.find("mystem failed docid=1 (killed by signal"), std::string::npos);
  EXPECT_NE(log.find("mystem failed docid=3 (time limit exceeded)"), std::string::npos);
  EXPECT_NE(log.find("mystem failed docid=4 (exit code 3)"), std::string::npos);
  EXPECT_EQ(TAnalyserSlots::InUse(), 0);
}

TEST_F(ImportTest, MissingAnalyserWritesNothingButCompletes) {
  fs::remove(AnalyserDir() / "mystem");
  Doc("0.txt", "a");
  Doc("1.txt", "b");
  auto r = RunImport(Docs(), Out(), "", "", kCodePageUtf);
  EXPECT_TRUE(r.doneSeen);
  // Each document is tried: a failed start does not stop the run.
  EXPECT_EQ(r.stats.startFailed, 2);
  EXPECT_EQ(r.written, 0);
  std::string log = Log();
  EXPECT_NE(log.find("]TDelTagMystemAnsiThread: Try exec mystem docid=1\r\n"), std::string::npos);
  size_t first = log.find("process mystem created ERROR");
  ASSERT_NE(first, std::string::npos);
  EXPECT_NE(log.find("process mystem created ERROR", first + 1), std::string::npos);
  EXPECT_EQ(TAnalyserSlots::InUse(), 0);
}

TEST_F(ImportTest, UnreadableTrashListStopsBeforeAnyDocument) {
  Doc("0.txt", "a");
  auto r = RunImport(Docs(), Out(), "", (src_.path() / "no-such-trash.txt").string(), kCodePageUtf);
  EXPECT_TRUE(r.doneSeen);
  EXPECT_NE(r.error.find("no-such-trash.txt"), std::string::npos);
  EXPECT_EQ(r.stats.documents, 0);
  // The list is loaded before the first analyser starts, so none was run.
  EXPECT_EQ(an_.Args(), "");
}

TEST_F(ImportTest, UnreadableTextFileIsSkippedAndCounted) {
  Doc("0.txt", "first");
  Doc("2.txt", "third");
  // A file that lists as a regular file but fails to read.
  fs::create_symlink("/proc/self/mem", src_.path() / "docs" / "1.txt");
  std::string probe;
  {
    std::ifstream probeIn("/proc/self/mem", std::ios::binary);
    char c;
    // Where the first byte can be read, the file is not an unreadable one and the test would prove
    // nothing.
    if (probeIn.read(&c, 1)) GTEST_SKIP() << "/proc/self/mem is readable here";
  }
  auto r = RunImport(Docs(), Out(), "", "", kCodePageAnsi);
  EXPECT_EQ(r.stats.unreadableFiles, 1);
  EXPECT_EQ(r.written, 2);
  auto docs = ReadCorpus(Out());
  // Unlike an empty or binary file, one that fails to read keeps its number: 1 is missing and
  // 2.txt is still document 2.
  EXPECT_EQ(docs.count(0), 1u);
  EXPECT_EQ(docs.count(2), 1u);
  EXPECT_NE(Log().find("1.txt, skipped docid=1"), std::string::npos);
}

TEST_F(ImportTest, EmptySourceStillReportsDone) {
  auto r = RunImport(Docs(), Out(), "", "", kCodePageAnsi);
  EXPECT_TRUE(r.doneSeen);
  EXPECT_EQ(r.written, 0);
  // A missing file gives an error text. Like the empty folder it must still send the final call,
  // without which RunUntil would not return.
  auto r2 = RunImport((src_.path() / "missing.csv").string(), out_.file("c2.vdlda"), "", "", kCodePageAnsi);
  EXPECT_TRUE(r2.doneSeen);
  EXPECT_FALSE(r2.error.empty());
}

// The analysers of the build, for the tests of what they make of real words.
bool UseBuiltAnalysers() {
  const fs::path bin(VARDEX_BIN_DIR);
  // Both are needed, since the automatic language sends words to either.
  if (!fs::exists(bin / "mystem") || !fs::exists(bin / "porterstem")) return false;
  SetAnalyserDir(bin);
  return true;
}

TEST_F(ImportTest, AutomaticLanguageSendsEveryWordToTheAnalyserOfItsLetters) {
  if (!UseBuiltAnalysers()) GTEST_SKIP() << "the analysers are not built";
  // A Russian page with English words, an English page, a Russian page.
  Doc("1.txt", "<p>Нажмите кнопку Settings и выберите images макросов</p>");
  Doc("2.txt", "Running images of values");
  Doc("3.txt", "Макросов много");
  auto r = RunImport(Docs(), Out(), "-c -wl -e  utf-8", "", kCodePageUtf, kStemAuto);
  ASSERT_EQ(r.written, 3) << r.error;
  EXPECT_EQ(r.stats.mixedDocuments, 1);
  // Five in 1.txt and two in 3.txt. The English ones are two in 1.txt and four in 2.txt.
  EXPECT_EQ(r.stats.russianWords, 7);
  EXPECT_EQ(r.stats.englishWords, 6);
  auto docs = ReadCorpus(Out());
  // One word{lemma} stream in text order: mystem's lemmas for the Cyrillic
  // words, porterstem's stems for the Latin ones (ASCII capitals lowered).
  EXPECT_EQ(Cp1251ToUtf8(docs[0].lem),
            "Нажмите{нажать|нажми} кнопку{кнопка} settings{set} и{и} выберите{выбрать|выбери} images{imag} "
            "макросов{макрос}");
  EXPECT_EQ(Cp1251ToUtf8(docs[1].lem), "running{run} images{imag} of{of} values{valu}");
  EXPECT_EQ(Cp1251ToUtf8(docs[2].lem), "Макросов{макрос} много{много}");
  EXPECT_NE(ImportSummaryNotes(r.stats).back().find("1 documents of both languages"), std::string::npos);

  // "ru" keeps every word for mystem, as before.
  auto ru = RunImport(Docs(), out_.file("ru.vdlda"), "-c -wl -e  utf-8", "", kCodePageUtf, kStemRussian);
  ASSERT_EQ(ru.written, 3);
  EXPECT_EQ(ru.stats.mixedDocuments, 0);
  // The lemma starts with the whole word here, where the automatic language gave "set".
  EXPECT_NE(Cp1251ToUtf8(ReadCorpus(out_.file("ru.vdlda"))[0].lem).find("settings{settings"), std::string::npos);
}

TEST_F(ImportTest, AutomaticLanguageInACsvSource) {
  if (!UseBuiltAnalysers()) GTEST_SKIP() << "the analysers are not built";
  test::WriteFile(src_.path() / "src.csv", "text;city\r\nОбновите drivers сегодня;Москва\r\nplain English;Boston\r\n");
  auto r = RunImport((src_.path() / "src.csv").string(), Out(), "-c -wl -e  utf-8", "", kCodePageUtf, kStemAuto);
  ASSERT_EQ(r.written, 2) << r.error;
  // Only the first record mixes the two; the analyser is chosen word by word within a record as
  // well.
  EXPECT_EQ(r.stats.mixedDocuments, 1);
  auto docs = ReadCorpus(Out());
  EXPECT_EQ(Cp1251ToUtf8(docs[0].lem), "Обновите{обновить} drivers{driver} сегодня{сегодня}");
  EXPECT_EQ(Cp1251ToUtf8(docs[1].lem), "plain{plain} english{english}");
}

// The bytes of a UTF-8 text in KOI8-R and in UTF-16 with a byte-order mark.
std::string Koi8r(const std::string& utf8) {
  std::string out;
  // Goes through Windows-1251 to have one byte for each letter, so only texts that fit it can be
  // given.
  for (unsigned char c : Utf8ToCp1251(utf8)) {
    if (c < 0x80) {
      out += static_cast<char>(c);
      continue;
    }
    // The conversion at hand goes from KOI8-R to code points, so the upper 128 bytes are searched
    // for the one with the same character. A character KOI8-R lacks is left out.
    for (int b = 0x80; b < 0x100; ++b)
      if (Koi8rToCodePoint(static_cast<unsigned char>(b)) == Cp1251ToCodePoint(c)) out += static_cast<char>(b);
  }
  return out;
}
std::string Utf16(const std::string& utf8, bool le) {
  std::string out = le ? "\xFF\xFE" : "\xFE\xFF";
  for (unsigned char c : Utf8ToCp1251(utf8)) {
    // Characters of Windows-1251 are all below 0x10000, so one 16-bit unit is enough and no
    // surrogates are needed.
    const char32_t cp = Cp1251ToCodePoint(c);
    // "Б" is U+0411: hi is 0x04 and lo is 0x11, written as 11 04 in little-endian order.
    const char hi = static_cast<char>(cp >> 8), lo = static_cast<char>(cp & 0xFF);
    // Braces make a list of two characters; with parentheses the first would be taken as a count.
    out += le ? std::string{lo, hi} : std::string{hi, lo};
  }
  return out;
}

TEST_F(ImportTest, EveryFileInItsOwnEncoding) {
  const std::string text = "Съешь ещё этих мягких булок";
  Doc("1.txt", Koi8r(text));
  Doc("2.txt", Utf16(text, true));  // what Windows Notepad writes
  Doc("3.txt", Utf16(text, false));
  Doc("4.txt", Utf8ToCp1251(text));
  Doc("5.txt", text);
  test::WriteFile(src_.path() / "docs" / "metadata.csv", Utf16("1,Автор,Москва\r\n2,Автор2,Казань\r\n", true));
  auto r = RunImport(Docs(), Out(), "-c -wl -e  utf-8", "", kCodePageUtf);
  ASSERT_EQ(r.written, 5) << r.error;
  EXPECT_EQ(r.stats.binaryFiles, 0);
  // All but 5.txt, which is already in the encoding of the step.
  EXPECT_EQ(r.stats.recodedFiles, 4);
  const auto count = [&](TTextEncoding e) { return r.stats.encodings[static_cast<size_t>(e)]; };
  EXPECT_EQ(count(TTextEncoding::Koi8R), 1);
  EXPECT_EQ(count(TTextEncoding::Utf16LE), 1);
  EXPECT_EQ(count(TTextEncoding::Utf16BE), 1);
  EXPECT_EQ(count(TTextEncoding::Windows1251), 1);
  EXPECT_EQ(count(TTextEncoding::Utf8), 1);
  auto docs = ReadCorpus(Out());
  for (int d = 0; d < 5; ++d) EXPECT_EQ(Cp1251ToUtf8(docs[d].orig), text) << d;
  // The metadata table in UTF-16 is read too.
  EXPECT_EQ(Cp1251ToUtf8(Meta(docs[0], 1)), "Москва");
  EXPECT_NE(Log().find("1.txt read as KOI8-R"), std::string::npos);
  EXPECT_NE(Log().find("2.txt read as UTF-16 LE"), std::string::npos);
  const std::vector<std::string> notes = ImportSummaryNotes(r.stats);
  EXPECT_NE(std::find(notes.begin(), notes.end(),
                      "sources by encoding: 1 UTF-8, 1 UTF-16 LE, 1 UTF-16 BE, 1 Windows-1251, 1 KOI8-R"),
            notes.end());
}

TEST_F(ImportTest, CsvInUtf16AndKoi8rAndRecordsEndingWhereTheirLineEndsSay) {
  // Records end in LF; the quoted texts hold Windows line breaks.
  const std::string csv =
      "text;city\n\"Первая строка\r\nвторая; и \"\"цитата\"\"\";Москва\n"
      "Просто текст;Казань\n\"Ещё\r\nодин\";Тверь\n";
  int n = 0;
  // One text in four encodings must give the same corpus each time. n goes up in the source's
  // name, so src0.csv goes with c1.vdlda and src1.csv, the UTF-16 one, with c2.vdlda.
  for (const std::string& bytes : {csv, Utf16(csv, true), Koi8r(csv), Utf8ToCp1251(csv)}) {
    const std::string file = (src_.path() / ("src" + std::to_string(n++) + ".csv")).string();
    test::WriteFile(file, bytes);
    auto r = RunImport(file, out_.file("c" + std::to_string(n) + ".vdlda"), "-c -wl -e  utf-8", "", kCodePageUtf);
    ASSERT_EQ(r.written, 3) << n << " " << r.error;
    EXPECT_EQ(r.stats.badRecords, 0);
    auto docs = ReadCorpus(out_.file("c" + std::to_string(n) + ".vdlda"));
    // The line break inside the quotes keeps its CR, although the records end in LF.
    EXPECT_EQ(Cp1251ToUtf8(docs[0].orig), "Первая строка\r\nвторая; и \"цитата\"") << n;
    EXPECT_EQ(Cp1251ToUtf8(Meta(docs[0], 1)), "Москва") << n;
    EXPECT_EQ(Cp1251ToUtf8(Meta(docs[2], 1)), "Тверь") << n;
  }
  EXPECT_NE(Log().find("src1.csv read as UTF-16 LE"), std::string::npos);
  EXPECT_NE(Log().find("src2.csv read as KOI8-R"), std::string::npos);
  // The header and three records make four LF. The two CR LF inside quotes are left out of the
  // count, as they say nothing about where records end.
  EXPECT_NE(Log().find("records end at LF (0 CR LF and 4 LF line ends outside quoted fields)"), std::string::npos);
}

}  // namespace
}  // namespace vardex
