// Topic labels as the tool tips of the column headers of the sorted result
// windows ("Words with high probability", "Documents with high
// probability"): column i is topic i + 1, named in the labels file beside
// the main window's Phi file (analysis/topic_labels.h). The labels are read
// when a tip is asked for, so a label edited in the topic overview shows at
// once.
#pragma once
#include <QString>

namespace vardex {

class TFastGrid;

// Installs the tips on a grid's header (once; later calls do nothing).
void InstallTopicLabelToolTips(TFastGrid* grid);
// The tip of column `col` of a sorted grid: "Topic n: label", or empty when
// the topic has no label.
QString TopicHeaderToolTip(int col);

}  // namespace vardex
