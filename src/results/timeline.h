// Topic timelines: how much probability mass of a topic's most probable
// documents (or words that are dates) falls into each week, month, quarter
// or year.
//
// The scan reads the first `count` rows of the topic's column of a sorted
// Theta file (or sorted Phi file); each cell "label:probability" gives one
// entry: for documents, the date in a metadata field of the document
// (label = 1-based document number), for words the label itself, read as a
// date in any common form (platform/date_reader.h: the column's values
// decide whether its dates put the day or the month first). An entry without a date is
// left out of every grouping. A label or probability that does not read ends
// the scan at that row.
//
// The grouping makes one bucket per period from the earliest to the latest
// date (empty periods included), each dated at its start and holding the sum
// of the probabilities of its entries:
//   week     from the Monday on or before the earliest date, 7 days each
//   month    from the first day of the earliest date's month
//   quarter  calendar quarters (January, April, July, October), from the
//            earliest date's quarter
//   year     from 1 January of the earliest date's year
// When no entry has a date there are no buckets.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/date_reader.h"
#include "platform/format_settings.h"

namespace vardex {

enum class TimelinePeriod { Week = 0, Month = 1, Quarter = 2, Year = 3 };

// "week", "month", "quarter", "year" (the command line's names).
const char* TimelinePeriodName(TimelinePeriod p);
bool ParseTimelinePeriod(std::string_view name, TimelinePeriod& p);

// Days since 1 January 1970 and back.
int64_t DaysFromCivil(int year, int month, int day);
DateTime CivilFromDays(int64_t days);

// A date text in any common form (platform/date_reader.h; surrounding
// blanks allowed, a time after the date ignored); false for anything else, a
// time alone included. The second form reads with a reader that has
// observed the column's values.
bool ParseTimelineDate(std::string_view text, int64_t& day, const FormatSettings& fs = SystemFormatSettings());
bool ParseTimelineDate(std::string_view text, int64_t& day, const TDateReader& reader);

// One scanned row.
struct TTimelineRow {
  int64_t day = 0;  // the date as days since 1 January 1970
  double prob = 0;
  bool dated = false;
};

struct TimelineBucket {
  int64_t startDay = 0;  // the period's first day
  double sum = 0;        // summed probability of its entries
  int entries = 0;
};

struct TimelineRequest {
  std::string sortedFile;
  bool documents = true;  // a sorted Theta file (documents); false: sorted Phi (words that are dates)
  std::string corpus;     // the corpus of the documents
  int topic = 1;          // 1-based column
  int count = 100;        // rows scanned at most
  int dateField = 1;      // metadata field with the dates: 0 author, 1..20 the additional fields
  TimelinePeriod period = TimelinePeriod::Week;
};

struct TimelineResult {
  bool ok = false;
  std::string error;
  int topics = 0;       // columns of the sorted file
  int rowsScanned = 0;  // rows that gave an entry (dated or not)
  int stopRow = -1;     // the row whose label or probability did not read, or -1
  std::vector<TTimelineRow> entries;
  int dated = 0;
  std::vector<TimelineBucket> buckets;  // empty when no entry has a date
};

// Scans and groups. Fails (ok false) when the file or the corpus cannot be
// opened or the topic is not a column of the file.
TimelineResult BuildTimeline(const TimelineRequest& request, const FormatSettings& fs = SystemFormatSettings());
std::vector<TimelineBucket> GroupTimeline(const std::vector<TTimelineRow>& entries, TimelinePeriod period);

// "period;value", then one line per bucket: its first day in the short date
// format and its sum in general notation, the user's decimal separator; CR
// LF line ends. Written under a temporary name renamed when complete.
bool WriteTimelineCsv(const std::string& fileName, const std::vector<TimelineBucket>& buckets, std::string& error,
                      const FormatSettings& fs = SystemFormatSettings());

// The chart's title and the sentence shown when nothing is dated.
std::string TimelineTitle(const TimelineRequest& request);
std::string TimelineEmptyText(const TimelineRequest& request);

}  // namespace vardex
