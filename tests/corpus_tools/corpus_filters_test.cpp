/*
 * Tests two filters that copy a corpus into a new file with fewer documents, and the viewer that
 * shows a corpus page by page. The filters take the source file and its word map, number the kept
 * documents from 0 in record order and carry the word map over whole. Results are checked by
 * opening the new file with TBinaryDoc and by stepping through its bag-of-words records with
 * WalkRecords. A filter that fails or is stopped must leave no file behind.
 */
#include <gtest/gtest.h>

#include "corpus/word_map_index.h"
#include "corpus_fixture.h"
#include "corpus_tools/corpus_filters.h"
#include "corpus_tools/corpus_viewer.h"
#include "platform/codepage.h"
#include "test_support.h"

namespace vardex {
namespace {

struct Walked {
  std::vector<int> docids;
  std::vector<int> sizes;
};

// Collects document number and word count of each bag-of-words record in stored order. The reading
// position is shared state: First is called once, Next moves on from there, and the words of a
// record are read before the next step.
Walked WalkRecords(const std::string& file) {
  TBinaryDoc doc(file, false);
  Walked w;
  int n = doc.GetLDADocumentsBinaryCount();
  for (int k = 0; k < n; ++k) {
    int id = 0, size = 0;
    EXPECT_TRUE(k == 0 ? doc.GetLDADocumentBinaryFirst(id, size) : doc.GetLDADocumentBinaryNext(id, size));
    std::vector<uint32_t> words(static_cast<size_t>(size));
    // A record without words has nothing to read, and data() of an empty vector may be null.
    if (size > 0) {
      EXPECT_TRUE(doc.GetLDADocumentBinary(words.data(), size));
    }
    w.docids.push_back(id);
    w.sizes.push_back(size);
  }
  return w;
}

class CorpusFilters : public ::testing::Test {
protected:
  // Reads the file at each call, so the corpus has to be written first; the document object is
  // gone again before the filter opens the source.
  std::vector<TWordAndFreq> WordMap() {
    TBinaryDoc doc(corpus, false);
    std::vector<TWordAndFreq> wm;
    ReadWordMap(doc, wm);
    return wm;
  }
  test::TempDir dir;
  std::string corpus = dir.file("src.vdlda");
  NullProgress progress;
};

TEST_F(CorpusFilters, ShortDocumentsAreExcludedAndKeptOnesRenumbered) {
  // Records stored in the order 3, 1, 0, 2; threshold 3 keeps 4+ words.
  test::WriteCorpus(corpus,
                    {{"d0", {"a", "b", "c"}, "x0"},
                     {"d1", {"a", "b", "c", "d"}, "x1"},
                     {"d2", {}, "x2"},
                     {"d3", {"a", "a", "a", "a", "a"}, "x3"}},
                    {"a", "b", "c", "d"}, {3, 1, 0, 2});
  auto r = ExcludeShortDocuments(corpus, WordMap(), 3, progress);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.outFile, dir.file("src_we.vdlda"));
  EXPECT_EQ(r.keptDocuments, 2);
  TBinaryDoc out(r.outFile, false);
  ASSERT_EQ(out.GetDocumentCount(), 2);
  std::string orig, meta;
  // Record order decides the new numbers: d3 comes first and becomes 0, d1 becomes 1. d0 with
  // exactly 3 words and the empty d2 are dropped.
  ASSERT_TRUE(out.GetOrigDocument(0, orig, meta));
  EXPECT_EQ(orig, "d3");
  EXPECT_EQ(GetMetaField(meta.data(), static_cast<int>(meta.size()), 0), "x3");
  ASSERT_TRUE(out.GetOrigDocument(1, orig, meta));
  EXPECT_EQ(orig, "d1");
  Walked w = WalkRecords(r.outFile);
  EXPECT_EQ(w.docids, (std::vector<int>{0, 1}));
  EXPECT_EQ(w.sizes, (std::vector<int>{5, 4}));
  EXPECT_EQ(out.GetLDAWordmapBinarySize(), 4);
}

TEST_F(CorpusFilters, WordFilterFoldsLatinCaseOnly) {
  const std::string yo = Utf8ToCp1251("ёж"), YO = Utf8ToCp1251("ЁЖ");
  test::WriteCorpus(corpus, {{"d0", {"apple"}}, {"d1", {yo}}, {"d2", {"pear", "plum"}}}, {"apple", yo, "pear", "plum"});
  auto latin = FilterCorpusByWords(corpus, WordMap(), {"APPLE", "nothing"}, progress);
  ASSERT_TRUE(latin.ok) << latin.error;
  EXPECT_EQ(latin.keptDocuments, 1);
  // Upper-case Cyrillic does not match the lower-case word in the corpus, unlike APPLE and apple
  // above.
  auto cyr = FilterCorpusByWords(corpus, WordMap(), {YO}, progress);
  ASSERT_TRUE(cyr.ok);
  EXPECT_EQ(cyr.keptDocuments, 0);
  // One listed word is enough to keep a document: d2 stays for "plum" although "pear" is not in
  // the list.
  auto cyrLower = FilterCorpusByWords(corpus, WordMap(), {yo, "plum"}, progress);
  EXPECT_EQ(cyrLower.keptDocuments, 2);
  // The result keeps the order and length of the list, with 0 in the place of a word the map does
  // not have.
  EXPECT_EQ(WordListIdentifiers({"Pear", "zz"}, WordMap()), (std::vector<uint32_t>{WordId("pear"), 0u}));
}

TEST_F(CorpusFilters, NoMatchGivesACorpusWithoutDocumentsAndTheFullWordMap) {
  test::WriteCorpus(corpus, {{"d0", {"a"}}, {"d1", {"b"}}}, {"a", "b"});
  auto r = FilterCorpusByWords(corpus, WordMap(), {"zzz"}, progress);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.keptDocuments, 0);
  TBinaryDoc out(r.outFile, false);
  EXPECT_EQ(out.GetDocumentCount(), 0);
  EXPECT_EQ(out.GetLDADocumentsBinaryCount(), 0);
  std::vector<TWordAndFreq> wm;
  ASSERT_TRUE(ReadWordMap(out, wm));
  ASSERT_EQ(wm.size(), 2u);
  EXPECT_EQ(GetWordText(wm[1]), "b");
}

TEST_F(CorpusFilters, MissingSourceFailsWithoutOutput) {
  auto r = ExcludeShortDocuments(dir.file("none.vdlda"), {}, 0, progress);
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(std::filesystem::exists(dir.file("none_we.vdlda")));
}

// Stops once the position passes `at` (the second pass starts at N + 1).
class StopAt final : public IProgress {
public:
  explicit StopAt(long long at) : m_at(at) {}
  void SetMaximum(long long) override {}
  void SetPosition(long long p) override { m_pos = p; }
  // Strictly greater: with a limit of 1 the request turns on at position 2.
  bool StopRequested() const override { return m_pos > m_at; }

private:
  long long m_at, m_pos = 0;
};

TEST_F(CorpusFilters, AStoppedFilterLeavesNoCopyInEitherPass) {
  // Threshold 0 keeps all six two-word documents, so both passes have work to do. The second pass
  // starts at position 7, and the limit of 7 stops it from position 8 on.
  test::WriteCorpus(corpus, std::vector<test::FixtureDoc>(6, test::FixtureDoc{"d", {"w1", "w2"}}), {"w1", "w2"});
  for (long long at : {1LL, 7LL}) {  // in the first pass, then in the second
    StopAt stop(at);
    auto r = ExcludeShortDocuments(corpus, WordMap(), 0, stop);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, kStoppedText);
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
    EXPECT_EQ(entries, 1) << "stopped after position " << at;  // the source only
  }
}

TEST(CorpusViewer, PagesShowDocumentsWordsAndFields) {
  test::TempDir dir;
  std::string corpus = dir.file("v.vdlda");
  // The records are stored in reverse, yet the page below must list documents by number, starting
  // with o0.
  test::WriteCorpus(corpus, {{"o0", {"a", "b"}, "au0"}, {"o1", {"zz", "a"}}, {"o2", {}}, {"o3", {"b"}}, {"o4", {"a"}}},
                    {"a", "b"}, {4, 3, 2, 1, 0});
  CorpusViewer v;
  v.Open(corpus);
  EXPECT_EQ(v.DocumentCount(), 5);
  EXPECT_EQ(v.ScrollMax(), 0);
  auto page = v.Page(0);
  // A page has nine rows however few documents there are; five documents fit on it, hence the
  // scroll maximum of 0.
  ASSERT_EQ(page.size(), 9u);
  EXPECT_EQ(page[0].original, "o0");
  EXPECT_EQ(page[0].lemmatized, "a b ");
  EXPECT_EQ(page[0].fields[0], "au0");
  EXPECT_EQ(page[0].fields[3], "f3-0");
  EXPECT_EQ(page[1].lemmatized, "a ");  // identifiers without a word add nothing
  EXPECT_EQ(page[2].lemmatized, "");
  for (int r = 5; r < 9; ++r) {
    EXPECT_EQ(page[r].documentId, r);
    EXPECT_FALSE(page[r].hasDocument);
    EXPECT_TRUE(page[r].original.empty());
  }
  // A file that cannot be opened is reported by an exception, not by a result value.
  EXPECT_THROW(v.Open(dir.file("missing.vdlda")), std::runtime_error);
}

}  // namespace
}  // namespace vardex
