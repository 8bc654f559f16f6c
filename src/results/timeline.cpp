/*
 * Turns the first cells of one topic's column into dated entries and sums their probabilities per
 * calendar period. BuildTimeline splits the cells, collects a date text for each row, converts the
 * texts to day numbers and hands the entries to GroupTimeline; WriteTimelineCsv turns bucket
 * starts back into dates. Day counts since 1 January 1970 are the common form between these steps,
 * so the two civil calendar functions must stay exact inverses. All date texts have to be
 * collected before the first one is parsed, because the reader learns the day and month order from
 * the whole column.
 */
#include "results/timeline.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <functional>
#include <memory>

#include "corpus/binary_doc.h"
#include "corpus/fg_stream_data.h"
#include "corpus/meta_block.h"
#include "platform/atomic_output.h"
#include "platform/date_reader.h"
#include "platform/text_trim.h"
#include "results/result_export.h"
#include "results/sorted_cell.h"

namespace vardex {
namespace {

// Floor division for day counts before 1970.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }

// Months on one continuous scale: December 1969 is 23639 and January 1970 is 23640, so differences
// hold across year ends.
int64_t MonthIndex(const DateTime& d) { return static_cast<int64_t>(d.year) * 12 + (d.month - 1); }

}  // namespace

const char* TimelinePeriodName(TimelinePeriod p) {
  switch (p) {
    case TimelinePeriod::Week:
      return "week";
    case TimelinePeriod::Month:
      return "month";
    case TimelinePeriod::Quarter:
      return "quarter";
    case TimelinePeriod::Year:
      return "year";
  }
  // Reached only by a value outside the enumeration, as each enumerator returns above.
  return "week";
}

// Compares with TimelinePeriodName, so the accepted names can't drift from the printed ones. The
// match is exact and case-sensitive, and p is left alone on failure.
bool ParseTimelinePeriod(std::string_view name, TimelinePeriod& p) {
  for (TimelinePeriod q : {TimelinePeriod::Week, TimelinePeriod::Month, TimelinePeriod::Quarter, TimelinePeriod::Year})
    if (name == TimelinePeriodName(q)) {
      p = q;
      return true;
    }
  return false;
}

// The civil calendar as day counts (proleptic Gregorian).
int64_t DaysFromCivil(int y, int m, int d) {
  // Years are counted from March, which puts the leap day at the very end; January and February
  // therefore belong to the year before.
  y -= m <= 2 ? 1 : 0;
  const int64_t era = FloorDiv(y, 400);
  const int64_t yoe = y - era * 400;
  // (153 * m + 2) / 5 gives the days before month m counted from March = 0: April gives 31, May
  // 61.
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // For 1 January 1970 the year becomes 1969, era 4, yoe 369, doy 306 and doe 135080; 4 * 146097 +
  // 135080 is exactly 719468, so the result is 0.
  return era * 146097 + doe - 719468;
}

DateTime CivilFromDays(int64_t z) {
  z += 719468;
  const int64_t era = FloorDiv(z, 146097);
  const int64_t doe = z - era * 146097;
  // Takes the leap days out before dividing by 365. The last term matters on the final day of an
  // era: doe 146096 gives 145999 / 365 = 399, where without it the result would be 400.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  DateTime dt;
  dt.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  // mp 0 is March, so 10 and 11 are January and February, which get their calendar year back by
  // the + 1 below.
  dt.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  dt.year = static_cast<int>(yoe + era * 400 + (dt.month <= 2 ? 1 : 0));
  dt.hour = dt.minute = dt.second = dt.msec = 0;
  return dt;
}

// The reader made here has observed no other values; for a whole column use the overload with a
// shared reader.
bool ParseTimelineDate(std::string_view text, int64_t& day, const FormatSettings& fs) {
  return ParseTimelineDate(text, day, TDateReader(fs));
}

// Keeps only the calendar date and drops a time; day is unchanged when the text does not read.
bool ParseTimelineDate(std::string_view text, int64_t& day, const TDateReader& reader) {
  DateTime dt;
  if (!reader.Read(text, dt)) return false;
  day = DaysFromCivil(dt.year, dt.month, dt.day);
  return true;
}

// Works in two passes: the first finds the earliest and latest day, the second adds each entry to
// its bucket. The number of buckets follows from the span between those days, not from the number
// of entries.
std::vector<TimelineBucket> GroupTimeline(const std::vector<TTimelineRow>& entries, TimelinePeriod period) {
  std::vector<TimelineBucket> buckets;
  bool any = false;
  int64_t first = 0, last = 0;
  for (const TTimelineRow& e : entries) {
    if (!e.dated) continue;
    if (!any || e.day < first) first = e.day;
    if (!any || e.day > last) last = e.day;
    any = true;
  }
  // Beyond this point first <= last holds, so count is at least 1.
  if (!any) return buckets;
  const DateTime a = CivilFromDays(first), b = CivilFromDays(last);
  // The bucket of a day, the number of buckets and the first day of bucket i.
  std::function<int64_t(int64_t)> bucketOf;
  std::function<int64_t(int64_t)> startOf;
  int64_t count = 0;
  switch (period) {
    case TimelinePeriod::Week: {
      // 1 January 1970 was a Thursday: Monday = 1 ... Sunday = 7.
      const int64_t weekday = ((first + 3) % 7 + 7) % 7 + 1;
      // Day 0 gives weekday 4 and Monday -3, which is 29 December 1969. Adding 7 before the second
      // remainder keeps days before 1970 in the range 0 to 6.
      const int64_t monday = first - (weekday - 1);
      const int64_t D = last - monday + 1;
      // Rounds up to whole weeks: 7 days make one bucket, 8 make two.
      count = (D + 6) / 7;
      // Monday to Sunday give 7 / 7 - 1 to 13 / 7 - 1, both 0, and the next Monday 14 / 7 - 1 = 1.
      // No day lies before monday, so plain division is enough.
      bucketOf = [monday](int64_t day) { return (day - monday + 1 + 6) / 7 - 1; };
      startOf = [monday](int64_t i) { return monday + 7 * i; };
      break;
    }
    case TimelinePeriod::Month:
    case TimelinePeriod::Quarter: {
      const int span = period == TimelinePeriod::Month ? 1 : 3;
      // Each January has an index divisible by 3, so dividing by the span hits calendar quarters:
      // May 2020 is 24244, giving quarter 8081.
      const int64_t base = FloorDiv(MonthIndex(a), span);
      count = FloorDiv(MonthIndex(b), span) - base + 1;
      bucketOf = [base, span](int64_t day) { return FloorDiv(MonthIndex(CivilFromDays(day)), span) - base; };
      startOf = [base, span](int64_t i) {
        // The way back: 8081 * 3 = 24243, which is year 2020 with remainder 3, hence 1 April 2020.
        const int64_t m = (base + i) * span;
        return DaysFromCivil(static_cast<int>(FloorDiv(m, 12)), static_cast<int>(m - FloorDiv(m, 12) * 12) + 1, 1);
      };
      break;
    }
    case TimelinePeriod::Year: {
      const int y0 = a.year;
      count = b.year - y0 + 1;
      bucketOf = [y0](int64_t day) { return static_cast<int64_t>(CivilFromDays(day).year - y0); };
      startOf = [y0](int64_t i) { return DaysFromCivil(y0 + static_cast<int>(i), 1, 1); };
      break;
    }
  }
  buckets.resize(static_cast<size_t>(count));
  for (int64_t i = 0; i < count; ++i) buckets[static_cast<size_t>(i)].startDay = startOf(i);
  for (const TTimelineRow& e : entries) {
    if (!e.dated) continue;
    // In range because each dated day lies between first and last, from which count was computed.
    TimelineBucket& bk = buckets[static_cast<size_t>(bucketOf(e.day))];
    bk.sum += e.prob;
    ++bk.entries;
  }
  return buckets;
}

TimelineResult BuildTimeline(const TimelineRequest& rq, const FormatSettings& fs) {
  TimelineResult res;
  TFGStreamData data;
  if (!data.OpenDataFile(rq.sortedFile, true)) {
    res.error = "Cannot open the sorted file " + rq.sortedFile + ".";
    return res;
  }
  // Set before the topic is checked, so the caller learns the number of columns even when the
  // topic is refused.
  res.topics = data.ColCount();
  if (rq.topic < 1 || rq.topic > data.ColCount()) {
    res.error = "Topic " + std::to_string(rq.topic) + " does not exist: the file has " +
                std::to_string(data.ColCount()) + " topics.";
    return res;
  }
  // Opened only for documents; words carry their date in the label and need no corpus.
  std::unique_ptr<TBinaryDoc> corpus;
  if (rq.documents) {
    try {
      corpus = std::make_unique<TBinaryDoc>(rq.corpus, false);
    } catch (const std::exception& e) {
      res.error = e.what();
      return res;
    }
  }
  // A negative count becomes 0 rows, which still ends in ok with no buckets.
  const int rows = rq.count < data.RowCount() ? std::max(rq.count, 0) : data.RowCount();
  std::vector<std::string> cells(static_cast<size_t>(rows));
  if (rows > 0) data.GetDataVisibleRange(rq.topic - 1, 0, rows, cells.data());
  // The date texts of the rows first: the column's values decide whether
  // its dates put the day or the month first.
  std::string meta;
  // Parallel to res.entries: both grow together, so dates[r] belongs to entries[r].
  std::vector<std::string> dates;
  for (int r = 0; r < rows; ++r) {
    const SortedCell sc = SplitSortedCell(cells[static_cast<size_t>(r)]);
    // The probability runs up to a sentiment score the cell may carry.
    std::string_view probText = sc.prob.substr(0, sc.prob.find(':'));
    TTimelineRow e;
    int d = 0;
    // The document number is parsed only when documents are scanned. An unreadable row ends the
    // scan, but the rows before it are kept and still grouped; stopRow is 0-based.
    if (!sc.hasColon || !ParseStoredNumber(probText, e.prob) || (rq.documents && !ParseDocNumber(sc.label, d))) {
      res.stopRow = r;
      break;
    }
    std::string date;
    if (rq.documents) {
      // The buffer is reused, so the previous document's metadata must go first. A number below 1
      // or a document without metadata leaves the date empty, and the row then counts as undated.
      meta.clear();
      if (d >= 1 && corpus->GetMetaData(d - 1, meta) && !meta.empty())
        date = GetMetaField(meta.data(), static_cast<int>(meta.size()), rq.dateField);
    } else {
      date = std::string(sc.label);
    }
    dates.push_back(std::move(date));
    res.entries.push_back(e);
  }
  TDateReader reader(fs);
  // A separate pass, since a later value such as 25/04/2020 can settle how an earlier 03/04/2020
  // is to be read.
  for (const std::string& d : dates) reader.Observe(d);
  for (size_t r = 0; r < res.entries.size(); ++r) {
    TTimelineRow& e = res.entries[r];
    e.dated = ParseTimelineDate(dates[r], e.day, reader);
    // An undated entry stays in the list to keep the row count, but carries no probability.
    if (!e.dated) e.prob = 0;
    res.dated += e.dated ? 1 : 0;
    ++res.rowsScanned;
  }
  res.buckets = GroupTimeline(res.entries, rq.period);
  res.ok = true;
  return res;
}

bool WriteTimelineCsv(const std::string& fileName, const std::vector<TimelineBucket>& buckets, std::string& error,
                      const FormatSettings& fs) {
  // The rows go to the temporary name; the inner block ends the stream's life before Commit puts
  // the file in place.
  TAtomicOutput out(fileName);
  {
    std::ofstream f(out.TempName(), std::ios::binary | std::ios::trunc);
    if (!f) {
      error = "Cannot create " + fileName + ".";
      return false;
    }
    f << "period;value\r\n";
    for (const TimelineBucket& b : buckets)
      f << FormatShortDate(CivilFromDays(b.startDay), fs) << ';' << FormatGeneral15(b.sum, fs) << "\r\n";
    // Closing flushes the buffer, so the check after it also catches errors that show up only
    // then, such as a full disk.
    f.close();
    if (!f) {
      error = "Cannot write " + fileName + ".";
      return false;
    }
  }
  return out.Commit(&error);
}

std::string TimelineTitle(const TimelineRequest& rq) {
  return "Topic " + std::to_string(rq.topic) + ": " + (rq.documents ? "documents" : "words") + " by " +
         TimelinePeriodName(rq.period);
}

std::string TimelineEmptyText(const TimelineRequest& rq) {
  if (!rq.documents) return "None of the scanned words of topic " + std::to_string(rq.topic) + " is a date.";
  return "None of the scanned documents of topic " + std::to_string(rq.topic) + " has a date in " +
         (rq.dateField == 0 ? std::string("the author field") : "field " + std::to_string(rq.dateField)) + ".";
}

}  // namespace vardex
