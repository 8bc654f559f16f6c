// overview.xlsx: a topic model's overview as a workbook for a spreadsheet,
// sheet "Topics" (topic, share, label, most relevant words) and sheet
// "Documents" (every document with its three strongest topics and their
// probabilities), numbers as numbers.
#pragma once
#include <string>
#include <vector>

#include "analysis/topic_overview.h"

namespace vardex {

bool WriteOverviewWorkbook(const TopicModel& m, const TopicOverview& o, const std::vector<std::string>& labels,
                           double lambda, int topWords, const std::string& thetaFile, const std::string& out,
                           std::string& error);

}  // namespace vardex
