// The sentiment views: scores of a lemmatized text, the word and document
// passes over sorted files (the cell texts, the refused second pass, the cut
// to the cell width), the topic summary and its CSV, the column colouring.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "column_data_damage.h"
#include "corpus/word_id.h"
#include "corpus_tools/meta_corpus_fixture.h"
#include "platform/codepage.h"
#include "prep/sentiment_dict.h"
#include "result_fixtures.h"
#include "results/column_colors.h"
#include "results/sentiment_views.h"
#include "test_support.h"

namespace vardex {
namespace {

namespace fs = std::filesystem;

std::string A(const char* utf8) { return Utf8ToCp1251(utf8); }

// A dictionary of (lemma, CNT1) pairs, 8-bit lemmas.
std::string WriteDict(const test::TempDir& dir, const std::vector<std::pair<std::string, int>>& words) {
  std::vector<TSentDictEntry> e;
  for (const auto& [w, v] : words) {
    TSentDictEntry d;
    d.lemwrd = w;
    d.crc32 = WordId(w);
    d.cnt1 = v;
    d.cnt2 = 7;  // the views read CNT1 only
    e.push_back(d);
  }
  const std::string file = dir.file("dict.bin");
  std::string error;
  EXPECT_TRUE(WriteSentDictionary(file, e, error)) << error;
  return file;
}

class SentimentViews : public ::testing::Test {
protected:
  void SetUp() override {
    SetSystemFormatSettings(FormatSettingsForLocale("ru_RU"));
    dictFile = WriteDict(dir, {{"good", 2},
                               {"nice", 3},
                               {"bad", -1},
                               {"awful", -2},
                               {"worse", -3},
                               {"good", -9},
                               {A("хороший"), 1},
                               {A("плохой"), -2}});
    std::string error;
    ASSERT_TRUE(dict.Load(dictFile, error)) << error;
  }
  void TearDown() override { SetSystemFormatSettings(FormatSettingsForLocale("en_US")); }

  test::TempDir dir;
  std::string dictFile;
  TSentimentDictionary dict;
};

TEST_F(SentimentViews, DocumentScores) {
  EXPECT_EQ(dict.Rows(), 8);
  EXPECT_EQ(dict.Value(WordId("good")), 2);  // the first row of an identifier counts
  EXPECT_EQ(dict.Value(WordId("table")), 0);
  struct Case {
    std::string lem;
    int positive, negative;
  } cases[] = {
      {"Good{good} nice{nice}", 2, 0},  // trunc(5.5 / 2) = 2; only positives: negative 0
      {"{good}{good}{good}", 2, 0},     // trunc(6.5 / 3) = 2
      {"{nice}", 3, 0},
      {"{table}{chair}", 0, 0},                       // nothing in the dictionary
      {"{00000}", 0, 0},                              // a document without lemmas
      {"{bad}", 0, -1},                               // one negative word keeps its sign
      {"{awful}{worse}{good}", 2, -2},                // trunc(-5.5 / 2) = -2
      {"{bad|good}{Nice}", 3, -1},                    // the first lemma of a group, lowered as the vocabulary lowers it
      {A("Хорошие{хороший} Плохо{плохой?}"), 1, -2},  // 8-bit Cyrillic; a guess mark ends the lemma
      {"{good", 0, 0},                                // an unclosed group ends the scan
  };
  for (const Case& c : cases) {
    const TDocSentiment s = ScoreLemmatizedText(c.lem, dict);
    EXPECT_EQ(s.positive, c.positive) << c.lem;
    EXPECT_EQ(s.negative, c.negative) << c.lem;
  }
}

TEST_F(SentimentViews, WordPassCountsEveryWordFoundOnceAcrossTopics) {
  const std::string sorted = dir.file("vd_phi_sort_3.bin");
  ASSERT_TRUE(
      test::WriteSorted(sorted, {{"good:0,5", "bad:0,25", "table:0,1"}, {"good:0,75", "awful:0,5", "bad:0,1"}}, 32));
  const SentimentPassResult r = AddWordSentiment(sorted, dict);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.matched, 5);  // cells
  EXPECT_EQ(r.words, 3);    // good, bad, awful
}

TEST_F(SentimentViews, WordPassAppendsValuesOnceAndCutsToTheCellWidth) {
  const std::string sorted = dir.file("vd_phi_sort_3.bin");
  ASSERT_TRUE(
      test::WriteSorted(sorted, {{"good:0,5", "table:0,25", "bad:0,125"}, {"awful:0,75", "xxxxxxxxxxxx:0,5", ""}}, 16));
  const SentimentPassResult r = AddWordSentiment(sorted, dict);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.columns, 2);
  EXPECT_EQ(r.matched, 3);
  EXPECT_EQ(r.words, 3);
  EXPECT_EQ(r.cut, 1);
  const auto cells = test::ReadCells(sorted);
  EXPECT_EQ(cells[0], (std::vector<std::string>{"good:0,5: 2", "table:0,25: 0", "bad:0,125: -1"}));
  EXPECT_EQ(cells[1][0], "awful:0,75: -2");
  EXPECT_EQ(cells[1][1], "xxxxxxxxxxxx:0,5");  // "...: 0" no longer fits 16 bytes
  EXPECT_TRUE(SortedFileHasScores(sorted));

  // The second pass is refused and leaves the file as it is.
  const std::string before = test::ReadFile(sorted);
  const SentimentPassResult again = AddWordSentiment(sorted, dict);
  EXPECT_FALSE(again.ok);
  EXPECT_TRUE(again.alreadyDone);
  EXPECT_EQ(again.error, "Sentiment analysis already done.");
  EXPECT_EQ(test::ReadFile(sorted), before);

  // No temporary copies are left beside it.
  int files = 0;
  for (const auto& e : fs::directory_iterator(dir.path())) files += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 2);
}

TEST_F(SentimentViews, DocumentPassTopicSummaryAndCsv) {
  const std::string corpus = dir.file("c.vdlda");
  test::MetaCorpusSpec spec;
  spec.docs = {{"good news", {"good", "news"}, std::nullopt},
               {"bad awful", {"bad", "awful"}, std::nullopt},
               {"nothing", {"table"}, std::nullopt}};
  spec.vocabulary = {"good", "news", "bad", "awful", "table"};
  test::WriteMetaCorpus(corpus, spec);
  const std::string sorted = dir.file("vd_theta_sort_4.bin");
  ASSERT_TRUE(test::WriteSorted(sorted, {{"1:0,75", "2:0,25", "3:0,125"}, {"2:0,5", "3:0,5", "1:0,01"}}));

  const SentimentPassResult r = AddDocumentSentiment(sorted, dict, corpus);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.cells, 6);
  EXPECT_EQ(r.matched, 4);
  const auto cells = test::ReadCells(sorted);
  EXPECT_EQ(cells[0], (std::vector<std::string>{"1:0,75: 2: 0", "2:0,25: 0: -1", "3:0,125: 0: 0"}));
  EXPECT_EQ(cells[1][0], "2:0,5: 0: -1");  // trunc((-1 - 2 - 0.5) / 2) = -1

  ScoredDocCell sc;
  ASSERT_TRUE(ParseScoredDocCell(cells[0][1], sc));
  EXPECT_EQ(sc.doc, 2);
  EXPECT_DOUBLE_EQ(sc.prob, 0.25);
  EXPECT_EQ(sc.negative, -1);
  EXPECT_FALSE(ParseScoredDocCell("2:0,25", sc));

  std::vector<TopicSentiment> topics;
  std::string error;
  ASSERT_TRUE(ReadTopicSentiment(sorted, -1, topics, error)) << error;
  ASSERT_EQ(topics.size(), 2u);
  EXPECT_NEAR(topics[0].positive, 0.75 * 2 / 1.125, 1e-9);
  EXPECT_NEAR(topics[0].negative, -0.25 / 1.125, 1e-9);
  EXPECT_EQ(topics[0].documents, 3);
  EXPECT_NEAR(topics[1].positive, 0.02 / 1.01, 1e-9);
  // Only the first rows when asked.
  ASSERT_TRUE(ReadTopicSentiment(sorted, 1, topics, error));
  EXPECT_DOUBLE_EQ(topics[0].positive, 2);
  EXPECT_EQ(topics[0].documents, 1);

  ASSERT_TRUE(ReadTopicSentiment(sorted, -1, topics, error));
  const std::string csv = dir.file("topics.csv");
  ASSERT_TRUE(WriteTopicSentimentCsv(csv, topics, error)) << error;
  EXPECT_EQ(test::ReadFile(csv), "topic;positive;negative;documents\r\n1;1,3333;-0,2222;3\r\n2;0,0198;-0,4950;3\r\n");

  EXPECT_TRUE(AddDocumentSentiment(sorted, dict, corpus).alreadyDone);

  // A file without scores has no summary.
  ASSERT_TRUE(test::WriteSorted(sorted, {{"1:0,5"}}));
  EXPECT_FALSE(ReadTopicSentiment(sorted, -1, topics, error));
  EXPECT_NE(error.find("no sentiment scores"), std::string::npos);
}

TEST_F(SentimentViews, FailuresLeaveTheFileAsItWas) {
  const std::string sorted = dir.file("vd_theta_sort_4.bin");
  ASSERT_TRUE(test::WriteSorted(sorted, {{"1:0,5"}}));
  const std::string before = test::ReadFile(sorted);
  const SentimentPassResult r = AddDocumentSentiment(sorted, dict, dir.file("missing.vdlda"));
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(r.error.empty());
  EXPECT_EQ(test::ReadFile(sorted), before);

  TSentimentDictionary d;
  std::string error;
  EXPECT_FALSE(d.Load(dir.file("none.bin"), error));
  EXPECT_FALSE(error.empty());
  // A file whose first columns hold no integers is no dictionary.
  EXPECT_FALSE(d.Load(sorted, error));
  EXPECT_NE(error.find("no sentiment dictionary"), std::string::npos);
}

// A dictionary is written whole: one cut short (or claiming rows it does not
// hold) is refused with a message, before any memory is sized by it.
TEST(SentimentDictionary, ACutShortDictionaryIsRefused) {
  test::TempDir dir;
  std::vector<TSentDictEntry> entries(2);
  entries[0].crc32 = 11, entries[0].cnt1 = 2;
  entries[1].crc32 = 12, entries[1].cnt1 = -1;
  std::string error;
  ASSERT_TRUE(WriteSentDictionary(dir.file("d.bin"), entries, error)) << error;
  TSentimentDictionary d;
  ASSERT_TRUE(d.Load(dir.file("d.bin"), error)) << error;
  EXPECT_EQ(d.Value(12), -1);
  for (const std::string& bad : test::CutShortCopies(dir.file("d.bin"))) {
    error.clear();
    EXPECT_FALSE(d.Load(bad, error)) << bad;
    EXPECT_NE(error.find("is cut short"), std::string::npos) << error;
    EXPECT_EQ(d.Rows(), 0);
  }
}

TEST(ColumnColors, CountsAndColours) {
  test::TempDir dir;
  const std::string sorted = dir.file("s.bin");
  ASSERT_TRUE(test::WriteSorted(sorted, {{"Good:0,5", "news:0,2", "bad:0,1"},
                                         {"table:0,5", "chair:0,2", "good:0,1"},
                                         {"bad:0,5", "GOOD:0,3", "good:0,1"}}));
  TResultTable grid;
  ASSERT_TRUE(grid.Open(sorted));
  const std::vector<std::string> list = {"good", "bad", "news", "good"};
  // Rows 0..2 of each column (n = 2 includes row 2); "good" is listed twice.
  EXPECT_EQ(CountListedWords(grid, 2, list), (std::vector<int>{4, 2, 5}));
  // Rows 0..1 only.
  EXPECT_EQ(CountListedWords(grid, 1, list), (std::vector<int>{3, 0, 3}));
  grid.HideRow(0);
  EXPECT_EQ(CountListedWords(grid, 5, list), (std::vector<int>{2, 2, 4}));  // visible rows only

  EXPECT_EQ(ColumnColorsForCounts({4, 2, 5}),
            (std::vector<ColumnColor>{ColumnColor::Black, ColumnColor::Green, ColumnColor::Red}));
  EXPECT_EQ(ColumnColorsForCounts({3, 3}), (std::vector<ColumnColor>{ColumnColor::Green, ColumnColor::Green}));
  EXPECT_EQ(ColumnColorsForCounts({}), std::vector<ColumnColor>{});
}

}  // namespace
}  // namespace vardex
