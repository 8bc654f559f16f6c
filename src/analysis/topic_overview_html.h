// The topic overview as one web page to send (index.html): the topic map
// (circles placed as in the overview window, area = share), the topic list
// with labels and shares, a lambda slider and the relevance bars of the
// chosen topic (its estimated tokens of each word beside the word's tokens
// in the whole corpus). Everything is inside the file (SVG, style and
// script, no outside scripts, fonts or pictures), so it works offline in any
// browser. The page reads "#lambda=L&topic=K" in its address on load (K from
// 1), as if the slider had been moved to L and topic K clicked.
#pragma once
#include <string>
#include <vector>

#include "analysis/topic_overview.h"

namespace vardex {

struct TopicOverviewHtmlOptions {
  double lambda = kDefaultRelevanceLambda;
  int topWords = kOverviewTopWords;  // bars shown per topic
  std::string title = "Topic overview";
};

std::string TopicOverviewHtml(const TopicModel& m, const TopicOverview& o, const std::vector<std::string>& labels,
                              const TopicOverviewHtmlOptions& options);

// Writes the page under a temporary name and renames it when whole.
bool WriteTopicOverviewHtml(const TopicModel& m, const TopicOverview& o, const std::vector<std::string>& labels,
                            const TopicOverviewHtmlOptions& options, const std::string& file, std::string& error);

}  // namespace vardex
