// Topic timelines: the grouping into weeks, months, quarters and years, the
// scan of a sorted Theta file against the dates of a corpus's metadata, the
// words timeline, the points CSV and the chart program's input file.
#include <gtest/gtest.h>

#include "corpus_tools/meta_corpus_fixture.h"
#include "result_fixtures.h"
#include "results/timeline.h"
#include "results/timeline_png.h"
#include "test_support.h"

namespace vardex {
namespace {

int64_t Day(int y, int m, int d) { return DaysFromCivil(y, m, d); }

TTimelineRow Entry(int64_t day, double prob) { return {day, prob, true}; }

struct Expected {
  int64_t start;
  double sum;
};

void ExpectBuckets(const std::vector<TimelineBucket>& got, const std::vector<Expected>& want, const char* what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].startDay, want[i].start) << what << " bucket " << i;
    EXPECT_NEAR(got[i].sum, want[i].sum, 1e-12) << what << " bucket " << i;
  }
}

TEST(TimelineGrouping, Periods) {
  EXPECT_EQ(Day(1970, 1, 1), 0);
  EXPECT_EQ(CivilFromDays(Day(2024, 2, 29)).day, 29);
  EXPECT_EQ(CivilFromDays(Day(1969, 12, 31)).year, 1969);

  // A whole week of dates (Monday 4 March 2024 .. Sunday 10 March): one bucket.
  std::vector<TTimelineRow> week;
  for (int d = 4; d <= 10; ++d) week.push_back(Entry(Day(2024, 3, d), 0.1));
  week.push_back({0, 0, false});  // undated entries count nowhere
  ExpectBuckets(GroupTimeline(week, TimelinePeriod::Week), {{Day(2024, 3, 4), 0.7}}, "one week");

  // From a Wednesday to the Monday after next: three weeks from the Monday before.
  ExpectBuckets(GroupTimeline({Entry(Day(2024, 3, 6), 0.5), Entry(Day(2024, 3, 18), 0.25)}, TimelinePeriod::Week),
                {{Day(2024, 3, 4), 0.5}, {Day(2024, 3, 11), 0}, {Day(2024, 3, 18), 0.25}}, "weeks");

  // 31 December and 1 January: two months, two quarters, two years.
  const std::vector<TTimelineRow> turn = {Entry(Day(2023, 12, 31), 0.5), Entry(Day(2024, 1, 1), 0.25)};
  ExpectBuckets(GroupTimeline(turn, TimelinePeriod::Month), {{Day(2023, 12, 1), 0.5}, {Day(2024, 1, 1), 0.25}},
                "months");
  ExpectBuckets(GroupTimeline(turn, TimelinePeriod::Quarter), {{Day(2023, 10, 1), 0.5}, {Day(2024, 1, 1), 0.25}},
                "quarters");
  ExpectBuckets(GroupTimeline(turn, TimelinePeriod::Year), {{Day(2023, 1, 1), 0.5}, {Day(2024, 1, 1), 0.25}}, "years");

  // Empty months between two dates are buckets of 0; months in different years.
  ExpectBuckets(GroupTimeline({Entry(Day(2023, 11, 15), 1), Entry(Day(2024, 2, 2), 2), Entry(Day(2023, 11, 1), 3)},
                              TimelinePeriod::Month),
                {{Day(2023, 11, 1), 4}, {Day(2023, 12, 1), 0}, {Day(2024, 1, 1), 0}, {Day(2024, 2, 1), 2}}, "gaps");
  // Quarters follow the calendar: February and August 2024 are Q1 and Q3.
  ExpectBuckets(GroupTimeline({Entry(Day(2024, 2, 10), 1), Entry(Day(2024, 8, 31), 2)}, TimelinePeriod::Quarter),
                {{Day(2024, 1, 1), 1}, {Day(2024, 4, 1), 0}, {Day(2024, 7, 1), 2}}, "quarter gaps");

  // Nothing dated: no buckets at all (not a span from 1970 to 2100).
  EXPECT_TRUE(GroupTimeline({{0, 0, false}}, TimelinePeriod::Month).empty());
  EXPECT_TRUE(GroupTimeline({}, TimelinePeriod::Year).empty());
}

TEST(TimelineGrouping, DatesInEveryCommonForm) {
  const FormatSettings ru = FormatSettingsForLocale("ru_RU");
  const FormatSettings en = FormatSettingsForLocale("en_US");
  int64_t d = 0;
  // Whatever the regional format: the sample's dates read under the C locale too.
  for (const FormatSettings& fs : {ru, en, FormatSettingsForLocale("C")})
    for (const char* date : {" 31.12.2023 ", "12/31/2023", "31/12/2023", "2023-12-31", "2023-12-31 23:59:00",
                             "2023-12-31T10:00:00Z", "31.12.23"}) {
      EXPECT_TRUE(ParseTimelineDate(date, d, fs)) << date;
      EXPECT_EQ(d, Day(2023, 12, 31)) << date;
    }
  for (const char* bad : {"", "12:30:00", "Казань", "31.13.2023", "2023"})
    EXPECT_FALSE(ParseTimelineDate(bad, d, ru)) << bad;

  TimelinePeriod p;
  EXPECT_TRUE(ParseTimelinePeriod("quarter", p));
  EXPECT_EQ(p, TimelinePeriod::Quarter);
  EXPECT_FALSE(ParseTimelinePeriod("Month", p));
}

class TimelineScan : public ::testing::Test {
protected:
  void SetUp() override {
    SetSystemFormatSettings(FormatSettingsForLocale("ru_RU"));
    corpus = dir.file("c.vdlda");
    test::MetaCorpusSpec spec;
    spec.docs = {{"a", {"w"}, test::Meta({{0, "anna"}, {1, "31.12.2023"}, {2, "Kazan"}})},
                 {"b", {"w"}, test::Meta({{1, "01.01.2024"}})},
                 {"c", {"w"}, std::nullopt},                    // no metadata block
                 {"d", {"w"}, test::Meta({{1, "yesterday"}})},  // no date
                 {"e", {"w"}, test::Meta({{1, "15.01.2024"}, {3, "03.03.2023"}})}};
    spec.vocabulary = {"w"};
    test::WriteMetaCorpus(corpus, spec);
    sorted = dir.file("vd_theta_sort_4.bin");
    ASSERT_TRUE(test::WriteSorted(sorted, {{"1:0,5", "2:0,25", "3:0,125", "4:0,0625", "5:0,03125"},
                                           {"5:0,5: 1: -1", "1:0,25: 0: 0", "oops", "2:0,1", "3:0,1"}}));
  }
  void TearDown() override { SetSystemFormatSettings(FormatSettingsForLocale("en_US")); }

  TimelineRequest Request(int topic, int count, TimelinePeriod period, int field = 1) {
    TimelineRequest rq;
    rq.sortedFile = sorted;
    rq.corpus = corpus;
    rq.topic = topic;
    rq.count = count;
    rq.period = period;
    rq.dateField = field;
    return rq;
  }

  test::TempDir dir;
  std::string corpus, sorted;
};

TEST_F(TimelineScan, DocumentsByTheirDates) {
  TimelineResult r = BuildTimeline(Request(1, 100, TimelinePeriod::Month));
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.topics, 2);
  EXPECT_EQ(r.rowsScanned, 5);
  EXPECT_EQ(r.dated, 3);  // documents 3 (no block) and 4 (no date) count nowhere
  ExpectBuckets(r.buckets, {{Day(2023, 12, 1), 0.5}, {Day(2024, 1, 1), 0.25 + 0.03125}}, "months");
  EXPECT_EQ(r.buckets[1].entries, 2);

  // The count limits the rows scanned.
  r = BuildTimeline(Request(1, 1, TimelinePeriod::Year));
  ASSERT_TRUE(r.ok);
  ExpectBuckets(r.buckets, {{Day(2023, 1, 1), 0.5}}, "first row");

  // Another field; the scores of a scored cell do not disturb the probability.
  r = BuildTimeline(Request(2, 1, TimelinePeriod::Week, 3));
  ASSERT_TRUE(r.ok);
  ExpectBuckets(r.buckets, {{Day(2023, 2, 27), 0.5}}, "field 3");

  // A cell that does not read stops the scan there.
  r = BuildTimeline(Request(2, 100, TimelinePeriod::Week));
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.stopRow, 2);
  EXPECT_EQ(r.rowsScanned, 2);

  // No dates in the field: no buckets, and a sentence that says why.
  r = BuildTimeline(Request(1, 100, TimelinePeriod::Month, 2));
  ASSERT_TRUE(r.ok);
  EXPECT_TRUE(r.buckets.empty());
  EXPECT_EQ(TimelineEmptyText(Request(1, 100, TimelinePeriod::Month, 2)),
            "None of the scanned documents of topic 1 has a date in field 2.");

  // A topic that is no column, a missing corpus.
  r = BuildTimeline(Request(3, 100, TimelinePeriod::Month));
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, "Topic 3 does not exist: the file has 2 topics.");
  TimelineRequest rq = Request(1, 100, TimelinePeriod::Month);
  rq.corpus = dir.file("none.vdlda");
  EXPECT_FALSE(BuildTimeline(rq).ok);
}

TEST_F(TimelineScan, AColumnOfMixedFormsUnderAnyLocaleWithEitherDecimalSeparator) {
  // "05.03.2024" beside "2024-03-05 12:30:00" and a day-first slashed date:
  // every one is read, under the C locale too, and the probabilities written
  // with a decimal comma read under en_US.
  test::MetaCorpusSpec spec;
  spec.docs = {{"a", {"w"}, test::Meta({{1, "05.03.2024"}})},
               {"b", {"w"}, test::Meta({{1, "2024-03-05 12:30:00"}})},
               {"c", {"w"}, test::Meta({{1, "25/03/2024"}})},
               {"d", {"w"}, test::Meta({{1, "06/03/2024"}})}};
  spec.vocabulary = {"w"};
  const std::string mixed = dir.file("mixed.vdlda");
  test::WriteMetaCorpus(mixed, spec);
  ASSERT_TRUE(test::WriteSorted(sorted, {{"1:0,5", "2:0.25", "3:0,125", "4:0,0625"}}));
  for (const char* locale : {"C", "en_US", "ru_RU"}) {
    TimelineRequest rq = Request(1, 100, TimelinePeriod::Week);
    rq.corpus = mixed;
    const TimelineResult r = BuildTimeline(rq, FormatSettingsForLocale(locale));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.stopRow, -1) << locale;
    EXPECT_EQ(r.dated, 4) << locale;
    // 5 and 6 March in the week of Monday 4 March, 25 March three weeks on.
    ExpectBuckets(r.buckets,
                  {{Day(2024, 3, 4), 0.8125}, {Day(2024, 3, 11), 0}, {Day(2024, 3, 18), 0}, {Day(2024, 3, 25), 0.125}},
                  locale);
  }
}

TEST_F(TimelineScan, WordsThatAreDates) {
  const std::string phi = dir.file("vd_phi_sort_3.bin");
  ASSERT_TRUE(test::WriteSorted(phi, {{"05.02.2024:0,5", "word:0,25", "20.02.2024:0,125"}}));
  TimelineRequest rq;
  rq.sortedFile = phi;
  rq.documents = false;
  rq.period = TimelinePeriod::Month;
  const TimelineResult r = BuildTimeline(rq);
  ASSERT_TRUE(r.ok) << r.error;
  ExpectBuckets(r.buckets, {{Day(2024, 2, 1), 0.625}}, "words");
  EXPECT_EQ(TimelineTitle(rq), "Topic 1: words by month");
}

TEST_F(TimelineScan, PointsCsvInTheUsersFormat) {
  const TimelineResult r = BuildTimeline(Request(1, 100, TimelinePeriod::Month));
  std::string error;
  const std::string csv = dir.file("t.csv");
  ASSERT_TRUE(WriteTimelineCsv(csv, r.buckets, error)) << error;
  EXPECT_EQ(test::ReadFile(csv), "period;value\r\n01.12.2023;0,5\r\n01.01.2024;0,28125\r\n");
  ASSERT_TRUE(WriteTimelineCsv(csv, r.buckets, error, FormatSettingsForLocale("en_US")));
  EXPECT_EQ(test::ReadFile(csv), "period;value\r\n12/1/2023;0.5\r\n1/1/2024;0.28125\r\n");
  ASSERT_TRUE(WriteTimelineCsv(csv, {}, error));
  EXPECT_EQ(test::ReadFile(csv), "period;value\r\n");
}

TEST(TimelineChartFile, RoundTrip) {
  test::TempDir dir;
  TimelineChart c;
  c.title = "Topic 2: documents by quarter";
  c.emptyText = "None of the scanned documents of topic 2 has a date in field 1.";
  c.period = TimelinePeriod::Quarter;
  c.buckets = {{Day(2024, 1, 1), 0.5, 3}, {Day(2024, 4, 1), 0, 0}};
  c.width = 640;
  std::string error;
  ASSERT_TRUE(WriteTimelineChartFile(dir.file("c.txt"), c, error)) << error;
  TimelineChart back;
  ASSERT_TRUE(ReadTimelineChartFile(dir.file("c.txt"), back, error)) << error;
  EXPECT_EQ(back.title, c.title);
  EXPECT_EQ(back.emptyText, c.emptyText);
  EXPECT_EQ(back.period, c.period);
  EXPECT_EQ(back.width, 640);
  ASSERT_EQ(back.buckets.size(), 2u);
  EXPECT_EQ(back.buckets[0].startDay, c.buckets[0].startDay);
  EXPECT_DOUBLE_EQ(back.buckets[0].sum, 0.5);
  EXPECT_EQ(back.buckets[0].entries, 3);

  test::WriteFile(dir.file("bad.txt"), "something else\n");
  EXPECT_FALSE(ReadTimelineChartFile(dir.file("bad.txt"), back, error));
}

}  // namespace
}  // namespace vardex
