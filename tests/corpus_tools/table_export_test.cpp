/*
 * Exports small corpora with ExportTable in five table formats and checks the result by reading it
 * back with Python's csv module, or byte by byte where exact spacing matters. The fixture writes a
 * corpus and reads its word map before each test. A test that writes another corpus has to refresh
 * that map too, because Run hands both to the exporter. The texts are full of tabs, quotes,
 * semicolons and line breaks, so a separator that is not escaped shows up as a rejected file or a
 * shifted column.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "corpus_tools/table_export.h"
#include "meta_corpus_fixture.h"
#include "platform/codepage.h"
#include "run_program.h"
#include "test_support.h"

namespace vardex {
namespace {

namespace fs = std::filesystem;
using test::Meta;
using Rows = std::vector<std::vector<std::string>>;

// Reads a table with Python's csv module in strict mode, as a spreadsheet
// or Orange script would: the tab dialect ("excel-tab") or ";" with double
// quotes. Each field comes back with backslash, CR and LF escaped, one per
// line, after the record's field count.
const char* kReader = R"PY(
import csv, sys
path, dialect = sys.argv[1], sys.argv[2]
with open(path, newline='', encoding='utf-8') as f:
    if dialect == 'tab':
        rows = list(csv.reader(f, dialect='excel-tab', strict=True))
    else:
        rows = list(csv.reader(f, delimiter=';', quotechar='"', doublequote=True, strict=True))
out = [str(len(rows))]
for row in rows:
    out.append(str(len(row)))
    out.extend(x.replace('\\', '\\\\').replace('\r', '\\r').replace('\n', '\\n') for x in row)
sys.stdout.write('\n'.join(out) + '\n')
)PY";

// Undoes the escaping done by kReader. It goes left to right and takes the character after a
// backslash together with it, so a field holding a backslash and the letter r, sent as two
// backslashes and r, comes back as those two characters and not as CR. A lone backslash at the end
// is kept.
std::string Unescape(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size()) {
      char c = s[++i];
      out += c == 'r' ? '\r' : c == 'n' ? '\n' : c;
    } else {
      out += s[i];
    }
  }
  return out;
}

// Writes the script into the test's own folder, runs it on the file and rebuilds the records from
// its output. On failure it records a non-fatal test failure and returns no rows, so callers check
// the row count before they index. It leaves read_table.py in the folder, which matters to a test
// that lists the folder.
Rows ReadWithPython(const test::TempDir& dir, const std::string& file, const char* dialect) {
  const std::string script = dir.file("read_table.py");
  test::WriteFile(script, kReader);
  const test::ProgramResult r = test::RunProgram("/usr/bin/python3", {script, file, dialect}, "");
  // Exit code -1 with no output at all is taken as the interpreter not starting, and is reported
  // apart from a file that the csv module rejects.
  if (r.exit_code == -1 && r.out.empty() && r.err.empty()) {
    ADD_FAILURE() << "cannot run /usr/bin/python3";
    return {};
  }
  if (r.exit_code != 0) {
    ADD_FAILURE() << "Python's csv module rejects " << file << ":\n" << r.out << r.err;
    return {};
  }
  std::istringstream in(r.out);
  std::string line;
  std::getline(in, line);
  // The counts come before the data because an empty field is just an empty line and could not be
  // told from a gap between records.
  Rows rows(std::stoul(line));
  for (auto& row : rows) {
    std::getline(in, line);
    row.resize(std::stoul(line));
    for (auto& field : row) {
      std::getline(in, line);
      field = Unescape(line);
    }
  }
  return rows;
}

// The corpus holds CP1251 while the literals in this source and the exported tables are UTF-8: A
// prepares text for the corpus, U turns it back for the expected output.
std::string U(const std::string& cp1251) { return Cp1251ToUtf8(cp1251); }
std::string A(const char* utf8) { return Utf8ToCp1251(utf8); }

// Texts and fields full of separators, quotes and line breaks.
const std::string kOrig0 = "He said \"hi\";\tthen\r\nleft";
// Opens with a quote, which a csv reader takes as the start of a quoted field unless the exporter
// quotes the whole field and doubles the quotes inside.
const std::string kOrig2 = "\"quoted start\tand an open quote \" ; x";
const std::string kAuthor0 = "nick;\"q\"";

class TableExport : public ::testing::Test {
protected:
  void SetUp() override {
    // Documents 0..5; document 3 has no words; records in the order 2, 0, 3,
    // 1, 4 (document 5 has none), then a record for docid 9, which has no
    // document; word "zz" is not in the word map.
    test::WriteMetaCorpus(
        corpus, {{{kOrig0, {"alpha", "beta", "alpha"}, Meta({{0, kAuthor0}, {1, "f1\tx"}, {20, "line\nbreak"}})},
                  {A("Привет, мир"), {"beta", "zz"}, Meta({{0, A("Автор")}, {3, "c;d"}})},
                  {kOrig2, {"gamma"}, std::nullopt},
                  {"empty bag", {}, Meta({{0, "e"}})},
                  {"plain", {"alpha", A("слово")}, Meta({{0, "p"}, {1, "\"\""}})},
                  {"no record", {"alpha"}, Meta({{0, "n"}})}},
                 {"alpha", "beta", "gamma", A("слово"), "q\"w"},
                 {2, 0, 3, 1, 4},
                 {9}});
    // The exporter takes the word map as an argument of its own, so it is read back from the file
    // just written.
    wordMap = test::ReadWordMapOf(corpus);
  }
  // Takes the options by value and sets the kind on that copy, so one set of options can serve
  // several kinds in a row.
  TableExportResult Run(TableExportKind kind, const std::string& out, TableExportOptions opt = {}) {
    opt.kind = kind;
    return ExportTable(corpus, wordMap, out, opt, progress);
  }
  // Every record has as many fields as the first one (the header).
  static void ExpectRectangular(const Rows& rows) {
    // An ASSERT here leaves only this helper; the calling test goes on.
    ASSERT_FALSE(rows.empty());
    for (size_t i = 1; i < rows.size(); ++i) EXPECT_EQ(rows[i].size(), rows[0].size()) << "record " << i;
  }
  // Header names of the fields from the given number up to 20, the last of the 21: Metas(1) gives
  // 20 names, Meta1 to Meta20.
  static std::vector<std::string> Metas(int from) {
    std::vector<std::string> v;
    for (int k = from; k <= 20; ++k) v.push_back("Meta" + std::to_string(k));
    return v;
  }

  test::TempDir dir;
  // Built from dir, so it has to stay declared below it: members are initialised in the order of
  // their declaration.
  std::string corpus = dir.file("c.vdlda");
  std::vector<TWordAndFreq> wordMap;
  NullProgress progress;
};

TEST_F(TableExport, OriginalsTableReadsBackOneRecordPerDocument) {
  const std::string out = dir.file("orig.csv");
  TableExportOptions opt;
  opt.classField = 0;
  auto r = Run(TableExportKind::Originals, out, opt);
  ASSERT_TRUE(r.ok) << r.error;
  // Five bags from the record order plus the one for docid 9.
  EXPECT_EQ(r.records, 6);
  EXPECT_EQ(r.lines, 4);  // records 2, 0, 1, 4: the empty bag and docid 9 give none
  Rows rows = ReadWithPython(dir, out, "tab");
  ASSERT_EQ(rows.size(), 5u);
  ExpectRectangular(rows);
  // Field 0 is the class and stands in column 0, the text in column 1, so field k from 1 on is in
  // column k + 1: field 20 is checked in column 21.
  std::vector<std::string> header{"myclass", "original data"};
  for (auto& m : Metas(1)) header.push_back(m);
  EXPECT_EQ(rows[0], header);
  EXPECT_EQ(rows[1][0], "");  // document 2 has no block
  EXPECT_EQ(rows[1][1], "\"quoted start and an open quote \" ; x");
  EXPECT_EQ(rows[2][0], kAuthor0);
  // The TAB turns into one space, CR and LF into one space each, hence the two spaces before
  // "left".
  EXPECT_EQ(rows[2][1], "He said \"hi\"; then  left");
  EXPECT_EQ(rows[2][2], "f1 x");
  EXPECT_EQ(rows[2][21], "line break");
  EXPECT_EQ(rows[3][1], "Привет, мир");
  EXPECT_EQ(rows[3][4], "c;d");
  EXPECT_EQ(rows[4][2], "\"\"");
  // Lines end with CR LF; the file is UTF-8 without a byte-order mark.
  const std::string bytes = test::ReadFile(out);
  EXPECT_EQ(bytes.substr(0, 7), "myclass");
  EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
}

// Exports the same word list in both matrix formats. "ALPHA" and "alpha" each keep a column and
// both count the word alpha, so matching ignores case and repeated lines are not merged.
TEST_F(TableExport, MatricesCountTheListedWordsUnderOneHeaderPerColumn) {
  TableExportOptions opt;
  opt.classField = 1;
  opt.wordLines = {"ALPHA", " beta ", "nothing", A("слово"), "alpha"};
  const std::string tab = dir.file("m.tab"), csv = dir.file("m.csv");
  ASSERT_TRUE(Run(TableExportKind::MatrixTab, tab, opt).ok);
  ASSERT_TRUE(Run(TableExportKind::MatrixCsv, csv, opt).ok);

  Rows t = ReadWithPython(dir, tab, "tab");
  // Three header records (names, types, flags) come before the four documents, so t[3] is document
  // 2, t[4] document 0 and t[6] document 4.
  ASSERT_EQ(t.size(), 3u + 4u);
  ExpectRectangular(t);
  std::vector<std::string> names{"myclass", "original data", "ALPHA", "beta", "nothing", "слово", "alpha"};
  for (auto& m : Metas(1)) names.push_back(m);
  EXPECT_EQ(t[0], names);
  std::vector<std::string> types{"d", "s", "c", "c", "c", "c", "c"};
  // The 20 metadata columns are strings. With the two leading columns and the five words that
  // makes 27 in every record.
  types.insert(types.end(), 20, "s");
  EXPECT_EQ(t[1], types);
  std::vector<std::string> flags(names.size());
  flags[0] = "class";
  EXPECT_EQ(t[2], flags);
  // Record order 2, 0, 1, 4. " beta " matches no word (lines match untrimmed).
  EXPECT_EQ(std::vector<std::string>(t[3].begin() + 2, t[3].begin() + 7),
            (std::vector<std::string>{"0", "0", "0", "0", "0"}));
  EXPECT_EQ(t[4][0], "f1 x");
  // Document 0 has alpha twice and beta once; beta still counts 0 because its line carries spaces,
  // though its header is trimmed.
  EXPECT_EQ(std::vector<std::string>(t[4].begin() + 2, t[4].begin() + 7),
            (std::vector<std::string>{"2", "0", "0", "0", "2"}));
  EXPECT_EQ(t[6][0], "\"\"");
  EXPECT_EQ(std::vector<std::string>(t[6].begin() + 2, t[6].begin() + 7),
            (std::vector<std::string>{"1", "0", "0", "1", "1"}));
  EXPECT_EQ(t[4].back(), "line break");

  // This format is tab-separated as well, in spite of the .csv name, and has a single header
  // record.
  Rows c = ReadWithPython(dir, csv, "tab");
  ASSERT_EQ(c.size(), 1u + 4u);
  ExpectRectangular(c);
  std::vector<std::string> plain(names.begin(), names.begin() + 7);
  // Here field 0 gets a column of its own after the words, so field k is in column 7 + k.
  plain.push_back("Author");
  for (auto& m : Metas(1)) plain.push_back(m);
  EXPECT_EQ(c[0], plain);
  EXPECT_EQ(c[2][7], kAuthor0);  // all 21 fields follow the counts
  EXPECT_EQ(c[2][8], "f1 x");
  EXPECT_EQ(c[3][7], "Автор");
}

// Unlike the tables above, this one has no header, goes by document number instead of record order
// and keeps documents without words. Field k is in column k + 1.
TEST_F(TableExport, LemmatizedDocumentsInNumberOrderWithEscapedFields) {
  const std::string out = dir.file("lem.csv");
  TableExportOptions opt;
  opt.threads = 3;
  auto r = Run(TableExportKind::Lemmatized, out, opt);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.lines, 6);  // every document below 6 exists
  Rows rows = ReadWithPython(dir, out, "semicolon");
  ASSERT_EQ(rows.size(), 6u);
  ExpectRectangular(rows);
  ASSERT_EQ(rows[0].size(), 23u);  // words, 21 fields, and the empty one after the last ";"
  // Each word is followed by a space, the last one too.
  EXPECT_EQ(rows[0][0], "alpha beta alpha ");
  EXPECT_EQ(rows[0][1], kAuthor0);
  EXPECT_EQ(rows[0][2], "f1\tx");  // a TAB is legal inside a quoted field
  EXPECT_EQ(rows[0][21], "line break");
  EXPECT_EQ(rows[0][22], "");
  EXPECT_EQ(rows[1][0], "beta ");  // "zz" has no word-map entry
  EXPECT_EQ(rows[1][1], "Автор");
  EXPECT_EQ(rows[3][0], "");  // document 3: empty bag
  EXPECT_EQ(rows[4][0], "alpha слово ");
  EXPECT_EQ(rows[5][0], "");  // document 5: no record
  // Any number of threads writes the same bytes.
  opt.threads = 1;
  ASSERT_TRUE(Run(TableExportKind::Lemmatized, dir.file("lem1.csv"), opt).ok);
  EXPECT_EQ(test::ReadFile(dir.file("lem1.csv")), test::ReadFile(out));
}

TEST_F(TableExport, OrangeDocumentsOneLinePerDocumentNumber) {
  const std::string out = dir.file("docs.tab");
  ASSERT_TRUE(Run(TableExportKind::OrangeDocs, out).ok);
  // Compared as bytes because the spaces are part of the format: two in front, one after each word
  // and one more at the end. A document without words is therefore three spaces.
  EXPECT_EQ(test::ReadFile(out),
            "Lematized documents\r\ns\r\nmeta\r\n"
            "  alpha beta alpha  \r\n"
            "  beta  \r\n"
            "  gamma  \r\n"
            "   \r\n"
            "  alpha " +
                U(A("слово")) +
                "  \r\n"
                "   \r\n");
  Rows rows = ReadWithPython(dir, out, "tab");
  EXPECT_EQ(rows.size(), 9u);
  ExpectRectangular(rows);
}

// Three records give three OrangeDocs lines though there are only two documents: number 2 becomes
// a line with a single space, while the lemmatized table leaves it out.
TEST_F(TableExport, TheFirstRecordOfADocumentNumberGivesItsWords) {
  // Two documents; their section is rewritten with records for documents 1,
  // 0 and again 0 (other words): a walk from the first record meets the
  // first one. Document number 2 < N has no document.
  test::WriteMetaCorpus(corpus, {{{"d0", {"a"}, Meta({{0, "x"}})}, {"d1", {"b", "a"}, Meta({{0, "y"}})}}, {"a", "b"}});
  // Read before the section is rewritten, since the same map is added again after the new records.
  wordMap = test::ReadWordMapOf(corpus);
  {
    TBinaryDoc doc(corpus, false);
    // The bag of document 1 is stored as b, a, and the tables must keep that order.
    const uint32_t a = WordId("a"), b = WordId("b"), ba[] = {b, a};
    ASSERT_TRUE(doc.AddLDADocumentBinary(ba, 2, 1));
    ASSERT_TRUE(doc.AddLDADocumentBinary(&a, 1, 0));
    ASSERT_TRUE(doc.AddLDADocumentBinary(&b, 1, 0));
    ASSERT_TRUE(doc.AddLDAWordmapBinary(wordMap.data(), static_cast<int>(wordMap.size())));
  }
  ASSERT_TRUE(Run(TableExportKind::OrangeDocs, dir.file("o.tab")).ok);
  EXPECT_EQ(test::ReadFile(dir.file("o.tab")), "Lematized documents\r\ns\r\nmeta\r\n  a  \r\n  b a  \r\n \r\n");
  ASSERT_TRUE(Run(TableExportKind::Lemmatized, dir.file("l.csv")).ok);
  Rows rows = ReadWithPython(dir, dir.file("l.csv"), "semicolon");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][0], "a ");
  EXPECT_EQ(rows[1][0], "b a ");
}

// The quote stands in a word, in a column header and as a whole field. Reading back must give it
// once, neither doubled nor lost.
TEST_F(TableExport, QuotesInWordsAreEscapedInEveryFormat) {
  test::WriteMetaCorpus(corpus, {{{"x", {"q\"w", "a"}, Meta({{0, "\""}})}}, {"q\"w", "a"}});
  wordMap = test::ReadWordMapOf(corpus);
  TableExportOptions opt;
  opt.wordLines = {"q\"w"};
  for (auto [kind, dialect] : {std::pair{TableExportKind::OrangeDocs, "tab"},
                               {TableExportKind::Lemmatized, "semicolon"},
                               {TableExportKind::MatrixTab, "tab"}}) {
    const std::string out = dir.file(std::string(TableExportKindName(kind)) + ".txt");
    ASSERT_TRUE(Run(kind, out, opt).ok);
    Rows rows = ReadWithPython(dir, out, dialect);
    ExpectRectangular(rows);
    const auto& last = rows.back();
    if (kind == TableExportKind::OrangeDocs) {
      EXPECT_EQ(last[0], "  q\"w a  ");
    } else if (kind == TableExportKind::Lemmatized) {
      EXPECT_EQ(last[0], "q\"w a ");
    } else {
      EXPECT_EQ(rows[0][2], "q\"w");
      EXPECT_EQ(last[0], "\"");
      EXPECT_EQ(last[2], "1");
    }
  }
}

TEST_F(TableExport, ACorpusWithoutBagsGivesHeadersOnly) {
  {
    // Replaces the corpus from SetUp with one document that has a block but no bag record and no
    // word map, which is why wordMap is cleared below.
    TBinaryDoc w(corpus, true);
    std::string block = BuildMetaBlock(Meta({{0, "a"}}));
    w.AddDocuments(0, "text", "{text}", block.data(), static_cast<int>(block.size()));
  }
  wordMap.clear();
  TableExportOptions opt;
  opt.wordLines = {"w"};
  for (auto kind : {TableExportKind::Originals, TableExportKind::Lemmatized, TableExportKind::OrangeDocs,
                    TableExportKind::MatrixTab, TableExportKind::MatrixCsv}) {
    const std::string out = dir.file("h" + std::string(TableExportKindName(kind)));
    auto r = Run(kind, out, opt);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.lines, 0);
    const std::string bytes = test::ReadFile(out);
    // Number of line ends expected from the headers alone: none for the lemmatized table, three
    // for MatrixTab and OrangeDocs, one for the others.
    const size_t headerLines = kind == TableExportKind::Lemmatized                                           ? 0
                               : (kind == TableExportKind::MatrixTab || kind == TableExportKind::OrangeDocs) ? 3
                                                                                                             : 1;
    EXPECT_EQ(static_cast<size_t>(std::count(bytes.begin(), bytes.end(), '\n')), headerLines)
        << TableExportKindName(kind);
  }
}

// Refuses the corpus as output, a missing corpus and a stopped export in turn, then lists the
// folder: only the corpus may be left, without any partial table.
TEST_F(TableExport, FailuresLeaveNoFile) {
  // The corpus itself is never the output.
  const std::string before = test::ReadFile(corpus);
  EXPECT_FALSE(Run(TableExportKind::Originals, corpus).ok);
  EXPECT_EQ(test::ReadFile(corpus), before);
  // A corpus that cannot be read, a stop request.
  EXPECT_FALSE(ExportTable(dir.file("missing.vdlda"), {}, dir.file("x.csv"), {}, progress).ok);
  // Asks to stop from the first query on. ExportTable is called directly below because Run passes
  // the fixture's own progress.
  struct Stopping : IProgress {
    void SetMaximum(long long) override {}
    void SetPosition(long long) override {}
    bool StopRequested() const override { return true; }
  } stop;
  for (auto kind : {TableExportKind::Originals, TableExportKind::Lemmatized, TableExportKind::OrangeDocs}) {
    TableExportOptions opt;
    opt.kind = kind;
    EXPECT_FALSE(ExportTable(corpus, wordMap, dir.file("stopped.csv"), opt, stop).ok);
  }
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(dir.path())) left.push_back(e.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"c.vdlda"});
}

// Each kind's name must parse back to the same kind; "matrix" alone is refused, as it does not say
// which of the two matrix formats is meant.
TEST(TableExportNames, KindsAndDialogNames) {
  for (auto kind : {TableExportKind::Originals, TableExportKind::Lemmatized, TableExportKind::OrangeDocs,
                    TableExportKind::MatrixTab, TableExportKind::MatrixCsv}) {
    TableExportKind parsed{};
    ASSERT_TRUE(ParseTableExportKind(TableExportKindName(kind), parsed));
    EXPECT_EQ(parsed, kind);
  }
  TableExportKind k{};
  EXPECT_FALSE(ParseTableExportKind("matrix", k));
  // The lemmatized kind adds its extension even to a name that already ends in .csv, while
  // MatrixCsv leaves "m.csv" as it is.
  EXPECT_EQ(TableExportFileName("report.csv", TableExportKind::Lemmatized), "report.csv.csv");
  EXPECT_EQ(TableExportFileName("docs", TableExportKind::OrangeDocs), "docs.tab");
  EXPECT_EQ(TableExportFileName("m.csv", TableExportKind::MatrixCsv), "m.csv");
}

}  // namespace
}  // namespace vardex
