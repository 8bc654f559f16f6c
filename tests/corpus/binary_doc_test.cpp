/*
 * Checks the corpus file class against real files in temporary folders, both through its own calls
 * and byte by byte. An object opened with true starts a new file, takes document texts and adds
 * the index when it closes; one opened with false reads that file and may put a bag-of-words
 * section behind the index. The write helpers therefore let one object go out of scope before the
 * next opens the path. Section records are read through a position kept in the object, so count,
 * first, data and next follow in that order. Later tests damage, cut, share and convert files.
 */
#include "corpus/binary_doc.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <thread>

#include "corpus/meta_block.h"
#include "run_cli.h"
#include "test_support.h"

namespace vardex {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// Copies with memcpy because the fields lie at unaligned places: the 8-byte value at record start
// 24 + 20 = 44 is one. There is no bounds check, so a caller asserts the length of bytes first.
template <class T>
T At(const std::string& bytes, size_t offs) {
  T v;
  std::memcpy(&v, bytes.data() + offs, sizeof(T));
  return v;
}

// Appends the in-memory bytes of v, so T decides the field width. Callers name it, as in
// Put<int32_t>, rather than let a literal choose it.
template <class T>
void Put(std::string& bytes, const T& v) {
  bytes.append(reinterpret_cast<const char*>(&v), sizeof(T));
}

// A corpus of `count` documents: original "origN", lemmatized "lemN", no metadata.
void WriteCorpus(const std::string& path, int count) {
  // The index is written when bd is destroyed at the end of this function, so the file is complete
  // once the call returns. A failing ASSERT_TRUE leaves only this helper, and the calling test
  // goes on.
  TBinaryDoc bd(path, true);
  for (int i = 0; i < count; ++i)
    ASSERT_TRUE(bd.AddDocuments(i, "orig" + std::to_string(i), "lem" + std::to_string(i), nullptr, 0));
}

// One bag-of-words record. The length of words is the stored count, and an id that occurs twice in
// the document stands twice in it.
struct BowDoc {
  int docid;
  std::vector<uint32_t> words;
};

// Needs a file that already has an index, since opening with false throws otherwise. The first
// append of a new object drops an older section, and the word map has to come last because it lies
// behind the records.
void WriteSection(const std::string& path, const std::vector<BowDoc>& docs, const std::vector<TWordAndFreq>& wm) {
  TBinaryDoc bd(path, false);
  for (const BowDoc& d : docs)
    ASSERT_TRUE(bd.AddLDADocumentBinary(d.words.data(), static_cast<int>(d.words.size()), d.docid));
  ASSERT_TRUE(bd.AddLDAWordmapBinary(wm.data(), static_cast<int>(wm.size())));
}

// Walks the section in file order. The words of a record must be read before the next header is
// asked for, as both use the same position. It uses EXPECT and break because gtest's ASSERT macros
// cannot stand in a function that returns a value.
std::vector<BowDoc> ReadSection(TBinaryDoc& bd) {
  std::vector<BowDoc> out;
  const int count = bd.GetLDADocumentsBinaryCount();
  for (int i = 0; i < count; ++i) {
    int docid = -1, size = -1;
    const bool ok = i == 0 ? bd.GetLDADocumentBinaryFirst(docid, size) : bd.GetLDADocumentBinaryNext(docid, size);
    EXPECT_TRUE(ok) << "record " << i;
    if (!ok) break;
    BowDoc d{docid, std::vector<uint32_t>(static_cast<size_t>(size))};
    EXPECT_TRUE(bd.GetLDADocumentBinary(d.words.data(), size));
    out.push_back(std::move(d));
  }
  return out;
}

// Lets EXPECT_EQ compare whole vectors of records. The order of words counts, so {10, 11} and {11,
// 10} differ.
bool operator==(const BowDoc& a, const BowDoc& b) { return a.docid == b.docid && a.words == b.words; }

// Pins the layout: 8 signature bytes, the 8-byte index offset, the texts, the 4-byte index size in
// bytes, then 40-byte records.
TEST(BinaryDoc, TwoDocumentsGiveTheExactBytes) {
  TempDir dir;
  const std::string path = dir.file("two.vdlda");
  {
    TBinaryDoc bd(path, true);
    // A writing object reports no signature, although the file it makes starts with one.
    EXPECT_EQ(bd.Signature(), "");
    EXPECT_TRUE(bd.AddDocuments(0, "a", "b", nullptr, 0));
    EXPECT_TRUE(bd.AddDocuments(1, "a", "b", nullptr, 0));
    EXPECT_EQ(bd.GetDocumentCount(), 2);
  }
  const std::string bytes = ReadFile(path);
  // 16 header bytes + 4 text bytes + 4 for the index size + 2 * 40 for the records = 104.
  ASSERT_EQ(bytes.size(), 104u);
  EXPECT_EQ(bytes.substr(0, 8), "Vardexv3");
  EXPECT_EQ(At<int64_t>(bytes, 8), 20);
  EXPECT_EQ(bytes.substr(16, 4), "abab");
  EXPECT_EQ(At<int32_t>(bytes, 20), 80);
  // The index begins at 20 and its size takes 4 bytes, so the records start at 24 and 24 + 40 =
  // 64.
  const size_t first = 24, second = 64;
  // Each row holds docid, then size and offset of the original text, the lemmatized text and the
  // metadata. Empty metadata still gets the offset where it would lie: 18 in the first row, which
  // is also where the second document begins.
  const int64_t expected[2][7] = {{0, 1, 16, 1, 17, 0, 18}, {1, 1, 18, 1, 19, 0, 20}};
  const size_t recs[2] = {first, second};
  for (int r = 0; r < 2; ++r) {
    const size_t o = recs[r];
    EXPECT_EQ(At<int32_t>(bytes, o + 0), expected[r][0]);
    EXPECT_EQ(At<int32_t>(bytes, o + 4), expected[r][1]);
    EXPECT_EQ(At<int64_t>(bytes, o + 8), expected[r][2]);
    EXPECT_EQ(At<int32_t>(bytes, o + 16), expected[r][3]);
    EXPECT_EQ(At<int64_t>(bytes, o + 20), expected[r][4]);
    EXPECT_EQ(At<int32_t>(bytes, o + 28), expected[r][5]);
    EXPECT_EQ(At<int64_t>(bytes, o + 32), expected[r][6]);
  }

  TBinaryDoc rd(path, false);
  EXPECT_EQ(rd.Signature(), "Vardexv3");
  EXPECT_EQ(rd.GetDocumentCount(), 2);
  // The section would start right behind the index, which here is the end of the file.
  EXPECT_EQ(rd.LDAOffset(), 104);
  ASSERT_EQ(rd.Index().size(), 2u);
  // The braces make a temporary copy, because gtest takes its arguments by reference and a
  // reference to a packed field may be misaligned.
  EXPECT_EQ(int64_t{rd.Index()[1].origoffs}, 18);
  std::string doc;
  ASSERT_TRUE(rd.GetDocument(1, doc));
  EXPECT_EQ(doc, "b");
}

// An empty text takes no room, so for docid 5 both offsets are 16. Reading an empty text is a
// success, not a missing document.
TEST(BinaryDoc, EmptyOriginalTextSharesItsOffsetWithTheLemmatizedText) {
  TempDir dir;
  const std::string path = dir.file("empty.vdlda");
  {
    TBinaryDoc bd(path, true);
    ASSERT_TRUE(bd.AddDocuments(5, "", "lemma", nullptr, 0));
    ASSERT_TRUE(bd.AddDocuments(6, "", "", nullptr, 0));
  }
  TBinaryDoc rd(path, false);
  // Index records are packed: copy the fields before comparing.
  const TBinaryDocIdxFile rec = rd.Index()[0];
  const int32_t origsize = rec.origsize, docsize = rec.docsize;
  const int64_t origoffs = rec.origoffs, docoffs = rec.docoffs;
  EXPECT_EQ(origsize, 0);
  EXPECT_EQ(origoffs, docoffs);
  EXPECT_EQ(docsize, 5);
  // The old value shows that a successful read of an empty text clears the string instead of
  // skipping it.
  std::string orig = "unchanged", lem;
  int len = 0;
  ASSERT_TRUE(rd.GetOrigDocument(5, orig, nullptr, len));
  EXPECT_EQ(orig, "");
  EXPECT_EQ(len, 0);
  ASSERT_TRUE(rd.GetLemDocument(6, lem, nullptr, len));
  EXPECT_EQ(lem, "");
}

// Covers both ways to get the metadata: a caller's buffer with a length that goes in as capacity
// and comes out as stored size, and a string that is resized for the caller.
TEST(BinaryDoc, MetadataBlockRoundTripAndBufferRules) {
  TempDir dir;
  const std::string path = dir.file("meta.vdlda");
  std::array<std::string, kMetaFieldCount> fields;
  fields[0] = "x";
  fields[3] = "yz";
  const std::string block = BuildMetaBlock(fields);
  {
    TBinaryDoc bd(path, true);
    ASSERT_TRUE(bd.AddDocuments(0, "original", "lemmas", block.data(), static_cast<int>(block.size())));
    // pdatalen without pdata stores no metadata.
    ASSERT_TRUE(bd.AddDocuments(1, "o1", "l1", nullptr, 87));
  }
  TBinaryDoc rd(path, false);
  EXPECT_EQ(int32_t{rd.Index()[0].datasize}, 87);
  EXPECT_EQ(int32_t{rd.Index()[1].datasize}, 0);

  // Ask for the size first, then read with a buffer of that size.
  std::string orig;
  int len = 0;
  // A null buffer turns the call into a size query: the text is still delivered and len becomes
  // 87, the capacity needed for the second call.
  ASSERT_TRUE(rd.GetOrigDocument(0, orig, nullptr, len));
  EXPECT_EQ(orig, "original");
  ASSERT_EQ(len, 87);
  std::vector<char> buf(static_cast<size_t>(len));
  ASSERT_TRUE(rd.GetOrigDocument(0, orig, buf.data(), len));
  EXPECT_EQ(std::string(buf.data(), buf.size()), block);
  EXPECT_EQ(GetMetaField(buf.data(), len, 3), "yz");

  std::string lem;
  std::vector<char> big(1000);
  // len goes in as the capacity 1000 and comes back as 87, so only the first 87 bytes of big
  // belong to the block.
  len = 1000;
  ASSERT_TRUE(rd.GetLemDocument(0, lem, big.data(), len));
  EXPECT_EQ(lem, "lemmas");
  EXPECT_EQ(len, 87);

  // A buffer too small: the read fails, reports the stored size and leaves
  // the text alone.
  std::vector<char> small(10, 'z');
  std::string untouched = "keep";
  len = 10;
  EXPECT_FALSE(rd.GetLemDocument(0, untouched, small.data(), len));
  EXPECT_EQ(len, 87);
  EXPECT_EQ(untouched, "keep");
  EXPECT_EQ(std::string(small.data(), small.size()), std::string(10, 'z'));

  std::string meta;
  ASSERT_TRUE(rd.GetOrigDocument(0, orig, meta));
  EXPECT_EQ(meta, block);
  // meta still holds the block of document 0 here, so the empty result shows that a document
  // without metadata clears it.
  ASSERT_TRUE(rd.GetLemDocument(1, lem, meta));
  EXPECT_EQ(lem, "l1");
  EXPECT_EQ(meta, "");
}

// Adding a docid twice is allowed, and negative docids are ordinary keys. The second record of
// docid 3 stays in the file, but a lookup by docid stops at the first.
TEST(BinaryDoc, LookupsFindTheFirstRecordOfADocid) {
  TempDir dir;
  const std::string path = dir.file("dup.vdlda");
  {
    TBinaryDoc bd(path, true);
    ASSERT_TRUE(bd.AddDocuments(3, "first", "1", nullptr, 0));
    ASSERT_TRUE(bd.AddDocuments(-7, "neg", "n", nullptr, 0));
    ASSERT_TRUE(bd.AddDocuments(3, "second", "2", nullptr, 0));
    // In write mode the documents read back too.
    std::string doc;
    // This read happens before the index is on disk, so the writing object has to answer from the
    // records it keeps itself.
    ASSERT_TRUE(bd.GetDocument(3, doc));
    EXPECT_EQ(doc, "1");
  }
  TBinaryDoc rd(path, false);
  std::string doc = "unchanged", orig = "unchanged";
  int len = 0;
  ASSERT_TRUE(rd.GetOrigDocument(3, orig, nullptr, len));
  EXPECT_EQ(orig, "first");
  ASSERT_TRUE(rd.GetDocument(-7, doc));
  EXPECT_EQ(doc, "n");
  // Both strings were filled by the successful reads above. They are set again so that a failed
  // lookup that touched them would show.
  doc = "unchanged";
  orig = "unchanged";
  EXPECT_FALSE(rd.GetDocument(4, doc));
  EXPECT_FALSE(rd.GetOrigDocument(4, orig, nullptr, len));
  EXPECT_FALSE(rd.GetLemDocument(4, orig, nullptr, len));
  EXPECT_EQ(doc, "unchanged");
  EXPECT_EQ(orig, "unchanged");
}

// A file that ends with its index is a valid corpus. The missing section counts as zero records
// and zero words, and the file still opens.
TEST(BinaryDoc, CorpusWithoutBagOfWordsSection) {
  TempDir dir;
  const std::string path = dir.file("plain.vdlda");
  WriteCorpus(path, 3);
  TBinaryDoc rd(path, false);
  EXPECT_EQ(rd.GetLDADocumentsBinaryCount(), 0);
  EXPECT_EQ(rd.GetLDAWordmapBinarySize(), 0);
  int docid, size;
  EXPECT_FALSE(rd.GetLDADocumentBinaryFirst(docid, size));
}

TEST(BinaryDoc, SectionWithNonZeroMarkerHoldsNoDocuments) {
  TempDir dir;
  const std::string path = dir.file("marker.vdlda");
  WriteCorpus(path, 1);
  std::string bytes = ReadFile(path);
  Put<int32_t>(bytes, 1);  // marker
  Put<int32_t>(bytes, 1);  // B
  Put<int32_t>(bytes, 0);  // docid
  Put<int32_t>(bytes, 0);  // S
  Put<int32_t>(bytes, 0);  // W
  WriteFile(path, bytes);
  TBinaryDoc rd(path, false);
  EXPECT_EQ(rd.GetLDADocumentsBinaryCount(), 0);
  EXPECT_EQ(rd.GetLDAWordmapBinarySize(), 0);
  // With the marker set to 0 the same bytes are a valid section.
  bytes[static_cast<size_t>(rd.LDAOffset())] = 0;
  WriteFile(dir.file("marker0.vdlda"), bytes);
  TBinaryDoc ok(dir.file("marker0.vdlda"), false);
  EXPECT_EQ(ok.GetLDADocumentsBinaryCount(), 1);
  EXPECT_EQ(ok.GetLDAWordmapBinarySize(), 0);
  int docid = -1, size = -1;
  // The word map size was asked for just before, so reading the first record must not depend on
  // where that call left the file position.
  ASSERT_TRUE(ok.GetLDADocumentBinaryFirst(docid, size));
  EXPECT_EQ(docid, 0);
  EXPECT_EQ(size, 0);
}

TEST(BinaryDoc, SectionWrittenByOneObjectReadsBackInAnother) {
  TempDir dir;
  const std::string path = dir.file("bow.vdlda");
  WriteCorpus(path, 3);
  const int64_t indexEnd = static_cast<int64_t>(std::filesystem::file_size(path));
  // The records are out of docid order, repeat a word, hold no words at all and use the largest
  // 32-bit id. They must come back as added, neither sorted nor merged.
  const std::vector<BowDoc> docs = {{2, {10, 11, 10}}, {0, {}}, {1, {0xFFFFFFFFu}}};
  const std::vector<TWordAndFreq> wm = {MakeWordAndFreq(10, 2, "alpha", 0.25), MakeWordAndFreq(11, 1, "beta", 0.5)};
  WriteSection(path, docs, wm);

  const std::string bytes = ReadFile(path);
  // 8 bytes for marker and record count, then docid and size (8) plus 4 per word for the records
  // with 3, 0 and 1 words, then 4 for the word count and 96 per word-map entry.
  ASSERT_EQ(static_cast<int64_t>(bytes.size()), indexEnd + 8 + (8 + 12) + 8 + (8 + 4) + 4 + 2 * 96);
  EXPECT_EQ(At<int32_t>(bytes, indexEnd), 0);
  EXPECT_EQ(At<int32_t>(bytes, indexEnd + 4), 3);

  TBinaryDoc rd(path, false);
  EXPECT_EQ(rd.GetLDADocumentsBinaryCount(), 3);
  EXPECT_EQ(ReadSection(rd), docs);
  ASSERT_EQ(rd.GetLDAWordmapBinarySize(), 2);
  std::vector<TWordAndFreq> back(2);
  ASSERT_TRUE(rd.GetLDAWordmapBinary(back.data(), 2));
  // Compares the full 192 bytes, so bytes behind the end of a word's text have to survive as well,
  // not just the named fields.
  EXPECT_EQ(std::memcmp(back.data(), wm.data(), sizeof(TWordAndFreq) * 2), 0);
  EXPECT_EQ(GetWordText(back[1]), "beta");
  // The documents are untouched.
  std::string doc;
  ASSERT_TRUE(rd.GetDocument(2, doc));
  EXPECT_EQ(doc, "lem2");
}

// A reader that steps over some records sees the others as a full walk does;
// a skip in write mode or of a negative size is refused.
TEST(BinaryDoc, SkippedRecordsLeaveTheWalkOnTheNextRecord) {
  TempDir dir;
  const std::string path = dir.file("skip.vdlda");
  WriteCorpus(path, 4);
  const std::vector<BowDoc> docs = {{0, {1, 2, 3}}, {1, {}}, {2, {4, 5, 6, 7, 8}}, {3, {9}}};
  WriteSection(path, docs, {MakeWordAndFreq(1, 1, "one", 0.5)});
  // The patterns skip alternate records from either end and then three in a row. Record 1 has no
  // words, so skipping a size of 0 must succeed without moving. Each pattern opens a new object to
  // start from a clean position.
  for (const std::vector<bool>& skip : std::vector<std::vector<bool>>{
           {true, false, true, false}, {false, true, false, true}, {true, true, true, false}}) {
    TBinaryDoc rd(path, false);
    ASSERT_EQ(rd.GetLDADocumentsBinaryCount(), 4);
    for (int i = 0; i < 4; ++i) {
      int docid = -1, size = -1;
      ASSERT_TRUE(i == 0 ? rd.GetLDADocumentBinaryFirst(docid, size) : rd.GetLDADocumentBinaryNext(docid, size));
      EXPECT_EQ(docid, docs[i].docid);
      ASSERT_EQ(size, static_cast<int>(docs[i].words.size()));
      if (skip[i]) {
        // The caller passes on the size it got from the header. For record 0 that is 3 words, or
        // 12 bytes, to step over before the next header.
        EXPECT_TRUE(rd.SkipLDADocumentBinary(size));
      } else {
        std::vector<uint32_t> words(static_cast<size_t>(size));
        ASSERT_TRUE(rd.GetLDADocumentBinary(words.data(), size));
        EXPECT_EQ(words, docs[i].words);
      }
    }
    EXPECT_FALSE(rd.SkipLDADocumentBinary(-1));
    // The word map must still be found after the walk and the refused skip.
    EXPECT_EQ(rd.GetLDAWordmapBinarySize(), 1);
  }
  TBinaryDoc wr(dir.file("write.vdlda"), true);
  EXPECT_FALSE(wr.SkipLDADocumentBinary(1));
}

// The second section is shorter than the first, so the old bytes behind it must be cut off as
// well.
TEST(BinaryDoc, RewritingTheSectionReplacesIt) {
  TempDir dir;
  const std::string path = dir.file("rewrite.vdlda");
  WriteCorpus(path, 2);
  const auto indexEnd = std::filesystem::file_size(path);
  WriteSection(path, {{0, {1, 2, 3, 4, 5}}, {1, {6, 7}}},
               {MakeWordAndFreq(1, 1, "a"), MakeWordAndFreq(2, 1, "b"), MakeWordAndFreq(3, 1, "c")});
  const std::vector<BowDoc> docs = {{1, {9}}, {0, {}}};
  WriteSection(path, docs, {MakeWordAndFreq(9, 1, "z")});
  // One record with one word (12), one empty record (8) and one word-map entry. If the tail of the
  // longer first section stayed, the file would be larger.
  EXPECT_EQ(std::filesystem::file_size(path), indexEnd + 8 + 12 + 8 + 4 + 96);
  TBinaryDoc rd(path, false);
  EXPECT_EQ(ReadSection(rd), docs);
  ASSERT_EQ(rd.GetLDAWordmapBinarySize(), 1);
  TWordAndFreq w{};
  ASSERT_TRUE(rd.GetLDAWordmapBinary(&w, 1));
  EXPECT_EQ(GetWordText(w), "z");
}

// The first append already removes the old section, so an object that goes away before adding a
// word map leaves a file with the new record, a count of 1 and no words. The old map must not show
// up beside the new record.
TEST(BinaryDoc, InterruptedRewriteHasNoWordMap) {
  TempDir dir;
  const std::string path = dir.file("cut.vdlda");
  WriteCorpus(path, 2);
  WriteSection(path, {{0, {1}}, {1, {2}}}, {MakeWordAndFreq(1, 1, "a"), MakeWordAndFreq(2, 1, "b")});
  {
    TBinaryDoc bd(path, false);
    const uint32_t w = 5;
    ASSERT_TRUE(bd.AddLDADocumentBinary(&w, 1, 0));
  }
  TBinaryDoc rd(path, false);
  EXPECT_EQ(rd.GetLDADocumentsBinaryCount(), 1);
  EXPECT_EQ(rd.GetLDAWordmapBinarySize(), 0);
}

// A "Vardexv2" file: one document, one bag-of-words record, one 68-byte word-map record.
std::string V2File(uint32_t id, int32_t freq, const std::string& word) {
  std::string f = "Vardexv2";
  // The index starts behind the 16 header bytes and the two text bytes.
  Put<int64_t>(f, 18);
  f += "ab";
  Put<int32_t>(f, 40);
  TBinaryDocIdxFile rec{0, 1, 16, 1, 17, 0, 18};
  f.append(reinterpret_cast<const char*>(&rec), sizeof(rec));
  // In order: marker 0, one record, docid 0, one word, its id, and a word map of one entry.
  Put<int32_t>(f, 0);
  Put<int32_t>(f, 1);
  Put<int32_t>(f, 0);
  Put<int32_t>(f, 1);
  Put<uint32_t>(f, id);
  Put<int32_t>(f, 1);
  TWordAndFreq2 old;
  // Fills the record with a value that is neither 0 nor 0xFF before the fields are set, so that
  // old bytes can be told from those the conversion adds.
  std::memset(&old, 0x11, sizeof(old));
  old.wfuID = id;
  old.wfFreq = freq;
  SetWordText(old, word);
  f.append(reinterpret_cast<const char*>(&old), sizeof(old));
  return f;
}

// The older 68-byte entries are widened to 96 bytes in memory only. The file keeps its old form
// until the section is written again, and then signature and entry size have to change together.
TEST(BinaryDoc, Vardexv2WordMapIsConverted) {
  TempDir dir;
  const std::string path = dir.file("old.vdlda");
  const std::string original = V2File(0xABCDEF01u, 42, "word");
  WriteFile(path, original);
  {
    TBinaryDoc rd(path, false);
    EXPECT_EQ(rd.Signature(), "Vardexv2");
    std::string doc;
    ASSERT_TRUE(rd.GetDocument(0, doc));
    EXPECT_EQ(doc, "b");
    EXPECT_EQ(ReadSection(rd), (std::vector<BowDoc>{{0, {0xABCDEF01u}}}));
    ASSERT_EQ(rd.GetLDAWordmapBinarySize(), 1);
    TWordAndFreq w;
    // Starts from zeros so that the 0xFF bytes checked below can only come from the read.
    std::memset(&w, 0, sizeof(w));
    ASSERT_TRUE(rd.GetLDAWordmapBinary(&w, 1));
    EXPECT_EQ(w.wfuID, 0xABCDEF01u);
    EXPECT_EQ(w.wfFreq, 42);
    EXPECT_EQ(GetWordText(w), "word");
    unsigned char bytes[96];
    std::memcpy(bytes, &w, 96);
    // Bytes 65..67 come from the old record; everything after it is 0xFF.
    for (int i = 68; i < 96; ++i) EXPECT_EQ(bytes[i], 0xFF) << i;
    // A double made of 0xFF bytes is a NaN, which is not equal even to itself, so EXPECT_EQ could
    // not test it.
    EXPECT_TRUE(std::isnan(w.wfTFIDF));
    EXPECT_EQ(ReadFile(path), original);  // reading changes nothing

    // Rewriting the section turns the file into "Vardexv3".
    const uint32_t ids[] = {7, 7};
    ASSERT_TRUE(rd.AddLDADocumentBinary(ids, 2, 0));
    const TWordAndFreq nw = MakeWordAndFreq(7, 2, "seven", 0.75);
    ASSERT_TRUE(rd.AddLDAWordmapBinary(&nw, 1));
    EXPECT_EQ(rd.Signature(), "Vardexv3");
    // The same object now reads the new 96-byte records.
    ASSERT_EQ(rd.GetLDAWordmapBinarySize(), 1);
    ASSERT_TRUE(rd.GetLDAWordmapBinary(&w, 1));
    EXPECT_EQ(w.wfTFIDF, 0.75);
  }
  EXPECT_EQ(ReadFile(path).substr(0, 8), "Vardexv3");
  // A new object knows only what is on disk. Reading the entry back shows that the stored
  // signature matches the entry size used there.
  TBinaryDoc again(path, false);
  EXPECT_EQ(again.Signature(), "Vardexv3");
  ASSERT_EQ(again.GetLDAWordmapBinarySize(), 1);
  TWordAndFreq w{};
  ASSERT_TRUE(again.GetLDAWordmapBinary(&w, 1));
  EXPECT_EQ(GetWordText(w), "seven");
  EXPECT_EQ(w.wfTFIDF, 0.75);
}

// The section lies behind the index, which a writing object adds only on closing, so both appends
// and the section's readers are refused until then.
TEST(BinaryDoc, WriteModeRefusesTheSection) {
  TempDir dir;
  const std::string path = dir.file("w.vdlda");
  {
    TBinaryDoc bd(path, true);
    ASSERT_TRUE(bd.AddDocuments(0, "a", "b", nullptr, 0));
    const uint32_t id = 1;
    const TWordAndFreq wm = MakeWordAndFreq(1, 1, "a");
    EXPECT_FALSE(bd.AddLDADocumentBinary(&id, 1, 0));
    EXPECT_FALSE(bd.AddLDAWordmapBinary(&wm, 1));
    int docid, size;
    EXPECT_EQ(bd.GetLDADocumentsBinaryCount(), 0);
    EXPECT_FALSE(bd.GetLDADocumentBinaryFirst(docid, size));
    EXPECT_EQ(bd.GetLDAWordmapBinarySize(), 0);
    // Just the header and two text bytes: the refused calls have written nothing, and the index is
    // not there yet.
    EXPECT_EQ(std::filesystem::file_size(path), 18u);
    EXPECT_TRUE(bd.Close());
    EXPECT_TRUE(bd.Close());  // a second close does nothing
  }
  // The 4 + 40 index bytes appear once, although Close ran twice and the destructor after it.
  EXPECT_EQ(std::filesystem::file_size(path), 18u + 4 + 40);
}

// With no documents the index offset stays 0. Such a file cannot be opened for reading, so a
// writer that ended early is not taken for an empty corpus.
TEST(BinaryDoc, WriterWithoutDocumentsLeavesNoIndex) {
  TempDir dir;
  const std::string path = dir.file("none.vdlda");
  { TBinaryDoc bd(path, true); }
  const std::string bytes = ReadFile(path);
  ASSERT_EQ(bytes.size(), 16u);
  EXPECT_EQ(bytes.substr(0, 8), "Vardexv3");
  EXPECT_EQ(At<int64_t>(bytes, 8), 0);
  EXPECT_THROW(TBinaryDoc(path, false), std::runtime_error);
}

std::string ValidFileBytes() {
  TempDir dir;
  const std::string path = dir.file("v.vdlda");
  WriteCorpus(path, 1);
  return ReadFile(path);
}

TEST(BinaryDoc, BrokenFilesAreRejectedByName) {
  TempDir dir;
  const std::string valid = ValidFileBytes();  // 16 + 9 text bytes + index
  ASSERT_EQ(valid.size(), 16u + 9 + 44);
  // Overwrites as many bytes as the type of value has, so the cases spell out int64_t for the
  // index offset at 8 and int32_t for the index size at 25.
  auto with = [&](size_t offs, auto value) {
    std::string b = valid;
    std::memcpy(b.data() + offs, &value, sizeof(value));
    return b;
  };
  struct Case {
    const char* name;
    std::string bytes;
    const char* reason;
  };
  // The index starts at 16 + 9 = 25. A size of 80 would need 25 + 4 + 80 = 109 bytes of the 69.
  // The size 39 fits but is no multiple of 40, while -40 is a multiple and has to fail the range
  // check instead.
  const Case cases[] = {
      {"empty", "", "shorter than 16 bytes"},
      {"short", valid.substr(0, 15), "shorter than 16 bytes"},
      {"offset0", with(8, int64_t{0}), "index offset is 0"},
      {"offset-past-end", with(8, int64_t{1000}), "does not fit"},
      {"offset-negative", with(8, int64_t{-5}), "does not fit"},
      {"offset-in-header", with(8, int64_t{4}), "does not fit"},
      {"size-past-end", with(25, int32_t{80}), "does not fit"},
      {"size-negative", with(25, int32_t{-40}), "does not fit"},
      {"size-odd", with(25, int32_t{39}), "multiple"},
      {"truncated-index", valid.substr(0, valid.size() - 1), "does not fit"},
  };
  for (const Case& c : cases) {
    const std::string path = dir.file(std::string(c.name) + ".vdlda");
    WriteFile(path, c.bytes);
    try {
      TBinaryDoc bd(path, false);
      // Reached only if the constructor did not throw.
      ADD_FAILURE() << c.name << " was accepted";
    } catch (const std::runtime_error& e) {
      const std::string msg = e.what();
      EXPECT_NE(msg.find(path), std::string::npos) << msg;
      EXPECT_NE(msg.find(c.reason), std::string::npos) << msg;
    }
  }
  // A missing file, a folder given as a file and a new file in a folder that does not exist throw
  // the same exception type.
  EXPECT_THROW(TBinaryDoc(dir.file("missing.vdlda"), false), std::runtime_error);
  EXPECT_THROW(TBinaryDoc(dir.path().string(), false), std::runtime_error);
  EXPECT_THROW(TBinaryDoc(dir.file("no/such/folder.vdlda"), true), std::runtime_error);
}

// Runs every reader of a corpus object; none may crash or read out of bounds.
void ExerciseReaders(TBinaryDoc& bd) {
  std::string text, meta;
  int len = 0;
  std::vector<char> buf(256);
  for (const auto& rec : std::vector<TBinaryDocIdxFile>(bd.Index())) {
    bd.GetDocument(rec.docid, text);
    bd.GetOrigDocument(rec.docid, text, meta);
    // The call replaces len with the stored size, so the capacity is set again before each read.
    len = static_cast<int>(buf.size());
    bd.GetOrigDocument(rec.docid, text, buf.data(), len);
    len = static_cast<int>(buf.size());
    bd.GetLemDocument(rec.docid, text, buf.data(), len);
  }
  const int count = bd.GetLDADocumentsBinaryCount();
  for (int i = 0; i < count; ++i) {
    int docid, size;
    if (!(i == 0 ? bd.GetLDADocumentBinaryFirst(docid, size) : bd.GetLDADocumentBinaryNext(docid, size))) break;
    // The size comes from the file. A negative one would become a huge size_t and throw
    // std::length_error, which the callers' handlers for std::runtime_error do not catch, so a
    // header with such a size has to be refused.
    std::vector<uint32_t> words(static_cast<size_t>(size));
    if (!bd.GetLDADocumentBinary(words.data(), size)) break;
  }
  const int w = bd.GetLDAWordmapBinarySize();
  if (w > 0) {
    std::vector<TWordAndFreq> wm(static_cast<size_t>(w));
    bd.GetLDAWordmapBinary(wm.data(), w);
  }
}

// Cuts the file one byte at a time down to nothing. Opening may throw std::runtime_error, but
// whatever opens must be readable up to the cut.
TEST(BinaryDoc, TruncatedFilesFailCleanly) {
  TempDir dir;
  const std::string path = dir.file("full.vdlda");
  WriteCorpus(path, 3);
  WriteSection(path, {{0, {1, 2}}, {2, {3}}}, {MakeWordAndFreq(1, 1, "a"), MakeWordAndFreq(2, 1, "b")});
  const std::string full = ReadFile(path);
  const std::string cut = dir.file("cut.vdlda");
  WriteFile(cut, full);
  int opened = 0;
  // n is unsigned, so n >= 0 could not end the loop. After the round with n = 0 it wraps to the
  // largest value, n + 1 becomes 0 and the loop stops.
  for (size_t n = full.size() - 1; n + 1 > 0; --n) {
    std::filesystem::resize_file(cut, n);
    try {
      TBinaryDoc bd(cut, false);
      ++opened;
      ExerciseReaders(bd);
      // Once the word map is cut, it is not reported.
      EXPECT_EQ(bd.GetLDAWordmapBinarySize(), 0) << n;
    } catch (const std::runtime_error&) {
    }
  }
  // Every cut that keeps the index opens; the section's readers then stop at the cut.
  TBinaryDoc whole(path, false);
  // The index ends at 16 + 27 + 4 + 120 = 167 and the section takes 232 bytes, so the lengths 167
  // to 398 open and shorter ones throw.
  EXPECT_EQ(opened, static_cast<int>(full.size() - whole.LDAOffset()));
}

// Passes if nothing crashes and no exception other than std::runtime_error gets out; what the
// readers return is not checked. The fixed seed makes a failing round repeatable.
TEST(BinaryDoc, RandomAndDamagedFilesFailCleanly) {
  TempDir dir;
  const std::string path = dir.file("base.vdlda");
  WriteCorpus(path, 4);
  WriteSection(path, {{0, {1, 2}}, {1, {}}, {3, {3, 3, 3}}}, {MakeWordAndFreq(1, 1, "a")});
  const std::string base = ReadFile(path);
  std::mt19937 rng(12345);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int round = 0; round < 300; ++round) {
    std::string bytes;
    // A third of the rounds use pure noise of 0 to 399 bytes. The others change one to six bytes
    // of a good file, which more often gets past the header checks and into the readers.
    if (round % 3 == 0) {
      bytes.resize(static_cast<size_t>(rng() % 400));
      for (char& c : bytes) c = static_cast<char>(byte(rng));
    } else {
      bytes = base;
      const int flips = 1 + static_cast<int>(rng() % 6);
      for (int i = 0; i < flips; ++i) bytes[rng() % bytes.size()] = static_cast<char>(byte(rng));
    }
    // A new file each round: rewriting one file in place is slow on some file systems.
    const std::string target = dir.file("bad" + std::to_string(round) + ".vdlda");
    WriteFile(target, bytes);
    try {
      TBinaryDoc bd(target, false);
      ExerciseReaders(bd);
    } catch (const std::runtime_error&) {
    }
  }
}

// Index offsets near the ends of the 64-bit range (a damaged index) are
// refused by the reads; computing the span of the original text and the
// metadata block must not overflow on them.
TEST(BinaryDoc, IndexOffsetsAtTheEndsOfTheRangeFailCleanly) {
  TempDir dir;
  const std::string path = dir.file("base.vdlda");
  {
    TBinaryDoc bd(path, true);
    const std::string meta(100, 'm');
    ASSERT_TRUE(bd.AddDocuments(7, "orig", "lem", meta.data(), static_cast<int>(meta.size())));
  }
  const std::string base = ReadFile(path);
  // Bytes 8 to 15 hold the index offset, and the first record follows the 4-byte index size there.
  const size_t record = static_cast<size_t>(At<int64_t>(base, 8)) + 4;
  // In the first row dataoffs - origoffs is about 9.39e18, above the int64_t limit of about
  // 9.22e18. In the second, adding a size to either offset passes the limit, and in the third, 40
  // minus the smallest value does.
  const int64_t cases[][2] = {{-1143667001203613472, 8241963351064707346},  // origoffs, dataoffs
                              {INT64_MAX - 2, INT64_MAX},
                              {INT64_MIN, 40}};
  for (const auto& c : cases) {
    std::string bytes = base;
    std::memcpy(bytes.data() + record + 8, &c[0], sizeof c[0]);
    std::memcpy(bytes.data() + record + 32, &c[1], sizeof c[1]);
    const std::string damaged = dir.file("damaged.vdlda");
    WriteFile(damaged, bytes);
    // Opening succeeds because the size of the index still fits; the bad offsets are met only when
    // the document is read.
    TBinaryDoc bd(damaged, false);
    std::string orig = "stale", meta;
    EXPECT_FALSE(bd.GetOrigDocument(7, orig, meta)) << c[0];
    EXPECT_EQ(orig, "stale");
  }
}

// Lack of write permission must not stop the file from opening. Documents stay readable, and only
// the append reports failure.
TEST(BinaryDoc, ReadOnlyFileOpensForReading) {
  if (::geteuid() == 0) GTEST_SKIP() << "root can write every file";
  TempDir dir;
  const std::string path = dir.file("ro.vdlda");
  WriteCorpus(path, 1);
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  TBinaryDoc rd(path, false);
  std::string doc;
  ASSERT_TRUE(rd.GetDocument(0, doc));
  EXPECT_EQ(doc, "lem0");
  const uint32_t id = 1;
  EXPECT_FALSE(rd.AddLDADocumentBinary(&id, 1, 0));
}

// Appends from several threads to one object must each land as a whole record. The order between
// threads is open, so the check goes by docid and not by position.
TEST(BinaryDoc, SharedObjectTakesAppendsFromSeveralThreads) {
  TempDir dir;
  const std::string path = dir.file("threads.vdlda");
  constexpr int kDocs = 200;
  WriteCorpus(path, kDocs);
  {
    TBinaryDoc bd(path, false);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
      threads.emplace_back([&bd, t] {
        // Thread t takes t, t + 4, t + 8 and so on, so each docid is added exactly once.
        for (int d = t; d < kDocs; d += 4) {
          // The content follows from the docid: 9 gives two words of value 9, and 7 gives none. A
          // record mixed from two threads would therefore not match its docid.
          std::vector<uint32_t> words(static_cast<size_t>(d % 7), static_cast<uint32_t>(d));
          EXPECT_TRUE(bd.AddLDADocumentBinary(words.data(), static_cast<int>(words.size()), d));
        }
      });
    // The word map goes behind the last record, so all appends must be finished first.
    for (auto& th : threads) th.join();
    const TWordAndFreq wm = MakeWordAndFreq(1, 1, "a");
    ASSERT_TRUE(bd.AddLDAWordmapBinary(&wm, 1));
  }
  TBinaryDoc rd(path, false);
  const std::vector<BowDoc> docs = ReadSection(rd);
  ASSERT_EQ(docs.size(), static_cast<size_t>(kDocs));
  std::vector<bool> seen(kDocs, false);
  for (const BowDoc& d : docs) {
    ASSERT_GE(d.docid, 0);
    ASSERT_LT(d.docid, kDocs);
    EXPECT_FALSE(seen[static_cast<size_t>(d.docid)]);
    seen[static_cast<size_t>(d.docid)] = true;
    EXPECT_EQ(d.words, std::vector<uint32_t>(static_cast<size_t>(d.docid % 7), static_cast<uint32_t>(d.docid)));
  }
  EXPECT_EQ(rd.GetLDAWordmapBinarySize(), 1);
}

// Runs the built program as a user would, and is skipped where it was not built.
TEST(CorpusInfoCommand, ReportsCountsAndRejectsNonCorpora) {
  const std::string cli = std::string(VARDEX_BIN_DIR) + "/vardex-cli";
  if (!std::filesystem::exists(cli)) GTEST_SKIP() << "vardex-cli is not built";
  TempDir dir;
  const std::string path = dir.file("info.vdlda");
  WriteCorpus(path, 3);
  WriteSection(path, {{0, {1, 2}}, {2, {3}}}, {MakeWordAndFreq(1, 1, "a"), MakeWordAndFreq(2, 1, "b")});
  test::CliResult r = test::RunCli({"corpus", "info", path});
  ASSERT_EQ(r.exit_code, 0) << r.all();
  // The newline in the searched text ends the number, so a count of 30 would not pass for 3.
  EXPECT_NE(r.out.find("Signature: Vardexv3\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Documents: 3\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Bag-of-words documents: 2\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Word map size: 2\n"), std::string::npos) << r.out;

  const std::string text = dir.file("notes.txt");
  // At 43 bytes the text is longer than the 16-byte header, so it cannot be turned down merely for
  // being too short.
  WriteFile(text, "just some text, certainly not a corpus file");
  r = test::RunCli({"corpus", "info", text});
  EXPECT_NE(r.exit_code, 0);
  EXPECT_NE(r.err.find("Error: "), std::string::npos) << r.all();
  EXPECT_NE(r.err.find(text), std::string::npos) << r.all();
}

}  // namespace
}  // namespace vardex
