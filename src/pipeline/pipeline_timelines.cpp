// The month timelines of every topic of a sorted Theta, as the sentiment step
// and the step that applies the model to new texts write them: the points
// (timeline_topic_<k>.csv) and, when the chart program is there, the
// pictures (timeline_topic_<k>.png) of the 100 most probable documents of
// each topic, by the month of the first metadata field that holds dates.
#include <cstdio>
#include <filesystem>

#include "pipeline/pipeline_run.h"
#include "pipeline/pipeline_steps.h"
#include "platform/format_settings.h"
#include "results/timeline.h"
#include "results/timeline_png.h"

namespace vardex {
namespace fs = std::filesystem;

namespace {

constexpr int kTimelineDocuments = 100;

// The metadata field of the documents' dates: the first field (1..20) in
// which a date of the scanned documents reads (in any common form). False
// when none.
bool FindDates(TimelineRequest rq, int& field) {
  for (int k = 1; k <= 20; ++k) {
    rq.dateField = k;
    if (BuildTimeline(rq).dated > 0) {
      field = k;
      return true;
    }
  }
  return false;
}

// "03.2024" for a day of March 2024.
std::string MonthText(int64_t day) {
  const DateTime d = CivilFromDays(day);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d.%04d", d.month, d.year);
  return buf;
}

}  // namespace

bool PipelineTimelines(PipelineRun& run, const fs::path& thetaSort, const fs::path& corpus, const fs::path& folder,
                       int topics, int firstPercent, int lastPercent, const std::string& heading) {
  TimelineRequest rq;
  rq.sortedFile = thetaSort.string();
  rq.corpus = corpus.string();
  rq.count = kTimelineDocuments;
  rq.period = TimelinePeriod::Month;
  int field = 0;
  if (!FindDates(rq, field)) {
    run.Report(heading + ": no document of the topics' " + std::to_string(kTimelineDocuments) +
               " most probable ones carries a date in its metadata; no timeline drawn");
    return true;
  }
  rq.dateField = field;
  run.Report(heading + ": documents by month of the date in metadata field " + std::to_string(field) + ", the " +
             std::to_string(kTimelineDocuments) + " most probable documents of each topic");
  bool pictures = true;
  std::string error;
  for (int k = 0; k < topics; ++k) {
    rq.topic = k + 1;
    const TimelineResult tl = BuildTimeline(rq);
    if (!tl.ok) return run.Fail(tl.error);
    const std::string stem = "timeline_topic_" + std::to_string(rq.topic);
    const fs::path csv = folder / (stem + ".csv");
    if (!WriteTimelineCsv(csv.string(), tl.buckets, error)) return run.Fail(error);
    run.AddFile(csv, "points of the month timeline of topic " + std::to_string(rq.topic) + " (period;value)");
    // The busiest month, as a picture's description.
    const TimelineBucket* top = nullptr;
    for (const TimelineBucket& b : tl.buckets)
      if (!top || b.sum > top->sum) top = &b;
    std::string line = "  Topic " + std::to_string(rq.topic) + ": " + std::to_string(tl.dated) +
                       " dated documents in " + std::to_string(tl.buckets.size()) + " months";
    if (top)
      line += " (" + MonthText(tl.buckets.front().startDay) + " - " + MonthText(tl.buckets.back().startDay) +
              "), the most in " + MonthText(top->startDay) + ": " + FormatFixed(top->sum, 3) + " (" +
              std::to_string(top->entries) + " documents)";
    if (pictures) {
      TimelineChart chart;
      chart.title = TimelineTitle(rq);
      chart.emptyText = TimelineEmptyText(rq);
      chart.period = rq.period;
      chart.buckets = tl.buckets;
      const fs::path png = folder / (stem + ".png");
      if (RenderTimelinePng(chart, png.string(), error)) {
        run.AddFile(png, "month timeline of topic " + std::to_string(rq.topic) + " (picture)");
      } else {
        // The points are there; the pictures need the chart program of the GUI build.
        run.Note("No timeline pictures: " + error);
        pictures = false;
      }
    }
    run.Report(line);
    run.Progress(firstPercent + (lastPercent - firstPercent) * (k + 1) / std::max(topics, 1));
  }
  return true;
}

}  // namespace vardex
