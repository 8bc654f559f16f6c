/*
 * Tests repairs that copy a corpus into a new file while dropping documents or rewriting metadata
 * fields. The functions that work on a single metadata block are checked directly, and the
 * whole-file repairs by reading the output back as documents, bag-of-words records and word map.
 * Documents without words are not copied. RemoveBadIds and RepairMoscowSpb number the kept
 * documents anew, while RepairMetadata keeps the source numbers. A repair that fails or is stopped
 * must leave the source and any earlier output file untouched.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "corpus_tools/corpus_repair.h"
#include "meta_corpus_fixture.h"
#include "platform/codepage.h"
#include "platform/format_settings.h"
#include "test_support.h"

namespace vardex {
namespace {

namespace fs = std::filesystem;
using test::Meta;
using test::MetaFields;

// Turns a UTF-8 literal into code page 1251, the 8-bit form in which these tests store Cyrillic
// text in the corpus.
std::string A(const char* utf8) { return Utf8ToCp1251(utf8); }

MetaFields FieldsOf(const std::string& block) { return SplitMetaBlock(block.data(), static_cast<int>(block.size())); }

class CorpusRepair : public ::testing::Test {
protected:
  // These settings outlive the fixture. The Russian ones make the short date day.month.year, which
  // the date tests expect, and TearDown puts the US ones in place so that later tests do not
  // inherit the Russian form.
  void SetUp() override { SetSystemFormatSettings(FormatSettingsForLocale("ru_RU")); }
  void TearDown() override { SetSystemFormatSettings(FormatSettingsForLocale("en_US")); }

  struct OutDoc {
    int docid;
    std::string orig;
    MetaFields fields;
  };
  // Lists documents in index order together with their split metadata. The numbers come from the
  // index itself, so gaps in the numbering show up in the result.
  std::vector<OutDoc> Documents(const std::string& file) {
    TBinaryDoc doc(file, false);
    std::vector<OutDoc> out;
    for (const auto& rec : doc.Index()) {
      std::string orig, meta;
      EXPECT_TRUE(doc.GetOrigDocument(rec.docid, orig, meta));
      out.push_back({rec.docid, orig, FieldsOf(meta)});
    }
    return out;
  }
  // Only the output and the source are left in the folder: no temporary file.
  void ExpectFolderHolds(std::initializer_list<std::string> names) {
    std::set<std::string> found, expected(names);
    for (const auto& e : fs::directory_iterator(dir.path())) found.insert(e.path().filename().string());
    EXPECT_EQ(found, expected);
  }

  // Has to come before src and out, which are built from it in declaration order.
  test::TempDir dir;
  std::string src = dir.file("src.vdlda");
  std::string out = dir.file("out.vdlda");
  NullProgress progress;
};

TEST_F(CorpusRepair, BadIdsRemoveDocumentsWhoseFieldContainsALine) {
  // Document 5 has no words: it is never copied.
  test::WriteMetaCorpus(src, {{{"d0", {"a"}, Meta({{0, " 12 "}})},
                               {"d1", {"b"}, Meta({{0, "120"}})},
                               {"d2", {"a", "b"}, Meta({{0, "A12"}})},
                               {"d3", {"b"}, Meta({{0, "1 2"}})},
                               {"d4", {"a"}, std::nullopt},
                               {"d5", {}, Meta({{0, "ok"}})},
                               {"d6", {"a", "a"}, Meta({{0, "21"}, {4, "12"}})}},
                              {"a", "b"},
                              {6, 5, 4, 3, 2, 1, 0}});
  // Field 0 is searched for "12" anywhere in its text, so " 12 ", "120" and "A12" remove their
  // documents, while "1 2" and "21" do not. The empty line in the list is ignored; as a substring
  // it would match every field. d4 has no metadata and stays, which leaves d6, d4 and d3.
  auto r = RemoveBadIds(src, out, {"", "12"}, 0, progress);
  ASSERT_TRUE(r.ok) << r.error;
  // Counts all records of the source, including the one without words that is not copied.
  EXPECT_EQ(r.sourceRecords, 7);
  EXPECT_EQ(r.keptDocuments, 3);
  auto docs = Documents(out);
  ASSERT_EQ(docs.size(), 3u);
  // Renumbered 0, 1, 2 in record order; texts and blocks copied as they are.
  EXPECT_EQ(docs[0].docid, 0);
  EXPECT_EQ(docs[0].orig, "d6");
  // The "12" in this field did no harm because only field 0 was searched.
  EXPECT_EQ(docs[0].fields[4], "12");
  EXPECT_EQ(docs[1].orig, "d4");
  EXPECT_EQ(docs[2].orig, "d3");
  EXPECT_EQ(docs[2].docid, 2);
  auto bags = test::ReadBagRecords(out);
  ASSERT_EQ(bags.size(), 3u);
  // The bag-of-words record has to carry the same new number as its document: d6 is now 0 in both
  // places.
  EXPECT_EQ(bags[0], (test::BagRecord{0, {WordId("a"), WordId("a")}}));
  EXPECT_EQ(bags[2], (test::BagRecord{2, {WordId("b")}}));
  EXPECT_EQ(test::ReadWordMapOf(out).size(), 2u);

  // Field 4 holds "12" in d6 only; no field chosen removes nothing.
  auto byField = RemoveBadIds(src, dir.file("f4.vdlda"), {"12"}, 4, progress);
  // Seven records less d6, which matches, and d5, which has no words.
  EXPECT_EQ(byField.keptDocuments, 5);
  auto none = RemoveBadIds(src, dir.file("none.vdlda"), {"12"}, -1, progress);
  // Even with no field chosen the document without words is left out, so six remain and not seven.
  EXPECT_EQ(none.keptDocuments, 6);
}

TEST_F(CorpusRepair, RealignmentFindsTheFirstRunOfFiveIntegersAndADate) {
  const FormatSettings ru = FormatSettingsForLocale("ru_RU");
  // Fields 3-7 integers and field 8 a date: they become fields 1-6.
  MetaFields shifted = Meta({{0, "nick"},
                             {1, "text"},
                             {2, "more; text"},
                             {3, "1"},
                             {4, "-2"},
                             {5, "30"},
                             {6, "4"},
                             {7, "5"},
                             {8, "15.03.2015"},
                             {9, "Tver"},
                             {10, "x"},
                             {11, "y"},
                             {12, "z"}});
  // The run starts at c = 3, so each field moves down by c - 1 = 2: 3 to 8 become 1 to 6, and 9 to
  // 11 become 7 to 9. The old fields 1 and 2 and field 12 are lost, while field 0, the author,
  // stays where it is. A minus sign does not spoil an integer.
  MetaFields a = FieldsOf(RealignMetaBlock(BuildMetaBlock(shifted), ru));
  EXPECT_EQ(a, Meta({{0, "nick"},
                     {1, "1"},
                     {2, "-2"},
                     {3, "30"},
                     {4, "4"},
                     {5, "5"},
                     {6, "15.03.2015"},
                     {7, "Tver"},
                     {8, "x"},
                     {9, "y"}}));
  // A record already in place keeps fields 1-9 and loses 10-20.
  MetaFields inPlace = Meta({{0, "n"},
                             {1, "1"},
                             {2, "2"},
                             {3, "3"},
                             {4, "4"},
                             {5, "5"},
                             {6, "15.03.2015"},
                             {9, "nine"},
                             {10, "ten"},
                             {20, "last"}});
  // Here c = 1 and the shift is 0, so the empty fields 7 and 8 stay empty and "nine" stays in
  // field 9.
  MetaFields b = FieldsOf(RealignMetaBlock(BuildMetaBlock(inPlace), ru));
  EXPECT_EQ(b, Meta({{0, "n"}, {1, "1"}, {2, "2"}, {3, "3"}, {4, "4"}, {5, "5"}, {6, "15.03.2015"}, {9, "nine"}}));
  // A run at c = 15 takes fields 15-20; fields beyond 20 are empty.
  MetaFields late = Meta({{0, "n"}, {15, "1"}, {16, "2"}, {17, "3"}, {18, "4"}, {19, "5"}, {20, "01.02.2003"}});
  // The shift is 14. A run cannot start later than 15, because its date, five fields on, would
  // fall beyond field 20.
  EXPECT_EQ(FieldsOf(RealignMetaBlock(BuildMetaBlock(late), ru)),
            Meta({{0, "n"}, {1, "1"}, {2, "2"}, {3, "3"}, {4, "4"}, {5, "5"}, {6, "01.02.2003"}}));
  // No run: only the author stays. A date with a time, a day that does not
  // exist, a word or a number with a decimal point does not complete a run.
  for (const char* notDate : {"15.03.2015 10:00", "2015-03-15T10:00", "31.02.2015", "today"}) {
    MetaFields none = Meta({{0, "n"}, {1, "1"}, {2, "2"}, {3, "3"}, {4, "4"}, {5, "5"}, {6, notDate}, {7, "x"}});
    EXPECT_EQ(FieldsOf(RealignMetaBlock(BuildMetaBlock(none), ru)), Meta({{0, "n"}})) << notDate;
  }
  MetaFields decimal = Meta({{0, "n"}, {1, "1"}, {2, "2.5"}, {3, "3"}, {4, "4"}, {5, "5"}, {6, "15.03.2015"}});
  // The run from field 1 breaks at "2.5", and a new start at field 3 finds only three integers
  // before the date.
  EXPECT_EQ(FieldsOf(RealignMetaBlock(BuildMetaBlock(decimal), ru)), Meta({{0, "n"}}));
  // A date in any common form completes a run, whatever the regional format.
  for (const char* date : {"3/15/2015", "2015-03-15", "15/03/2015"}) {
    MetaFields other = Meta({{0, "n"}, {1, "1"}, {2, "2"}, {3, "3"}, {4, "4"}, {5, "5"}, {6, date}});
    // Comparing with the input also shows that the date text is moved as it stands: realignment
    // recognizes a date but does not rewrite it.
    EXPECT_EQ(FieldsOf(RealignMetaBlock(BuildMetaBlock(other), FormatSettingsForLocale("en_US"))), other) << date;
    EXPECT_EQ(FieldsOf(RealignMetaBlock(BuildMetaBlock(other), ru)), other) << date;
  }
}

TEST_F(CorpusRepair, MetadataRepairKeepsTheSourceDocids) {
  test::WriteMetaCorpus(
      src, {{{"d0", {"a"}, Meta({{0, "n0"}, {2, "1"}, {3, "2"}, {4, "3"}, {5, "4"}, {6, "5"}, {7, "01.01.2020"}})},
             {"d1", {}, Meta({{0, "n1"}})},
             {"d2", {"b"}, Meta({{0, "n2"}, {1, "junk"}})},
             {"d3", {"a", "b"}, std::nullopt}},
            {"a", "b"}});
  // In d0 the run starts at field 2 and moves down by one. d2 has no run and keeps only its
  // author.
  auto r = RepairMetadata(src, out, progress);
  ASSERT_TRUE(r.ok) << r.error;
  auto docs = Documents(out);
  ASSERT_EQ(docs.size(), 3u);
  EXPECT_EQ(docs[0].docid, 0);
  EXPECT_EQ(docs[0].fields, Meta({{0, "n0"}, {1, "1"}, {2, "2"}, {3, "3"}, {4, "4"}, {5, "5"}, {6, "01.01.2020"}}));
  EXPECT_EQ(docs[1].docid, 2);  // a gap where the document without words was
  EXPECT_EQ(docs[1].fields, Meta({{0, "n2"}}));
  EXPECT_EQ(docs[2].docid, 3);
  // d0 and d2. The document without a metadata block has nothing to realign and is not counted.
  EXPECT_EQ(r.changedDocuments, 2);
  auto bags = test::ReadBagRecords(out);
  ASSERT_EQ(bags.size(), 3u);
  // The bag-of-words records keep the source numbers too, so they still point to their documents
  // across the gap.
  EXPECT_EQ(bags[1].docid, 2);
  EXPECT_EQ(bags[2], (test::BagRecord{3, {WordId("a"), WordId("b")}}));
}

TEST_F(CorpusRepair, FederalCitiesGetTheirRegion) {
  const std::string moscowLower = A("москва"), spb = A("Санкт-Петербург");
  // Field 6 the city, field 7 the region.
  MetaFields lower = Meta({{0, "a"}, {6, moscowLower}});
  // The city is recognized in lower case, and the region takes over its spelling unchanged.
  EXPECT_EQ(FieldsOf(RepairCityRegion(BuildMetaBlock(lower), 6, 7)),
            Meta({{0, "a"}, {6, moscowLower}, {7, moscowLower}}));
  MetaFields tver = Meta({{0, "a"}, {6, "Tver"}, {7, "x"}});
  // For another city the block must come back byte for byte, so the raw blocks are compared here
  // and not the split fields.
  EXPECT_EQ(RepairCityRegion(BuildMetaBlock(tver), 6, 7), BuildMetaBlock(tver));
  // A region that held text is replaced by the trimmed city; later fields stay readable.
  MetaFields full = Meta({{0, "a"}, {6, "  " + spb + " "}, {7, A("Ленинградская область")}, {8, "after"}, {20, "end"}});
  // Only the copy in the region is trimmed; the city field keeps its spaces. The new region is
  // shorter than the old one, so fields 8 and 20 show that the rest of the block still splits
  // correctly.
  EXPECT_EQ(FieldsOf(RepairCityRegion(BuildMetaBlock(full), 6, 7)),
            Meta({{0, "a"}, {6, "  " + spb + " "}, {7, spb}, {8, "after"}, {20, "end"}}));
  // The region may come before the city in the block, and may be empty beforehand.
  EXPECT_EQ(FieldsOf(RepairCityRegion(BuildMetaBlock(Meta({{2, A("МОСКВА")}})), 2, 1)),
            Meta({{1, A("МОСКВА")}, {2, A("МОСКВА")}}));

  test::WriteMetaCorpus(src, {{{"d0", {}, lower}, {"d1", {"a"}, tver}, {"d2", {"a"}, full}}, {"a"}});
  auto r = RepairMoscowSpb(src, out, 6, 7, progress);
  ASSERT_TRUE(r.ok) << r.error;
  auto docs = Documents(out);
  ASSERT_EQ(docs.size(), 2u);
  // d0 has no words and is dropped, so d1 becomes 0 and d2 becomes 1.
  EXPECT_EQ(docs[0].docid, 0);
  EXPECT_EQ(docs[0].fields, tver);
  EXPECT_EQ(docs[1].docid, 1);
  EXPECT_EQ(docs[1].fields[7], spb);
  // Only d2 counts: d1 is in another city, and d0 would have changed but is not copied.
  EXPECT_EQ(r.changedDocuments, 1);
}

TEST_F(CorpusRepair, DatesBecomeTheRegionalShortDate) {
  test::WriteMetaCorpus(src, {{{"d0", {"a"}, Meta({{0, "x"}, {3, " 2015-03-15 12:00:00 "}, {4, "keep"}})},
                               {"d1", {"a"}, Meta({{3, "03.15.2015 10:00 PM"}})},
                               {"d2", {"a"}, Meta({{3, "not a date"}})},
                               {"d3", {"a"}, std::nullopt}},
                              {"a"}});
  // Surrounding spaces and the time of day are dropped. In "03.15.2015" 15 cannot be a month, so
  // it is read as the day, even though the regional order puts the day first.
  auto r = RepairDates(src, out, 3, progress);
  ASSERT_TRUE(r.ok) << r.error;
  auto docs = Documents(out);
  ASSERT_EQ(docs.size(), 4u);
  EXPECT_EQ(docs[0].fields, Meta({{0, "x"}, {3, "15.03.2015"}, {4, "keep"}}));
  EXPECT_EQ(docs[1].fields[3], "15.03.2015");
  // Text that cannot be read as a date is kept, not cleared.
  EXPECT_EQ(docs[2].fields[3], "not a date");
  TBinaryDoc check(out, false);
  EXPECT_EQ(check.Index()[3].datasize, 0);  // no block: copied as it was
}

TEST_F(CorpusRepair, AColumnOfDatesInSeveralFormsComesOutInOne) {
  // Slashed dates whose column shows the day first (25/12/2023), ISO dates
  // with a time, dotted ones: one short date each.
  test::WriteMetaCorpus(src, {{{"d0", {"a"}, Meta({{3, "03/05/2024"}})},
                               {"d1", {"a"}, Meta({{3, "25/12/2023 18:00"}})},
                               {"d2", {"a"}, Meta({{3, "2024-03-05T12:30:00"}})},
                               {"d3", {"a"}, Meta({{3, "5.3.24"}})}},
                              {"a"}});
  // "03/05/2024" alone could be 3 May or 5 March. The 25 in the next document can only be a day,
  // which settles the order for the slashed dates, so the result for d0 depends on a record that
  // comes after it.
  auto r = RepairDates(src, out, 3, progress);
  ASSERT_TRUE(r.ok) << r.error;
  auto docs = Documents(out);
  ASSERT_EQ(docs.size(), 4u);
  EXPECT_EQ(docs[0].fields[3], "03.05.2024");
  EXPECT_EQ(docs[1].fields[3], "25.12.2023");
  EXPECT_EQ(docs[2].fields[3], "05.03.2024");
  // A two-digit year is completed to 2024, and day and month are padded to two digits.
  EXPECT_EQ(docs[3].fields[3], "05.03.2024");
}

TEST_F(CorpusRepair, AFailureHalfWayLeavesNoOutput) {
  // The third record names a document the index does not hold: pass 1 fails
  // after two documents were written.
  test::WriteMetaCorpus(src, {{{"d0", {"a"}, Meta({{0, "x"}})}, {"d1", {"a"}, Meta({{0, "y"}})}}, {"a"}, {}, {7}});
  auto r = RepairDates(src, out, 3, progress);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("cannot read document 7"), std::string::npos) << r.error;
  ExpectFolderHolds({"src.vdlda"});

  // A file of that name from before stays as it was.
  test::WriteFile(out, "previous");
  // "zzz" matches no document, so this run fails at the same unreadable record as before. The
  // earlier file survives because the output name is taken over only after a successful copy.
  EXPECT_FALSE(RemoveBadIds(src, out, {"zzz"}, 0, progress).ok);
  EXPECT_EQ(test::ReadFile(out), "previous");
  ExpectFolderHolds({"src.vdlda", "out.vdlda"});

  // A stop request ends the copy the same way.
  struct Stopping : IProgress {
    void SetMaximum(long long) override {}
    void SetPosition(long long) override {}
    // The request is on from the start, before any position has been reported.
    bool StopRequested() const override { return true; }
  } stop;
  // The file from the step before must go, or the folder check at the end would find it.
  fs::remove(out);
  // The source is written again without the record for document 7, so that the stop request is the
  // only reason left for a failure.
  test::WriteMetaCorpus(src, {{{"d0", {"a"}, Meta({{0, "x"}})}}, {"a"}});
  EXPECT_FALSE(RepairMetadata(src, out, stop).ok);
  ExpectFolderHolds({"src.vdlda"});
}

TEST_F(CorpusRepair, TheSourceIsNeverTheOutput) {
  // The date in field 3 is one that the repair would rewrite, so a run that wrote to the source
  // would show in the comparison of the bytes.
  test::WriteMetaCorpus(src, {{{"d0", {"a"}, Meta({{3, "2015-03-15 12:00:00"}})}}, {"a"}});
  const std::string before = test::ReadFile(src);
  // The same file under another spelling: the two path strings differ, so comparing them as text
  // would not catch it.
  auto r = RepairDates(src, dir.path().string() + "/./src.vdlda", 3, progress);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(test::ReadFile(src), before);
  ExpectFolderHolds({"src.vdlda"});
}

TEST_F(CorpusRepair, NothingKeptGivesAnEmptyCorpusWithTheWordMap) {
  test::WriteMetaCorpus(src, {{{"d0", {"a"}, Meta({{0, "bad"}})}, {"d1", {}, Meta({{0, "ok"}})}}, {"a", "b"}});
  // "bad" removes d0, and d1 goes because it has no words. An empty result still counts as
  // success.
  auto r = RemoveBadIds(src, out, {"bad"}, 0, progress);
  ASSERT_TRUE(r.ok) << r.error;
  TBinaryDoc doc(out, false);
  EXPECT_EQ(doc.GetDocumentCount(), 0);
  EXPECT_EQ(doc.GetLDADocumentsBinaryCount(), 0);
  // Both words stay in the map although no document uses them any more.
  EXPECT_EQ(test::ReadWordMapOf(out).size(), 2u);
}

}  // namespace
}  // namespace vardex
