// The topic table by period, field and feeling: its cells, the documents
// without a date or value, the form of the dates, the masses against the
// timeline, the CSV, the heat map's squares; and the sentiment check on a
// labelled corpus.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "corpus/word_id.h"
#include "corpus_tools/meta_corpus_fixture.h"
#include "platform/codepage.h"
#include "prep/sentiment_dict.h"
#include "result_fixtures.h"
#include "results/corpus_polarity.h"
#include "results/crosstab.h"
#include "results/crosstab_heat_map.h"
#include "results/document_dates.h"
#include "results/sentiment_check.h"
#include "results/timeline.h"
#include "results/topic_columns.h"
#include "test_support.h"

namespace vardex {
namespace {

std::string A(const char* utf8) { return Utf8ToCp1251(utf8); }

class Crosstab : public ::testing::Test {
protected:
  void SetUp() override {
    us = FormatSettingsForLocale("en_US");
    test::MetaCorpusSpec spec;
    spec.docs = {
        {"good news", {"good", "news"}, test::Meta({{1, "31.12.2023"}, {2, A("Москва")}})},
        {"bad", {"bad"}, test::Meta({{1, "01.01.2024"}, {2, A("Казань")}})},
        {"good", {"good"}, test::Meta({{1, "2024-01-15"}, {2, A("Казань")}})},  // the other form reads too
        {"table", {"table"}, std::nullopt},
        {"good bad", {"good", "bad"}, test::Meta({{1, " 15.01.2024 "}, {2, "Say \"hi\""}})},
        {"bad bad", {"bad", "bad"}, test::Meta({{1, "01.03.2024"}, {2, A("Москва")}})},
    };
    spec.vocabulary = {"good", "news", "bad", "table"};
    test::WriteMetaCorpus(corpus, spec);
    ASSERT_TRUE(test::WriteSorted(theta, {{"1:0.5", "2:0.25", "3:0.125", "4:0.0625", "5:0.03125", "6:0.03125"},
                                          {"6:0.5", "5:0.25", "4:0.125", "3:0.0625", "2:0.03125", "1:0.03125"}}));
    std::vector<TSentDictEntry> e(2);
    e[0].lemwrd = "good";
    e[0].cnt1 = 1;
    e[1].lemwrd = "bad";
    e[1].cnt1 = -2;
    for (auto& d : e) d.crc32 = WordId(d.lemwrd);
    std::string error;
    ASSERT_TRUE(WriteSentDictionary(dir.file("d.bin"), e, error)) << error;
    ASSERT_TRUE(dict.Load(dir.file("d.bin"), error)) << error;
  }

  CrosstabRequest Request() const {
    CrosstabRequest rq;
    rq.sortedTheta = theta;
    rq.corpus = corpus;
    rq.field = 2;
    return rq;
  }

  test::TempDir dir;
  FormatSettings us;
  std::string corpus = dir.file("c.vdlda"), theta = dir.file("vd_theta_sort_4.bin");
  TSentimentDictionary dict;
  TSentimentModifiers mods;  // no negations: the fixture's lemmas have no order to speak of
};

TEST_F(Crosstab, CellsByMonthAndRegionWithTheirFeeling) {
  TCorpusPolarity polarity(dict, mods);
  std::string error;
  ASSERT_TRUE(polarity.Open(corpus, error)) << error;
  CrosstabRequest rq = Request();
  rq.polarity = &polarity;
  const CrosstabResult r = BuildCrosstab(rq, nullptr, us);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.topics, 2);
  EXPECT_EQ(r.documents, 6);
  EXPECT_EQ(r.dateField, 1);
  EXPECT_EQ(r.dateFormat, "dd.MM.yyyy");  // four values written day first, one as ISO: the field's form
  EXPECT_EQ(r.datedDocuments, 5);         // all five read
  EXPECT_EQ(r.valuedDocuments, 5);
  // Every month from the first to the last, February without documents.
  ASSERT_EQ(r.periods.size(), 4u);
  EXPECT_EQ(r.periods[0], DaysFromCivil(2023, 12, 1));
  EXPECT_EQ(r.periods[3], DaysFromCivil(2024, 3, 1));
  EXPECT_EQ(CrosstabPeriodName(r, 1), "2024-01");
  EXPECT_EQ(r.values, (std::vector<std::string>{"Say \"hi\"", "Казань", "Москва"}));  // byte order

  struct Want {
    int period, value;
    double mass;
    double polarity;
    int documents;
  } want[] = {{0, 2, 0.5, 1, 1},
              {1, 0, 0.03125, -1.0 / 3, 1},
              {1, 1, 0.375, (-0.25 + 0.125) / 0.375, 2},  // January in Kazan: the ISO date beside a day-first one
              {3, 2, 0.03125, -1, 1},
              {-1, -1, 0.0625, 0, 1}};
  std::vector<CrosstabCell> topic1;
  for (const CrosstabCell& c : r.cells)
    if (c.topic == 1) topic1.push_back(c);
  ASSERT_EQ(topic1.size(), std::size(want));
  for (size_t i = 0; i < topic1.size(); ++i) {
    EXPECT_EQ(topic1[i].period, want[i].period) << i;
    EXPECT_EQ(topic1[i].value, want[i].value) << i;
    EXPECT_DOUBLE_EQ(topic1[i].mass, want[i].mass) << i;
    EXPECT_EQ(topic1[i].documents, want[i].documents) << i;
    EXPECT_NEAR(topic1[i].polarity, want[i].polarity, 1e-12) << i;
  }
  // Share: January in Kazan holds 0.375 of topic 1 and 0.09375 of topic 2.
  EXPECT_NEAR(topic1[2].share, 0.375 / 0.46875, 1e-12);
  // No mass is lost: every topic's cells add up to its column.
  for (int k = 1; k <= 2; ++k) {
    double sum = 0;
    for (const CrosstabCell& c : r.cells) sum += c.topic == k ? c.mass : 0;
    EXPECT_NEAR(sum, 1.0, 1e-12) << k;
  }

  // The CSV: quoted values, a decimal point, the period's first day.
  const std::string csv = dir.file("t.csv");
  ASSERT_TRUE(WriteCrosstabCsv(csv, r, error)) << error;
  const std::string text = test::ReadFile(csv);
  EXPECT_EQ(text.substr(0, text.find("1,2024-01-01,\"Казань\"")),
            "topic,period,value,mass,documents,polarity,coverage,share\r\n"
            "1,2023-12-01,\"Москва\",0.5,1,1,0.5,0.941176\r\n"
            "1,2024-01-01,\"Say \"\"hi\"\"\",0.03125,1,-0.333333,1,0.111111\r\n");
  EXPECT_NE(text.find("\r\n1,,\"\",0.0625,1,0,0,"), std::string::npos) << text;
}

TEST_F(Crosstab, MonthMassesAreTheTimelinesPoints) {
  const CrosstabResult r = BuildCrosstab(Request(), nullptr, us);
  ASSERT_TRUE(r.ok) << r.error;
  FormatSettings dayFirst = us;
  dayFirst.dateSeparator = '.';
  dayFirst.shortDateFormat = "dd.MM.yyyy";
  for (int k = 1; k <= 2; ++k) {
    TimelineRequest tq;
    tq.sortedFile = theta;
    tq.corpus = corpus;
    tq.topic = k;
    tq.count = 100;
    tq.period = TimelinePeriod::Month;
    const TimelineResult tl = BuildTimeline(tq, dayFirst);
    ASSERT_TRUE(tl.ok) << tl.error;
    ASSERT_EQ(tl.buckets.size(), r.periods.size());
    for (size_t p = 0; p < r.periods.size(); ++p) {
      EXPECT_EQ(tl.buckets[p].startDay, r.periods[p]);
      double mass = 0;
      int docs = 0;
      for (const CrosstabCell& c : r.cells)
        if (c.topic == k && c.period == static_cast<int>(p)) {
          mass += c.mass;
          docs += c.documents;
        }
      EXPECT_NEAR(mass, tl.buckets[p].sum, 1e-12) << k << " " << p;
      EXPECT_EQ(docs, tl.buckets[p].entries) << k << " " << p;
    }
  }
}

TEST_F(Crosstab, WithoutPeriodsDictionaryOrField) {
  CrosstabRequest rq = Request();
  rq.byPeriod = false;
  CrosstabResult r = BuildCrosstab(rq, nullptr, us);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_TRUE(r.periods.empty());
  // Topic 1: Say "hi", Казань (two documents), Москва (two), none.
  std::vector<CrosstabCell> topic1;
  for (const CrosstabCell& c : r.cells)
    if (c.topic == 1) topic1.push_back(c);
  ASSERT_EQ(topic1.size(), 4u);
  EXPECT_EQ(topic1[1].documents, 2);
  EXPECT_DOUBLE_EQ(topic1[1].mass, 0.375);
  EXPECT_EQ(topic1[3].value, -1);
  const std::string csv = dir.file("t.csv");
  std::string error;
  ASSERT_TRUE(WriteCrosstabCsv(csv, r, error)) << error;
  const std::string text = test::ReadFile(csv);
  EXPECT_NE(text.find("\r\n1,,\"Say \"\"hi\"\"\",0.03125,1,,,0.111111\r\n"), std::string::npos) << text;

  // By year alone: one period, every topic's whole mass, the ISO date out.
  rq = Request();
  rq.field = -1;
  rq.period = TimelinePeriod::Year;
  r = BuildCrosstab(rq, nullptr, us);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.periods.size(), 2u);
  EXPECT_EQ(CrosstabPeriodName(r, 0), "2023");
  EXPECT_TRUE(r.values.empty());
  EXPECT_EQ(r.cells.size(), 6u);  // 2023, 2024 and undated for each topic

  // A date field named: the author field holds none.
  rq.dateField = 0;
  r = BuildCrosstab(rq, nullptr, us);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.datedDocuments, 0);
  EXPECT_EQ(r.cells.size(), 2u);

  // Bad inputs.
  rq.corpus = dir.file("none.vdlda");
  EXPECT_FALSE(BuildCrosstab(rq, nullptr, us).ok);
  rq = Request();
  rq.sortedTheta = dir.file("none.bin");
  EXPECT_EQ(BuildCrosstab(rq, nullptr, us).error, "Cannot open the sorted file " + rq.sortedTheta + ".");
  rq = Request();
  rq.field = 21;
  EXPECT_FALSE(BuildCrosstab(rq, nullptr, us).ok);
}

TEST_F(Crosstab, ARawThetaFileGivesTheSameTable) {
  // The run controller's Theta of the same probabilities: row d + 1 document d.
  const float p1[] = {0.5f, 0.25f, 0.125f, 0.0625f, 0.03125f, 0.03125f};
  const float p2[] = {0.03125f, 0.03125f, 0.0625f, 0.125f, 0.25f, 0.5f};
  std::vector<test::ThetaDoc> docs;
  for (int d = 0; d < 6; ++d) {
    test::ThetaDoc t;
    t.theta = {p1[d], p2[d]};
    docs.push_back(t);
  }
  const std::string raw = dir.file("c_theta.bin");
  ASSERT_TRUE(test::WriteTheta(raw, docs));
  const TopicColumns sorted = ReadTopicColumns(theta, -1, nullptr, us),
                     fromRaw = ReadTopicColumns(raw, -1, nullptr, us);
  ASSERT_TRUE(sorted.ok && fromRaw.ok) << sorted.error << fromRaw.error;
  EXPECT_TRUE(sorted.sorted);
  EXPECT_FALSE(fromRaw.sorted);
  ASSERT_EQ(fromRaw.columns.size(), 2u);
  for (size_t k = 0; k < 2; ++k) {
    auto a = sorted.columns[k], b = fromRaw.columns[k];
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    EXPECT_EQ(a, b) << k;
  }
  // The two most probable documents of each topic.
  const TopicColumns top = ReadTopicColumns(raw, 2, nullptr, us);
  ASSERT_TRUE(top.ok);
  EXPECT_EQ(top.columns[1], (std::vector<std::pair<int, double>>{{6, 0.5}, {5, 0.25}}));

  CrosstabRequest rq = Request();
  const CrosstabResult a = BuildCrosstab(rq, nullptr, us);
  rq.sortedTheta = raw;
  const CrosstabResult b = BuildCrosstab(rq, nullptr, us);
  ASSERT_TRUE(a.ok && b.ok) << b.error;
  std::string error;
  ASSERT_TRUE(WriteCrosstabCsv(dir.file("a.csv"), a, error) && WriteCrosstabCsv(dir.file("b.csv"), b, error));
  EXPECT_EQ(test::ReadFile(dir.file("a.csv")), test::ReadFile(dir.file("b.csv")));
  // Neither kind of file.
  test::WriteFile(dir.file("x.bin"), "nothing");
  EXPECT_FALSE(ReadTopicColumns(dir.file("x.bin"), -1).ok);
  ASSERT_TRUE(test::WritePhi(dir.file("phi.bin"), {"good"}, {{0.5f}}));
  EXPECT_NE(ReadTopicColumns(dir.file("phi.bin"), -1).error.find("is neither a sorted Theta file"), std::string::npos);
}

TEST_F(Crosstab, HeatMapSquares) {
  TCorpusPolarity polarity(dict, mods);
  std::string error;
  ASSERT_TRUE(polarity.Open(corpus, error)) << error;
  CrosstabRequest rq = Request();
  rq.polarity = &polarity;
  const CrosstabResult r = BuildCrosstab(rq, nullptr, us);
  ASSERT_TRUE(r.ok) << r.error;

  HeatMap m = MakeHeatMap(r, HeatMapAxis::Periods, HeatMapMeasure::Mass, 40, {"good news"});
  EXPECT_EQ(m.rows, (std::vector<std::string>{"Topic 1: good news", "Topic 2"}));
  EXPECT_EQ(m.columns, (std::vector<std::string>{"2023-12", "2024-01", "2024-02", "2024-03"}));
  EXPECT_DOUBLE_EQ(m.values[0][1], 0.40625);  // January: documents 2, 3 and 5
  EXPECT_TRUE(std::isnan(m.values[0][2]));    // February: nothing
  EXPECT_DOUBLE_EQ(m.maximum, 0.5);

  m = MakeHeatMap(r, HeatMapAxis::Periods, HeatMapMeasure::Share);
  EXPECT_NEAR(m.values[0][0], 0.5 / 0.53125, 1e-12);
  EXPECT_NEAR(m.values[0][0] + m.values[1][0], 1.0, 1e-12);
  EXPECT_TRUE(m.percent);

  // Across the two regions with the most mass (Москва 1.0625, Казань 0.46875), in byte order.
  m = MakeHeatMap(r, HeatMapAxis::Values, HeatMapMeasure::Polarity, 2);
  EXPECT_EQ(m.columns, (std::vector<std::string>{"Казань", "Москва"}));
  EXPECT_EQ(m.hiddenColumns, 1);
  EXPECT_NEAR(m.values[0][1], (0.5 - 0.03125) / 0.53125, 1e-12);
  EXPECT_NEAR(m.values[0][0], (-0.25 + 0.125) / 0.375, 1e-12);
  EXPECT_TRUE(m.diverging);
  EXPECT_EQ(m.minimum, -1);
}

TEST(DocumentDates, OneFormPerFieldTheOneMostValuesReadIn) {
  const FormatSettings us = FormatSettingsForLocale("en_US");
  TDateFieldChoice c = ChooseDateFormat({"03/04/2024", "2024-01-02", "2024-02-03", "", "soon"}, 3, us);
  EXPECT_TRUE(c.found);
  EXPECT_EQ(c.field, 3);
  EXPECT_EQ(c.format.shortDateFormat, "yyyy-MM-dd");  // two of the three written so
  EXPECT_EQ(c.dated, 3);                              // and all three read
  c = ChooseDateFormat({"3/4/2024", "15.03.2024"}, 1, us);
  EXPECT_EQ(c.format.shortDateFormat, us.shortDateFormat);  // a tie: the user's form first
  EXPECT_FALSE(ChooseDateFormat({"Москва", ""}, 2, us).found);
  // The first field that holds dates.
  const std::vector<std::vector<std::string>> columns = {{"author"}, {"Moscow"}, {"2024-05-06"}, {"06.05.2024"}};
  c = FindDateField(columns, us);
  EXPECT_EQ(c.field, 2);
  EXPECT_FALSE(FindDateField({{"a"}, {"b"}}, us).found);
}

TEST(SentimentCheckTest, TheSignAgainstTheLabel) {
  test::TempDir dir;
  // Lemmatized texts as mystem writes them, the label in field 1.
  const std::string corpus = dir.file("check.vdlda");
  {
    const std::pair<const char*, const char*> docs[] = {
        {"хороший{хороший} фильм{фильм}", "positive"}, {"не{не} хороший{хороший} фильм{фильм}", "negative"},
        {"фильм{фильм} идет{идти}", "neutral"},        {"плохой{плохой} и{и} не{не} плохой{плохой}", "Neutral "},
        {"не{не} плохой{плохой}", "positive"},         {"хороший{хороший}", "maybe"}};
    TBinaryDoc w(corpus, true);
    int id = 0;
    for (const auto& [lem, label] : docs) {
      test::MetaFields f{};
      f[1] = label;
      const std::string block = BuildMetaBlock(f);
      ASSERT_TRUE(w.AddDocuments(id++, "text", A(lem), block.data(), static_cast<int>(block.size())));
    }
  }
  std::vector<TSentDictEntry> e(2);
  e[0].lemwrd = A("хороший");
  e[0].cnt1 = 2;
  e[1].lemwrd = A("плохой");
  e[1].cnt1 = -2;
  for (auto& d : e) d.crc32 = WordId(d.lemwrd);
  std::string error;
  ASSERT_TRUE(WriteSentDictionary(dir.file("d.bin"), e, error)) << error;
  TSentimentDictionary dict;
  ASSERT_TRUE(dict.Load(dir.file("d.bin"), error)) << error;
  TSentimentModifiers mods;
  ASSERT_TRUE(mods.ParseNegations(A("не\n"), "n", error)) << error;

  const SentimentCheckResult r = CheckSentiment(corpus, 1, dict, mods);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.documents, 6);
  EXPECT_EQ(r.labelled, 5);
  EXPECT_EQ(r.unlabelled, 1);
  EXPECT_EQ(r.labels, (std::array<int, 3>{1, 2, 2}));
  ASSERT_EQ(r.scores.size(), 3u);
  // Without negation: 1, 3 right (the neutral text without dictionary words
  // and the first); with it all five.
  EXPECT_EQ(r.scores[0].right, 2);
  EXPECT_EQ(r.scores[0].polarRight, 1);
  EXPECT_EQ(r.scores[2].right, 5);
  EXPECT_EQ(r.scores[2].polarRight, 3);
  EXPECT_DOUBLE_EQ(r.scores[2].Accuracy(), 1.0);
  EXPECT_EQ(r.scores[0].confusion[0][2], 1);  // "не хороший" read as praise
  EXPECT_TRUE(r.misses.empty());
  EXPECT_FALSE(CheckSentiment(corpus, 2, dict, mods).ok);  // no labels there
}

}  // namespace
}  // namespace vardex
