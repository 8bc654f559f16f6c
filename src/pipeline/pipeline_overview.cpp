// The topic overview of the Gibbs LDA run: the model read back from its Phi
// and Theta files and the cleaned corpus, written as overview/topics.csv
// (shares, map coordinates, most relevant words), overview/map.png and
// overview/map_metric.png (the topic map placed by classical and by metric
// MDS, when the program can paint: analysis/topic_overview_files.h),
// overview/index.html (analysis/topic_overview_html.h) and overview.xlsx
// (analysis/overview_workbook.h). The report lists every topic's most
// relevant words and its suggested label.
#include <cstdio>

#include "analysis/overview_workbook.h"
#include "analysis/topic_model_files.h"
#include "analysis/topic_overview_export.h"
#include "analysis/topic_overview_files.h"
#include "analysis/topic_overview_html.h"
#include "corpus_tools/xlsx_writer.h"
#include "models/model_files.h"
#include "pipeline/pipeline_run.h"
#include "pipeline/pipeline_steps.h"

namespace vardex {

bool PipelineTopicOverview(PipelineRun& run) {
  const TModelFileNames names = ModelFileNamesFor(run.clean.string());
  TopicModel m;
  std::string error;
  if (!LoadLdaTopicModel(names.phi, names.theta, run.clean.string(), m, error)) return run.Fail(error);
  run.Progress(30);
  TopicOverviewFilesOptions options;
  options.topWords = run.o.topWords;
  options.labelCorpus = run.clean.string();
  TopicOverviewFiles files;
  if (!WriteTopicOverviewFiles(m, run.Out("overview").string(), options, files, error)) return run.Fail(error);
  run.Progress(100);
  run.AddFile(files.csvFile,
              "topic overview: share, map position, most relevant words, suggested label and FREX words of every "
              "LDA topic");
  {
    const std::string html = run.Out("overview/index.html").string();
    TopicOverviewHtmlOptions h;
    h.lambda = options.lambda;
    if (!WriteTopicOverviewHtml(m, files.overview, files.labels, h, html, error)) return run.Fail(error);
    run.AddFile(html, "the overview as a web page to send: topic map, topic list, lambda slider and relevance bars");
  }
  if (XlsxSupportBuilt()) {
    const std::string xlsx = run.Out("overview.xlsx").string();
    if (!WriteOverviewWorkbook(m, files.overview, files.labels, options.lambda, options.topWords, names.theta, xlsx,
                               error))
      return run.Fail(error);
    run.AddFile(xlsx,
                "the overview for a spreadsheet: topics with share, label and top words; documents with their "
                "top topics");
  }
  if (!files.mapFile.empty()) {
    run.AddFile(files.mapFile,
                "topic map: topics placed by classical MDS of their Jensen-Shannon distances, circle "
                "area = share");
    // The same map placed by metric MDS, where topics that share few words
    // (the themes of one language) do not land on top of each other.
    TopicOverview metric = files.overview;
    PlaceTopics(metric, TopicMapLayout::Metric);
    const std::string png = run.Out("overview/map_metric.png").string();
    if (!GetTopicMapPictureWriter()(m, metric, files.labels, png, options.width, options.height, error))
      return run.Fail(error);
    run.AddFile(png, "topic map placed by metric MDS");
  } else {
    run.Note("The topic map (overview/map.png) is not drawn: this program was built without Qt.");
  }

  run.Report("Topic overview: " + std::to_string(m.K) + " topics, " + std::to_string(m.tokens) +
             " tokens; shares, most relevant words (lambda " + CsvNumber(options.lambda, 1) +
             ") and suggested labels:");
  char buf[48];
  for (int k = 0; k < m.K; ++k) {
    std::snprintf(buf, sizeof buf, "  Topic %2d %5.1f%%:", k + 1, 100.0 * m.shares[static_cast<size_t>(k)]);
    std::string line = buf;
    for (const RankedWord& w : TopWordsByRelevance(m, files.overview.wordProb, k, options.lambda, options.topWords))
      line += " " + m.words[static_cast<size_t>(w.word)];
    const TopicLabelSuggestion& s = files.suggestions[static_cast<size_t>(k)];
    if (!s.label.empty()) line += "  -- suggested label: " + s.label;
    run.Report(line);
  }
  return true;
}

}  // namespace vardex
