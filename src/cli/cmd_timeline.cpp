// vardex-cli timeline SORTED_THETA.bin --corpus C.vdlda --topic T --count N
//   --period week|month|quarter|year [--date-field F] [--csv OUT.csv] [--png OUT.png]
// The timeline window of the sorted-documents window: the summed probability
// of a topic's most probable documents per period of their dates.
#include <iostream>
#include <memory>

#include "cli/cli_status.h"
#include "cli/commands/timeline.h"
#include "cli/option_text.h"
#include "results/timeline.h"
#include "results/timeline_png.h"

namespace vardex::cli {

// Fills one request from the arguments, builds the timeline once, and uses that result for the
// printed list, the CSV and the chart, so all three show the same periods. Errors tied to an
// option go through FailOption, the others through Fail.
void RunTimeline(const TimelineArgs& a) {
  TimelineRequest rq;
  if (!ParseTimelinePeriod(a.period, rq.period)) {
    FailOption("--period", "unknown period \"" + ShownValue(a.period) + "\" (week, month, quarter or year)");
    return;
  }
  rq.sortedFile = a.file;
  rq.documents = !a.words;
  rq.corpus = a.corpus;
  rq.topic = a.topic;
  rq.count = a.count;
  rq.dateField = a.dateField;
  // A timeline of words goes on without a corpus; for documents the name is required, and this is
  // checked before any scan starts.
  if (rq.documents && rq.corpus.empty()) {
    Fail("--corpus is needed for a documents timeline");
    return;
  }
  const TimelineResult r = BuildTimeline(rq);
  if (!r.ok) {
    // badParameter holds the option's name without dashes, so "topic" is reported as --topic.
    // Empty means that the error belongs to no single option.
    if (r.badParameter.empty())
      Fail(r.error);
    else
      FailOption("--" + r.badParameter, r.error);
    return;
  }
  const FormatSettings& fs = SystemFormatSettings();
  std::cout << TimelineTitle(rq) << ": " << r.rowsScanned << (rq.documents ? " documents" : " words") << " scanned, "
            << r.dated << " with a date, " << r.buckets.size() << " periods\n";
  // stopRow counts from 0 and is negative when the scan was not cut short; a stop at 4 is shown as
  // row 5. The periods gathered up to there are still printed and written.
  if (r.stopRow >= 0) std::cout << "Row " << r.stopRow + 1 << " does not read: the scan stopped there\n";
  if (r.buckets.empty()) std::cout << TimelineEmptyText(rq) << "\n";
  for (const TimelineBucket& b : r.buckets)
    std::cout << FormatShortDate(CivilFromDays(b.startDay), fs) << "  " << FormatFixed(b.sum, 6, fs) << "  ("
              << b.entries << ")\n";
  std::string error;
  // The CSV comes before the chart, and a failed write ends the command, so the chart is then not
  // drawn. The periods are on standard output by that time.
  if (!a.csv.empty()) {
    if (!WriteTimelineCsv(a.csv, r.buckets, error)) {
      Fail(error);
      return;
    }
    std::cout << "Points written to " << a.csv << "\n";
  }
  if (!a.png.empty()) {
    TimelineChart chart;
    chart.title = TimelineTitle(rq);
    // The chart gets the text for an empty timeline as well, because an empty list of periods is
    // not an error and still reaches the drawing.
    chart.emptyText = TimelineEmptyText(rq);
    chart.period = rq.period;
    chart.buckets = r.buckets;
    if (!RenderTimelinePng(chart, a.png, error)) {
      Fail(error);
      return;
    }
    std::cout << "Chart written to " << a.png << "\n";
  }
}

}  // namespace vardex::cli
