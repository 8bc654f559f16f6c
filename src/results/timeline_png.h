// Timeline pictures without the GUI: the core stays free of Qt, so a PNG of
// a timeline is drawn by the small Qt program "vardex-chart" (beside the
// executable), which draws the chart as the timeline window does and saves
// it offscreen. The core hands it the points in a file of its own.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "results/timeline.h"

namespace vardex {

// What a timeline picture shows.
struct TimelineChart {
  std::string title;      // UTF-8
  std::string emptyText;  // shown instead of the chart when there are no buckets
  TimelinePeriod period = TimelinePeriod::Month;
  std::vector<TimelineBucket> buckets;
  int width = 900, height = 500;
};

// The chart program: set here, else $VARDEX_CHART_PROGRAM, else
// "vardex-chart" beside the executable. An empty path restores the default.
void SetChartProgram(const std::filesystem::path& program);
std::filesystem::path ChartProgram();

// The chart program's input file ("vardex-timeline 1", then "key value"
// lines and one "point DAY SUM ENTRIES" line per bucket).
bool WriteTimelineChartFile(const std::string& fileName, const TimelineChart& chart, std::string& error);
bool ReadTimelineChartFile(const std::string& fileName, TimelineChart& chart, std::string& error);

// Draws the chart into a PNG file through the chart program. False, with the
// reason in error, when the program is missing or fails; no partial file is
// left.
bool RenderTimelinePng(const TimelineChart& chart, const std::string& pngFile, std::string& error);

}  // namespace vardex
