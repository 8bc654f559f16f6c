// The result exports (ExportToExcel72) in every mode, and
// `vardex-cli export-results`.
#include <gtest/gtest.h>

#include <filesystem>

#include "corpus/binary_doc.h"
#include "corpus/meta_block.h"
#include "result_fixtures.h"
#include "results/result_export.h"
#include "results/result_grid.h"
#include "run_cli.h"

namespace vardex {
namespace {

// The contents of one corpus document before it is written. The index into meta is the zero-based
// field number, so meta[0] comes out under the heading "Field0". The fixture leaves lem empty
// because the tests compare only original texts and metadata.
struct CorpusDoc {
  std::string orig;
  std::string lem;
  std::array<std::string, kMetaFieldCount> meta{};
};

// The position in the vector becomes the document's number in the corpus, so docs[i] is document
// i. The writer goes out of scope on return, before a test opens the corpus for an export.
void WriteDocs(const std::string& file, const std::vector<CorpusDoc>& docs) {
  TBinaryDoc w(file, true);
  for (size_t i = 0; i < docs.size(); ++i) {
    // The block is a named local because AddDocuments gets only a pointer into it and a length;
    // the bytes have to stay alive during the call.
    const std::string block = BuildMetaBlock(docs[i].meta);
    w.AddDocuments(static_cast<int>(i), docs[i].orig, docs[i].lem, block.data(), static_cast<int>(block.size()));
  }
}

// A corpus of eight documents and a sorted table that refers to them. The table counts documents
// from 1 and the corpus from 0: "3" in a cell means docs[2], and "8" means docs[7].
class ResultExport : public ::testing::Test {
protected:
  void SetUp() override {
    std::vector<CorpusDoc> docs;
    for (int i = 0; i < 8; ++i) {
      CorpusDoc d;
      d.orig = "text " + std::to_string(i) + " two-words here";
      d.meta[0] = "nick" + std::to_string(i);
      d.meta[5] = "f5-" + std::to_string(i);
      docs.push_back(d);
    }
    // Document 3 carries every character the layouts treat differently: separator, quotes and line
    // breaks. It leads topic 1 in the sorted table, so it lands in the first data row of those
    // exports.
    docs[2].orig = "semi; colon \"quoted\"\r\nnext line";
    docs[2].meta[0] = "ni;ck \"q\"";
    docs[2].meta[7] = "line\r\nbreak\rcr";
    WriteDocs(corpus, docs);
    // Sorted Theta of two topics, 6 rows.
    ASSERT_TRUE(test::WriteSorted(sortedTheta, {{"3:0.5", "1:0.25", "2:0.125", "4:0.1", "5:0.05", "6:0.01"},
                                                {"8:0.75", "7:0.125", "6:0.0625", "5:0.03", "3:0.02", "2:0.01"}}));
  }

  void Open(TResultTable& t, const std::string& file, const std::vector<std::string>& headers) {
    EXPECT_TRUE(t.Open(file));
    t.SetHeaderTexts(headers);
  }
  // Reads the file anew at each call; rows taken earlier still show the previous export, so they
  // must be fetched again after the next one.
  std::vector<std::vector<std::string>> Csv(const std::string& file) { return test::ParseCsv(test::ReadFile(file)); }

  // Members are initialised in the order of declaration, so dir has to stand before the paths
  // built from it.
  test::TempDir dir;
  std::string corpus = dir.file("c.vdlda");
  std::string sortedTheta = dir.file("vd_theta_sort_4.bin");
  std::string out = dir.file("out.csv");
  // Passed to each direct export so that the numbers compared below have a decimal point whatever
  // the machine's locale is.
  FormatSettings en = FormatSettingsForLocale("en_US");
};

// The last row is inclusive, so a last below first is an empty range. With 10 visible rows, mode
// -1 turns a count of 5 into 0..3 and a count of 50 into 0..8, one row less than the count or the
// table, while a count of 1 means the whole table. Mode 1 takes a count of 0 literally (0..-1),
// whereas modes 0, 2 and 3 read it as every row (0..9).
TEST(ExportRowRanges, EveryModeFallsBackAsItsTableSays) {
  struct Case {
    int mode, count, visible, first, last;
  } cases[] =
      {
          {-1, 1, 10, 0, 8}, {-1, 0, 10, 0, -2}, {-1, 5, 10, 0, 3}, {-1, 50, 10, 0, 8},  // rows 0..N-1
          {0, 0, 10, 0, 9},  {0, 1, 10, 0, 9},   {0, 4, 10, 0, 3},  {4, 1, 10, 0, 9},   {5, 0, 10, 0, 8},
          {6, 1, 10, 0, 9},  {1, 0, 10, 0, -1},  {1, 1, 10, 0, 0},  {1, 4, 10, 0, 3},   {2, 0, 10, 0, 9},
          {3, 0, 10, 0, 9},  {3, 1, 10, 0, 0},   {3, 99, 10, 0, 9}, {-2, 5, 10, 0, -1}, {5, 4, 10, 0, 2},
          {5, 50, 10, 0, 8},  // mode 5: documents only (the heading row left out), like -1
      };
  for (const auto& c : cases) {
    ExportRowRange r = ExportRows(ExportLayoutOf(c.mode), c.count, c.visible);
    EXPECT_EQ(r.first, c.first) << c.mode << "/" << c.count;
    EXPECT_EQ(r.last, c.last) << c.mode << "/" << c.count;
  }
}

TEST_F(ResultExport, SortedThetaLayoutsOneTwoAndThree) {
  TResultTable t;
  Open(t, sortedTheta, SortedHeaderTexts(2));
  // Mode 1: documents with texts; ';' -> ':' and '"' -> ' ' in the text,
  // line breaks kept; metadata CR LF and CR -> ' '.
  ExportResult r = ExportToExcel72(t, out, corpus, 3, ExportLayout::SortedThetaTexts, 0.001, nullptr, en);
  ASSERT_TRUE(r.ok) << r.error;
  // The header is not counted: three rows written make four lines in the file.
  EXPECT_EQ(r.rowsWritten, 3);
  auto rows = Csv(out);
  ASSERT_EQ(rows.size(), 4u);
  // Each of the two topics takes 24 columns: its document number is in column 0 or 24, its text in
  // 1 or 25, its probability in 23 or 47.
  for (const auto& row : rows) EXPECT_EQ(row.size(), 48u);
  EXPECT_EQ(rows[0][0], "Document number");
  EXPECT_EQ(rows[0][2], "Field0");
  EXPECT_EQ(rows[0][23], "Probability(1)");
  EXPECT_EQ(rows[0][47], "Probability(2)");
  EXPECT_EQ(rows[1][0], "3");
  // Two blanks follow "colon": the one from the text and the one that replaces the opening quote.
  EXPECT_EQ(rows[1][1], "semi: colon  quoted \r\nnext line");
  EXPECT_EQ(rows[1][2], "ni:ck  q ");
  // Field 7 is in column 2 + 7. The pair CR LF gives one blank, not two, and the lone CR gives
  // another.
  EXPECT_EQ(rows[1][9], "line break cr");
  EXPECT_EQ(rows[1][23], "0.5");
  EXPECT_EQ(rows[1][24], "8");
  EXPECT_EQ(rows[1][25], "text 7 two-words here");

  // Mode 1 with a row count of 0 writes the header only.
  ASSERT_TRUE(ExportToExcel72(t, out, corpus, 0, ExportLayout::SortedThetaTexts, 0, nullptr, en).ok);
  EXPECT_EQ(Csv(out).size(), 1u);

  // Mode 2: metadata as stored (quotes doubled for the CSV reader), word counts.
  ASSERT_TRUE(ExportToExcel72(t, out, corpus, 0, ExportLayout::SortedThetaMetadata, 0, nullptr, en).ok);
  rows = Csv(out);
  ASSERT_EQ(rows.size(), 7u);  // row count 0: every row
  for (const auto& row : rows) EXPECT_EQ(row.size(), 48u);
  EXPECT_EQ(rows[0][0], "Document number(1)");
  EXPECT_EQ(rows[0][22], "Number words in doc(1)");
  // This layout has no text column, so field n moves to column 1 + n: field 0 is here and field 7
  // in column 8.
  EXPECT_EQ(rows[1][1], "ni;ck \"q\"");
  EXPECT_EQ(rows[1][8], "line\r\nbreak\rcr");
  EXPECT_EQ(rows[1][22], "5");  // semi; colon "quoted" next line
  EXPECT_EQ(rows[2][22], "5");  // text 0 two-words here: the hyphen separates
  EXPECT_EQ(rows[2][6], "f5-0");

  // Mode 3: numbers and probabilities as they stand.
  ASSERT_TRUE(ExportToExcel72(t, out, {}, 2, ExportLayout::SortedThetaNumbers, 0, nullptr, en).ok);
  rows = Csv(out);
  // The corpus path is empty because this layout takes everything from the table's own cells,
  // "1:0.25" being split into "1" and "0.25".
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"ID doc(Topic 1)", "Prob. of Doc.(Topic 1)", "ID doc(Topic 2)",
                                               "Prob. of Doc.(Topic 2)"}));
  EXPECT_EQ(rows[2], (std::vector<std::string>{"1", "0.25", "7", "0.125"}));
  // The raw bytes are checked here because the CSV reader would hide whether fields are quoted and
  // how lines end.
  EXPECT_EQ(test::ReadFile(out).substr(0, 22), "\"ID doc(Topic 1)\";\"Pro");
  EXPECT_EQ(test::ReadFile(out).substr(test::ReadFile(out).size() - 2), "\r\n");
}

TEST_F(ResultExport, BadDocumentNumberAndModeMinusTwoWriteNoFile) {
  // The bad number stands in the second row, so the export meets it only after a valid one; even
  // then no partly written file may remain.
  ASSERT_TRUE(test::WriteSorted(sortedTheta, {{"3:0.5", "x:0.25"}}));
  TResultTable t;
  Open(t, sortedTheta, SortedHeaderTexts(1));
  ExportResult r = ExportToExcel72(t, out, corpus, 5, ExportLayout::SortedThetaTexts, 0, nullptr, en);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, "'x' is not a valid integer value");
  EXPECT_FALSE(std::filesystem::exists(out));
  r = ExportToExcel72(t, out, corpus, 5, ExportLayout::Nothing, 0, nullptr, en);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, "ERROR: You should never see this message!");
  EXPECT_FALSE(std::filesystem::exists(out));
  // A row count of 1 stops before the "x" row, so it is the absent corpus that makes this export
  // fail.
  r = ExportToExcel72(t, out, dir.file("missing.vdlda"), 1, ExportLayout::SortedThetaTexts, 0, nullptr, en);
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(std::filesystem::exists(out));
  // A mode number outside -2..6 is no layout.
  for (int number : {-3, 7}) {
    // The conversion lets an unknown number through and the export refuses it, which is how the
    // message can still name the number.
    r = ExportToExcel72(t, out, corpus, 5, ExportLayoutOf(number), 0, nullptr, en);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "Unknown export mode " + std::to_string(number) + ".");
    EXPECT_FALSE(std::filesystem::exists(out));
  }
  // Only the corpus and the sorted table are in the directory: the failed exports left neither a
  // temporary file nor an empty corpus behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator{}), 2);
}

TEST_F(ResultExport, RawPhiModeZeroFiltersByTheLargestTopicValue) {
  const std::string phi = dir.file("c_phi.bin");
  // The largest values per word are 0.5, 0.25 and 0. A boundary of 0 keeps even the word with
  // nothing but zeros, and 0.3 keeps only "a".
  ASSERT_TRUE(test::WritePhi(phi, {"a", "b\"q", "c"}, {{0.5f, 0.1f}, {0.2f, 0.25f}, {0.0f, 0.0f}}));
  TResultTable t;
  Open(t, phi, RawPhiHeaderTexts(3));
  ASSERT_TRUE(ExportToExcel72(t, out, {}, 0, ExportLayout::FilteredTable, 0, nullptr, en).ok);
  auto rows = Csv(out);
  ASSERT_EQ(rows.size(), 4u);  // boundary 0: every row
  EXPECT_EQ(rows[0], (std::vector<std::string>{"Word", "1", "2"}));
  EXPECT_EQ(rows[2], (std::vector<std::string>{"b\"q", "0.20000", "0.25000"}));
  ASSERT_TRUE(ExportToExcel72(t, out, {}, 0, ExportLayout::FilteredTable, 0.3, nullptr, en).ok);
  rows = Csv(out);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1][0], "a");
  // Hidden rows are never exported.
  t.HideRow(0);
  ASSERT_TRUE(ExportToExcel72(t, out, {}, 0, ExportLayout::FilteredTable, 0, nullptr, en).ok);
  EXPECT_EQ(Csv(out).size(), 3u);
}

TEST_F(ResultExport, SortedPhiModesFourAndSix) {
  const std::string sortedPhi = dir.file("vd_phi_sort_3.bin");
  // With a boundary of 0.001 a high value in the first topic alone does not save a row: 0.9 beside
  // 0.0005 goes, while 0.0001 beside 0.002 stays.
  ASSERT_TRUE(test::WriteSorted(sortedPhi, {{"war:0.5: 3", "only:0.9: 0", "pe\"a;ce:0.0001: -2"},
                                            {"army:0.25: 1", "x:0.0005: 0", "y:0.002: 4"}}));
  TResultTable t;
  Open(t, sortedPhi, SortedHeaderTexts(2));
  // The row count of 1 does not limit this mode; it stands for all rows, so both rows that pass
  // the boundary are written.
  ASSERT_TRUE(ExportToExcel72(t, out, {}, 1, ExportLayout::SortedPhiSentiment, 0.001, nullptr, en).ok);
  auto rows = Csv(out);
  // Row 2 goes: only the first column's probability is above the boundary.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"1", "prob", "sent", "2", "prob", "sent"}));
  EXPECT_EQ(rows[1], (std::vector<std::string>{"war", "0.5", " 3", "army", "0.25", " 1"}));
  // The word loses its quote and semicolon, and the score keeps the blank that follows the colon
  // in the cell.
  EXPECT_EQ(rows[2], (std::vector<std::string>{"peace", "0.0001", " -2", "y", "0.002", " 4"}));
  // Mode 4 reads the probability up to the end of the cell; without scores
  // the texts are numbers.
  const std::string plain = dir.file("plain_sort.bin");
  ASSERT_TRUE(
      test::WriteSorted(plain, {{"war:0.5", "only:0.9", "tiny:0.000001"}, {"army:0.25", "x:0.0005", "y:0.002"}}));
  TResultTable t4;
  Open(t4, plain, SortedHeaderTexts(2));
  ASSERT_TRUE(ExportToExcel72(t4, out, {}, 0, ExportLayout::SortedPhi, 0.001, nullptr, en).ok);
  rows = Csv(out);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"1", "prob", "2", "prob"}));
  EXPECT_EQ(rows[2], (std::vector<std::string>{"tiny", "1E-6", "y", "0.002"}));
}

TEST_F(ResultExport, RawThetaModesFiveAndMinusOne) {
  std::vector<test::ThetaDoc> docs;
  for (int d = 0; d < 8; ++d) {
    // These texts are shorter than the corpus texts of the same documents, so the checks can tell
    // which of the two sources an export used.
    test::ThetaDoc doc{{0.25f, 0.75f}, "text " + std::to_string(d), "nick" + std::to_string(d)};
    doc.fields[4] = "f5-" + std::to_string(d);
    docs.push_back(doc);
  }
  docs[2].orig = "semi; colon";
  const std::string theta = dir.file("c_theta.bin");
  ASSERT_TRUE(test::WriteTheta(theta, docs));
  TResultTable t;
  Open(t, theta, RawThetaHeaderTexts(25));
  // Mode 5 (the window passes n + 1): n documents with their whole texts; the
  // heading row (row 0, no document) is left out.
  ASSERT_TRUE(ExportToExcel72(t, out, corpus, 4, ExportLayout::RawThetaTexts, 0, nullptr, en).ok);
  auto rows = Csv(out);
  // A count of 4 gives table rows 0 to 2, hence three documents and the header.
  ASSERT_EQ(rows.size(), 4u);
  for (const auto& row : rows) EXPECT_EQ(row.size(), 25u);
  EXPECT_EQ(rows[0][1], "Orig text");
  EXPECT_EQ(rows[0][24], "2");
  EXPECT_EQ(rows[1][0], "1");  // row 1 shows document 0
  EXPECT_EQ(rows[1][1], "text 0 two-words here");
  // This mode drops the semicolon and the quotes, where mode 1 puts a colon and blanks in their
  // place.
  EXPECT_EQ(rows[3][1], "semi colon quoted\r\nnext line");  // the corpus text, ';' and '"' removed
  EXPECT_EQ(rows[2][23], "0.25000");
  // With no count: every document, as many lines as mode -1 gives.
  ASSERT_TRUE(ExportToExcel72(t, out, corpus, 0, ExportLayout::RawThetaTexts, 0, nullptr, en).ok);
  rows = Csv(out);
  ASSERT_EQ(rows.size(), 9u);
  EXPECT_EQ(rows[8][0], "8");

  // Mode -1: document, word count, metadata, topics of the row below.
  ASSERT_TRUE(ExportToExcel72(t, out, corpus, 4, ExportLayout::RawThetaDocuments, 0, nullptr, en).ok);
  rows = Csv(out);
  ASSERT_EQ(rows.size(), 4u);
  for (const auto& row : rows) EXPECT_EQ(row.size(), 25u);
  EXPECT_EQ(rows[0][0], "ID document");
  EXPECT_EQ(rows[0][3], "Field1");
  EXPECT_EQ(rows[0][23], "Topic(1)");
  // The cells not filled below stay empty and are compared too. Metadata field n belongs in column
  // 2 + n, and the topics start at column 23.
  std::vector<std::string> first(25);
  first[0] = "1";
  first[1] = "5";
  first[2] = "nick0";
  first[7] = "f5-0";  // metadata field 5
  first[23] = "0.25000";
  first[24] = "0.75000";
  EXPECT_EQ(rows[1], first);
  // With rows hidden, each line still belongs to the document its row shows.
  t.HideRow(1);  // document 1
  // A count of 3 gives two documents. Were lines numbered by position instead of by the row shown,
  // the first would wrongly be document 1.
  ASSERT_TRUE(ExportToExcel72(t, out, corpus, 3, ExportLayout::RawThetaDocuments, 0, nullptr, en).ok);
  rows = Csv(out);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1][0], "2");
  EXPECT_EQ(rows[1][2], "nick1");
  EXPECT_EQ(rows[2][0], "3");
  EXPECT_EQ(rows[2][2], "ni;ck \"q\"");
}

TEST_F(ResultExport, CliExportsAsTheWindowShowsTheFile) {
  const std::string cli = std::string(VARDEX_BIN_DIR) + "/vardex-cli";
  if (!std::filesystem::exists(cli)) GTEST_SKIP() << "vardex-cli is not built";
  auto run = [&](const std::vector<std::string>& args) { return test::RunCli(args).exit_code; };
  EXPECT_EQ(run({"export-results", "--mode", "1", sortedTheta, out, "--corpus", corpus, "--rows", "2"}), 0);
  auto rows = Csv(out);
  ASSERT_EQ(rows.size(), 3u);
  // No heading texts are handed over here, so the command has to work them out from the file.
  EXPECT_EQ(rows[0][23], "Probability(1)");
  EXPECT_EQ(run({"export-results", "--mode", "3", sortedTheta, out}), 0);
  EXPECT_EQ(Csv(out).size(), 7u);  // every row
  // The export before this succeeded and left its file, which has to go before the next checks can
  // show that a failed run creates none.
  std::filesystem::remove(out);
  EXPECT_NE(run({"export-results", "--mode", "-2", sortedTheta, out}), 0);
  EXPECT_FALSE(std::filesystem::exists(out));
  EXPECT_NE(run({"export-results", "--mode", "1", sortedTheta, out}), 0);  // no corpus
  EXPECT_FALSE(std::filesystem::exists(out));
}

}  // namespace
}  // namespace vardex
