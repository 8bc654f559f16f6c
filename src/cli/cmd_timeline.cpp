// vardex-cli timeline SORTED_THETA.bin --corpus C.vdlda --topic T --count N
//   --period week|month|quarter|year [--date-field F] [--csv OUT.csv] [--png OUT.png]
// The timeline window of the sorted-documents window: the summed probability
// of a topic's most probable documents per period of their dates.
#include <iostream>
#include <memory>

#include "cli/command_registry.h"
#include "results/timeline.h"
#include "results/timeline_png.h"

namespace vardex::cli {
namespace {

// The initial values apply to options left out: month periods, topic 1, 100 entries, date field 1,
// documents rather than words. An empty csv or png means that file is not written.
struct TimelineArgs {
  std::string file, corpus, period = "month", csv, png;
  int topic = 1, count = 100, dateField = 1;
  bool words = false;
};

// Checks the request, builds the timeline, prints it and then writes the optional files. Each
// failure ends the run through Fail, so a CSV that cannot be written also prevents the chart,
// while the lines already printed stay.
void Run(const TimelineArgs& a) {
  TimelineRequest rq;
  // The option parser accepts any text for the period, so a misspelt one is caught here, before
  // the timeline is built.
  if (!ParseTimelinePeriod(a.period, rq.period)) {
    Fail("unknown period \"" + a.period + "\" (week, month, quarter or year)");
    return;
  }
  rq.sortedFile = a.file;
  rq.documents = !a.words;
  rq.corpus = a.corpus;
  rq.topic = a.topic;
  rq.count = a.count;
  rq.dateField = a.dateField;
  // Only the documents mode takes its dates from corpus metadata. With --words the words of the
  // sorted file are the dates themselves, so no corpus is required.
  if (rq.documents && rq.corpus.empty()) {
    Fail("--corpus is needed for a documents timeline");
    return;
  }
  const TimelineResult r = BuildTimeline(rq);
  if (!r.ok) {
    Fail(r.error);
    return;
  }
  const FormatSettings& fs = SystemFormatSettings();
  std::cout << TimelineTitle(rq) << ": " << r.rowsScanned << (rq.documents ? " documents" : " words")
            << " scanned, " << r.dated << " with a date, " << r.buckets.size() << " periods\n";
  // stopRow counts from 0 and is negative when no row stopped the scan; a value of 4 is reported
  // as row 5. The periods in the result are printed all the same.
  if (r.stopRow >= 0) std::cout << "Row " << r.stopRow + 1 << " does not read: the scan stopped there\n";
  if (r.buckets.empty()) std::cout << TimelineEmptyText(rq) << "\n";
  for (const TimelineBucket& b : r.buckets)
    std::cout << FormatShortDate(CivilFromDays(b.startDay), fs) << "  " << FormatFixed(b.sum, 6, fs) << "  ("
              << b.entries << ")\n";
  std::string error;
  if (!a.csv.empty()) {
    if (!WriteTimelineCsv(a.csv, r.buckets, error)) {
      Fail(error);
      return;
    }
    std::cout << "Points written to " << a.csv << "\n";
  }
  if (!a.png.empty()) {
    // The chart gets the same buckets as the terminal list and the CSV, so the outputs agree. An
    // empty timeline goes to the renderer as well, together with the text for that case.
    TimelineChart chart;
    chart.title = TimelineTitle(rq);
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

Registrar registrar([](CLI::App& root) {
  auto a = std::make_shared<TimelineArgs>();
  auto* cmd = root.add_subcommand(
      "timeline", "The summed probability of a topic's most probable documents per week, month, quarter or year of "
                  "their dates (a metadata field in the short date format)");
  cmd->add_option("SORTED_THETA", a->file, "Sorted Theta file (vd_theta_sort_4.bin), or sorted Phi with --words")
      ->required();
  cmd->add_option("--corpus", a->corpus, "The corpus of the documents (.vdlda)");
  cmd->add_option("--topic", a->topic, "Topic (1-based, default 1)");
  cmd->add_option("--count", a->count, "Documents scanned from the top of the topic (default 100)");
  cmd->add_option("--period", a->period, "week, month (default), quarter or year");
  // The range is enforced while parsing, so Run is not reached with a field number outside 0 to
  // 20.
  cmd->add_option("--date-field", a->dateField, "Metadata field with the dates, 1-20 (default 1; 0 the author)")
      ->check(CLI::Range(0, 20));
  cmd->add_option("--csv", a->csv, "Write the points (period;value, one line per period) to this file");
  cmd->add_option("--png", a->png, "Draw the chart into this PNG file");
  cmd->add_flag("--words", a->words, "The file is a sorted Phi whose words are dates");
  cmd->callback([a] { Run(*a); });
});

}  // namespace
}  // namespace vardex::cli
