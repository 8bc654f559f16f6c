// overview.xlsx: a topic model's overview as a workbook for a spreadsheet,
// sheet "Topics" (topic, share, label, most relevant words) and sheet
// "Documents" (every document with its three strongest topics and their
// probabilities), numbers as numbers; the topic table by period and field
// joins it as sheet "Crosstab" when the pipeline has one.
#pragma once
#include <string>
#include <vector>

#include "analysis/topic_overview.h"

namespace vardex {

bool WriteOverviewWorkbook(const TopicModel& m, const TopicOverview& o, const std::vector<std::string>& labels,
                           double lambda, int topWords, const std::string& thetaFile, const std::string& out,
                           std::string& error);

// Adds a sheet holding a UTF-8 table (fields separated by `sep`) to the
// workbook `workbook` (its other sheets kept as they are).
bool AddTableToWorkbook(const std::string& workbook, const std::string& sheetName, const std::string& table, char sep,
                        std::string& error);

}  // namespace vardex
