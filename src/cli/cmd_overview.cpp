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
#include "cli/command_registry.h"
#include "models/hdp_results.h"

#ifdef VARDEX_HAVE_RENDER
#include "render/topic_map_painter.h"
#endif

namespace vardex::cli {
namespace {

// Loads a topic model from one of two sources, writes its overview files and lists its topics on
// standard output. Run fills a TopicModel from an HDP folder or from Phi, Theta and corpus, hands
// it with the options to WriteTopicOverviewFiles, and prints the listing from the overview and
// labels which that call gives back. Notes go to standard error. Each failed step before the
// listing ends the command through Fail.
struct OverviewArgs {
  std::string phi, theta, corpus;
  std::string hdp, wordList;
  std::string outDir;
  double lambda = kDefaultRelevanceLambda;
  int words = 10;
  int width = 1000, height = 800;
  std::string layout = "classical";
};

void Run(const OverviewArgs& a) {
  TopicModel m;
  std::string error;
  if (!a.hdp.empty()) {
    // Testing PHI is enough: positional arguments are filled in the order they were added, so
    // THETA and CORPUS cannot come without it.
    if (!a.phi.empty()) return Fail("give either PHI THETA CORPUS or --hdp FOLDER, not both");
    const std::string list = a.wordList;
    if (!LoadHdpTopicModel(a.hdp, list, m, error)) return Fail(error);
    if (list.empty()) std::cerr << "Note: no --word-list given; words are shown as their LDA-C numbers\n";
  } else {
    // The three names are not marked as required for the parser, because --hdp replaces them;
    // their presence is therefore checked here.
    if (a.phi.empty() || a.theta.empty() || a.corpus.empty())
      return Fail("overview needs PHI.bin THETA.bin CORPUS.vdlda (or --hdp FOLDER)");
    if (!LoadLdaTopicModel(a.phi, a.theta, a.corpus, m, error)) return Fail(error);
  }
  TopicOverviewFilesOptions options;
  // Turns the layout name into the value the options hold. The parser already limits the name to
  // the same two words, so the two lists have to be kept in step when a layout is added.
  if (!ParseTopicMapLayout(a.layout, options.layout)) return Fail("--layout must be classical or metric");
  options.lambda = a.lambda;
  options.topWords = a.words;
  options.width = a.width;
  options.height = a.height;
  TopicOverviewFiles files;
  // Writing comes before printing, because the listing takes the labels, the word probabilities
  // and the stress from the result. A failure here prints no listing.
  if (!WriteTopicOverviewFiles(m, a.outDir, options, files, error)) return Fail(error);
  const TopicOverview& o = files.overview;
  const std::vector<std::string>& labels = files.labels;
  if (files.labelsStale)
    std::cerr << "Note: " << TopicLabelsFileFor(m.phiFile) << " is older than " << m.phiFile
              << "; its labels may name the topics of an earlier run\n";

  std::cout << "Topic overview: " << m.description << "\n";
  std::cout << "Map: " << TopicMapLayoutName(o.layout) << " MDS of the Jensen-Shannon distances, stress "
            << CsvNumber(o.stress, 3) << "\n";
  std::cout << "Topic  Share   Label and most relevant words (lambda " << CsvNumber(a.lambda, 2) << ")\n";
  char buf[64];
  for (int k = 0; k < m.K; ++k) {
    // Topics are indexed from 0 but shown from 1, and shares are fractions shown as percentages: k
    // = 0 with a share of 0.125 prints as topic 1 and 12.5%.
    std::snprintf(buf, sizeof buf, "%5d  %5.1f%%  ", k + 1, 100.0 * m.shares[static_cast<size_t>(k)]);
    std::string line = buf;
    if (!labels[static_cast<size_t>(k)].empty()) line += "[" + labels[static_cast<size_t>(k)] + "] ";
    // Ranks with the same lambda and word count that went into the file options, so keep both
    // places alike when either changes.
    for (const RankedWord& w : TopWordsByRelevance(m, o.wordProb, k, a.lambda, a.words))
      line += m.words[static_cast<size_t>(w.word)] + " ";
    // Drops the space left by the last word or the label. The line is not empty even without both,
    // since it starts with the number and share; then one of the two spaces after the percent sign
    // goes.
    line.pop_back();
    std::cout << line << "\n";
  }
  std::cout << "Wrote " << files.csvFile << "\n";
  // An empty map name means no picture was drawn. The command then reports a failure, though the
  // listing is already printed and topics.csv is written.
  if (!files.mapFile.empty())
    std::cout << "Wrote " << files.mapFile << "\n";
  else
    Fail("this vardex-cli was built without Qt and cannot draw map.png");
}

#ifdef VARDEX_HAVE_RENDER
// map.png of this command and of the pipeline's overview.
const bool kMapPainterInstalled = (InstallTopicMapPictureWriter(), true);
#endif

Registrar registrar([](CLI::App& root) {
  // Held by a shared pointer because the options bind to its fields and parsing happens after this
  // lambda has returned; the copy in the callback keeps the object alive until Run.
  auto a = std::make_shared<OverviewArgs>();
  auto* cmd = root.add_subcommand(
      "overview",
      "Overview of a topic model: topics.csv (topic, share, x, y, label, top words by relevance) and map.png "
      "(topics placed by their Jensen-Shannon distances, circle area = share of tokens)");
  cmd->add_option("PHI", a->phi, "Phi file of a model run (<corpus>_phi.bin)");
  cmd->add_option("THETA", a->theta, "Theta file of the same run (<corpus>_theta.bin)");
  cmd->add_option("CORPUS", a->corpus, "Corpus file the model was run on (.vdlda), for the document lengths");
  cmd->add_option("--hdp", a->hdp, "Instead: the output folder of an HDP run (its final snapshot)");
  cmd->add_option("--word-list", a->wordList, "Word list (.lex) beside the HDP run's LDA-C input");
  cmd->add_option("--out-dir", a->outDir, "Folder for topics.csv and map.png (created when missing)")->required();
  cmd->add_option("--lambda", a->lambda, "Relevance weight lambda, 0..1 (default 0.6; 1 ranks by probability)")
      ->check(CLI::Range(0.0, 1.0));
  cmd->add_option("--words", a->words, "Words per topic in the listing and topics.csv (default 10)")
      ->check(CLI::Range(1, 1000));
  cmd->add_option("--width", a->width, "Width of map.png in pixels (default 1000)")->check(CLI::Range(200, 10000));
  cmd->add_option("--height", a->height, "Height of map.png in pixels (default 800)")->check(CLI::Range(200, 10000));
  cmd->add_option("--layout", a->layout,
                  "Placement of the topics: classical (MDS of the distances, default) or metric (refined by stress "
                  "majorization, so that nearly equidistant topics do not overlap)")
      ->check(CLI::IsMember({"classical", "metric"}));
  cmd->callback([a] { Run(*a); });
});

}  // namespace
}  // namespace vardex::cli
