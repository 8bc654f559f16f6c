// vardex-cli overview: topics.csv and map.png of a topic model.
#pragma once

#include <string>

#include "analysis/topic_overview.h"

namespace vardex::cli {

struct OverviewArgs {
  std::string phi, theta, corpus;
  std::string hdp, wordList;
  std::string outDir;
  std::string html;  // the overview as one self-contained web page
  double lambda = kDefaultRelevanceLambda;
  int words = 10;
  int width = 1000, height = 800;
  std::string layout = "classical";
};

void RunOverview(const OverviewArgs& a);

}  // namespace vardex::cli
