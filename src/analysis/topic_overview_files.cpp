/*
 * Computes a model's overview, reads its labels, suggests new ones, and then writes the table and,
 * if a painter is installed, the map. The painter is one process-wide function that has to be set
 * before the call that should draw.
 */
#include "analysis/topic_overview_files.h"

#include <filesystem>

#include "analysis/topic_labels.h"
#include "analysis/topic_model_files.h"
#include "analysis/topic_overview_export.h"

namespace vardex {
namespace fs = std::filesystem;

namespace {
// Created on first use, so a painter can be installed even during static initialization.
TopicMapPictureWriter& Writer() {
  static TopicMapPictureWriter w;
  return w;
}
}  // namespace

void SetTopicMapPictureWriter(TopicMapPictureWriter writer) { Writer() = std::move(writer); }
const TopicMapPictureWriter& GetTopicMapPictureWriter() { return Writer(); }

bool WriteTopicOverviewFiles(const TopicModel& m, const std::string& outDir, const TopicOverviewFilesOptions& options,
                             TopicOverviewFiles& files, std::string& error) {
  files = {};
  std::error_code ec;
  fs::create_directories(outDir, ec);
  // The folder itself is checked, not the result of creating it, since create_directories also
  // returns false for a folder that already exists.
  if (!fs::is_directory(outDir, ec)) {
    error = "cannot create the output folder " + outDir;
    return false;
  }
  files.overview = BuildTopicOverview(m, 0, options.layout);
  const std::string labelsFile = TopicLabelsFileFor(m.phiFile);
  files.labels = ReadTopicLabels(labelsFile, m.K);
  files.labelsStale = TopicLabelsOlderThan(labelsFile, m.phiFile);

  TopicLabelSources sources;
  if (!LoadTopicLabelSources(m, options.labelCorpus, sources, files.suggestionNote, error)) return false;
  files.suggestions = SuggestTopicLabels(m, files.overview.wordProb, options.lambda, sources);
  std::vector<std::string> suggested;
  for (const TopicLabelSuggestion& s : files.suggestions) suggested.push_back(s.label);

  const std::string csv = (fs::path(outDir) / "topics.csv").string();
  if (!WriteTopicsCsv(csv, m, files.overview, files.labels, options.lambda, options.topWords, error, suggested,
                      options.frexWeight))
    return false;
  // Each path is stored after its file was written, so on failure the result names just the
  // finished files.
  files.csvFile = csv;
  // An empty std::function tests false, which skips the map without an error.
  if (const TopicMapPictureWriter& draw = GetTopicMapPictureWriter()) {
    const std::string png = (fs::path(outDir) / "map.png").string();
    if (!draw(m, files.overview, files.labels, png, options.width, options.height, error)) return false;
    files.mapFile = png;
  }
  return true;
}

}  // namespace vardex
