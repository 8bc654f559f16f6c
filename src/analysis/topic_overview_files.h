// The overview of a topic model as files in one folder, as vardex-cli
// "overview" and the pipeline write it:
//
//   topics.csv  topic, share, x, y, label, most relevant words (topic_overview_export.h)
//   map.png     the topic map
//
// The core paints nothing: a program that can draw (vardex-cli renders with
// Qt offscreen) installs the map painter once at start; without one only
// topics.csv is written and the result says so.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "analysis/topic_label_suggestions.h"
#include "analysis/topic_overview.h"

namespace vardex {

// Writes the map of a model as a picture file of width x height pixels,
// whole or not at all; false with the reason in error.
using TopicMapPictureWriter =
    std::function<bool(const TopicModel& m, const TopicOverview& o, const std::vector<std::string>& labels,
                       const std::string& file, int width, int height, std::string& error)>;
void SetTopicMapPictureWriter(TopicMapPictureWriter writer);
const TopicMapPictureWriter& GetTopicMapPictureWriter();

struct TopicOverviewFilesOptions {
  double lambda = kDefaultRelevanceLambda;
  int topWords = 10;  // words per topic in topics.csv
  int width = 1000, height = 800;
  TopicMapLayout layout = TopicMapLayout::Classical;
  double frexWeight = 0.5;
  // The corpus of the label suggestions' word pairs (empty: the model's own,
  // when it can be found).
  std::string labelCorpus;
};

struct TopicOverviewFiles {
  std::string csvFile;  // topics.csv
  std::string mapFile;  // map.png; empty when no painter is installed
  TopicOverview overview;
  std::vector<std::string> labels;                // read from beside the model's topic file
  bool labelsStale = false;                       // the labels file is older than the topic file
  std::vector<TopicLabelSuggestion> suggestions;  // one per topic
  std::string suggestionNote;                     // why the suggestions had no word pairs ("" when they had)
};

// Computes the overview of `m` and writes the files into `outDir` (created
// when missing). False, with one sentence in error, when a file cannot be
// written; files written before the failure stay whole.
bool WriteTopicOverviewFiles(const TopicModel& m, const std::string& outDir, const TopicOverviewFilesOptions& options,
                             TopicOverviewFiles& files, std::string& error);

}  // namespace vardex
