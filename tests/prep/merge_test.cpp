// Corpus merging: order, CSV validity, block conversion and the decided
// handling of unreadable records, odd docids and damaged blocks.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "corpus/binary_doc.h"
#include "corpus/meta_block.h"
#include "prep/merge.h"
#include "test_support.h"

namespace vardex {
namespace {

using test::TempDir;

// One document as the tests see it; meta holds the raw bytes of its metadata block and is empty
// when there is none.
struct Doc {
  int docid;
  std::string orig, lem, meta;
};

// Writes the documents in the given order, repeated docids included. A signature replaces the
// first 8 bytes of the finished file, so it must have at least 8 characters. A failed assertion
// here leaves only this helper, and the calling test goes on.
void MakeCorpus(const std::string& fn, const std::vector<Doc>& docs, const char* signature = nullptr) {
  {
    // The inner block destroys the writer before the file is read back and patched below.
    TBinaryDoc doc(fn, true);
    for (const auto& d : docs)
      ASSERT_TRUE(doc.AddDocuments(d.docid, d.orig, d.lem, d.meta.empty() ? nullptr : d.meta.data(),
                                   static_cast<int>(d.meta.size())));
  }
  if (signature) {
    std::string bytes = test::ReadFile(fn);
    std::memcpy(bytes.data(), signature, 8);
    test::WriteFile(fn, bytes);
  }
}

// Walks the index and fetches each document by its docid, so the result is in index order. With a
// repeated docid the lookups could not tell the records apart; use it on files with distinct
// docids.
std::vector<Doc> ReadCorpus(const std::string& fn) {
  TBinaryDoc doc(fn, false);
  std::vector<Doc> out;
  for (const auto& rec : doc.Index()) {
    Doc d{rec.docid, {}, {}, {}};
    EXPECT_TRUE(doc.GetOrigDocument(rec.docid, d.orig, d.meta));
    // The lemma call also returns metadata; it is dropped because d.meta already came from the
    // first call.
    std::string m;
    EXPECT_TRUE(doc.GetLemDocument(rec.docid, d.lem, m));
    out.push_back(d);
  }
  return out;
}

// Builds a block with the first two fields set and the rest empty, giving the tests exact bytes to
// compare with.
std::string Block(const std::string& author, const std::string& f1 = "") {
  std::array<std::string, kMetaFieldCount> f{};
  f[0] = author;
  f[1] = f1;
  return BuildMetaBlock(f);
}

// Runs the check before the merge, since MergeCorpora is given the document total that the check
// counted. Sources must be valid; a failure is recorded with its error text and also returned.
bool Merge(const std::vector<std::string>& files, const std::string& out, TMergeReport& report) {
  TMergeCheck check = CheckMergeSources(files);
  EXPECT_TRUE(check.invalid.empty());
  NullProgress p;
  std::string error;
  bool ok = MergeCorpora(files, out, check.total, p, report, error);
  EXPECT_TRUE(ok) << error;
  return ok;
}

TEST(Merge, CorpusThenCsvInSourceOrder) {
  TempDir dir;
  const std::string corpus = dir.file("a.VDLDA");
  MakeCorpus(corpus, {{0, "o0", "l0", Block("x")}, {1, "o1", "l1", ""}, {2, "o2", "l2", Block("y", "z")}});
  const std::string csv = dir.file("b.csv");
  test::WriteFile(csv, "\"c0\";\"m0\";\"auth\";\"f1\"\r\n\"c1\";\"m1\";\"\"\r\n");
  TMergeCheck check = CheckMergeSources({corpus, csv});
  EXPECT_TRUE(check.invalid.empty());
  // Three corpus documents plus two CSV records.
  EXPECT_EQ(check.total, 5);

  const std::string out = dir.file("out.vdlda");
  TMergeReport report;
  ASSERT_TRUE(Merge({corpus, csv}, out, report));
  EXPECT_EQ(report.documents, 5);
  EXPECT_TRUE(MergeWarningText(report).empty());
  auto docs = ReadCorpus(out);
  ASSERT_EQ(docs.size(), 5u);
  const char* origs[] = {"o0", "o1", "o2", "c0", "c1"};
  for (int i = 0; i < 5; ++i) {
    // Documents are numbered afresh over both sources: the first CSV record follows corpus
    // documents 0 to 2 and becomes 3.
    EXPECT_EQ(docs[static_cast<size_t>(i)].docid, i);
    EXPECT_EQ(docs[static_cast<size_t>(i)].orig, origs[i]);
  }
  EXPECT_EQ(docs[0].meta, Block("x"));
  EXPECT_EQ(docs[1].meta, "");
  EXPECT_EQ(docs[2].meta, Block("y", "z"));
  EXPECT_EQ(docs[3].lem, "m0");
  // Metadata starts at the third CSV column, so "auth" is field 0 and "f1" is field 1.
  EXPECT_EQ(GetMetaField(docs[3].meta.data(), static_cast<int>(docs[3].meta.size()), 1), "f1");
  // An empty third column still gives a block, one without any field text. That differs from
  // document 1, which had no block and gets none.
  EXPECT_EQ(docs[4].meta.size(), 84u);
  // No bag-of-words section is carried over.
  TBinaryDoc check2(out, false);
  EXPECT_EQ(check2.GetLDADocumentsBinaryCount(), 0);
}

TEST(Merge, CsvWithoutMetadataInFirstRecordIsInvalid) {
  TempDir dir;
  const std::string csv = dir.file("b.csv");
  // The first record decides: it has two columns, so the file is refused although the second
  // record has three.
  test::WriteFile(csv, "\"c0\";\"m0\"\r\n\"c1\";\"m1\";\"auth\"\r\n");
  const std::string good = dir.file("g.csv");
  test::WriteFile(good, "\"c0\";\"m0\";\"a\"\r\n");
  const std::string empty = dir.file("e.csv");
  test::WriteFile(empty, "");
  const std::string notCorpus = dir.file("n.vdlda");
  test::WriteFile(notCorpus, "junk");
  TMergeCheck check = CheckMergeSources({csv, good, empty, notCorpus});
  // Invalid files are listed in source order; an empty CSV has no first record to judge by and
  // counts as invalid too.
  EXPECT_EQ(check.invalid, (std::vector<std::string>{csv, empty, notCorpus}));
  EXPECT_EQ(MergeInvalidFormatText(csv), "File " + csv + " has an invalid format.");
}

TEST(Merge, AMissingSourceIsReportedAsMissingNotAsInvalid) {
  TempDir dir;
  const std::string corpus = dir.file("a.vdlda");
  MakeCorpus(corpus, {{0, "o", "l", ""}});
  const std::string gone = dir.file("gone.vdlda"), goneCsv = dir.file("gone.csv");
  // Missing files are kept apart from invalid ones and still make Ok() false, while the total
  // counts the one document of the readable source.
  TMergeCheck check = CheckMergeSources({corpus, gone, goneCsv});
  EXPECT_EQ(check.missing, (std::vector<std::string>{gone, goneCsv}));
  EXPECT_TRUE(check.invalid.empty());
  EXPECT_FALSE(check.Ok());
  EXPECT_EQ(check.total, 1);
  EXPECT_EQ(MergeMissingFileText(gone), "File " + gone + " does not exist.");
}

// A progress whose stop request turns on once the merge has started.
class StopAtFirstStep final : public IProgress {
public:
  void SetMaximum(long long) override {}
  // The flag is off until the first position report, so the merge gets past its start before it
  // sees the request.
  void SetPosition(long long) override { stop = true; }
  bool StopRequested() const override { return stop; }
  bool stop = false;
};

TEST(Merge, AStoppedMergeLeavesNoOutput) {
  TempDir dir;
  const std::string corpus = dir.file("a.vdlda");
  std::vector<Doc> docs;
  // Only a position report turns the stop on, so the source must be long enough to bring one
  // before the merge ends.
  for (int i = 0; i < 250; ++i) docs.push_back({i, "o", "l", ""});
  MakeCorpus(corpus, docs);
  const std::string out = dir.file("out.vdlda");
  StopAtFirstStep progress;
  TMergeReport report;
  std::string error;
  EXPECT_FALSE(MergeCorpora({corpus}, out, 250, progress, report, error));
  EXPECT_EQ(error, kStoppedText);
  int entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
  EXPECT_EQ(entries, 1);  // the source only: no output, no temporary file
}

TEST(Merge, OldestLayoutBlocksAreConverted) {
  TempDir dir;
  std::string old;
  // The oldest layout is a run of 4-byte lengths followed by the texts: lengths 1 and 2, then "a"
  // and "bc", make 8 + 3 = 11 bytes.
  for (int32_t len : {1, 2}) old.append(reinterpret_cast<const char*>(&len), 4);
  old += "abc";
  ASSERT_EQ(old.size(), 11u);
  // With one length the block would be 4 + 1 = 5 bytes, with two 8 + 3 = 11; neither is 10, so no
  // field count fits.
  std::string damaged = old.substr(0, 10);  // lengths never sum to the size
  const std::string src = dir.file("old.vdlda");
  MakeCorpus(src, {{0, "o", "l", old}, {1, "o", "l", damaged}, {2, "o", "l", ""}}, "Vardexv1");
  const std::string out = dir.file("out.vdlda");
  TMergeReport report;
  ASSERT_TRUE(Merge({src}, out, report));
  // Only the damaged block counts; document 2 had no metadata to lose.
  EXPECT_EQ(report.blocksWithoutMetadata, 1);
  EXPECT_FALSE(MergeWarningText(report).empty());
  auto docs = ReadCorpus(out);
  ASSERT_EQ(docs.size(), 3u);
  // Three text bytes more than the 84 bytes of a block with empty fields.
  ASSERT_EQ(docs[0].meta.size(), 87u);
  EXPECT_EQ(docs[0].meta, Block("a", "bc"));
  EXPECT_EQ(docs[1].meta, "");
  EXPECT_EQ(docs[2].meta, "");
}

TEST(Merge, ConvertOldMetaBlockCases) {
  std::string c;
  std::string one;
  int32_t len = 3;
  one.append(reinterpret_cast<const char*>(&len), 4);
  one += "xyz";
  ASSERT_TRUE(ConvertOldMetaBlock(one, c));
  EXPECT_EQ(c, Block("xyz"));
  // Read as a 32-bit length, four 0xFF bytes are -1.
  std::string negative(4, '\xFF');
  EXPECT_FALSE(ConvertOldMetaBlock(negative, c));
  // Three bytes are too short to hold even one length.
  EXPECT_FALSE(ConvertOldMetaBlock(std::string(3, '\0'), c));
  // The sizes agree here, 22 * 4 + 0 = 88 bytes, so the refusal comes from the number of fields
  // alone.
  std::string tooMany(4 * 22, '\0');  // 22 empty fields
  EXPECT_FALSE(ConvertOldMetaBlock(tooMany, c));
}

TEST(Merge, CurrentLayoutBlocksAreCopiedUnchanged) {
  TempDir dir;
  const std::string src = dir.file("v2.vdlda");
  std::string odd(90, 'q');  // not a valid block: copied all the same
  // The signature in the file, not the look of the block, decides whether conversion is tried.
  MakeCorpus(src, {{0, "o", "l", odd}}, "Vardexv2");
  const std::string out = dir.file("out.vdlda");
  TMergeReport report;
  ASSERT_TRUE(Merge({src}, out, report));
  EXPECT_EQ(ReadCorpus(out)[0].meta, odd);
}

TEST(Merge, OddDocidsAreReadInIndexOrderOnce) {
  TempDir dir;
  const std::string gap = dir.file("gap.vdlda");
  // Docid 0 appears twice and 1 to 4 are absent, so asking for documents by number would miss "b"
  // and could not reach both "a" and "c".
  MakeCorpus(gap, {{0, "a", "", ""}, {5, "b", "", ""}, {0, "c", "", ""}});
  const std::string perm = dir.file("perm.vdlda");
  // Out of order but complete: 0 and 1 each occur once, so reading by number works and gives "x"
  // before "y".
  MakeCorpus(perm, {{1, "y", "", ""}, {0, "x", "", ""}});
  const std::string out = dir.file("out.vdlda");
  TMergeReport report;
  ASSERT_TRUE(Merge({gap, perm}, out, report));
  // Only the source with the gap and the duplicate is read by index.
  EXPECT_EQ(report.corpusSourcesByIndex, 1);
  auto docs = ReadCorpus(out);
  std::vector<std::string> origs;
  for (const auto& d : docs) origs.push_back(d.orig);
  // Index order for the source with odd docids, number order for the other.
  EXPECT_EQ(origs, (std::vector<std::string>{"a", "b", "c", "x", "y"}));
}

TEST(Merge, CsvRecordsThatDoNotFitAreWrittenWithoutMetadata) {
  TempDir dir;
  const std::string csv = dir.file("b.csv");
  // The second record's field of 20000 characters is too large for a block. The document itself is
  // kept and just its metadata is dropped, which the report counts.
  test::WriteFile(csv, "\"c0\";\"m0\";\"a\"\r\n\"c1\";\"m1\";\"" + std::string(20000, 'z') + "\"\r\n");
  const std::string out = dir.file("out.vdlda");
  TMergeReport report;
  ASSERT_TRUE(Merge({csv}, out, report));
  EXPECT_EQ(report.csvWithoutMetadata, 1);
  auto docs = ReadCorpus(out);
  ASSERT_EQ(docs.size(), 2u);
  EXPECT_EQ(docs[1].orig, "c1");
  EXPECT_EQ(docs[1].meta, "");
  EXPECT_NE(MergeWarningText(report).find("1 document"), std::string::npos);
}

TEST(Merge, ResultNamingASourceIsRefused) {
  TempDir dir;
  const std::string src = dir.file("a.vdlda");
  MakeCorpus(src, {{0, "o", "l", ""}});
  // Kept to prove that the refusal comes before the source is touched, as opening it for output
  // could destroy it.
  const std::string before = test::ReadFile(src);
  NullProgress p;
  TMergeReport report;
  std::string error;
  EXPECT_FALSE(MergeCorpora({src}, src, 1, p, report, error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(test::ReadFile(src), before);
  // A result path in a folder that does not exist fails through the return value as well.
  EXPECT_FALSE(MergeCorpora({src}, dir.file("no/such/dir/out.vdlda"), 1, p, report, error));
}

}  // namespace
}  // namespace vardex
