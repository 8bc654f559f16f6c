/*
 * Exports small corpora as bag-of-words text in two layouts and compares the results byte for
 * byte. The usual path is to write a corpus, read its word map back with WordMapOf, hand both to
 * ExportBagOfWords and read the files it made. Word indices count from 1 in word map order, and 0
 * stands for a word outside the map. The failure and stop tests look at what is left in the folder
 * instead.
 */
#include <gtest/gtest.h>

#include <set>

#include "corpus/word_map_index.h"
#include "corpus_fixture.h"
#include "corpus_tools/bow_export.h"
#include "test_support.h"

namespace vardex {
namespace {

using test::FixtureDoc;

// Reads the map from the finished corpus, so WriteCorpus must have run before. The check is an
// EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value.
std::vector<TWordAndFreq> WordMapOf(const std::string& file) {
  TBinaryDoc doc(file, false);
  std::vector<TWordAndFreq> wm;
  EXPECT_TRUE(ReadWordMap(doc, wm));
  return wm;
}

class BowExport : public ::testing::Test {
protected:
  // Must stay declared before corpus, whose initializer calls dir.file().
  test::TempDir dir;
  std::string corpus = dir.file("c.vdlda");
  const std::vector<std::string> vocab{"w0", "w1", "w2", "w3", "w4"};
};

TEST_F(BowExport, LdaCLinesKeepFirstOccurrenceOrderAndTrailingSpace) {
  // Positions 4, 0, 4 give "2 5:2 1:1 "; an empty document gives no line;
  // an unknown word has index 0.
  test::WriteCorpus(corpus, {{"a", {"w4", "w0", "w4"}}, {"b", {}}, {"c", {"zz", "w1"}}}, vocab);
  NullProgress progress;
  auto r = ExportBagOfWords(corpus, WordMapOf(corpus), dir.file("o.ldac"), BowExportFormat::LdaC, 0, progress);
  ASSERT_TRUE(r.ok) << r.error;
  // The leading number counts distinct words, not occurrences. In the second line "zz" is outside
  // the vocabulary and gives 0:1, while w1 gives 2:1.
  EXPECT_EQ(test::ReadFile(dir.file("o.ldac")), "2 5:2 1:1 \r\n2 0:1 2:1 \r\n");
  EXPECT_EQ(r.documents, 3);
  EXPECT_EQ(r.fullLines, 2);
  // Beside it, the document number of each line: the empty document 1 has none.
  EXPECT_EQ(r.idsFile, dir.file("o.ids"));
  EXPECT_EQ(test::ReadFile(dir.file("o.ids")), "0\r\n2\r\n");
  // A name that already ends in .ids gets a second extension, so the list of document numbers
  // cannot take the name of the export itself.
  EXPECT_EQ(LdacIdsName("x/o.ids"), "x/o.ids.ids");
}

TEST_F(BowExport, ThresholdGivesEmptyLinesForShortDocuments) {
  test::WriteCorpus(
      corpus,
      {{"a", {"w0", "w1", "w2"}}, {"b", {"w0", "w1", "w2", "w3"}}, {"c", {"w2", "w2", "w2", "w2", "w2", "w2", "w2"}}},
      vocab);
  NullProgress progress;
  // A document needs more than 3 words, repeats included: three words give a blank line, four
  // pass, and seven times w2 pass with a single pair.
  auto r = ExportBagOfWords(corpus, WordMapOf(corpus), dir.file("o.ldac"), BowExportFormat::LdaC, 3, progress);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(test::ReadFile(dir.file("o.ldac")), "\r\n4 1:1 2:1 3:1 4:1 \r\n1 3:7 \r\n");
}

TEST_F(BowExport, PelluxWritesPairsAndWordList) {
  test::WriteCorpus(corpus, {{"a", {"w2", "w2", "w2", "w2", "w2", "w2", "w2"}}}, vocab);
  NullProgress progress;
  auto r = ExportBagOfWords(corpus, WordMapOf(corpus), dir.file("o.txt"), BowExportFormat::Pellux, 0, progress);
  ASSERT_TRUE(r.ok);
  // This layout has no leading count of distinct words, only the pairs.
  EXPECT_EQ(test::ReadFile(dir.file("o.txt")), "3:7 \r\n");
  EXPECT_EQ(r.lexFile, dir.file("o.lex"));
  EXPECT_EQ(test::ReadFile(dir.file("o.lex")), "w0\r\nw1\r\nw2\r\nw3\r\nw4\r\n");
}

TEST_F(BowExport, PelluxTermFileNamedLexKeepsItsLines) {
  EXPECT_EQ(PelluxLexName("/x/terms"), "/x/terms.lex");
  EXPECT_EQ(PelluxLexName("/x/terms.txt"), "/x/terms.lex");
  test::WriteCorpus(corpus, {{"a", {"w1"}}}, vocab);
  NullProgress progress;
  // Replacing the extension of t.lex would give t.lex again and the word list would overwrite the
  // pairs, so .lex is appended here.
  auto r = ExportBagOfWords(corpus, WordMapOf(corpus), dir.file("t.lex"), BowExportFormat::Pellux, 0, progress);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(test::ReadFile(dir.file("t.lex")), "2:1 \r\n");
  EXPECT_EQ(test::ReadFile(dir.file("t.lex.lex")).substr(0, 4), "w0\r\n");
}

TEST_F(BowExport, LongDocumentGrowsTheBuffer) {
  FixtureDoc big{"big", {}};
  big.words.assign(130000, "w1");
  big.words.push_back("w3");
  test::WriteCorpus(corpus, {big}, vocab);
  NullProgress progress;
  auto r = ExportBagOfWords(corpus, WordMapOf(corpus), dir.file("o.ldac"), BowExportFormat::LdaC, 0, progress);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(test::ReadFile(dir.file("o.ldac")), "2 2:130000 4:1 \r\n");
}

TEST_F(BowExport, FailuresLeaveNoHalfWrittenFile) {
  NullProgress progress;
  auto missing = ExportBagOfWords(dir.file("none.vdlda"), {}, dir.file("o.ldac"), BowExportFormat::LdaC, 0, progress);
  EXPECT_FALSE(missing.ok);
  EXPECT_FALSE(std::filesystem::exists(dir.file("o.ldac")));
  test::WriteCorpus(corpus, {{"a", {"w1"}}}, vocab);
  auto badOut = ExportBagOfWords(corpus, {}, dir.file("no/such/dir/o.ldac"), BowExportFormat::LdaC, 0, progress);
  EXPECT_FALSE(std::filesystem::exists(dir.file("no/such/dir/o.ids")));
  EXPECT_FALSE(badOut.ok);
  EXPECT_FALSE(badOut.error.empty());
}

TEST_F(BowExport, LdaCWritesTheWordListOfItsIndicesBeside) {
  test::WriteCorpus(corpus, {{"a", {"w4", "w0", "w4"}}}, vocab);
  NullProgress progress;
  auto r = ExportBagOfWords(corpus, WordMapOf(corpus), dir.file("o.ldac"), BowExportFormat::LdaC, 0, progress);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.lexFile, dir.file("o.lex"));
  // Line k names index k of the LDA-C file: index 5 is w4.
  EXPECT_EQ(test::ReadFile(dir.file("o.lex")), "w0\r\nw1\r\nw2\r\nw3\r\nw4\r\n");
  // Only the three files (with the document numbers of the lines): no
  // temporary file is left beside them.
  std::set<std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    if (e.path() != corpus) files.insert(e.path().filename().string());
  EXPECT_EQ(files, (std::set<std::string>{"o.ldac", "o.lex", "o.ids"}));
}

// A progress whose stop request turns on after the first report.
class StopAfterFirst final : public IProgress {
public:
  void SetMaximum(long long) override {}
  void SetPosition(long long) override { ++positions; }
  // False until the first SetPosition call, so the export is already under way when it is told to
  // stop.
  bool StopRequested() const override { return positions > 0; }
  int positions = 0;
};

TEST_F(BowExport, AStoppedExportLeavesNothing) {
  std::vector<FixtureDoc> docs(300, FixtureDoc{"a", {"w1", "w2"}});
  test::WriteCorpus(corpus, docs, vocab);
  for (auto format : {BowExportFormat::LdaC, BowExportFormat::Pellux}) {
    StopAfterFirst progress;
    auto r = ExportBagOfWords(corpus, WordMapOf(corpus), dir.file("s.out"), format, 0, progress);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, kStoppedText);
    // Checked inside the loop, so that leftovers are tied to the format that made them.
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
      EXPECT_EQ(e.path(), corpus) << "left behind: " << e.path();
  }
}

}  // namespace
}  // namespace vardex
