/*
 * Checks how document metadata gets from text into records and into the packed block that holds
 * the author and twenty more fields. Lines are cut from a stream by ReadCsvLine, parsed into
 * records and looked up by number or by textual id, and records are packed with BuildMetaBlock and
 * read back with GetMetaField. A second path reads quoted CSV documents, whose fields after the
 * first two end up in the same kind of block. The date tests depend on the process-wide format
 * settings, so their fixture saves and restores them.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "corpus/meta_block.h"
#include "corpus/metadata.h"
#include "platform/codepage.h"
#include "platform/format_settings.h"
#include "test_support.h"

namespace vardex {
namespace {

// Uses EXPECT and not ASSERT because ASSERT can only return from void functions; after a failure
// the caller gets whatever md holds.
TDocMetaData Parse(const std::string& line, bool utf = false) {
  TDocMetaData md;
  EXPECT_TRUE(TMetadataTable::ParseLine(line, utf, md));
  return md;
}

TEST(Metadata, CommaAndSemicolonLinesGiveTheSameRecord) {
  for (const char* line : {"7,author7,2015-03-01,Moscow", "7;author7;2015-03-01;Moscow"}) {
    SCOPED_TRACE(line);
    TDocMetaData md = Parse(line);
    EXPECT_EQ(md.id, 7);
    EXPECT_EQ(md.idstr, "");
    EXPECT_EQ(md.auth, "author7");
    EXPECT_EQ(md.AddField(1), "2015-03-01");
    EXPECT_EQ(md.AddField(2), "Moscow");
    EXPECT_EQ(md.AddField(3), "");
  }
}

TEST(Metadata, MixedSeparatorsPreferCommaWhileOneRemains) {
  // The comma ends the id first, so the ";" inside "a.txt;b1" survives. No comma is left in "
  // nick2;x", so there the ";" separates.
  TDocMetaData md = Parse("a.txt;b1, nick2;x");
  EXPECT_EQ(md.id, kNoNumericId);
  EXPECT_EQ(md.idstr, "a.txt;b1");
  EXPECT_EQ(md.auth, " nick2");  // the author is not trimmed
  EXPECT_EQ(md.AddField(1), "x");
}

TEST(Metadata, TwentyFifthFieldRunsIntoTheLast) {
  std::string line = "1";
  // Splitting stops after 20 separators: id, author and fields 1 to 18 take f2 to f20, and field
  // 19 receives the rest with its commas.
  for (int i = 2; i <= 25; ++i) line += ",f" + std::to_string(i);
  TDocMetaData md = Parse(line);
  EXPECT_EQ(md.auth, "f2");
  for (int k = 1; k <= 18; ++k) EXPECT_EQ(md.AddField(k), "f" + std::to_string(k + 2)) << k;
  EXPECT_EQ(md.AddField(19), "f21,f22,f23,f24,f25");
  EXPECT_EQ(md.AddField(20), "");
}

TEST(Metadata, AdditionalFieldsAreTrimmedAndUtfDecoded) {
  TDocMetaData md = Parse("Док.txt, Автор ,  Москва \t,x", true);
  EXPECT_EQ(md.idstr, Utf8ToCp1251("Док.txt"));
  EXPECT_EQ(md.auth, Utf8ToCp1251(" Автор "));
  EXPECT_EQ(md.AddField(1), Utf8ToCp1251("Москва"));
  EXPECT_EQ(md.AddField(2), "x");
}

TEST(Metadata, TableLookupsAndTextualIdsNeverMatchNumbers) {
  // CR LF, a lone LF and a lone CR all end a line here, and the blank line gives no record, which
  // leaves five.
  std::istringstream in("12,a\r\n\r\n13;b\nnote.txt,c\r-5,d\nINT,e");
  TMetadataTable t = TMetadataTable::FromStream(in, false);
  ASSERT_EQ(t.Count(), 5);
  ASSERT_NE(t.GetDocMetaDataById(12), nullptr);
  EXPECT_EQ(t.GetDocMetaDataById(12)->auth, "a");
  EXPECT_EQ(t.GetDocMetaDataById(13)->auth, "b");
  EXPECT_EQ(t.GetDocMetaDataById(-5)->auth, "d");
  EXPECT_EQ(t.GetDocMetaDataById(14), nullptr);
  // Records with a textual id carry this value as their number, yet a lookup must not return one
  // of them.
  EXPECT_EQ(t.GetDocMetaDataById(kNoNumericId), nullptr);
  ASSERT_NE(t.GetDocMetaDataByStrId("note.txt"), nullptr);
  EXPECT_EQ(t.GetDocMetaDataByStrId("note.txt")->auth, "c");
  EXPECT_EQ(t.GetDocMetaDataByStrId("NOTE.txt"), nullptr);  // letter case counts
  EXPECT_EQ(t.GetDocMetaDataByStrId("12"), nullptr);
  TDocMetaData md;
  md.auth = "untouched";
  // Index 5 is past the last record, and md is then left as it was.
  t.GetDocMetaData(5, md);
  EXPECT_EQ(md.auth, "untouched");
  t.GetDocMetaData(4, md);
  EXPECT_EQ(md.idstr, "INT");
}

TEST(Metadata, MissingFileGivesEmptyTable) {
  test::TempDir dir;
  TMetadataTable t(dir.file("metadata.csv"), true);
  EXPECT_EQ(t.Count(), 0);
}

TEST(Metadata, BlockHoldsAuthorAndTwentyFields) {
  TDocMetaData md;
  md.id = 3;
  md.idstr = "ignored";
  md.auth = "x";
  md.AddField(3) = "yz";
  md.AddField(20) = "last";
  std::string block = BuildMetaBlock(md);
  // 84 bytes are the 21 lengths of four bytes each; neither id goes into the block.
  EXPECT_EQ(block.size(), 84u + 1 + 2 + 4);
  EXPECT_EQ(GetMetaField(block.data(), static_cast<int>(block.size()), 0), "x");
  EXPECT_EQ(GetMetaField(block.data(), static_cast<int>(block.size()), 3), "yz");
  EXPECT_EQ(GetMetaField(block.data(), static_cast<int>(block.size()), 20), "last");
  EXPECT_EQ(GetMetaField(block.data(), static_cast<int>(block.size()), 1), "");
}

// --- ReadCsvLine ----------------------------------------------------------------

std::vector<std::string> AllLines(const std::string& data, bool crlf) {
  std::istringstream in(data);
  std::vector<std::string> out;
  // An empty string marks the end of the data. This works because ReadCsvLine skips empty lines
  // and does not return them.
  for (std::string l; !(l = ReadCsvLine(in, crlf)).empty();) out.push_back(l);
  return out;
}

TEST(ReadCsvLine, CrOrLfMode) {
  EXPECT_EQ(AllLines("a\rb\n\nc\r\nd", false), (std::vector<std::string>{"a", "b", "c", "d"}));
  std::istringstream in("ab\ncd");
  EXPECT_EQ(ReadCsvLine(in, false), "ab");
  EXPECT_EQ(in.tellg(), 3);  // just after the LF
}

TEST(ReadCsvLine, CrLfModeKeepsLoneCrAndLf) {
  EXPECT_EQ(AllLines("h\r\na\rb\nc\r\n\r\nd", true), (std::vector<std::string>{"h", "a\rb\nc", "d"}));
  std::istringstream in("ab\r\ncd");
  EXPECT_EQ(ReadCsvLine(in, true), "ab");
  // The call stops between CR and LF, unlike the other mode, so the next call has to pass over the
  // LF before "cd".
  EXPECT_EQ(in.tellg(), 3);  // at the LF
  EXPECT_EQ(ReadCsvLine(in, true), "cd");
  EXPECT_EQ(ReadCsvLine(in, true), "");
}

TEST(ReadCsvLine, TerminatorAcrossBlockBoundariesLosesNothing) {
  // Records of sizes around the 1024-byte block with CR LF split at the boundary.
  for (size_t n : {1022u, 1023u, 1024u, 1025u, 2047u, 2048u}) {
    // With 1023 letters the CR is the last byte of the first block and the LF the first byte of
    // the second; 2047 does the same one block later.
    SCOPED_TRACE(n);
    std::string a(n, 'a'), b(700, 'b');
    test::TempDir dir;
    test::WriteFile(dir.path() / "f.csv", a + "\r\n" + b + "\r" + "x\r\n");
    std::ifstream in(dir.path() / "f.csv", std::ios::binary);
    EXPECT_EQ(ReadCsvLine(in, true), a);
    EXPECT_EQ(ReadCsvLine(in, true), b + "\rx");
    EXPECT_EQ(ReadCsvLine(in, true), "");
  }
}

// --- TCsvDocumentReader ----------------------------------------------------------

TEST(CsvDocumentReader, RecordsFieldsAndBlocks) {
  test::TempDir dir;
  std::string big(5000, 'z');  // pushes the second CR LF across a 4096-byte block
  test::WriteFile(dir.path() / "d.csv", "\"orig1\";\"lem1\"\r\n\"" + big + "\";\"\";\"auth\";\"f1\";\"\";\"f3\"\r\n");
  TCsvDocumentReader csv(dir.file("d.csv"));
  ASSERT_EQ(csv.DocCount(), 2);
  std::string orig, lem;
  char buf[200];
  // len goes in as the capacity of buf and comes out as the size of the block, so it has to be set
  // again before each call.
  int len = sizeof buf;
  ASSERT_TRUE(csv.GetOrigAndLemDocument(0, orig, lem, buf, len));
  EXPECT_EQ(orig, "orig1");
  EXPECT_EQ(lem, "lem1");
  EXPECT_EQ(len, 84);
  len = sizeof buf;
  ASSERT_TRUE(csv.GetOrigAndLemDocument(1, orig, lem, buf, len));
  EXPECT_EQ(orig, big);
  EXPECT_EQ(lem, "");
  EXPECT_EQ(len, 84 + 4 + 2 + 2);
  EXPECT_EQ(GetMetaField(buf, len, 0), "auth");
  EXPECT_EQ(GetMetaField(buf, len, 1), "f1");
  EXPECT_EQ(GetMetaField(buf, len, 2), "");
  EXPECT_EQ(GetMetaField(buf, len, 3), "f3");
  // A capacity of 84 is too small for a block with an author.
  len = 84;
  EXPECT_FALSE(csv.GetOrigAndLemDocument(1, orig, lem, buf, len));
  len = sizeof buf;
  EXPECT_FALSE(csv.GetOrigAndLemDocument(2, orig, lem, buf, len));
  EXPECT_FALSE(csv.GetOrigAndLemDocument(-1, orig, lem, buf, len));
}

TEST(CsvDocumentReader, EmptyRecordsAreIgnoredAndMissingFileHasNone) {
  test::TempDir dir;
  test::WriteFile(dir.path() / "d.csv", "\r\n\"a\";\"b\"\r\n\r\n\"c\";\"d\"");
  TCsvDocumentReader csv(dir.file("d.csv"));
  ASSERT_EQ(csv.DocCount(), 2);
  std::string orig, lem;
  char buf[100];
  int len = 100;
  ASSERT_TRUE(csv.GetOrigAndLemDocument(0, orig, lem, buf, len));
  EXPECT_EQ(orig, "a");
  EXPECT_EQ(lem, "b");
  len = 100;
  ASSERT_TRUE(csv.GetOrigAndLemDocument(1, orig, lem, buf, len));
  EXPECT_EQ(orig, "c");
  EXPECT_EQ(lem, "d");
  TCsvDocumentReader none(dir.file("missing.csv"));
  EXPECT_FALSE(none.IsOpen());
  EXPECT_EQ(none.DocCount(), 0);
}

TEST(CsvDocumentReader, SplitRecordEdgeCases) {
  using V = std::vector<std::string>;
  EXPECT_EQ(TCsvDocumentReader::SplitRecord("\"\";\"x\""), (V{"", "x"}));
  // Fields are parted at a ";" between two quotes, so one inside the text is kept.
  EXPECT_EQ(TCsvDocumentReader::SplitRecord("\"a;b\";\"c\""), (V{"a;b", "c"}));  // ";" inside
  EXPECT_EQ(TCsvDocumentReader::SplitRecord("\"a\";\"\""), (V{"a", ""}));
}

// --- NormalizeDate ----------------------------------------------------------------

class NormalizeDateTest : public ::testing::Test {
protected:
  void SetUp() override { saved_ = SystemFormatSettings(); }
  void TearDown() override { SetSystemFormatSettings(saved_); }
  FormatSettings saved_;
};

TEST_F(NormalizeDateTest, RussianSettings) {
  SetSystemFormatSettings(FormatSettingsForLocale("ru_RU"));
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"15.03.2015", "15.03.2015"},           // first try, day first
      {"03.15.2015 10:00 PM", "15.03.2015"},  // first try, month first
      {"2015-03-15 12:00:00", "15.03.2015"},  // second try, year-month-day
      {"1.2.2016", "01.02.2016"},
      {"word", "word"},  // no date: unchanged
      {"", ""},
      {"2015", "2015"},
      {"31.31.2015", "31.31.2015"},
  };
  // Under ru_RU the day comes first, but 03.15.2015 has no month 15 and is read as month first.
  // 31.31.2015 fits neither order and stays unchanged. A time of day is dropped from the result.
  for (const auto& c : cases) EXPECT_EQ(NormalizeDate(c.in), c.out) << c.in;
}

TEST_F(NormalizeDateTest, EnglishSettings) {
  SetSystemFormatSettings(FormatSettingsForLocale("en_US"));
  EXPECT_EQ(NormalizeDate("3/15/2015"), "3/15/2015");
  // The result follows the current short format, here month first and without a leading zero.
  EXPECT_EQ(NormalizeDate("2015-03-15 12:00:00"), "3/15/2015");
  EXPECT_EQ(NormalizeDate("Moscow"), "Moscow");
}

}  // namespace
}  // namespace vardex
