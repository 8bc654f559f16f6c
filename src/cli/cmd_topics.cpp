// vardex-cli topics: the topics of a model with their labels and most
// probable words, and the command-line way to name them.
//
//   vardex-cli topics PHI.bin [--words 10] [--label 3=Sport ...] [--clear-labels]
//   vardex-cli topics HDP_FOLDER [--word-list FILE.lex] ...
#include <filesystem>
#include <iostream>
#include <memory>

#include "analysis/topic_labels.h"
#include "analysis/topic_model_files.h"
#include "analysis/topic_overview.h"
#include "cli/cli_status.h"
#include "cli/commands/topics.h"
#include "models/model_files.h"

namespace vardex::cli {
namespace {
namespace fs = std::filesystem;

}  // namespace

void RunTopics(const TopicsArgs& a) {
  TopicModel m;
  std::string error;
  const bool hdp = fs::is_directory(a.source);
  if (!(hdp ? LoadHdpTopicModel(a.source, a.wordList, m, error) : LoadPhiTopicModel(a.source, m, error)))
    return Fail(error);
  // The words of a Phi beside its corpus as people read them.
  if (!hdp) {
    TWordForms forms;
    if (const std::string corpus = CorpusOfPhiFile(a.source); !corpus.empty() && forms.ReadFile(corpus))
      ShowWordForms(m, forms);
  }
  const std::string labelsFile = TopicLabelsFileFor(m.phiFile);
  std::vector<std::string> labels =
      a.clear ? std::vector<std::string>(static_cast<size_t>(m.K)) : ReadTopicLabels(labelsFile, m.K);
  for (const std::string& s : a.setLabels) {
    const size_t eq = s.find('=');
    int k = 0;
    try {
      size_t used = 0;
      k = eq == std::string::npos ? 0 : std::stoi(s.substr(0, eq), &used);
      if (used != eq) k = 0;
    } catch (const std::exception&) {
      k = 0;
    }
    if (k < 1 || k > m.K)
      return Fail("--label needs TOPIC=TEXT with a topic from 1 to " + std::to_string(m.K) + ", not \"" + s + "\"");
    labels[static_cast<size_t>(k - 1)] = CleanTopicLabel(s.substr(eq + 1));
  }
  if (a.clear || !a.setLabels.empty()) {
    if (!WriteTopicLabels(labelsFile, labels, error)) return Fail(error);
    std::cerr << "Labels written to " << labelsFile << "\n";
  } else if (TopicLabelsOlderThan(labelsFile, m.phiFile)) {
    std::cerr << "Note: " << labelsFile << " is older than " << m.phiFile
              << "; its labels may name the topics of an earlier run\n";
  }
  const std::vector<double> pw = OverallWordProbabilities(m);
  for (int k = 0; k < m.K; ++k) {
    std::string line = TopicTitle(k + 1, labels[static_cast<size_t>(k)]) + " --";
    for (const RankedWord& w : TopWordsByRelevance(m, pw, k, 1.0, a.words))
      line += " " + m.words[static_cast<size_t>(w.word)];
    std::cout << line << "\n";
  }
}

}  // namespace vardex::cli
