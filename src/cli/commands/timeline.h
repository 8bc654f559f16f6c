// vardex-cli timeline: a topic's summed probability per period of its documents' dates.
#pragma once

#include <string>

namespace vardex::cli {

struct TimelineArgs {
  std::string file, corpus, period = "month", csv, png;
  int topic = 1, count = 100, dateField = 1;
  bool words = false;
};

void RunTimeline(const TimelineArgs& a);

}  // namespace vardex::cli
