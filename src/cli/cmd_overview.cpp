// vardex-cli overview: the overview of a topic model as files, topics.csv
// (topic, share, map coordinates, label, most relevant words) and map.png
// (the topic map the overview window shows), plus a listing of the topics.
//
//   vardex-cli overview PHI.bin THETA.bin CORPUS.vdlda --out-dir DIR [--lambda 0.6]
//   vardex-cli overview --hdp FOLDER [--word-list FILE.lex] --out-dir DIR
#include <cstdio>
#include <iostream>
#include <memory>

#include "analysis/topic_labels.h"
#include "analysis/topic_model_files.h"
#include "analysis/topic_overview.h"
#include "analysis/topic_overview_export.h"
#include "analysis/topic_overview_files.h"
#include "analysis/topic_overview_html.h"
#include "cli/cli_status.h"
#include "cli/commands/overview.h"
#include "models/hdp_results.h"

#ifdef VARDEX_HAVE_RENDER
#include "render/topic_map_painter.h"
#endif

namespace vardex::cli {

// Both kinds of source end in one TopicModel, and the code after loading works from that. Each
// early error returns through Fail, so what was written before it stays on disk.
void RunOverview(const OverviewArgs& a) {
  TopicModel m;
  std::string error;
  if (!a.hdp.empty()) {
    if (!a.phi.empty()) return Fail("give either PHI THETA CORPUS or --hdp FOLDER, not both");
    const std::string list = a.wordList;
    // An empty word list is accepted: the topics are then listed with numbers in place of words,
    // which the note below tells the user.
    if (!LoadHdpTopicModel(a.hdp, list, m, error)) return Fail(error);
    if (list.empty()) std::cerr << "Note: no --word-list given; words are shown as their LDA-C numbers\n";
  } else {
    if (a.phi.empty() || a.theta.empty() || a.corpus.empty())
      return Fail("overview needs PHI.bin THETA.bin CORPUS.vdlda (or --hdp FOLDER)");
    if (!LoadLdaTopicModel(a.phi, a.theta, a.corpus, m, error)) return Fail(error);
  }
  TopicOverviewFilesOptions options;
  if (!ParseTopicMapLayout(a.layout, options.layout)) return Fail("--layout must be classical or metric");
  if (a.outDir.empty() && a.html.empty()) return Fail("give --out-dir DIR, --html FILE.html or both");
  // The folder writer isn't called here, so the overview is built directly. Labels come just from
  // the labels file that belongs to the Phi file, and no suggestions are listed.
  if (a.outDir.empty()) {  // only the web page
    const TopicOverview o = BuildTopicOverview(m, 0, options.layout);
    TopicOverviewHtmlOptions h;
    h.lambda = a.lambda;
    std::vector<std::string> labels = ReadTopicLabels(TopicLabelsFileFor(m.phiFile), m.K);
    if (!WriteTopicOverviewHtml(m, o, labels, h, a.html, error)) return Fail(error);
    std::cout << "Topic overview: " << m.description << "\n";
    std::cout << "Wrote " << a.html << "\n";
    return;
  }
  options.lambda = a.lambda;
  options.topWords = a.words;
  options.width = a.width;
  options.height = a.height;
  // In the --hdp case phi is empty, so no corpus is passed on for the labels.
  options.labelCorpus = a.phi.empty() ? std::string() : a.corpus;
  TopicOverviewFiles files;
  if (!WriteTopicOverviewFiles(m, a.outDir, options, files, error)) return Fail(error);
  // References into files, not copies, so files has to live to the end of the function. The
  // listing and the web page use this same overview and agree with the files in the folder.
  const TopicOverview& o = files.overview;
  const std::vector<std::string>& labels = files.labels;
  // Old labels are still used; the user is just warned that they may not fit the topics.
  if (files.labelsStale)
    std::cerr << "Note: " << TopicLabelsFileFor(m.phiFile) << " is older than " << m.phiFile
              << "; its labels may name the topics of an earlier run\n";

  std::cout << "Topic overview: " << m.description << "\n";
  std::cout << "Map: " << TopicMapLayoutName(o.layout) << " MDS of the Jensen-Shannon distances, stress "
            << CsvNumber(o.stress, 3) << "\n";
  std::cout << "Topic  Share   Label and most relevant words (lambda " << CsvNumber(a.lambda, 2) << ")\n";
  char buf[64];
  for (int k = 0; k < m.K; ++k) {
    // Shares are fractions and topics are counted from 1 for the reader: topic 0 with share 0.125
    // is printed as 1 and 12.5%.
    std::snprintf(buf, sizeof buf, "%5d  %5.1f%%  ", k + 1, 100.0 * m.shares[static_cast<size_t>(k)]);
    std::string line = buf;
    if (!labels[static_cast<size_t>(k)].empty()) line += "[" + labels[static_cast<size_t>(k)] + "] ";
    // Ranked with the lambda and word count from the command line, the same values given to the
    // file writer.
    for (const RankedWord& w : TopWordsByRelevance(m, o.wordProb, k, a.lambda, a.words))
      line += m.words[static_cast<size_t>(w.word)] + " ";
    // Removes the blank after the last word. The line can't be empty here, because the number and
    // share end in blanks even when the topic has no words.
    line.pop_back();
    std::cout << line << "\n";
    // Suggestions are indexed by topic like the labels. One is shown even if the topic already has
    // a label, so the two can be compared.
    const TopicLabelSuggestion& s = files.suggestions[static_cast<size_t>(k)];
    if (!s.label.empty()) std::cout << "               suggested label: " << s.label << "\n";
  }
  if (!files.suggestionNote.empty()) std::cerr << "Note: " << files.suggestionNote << "\n";
  std::cout << "Wrote " << files.csvFile << "\n";
  // Written before the check of the map below, so a program that can't draw still leaves the web
  // page.
  if (!a.html.empty()) {
    TopicOverviewHtmlOptions h;
    h.lambda = a.lambda;
    if (!WriteTopicOverviewHtml(m, o, labels, h, a.html, error)) return Fail(error);
    std::cout << "Wrote " << a.html << "\n";
  }
  // An empty name means that no picture was made. The command then ends as failed, although the
  // table and any web page have been written.
  if (!files.mapFile.empty())
    std::cout << "Wrote " << files.mapFile << "\n";
  else
    Fail("this vardex-cli was built without Qt and cannot draw map.png");
}

#ifdef VARDEX_HAVE_RENDER
// map.png of this command and of the pipeline's overview.
const bool kMapPainterInstalled = (InstallTopicMapPictureWriter(), true);
#endif

}  // namespace vardex::cli
