// vardex-cli sentiment words SORTED_PHI.bin --dict D.bin
// vardex-cli sentiment docs SORTED_THETA.bin --dict D.bin --corpus C.vdlda [--topics OUT.csv]
// The sentiment passes of the sorted-result windows, and the sentiment of
// every topic.
#include <iostream>
#include <memory>

#include "cli/cli_progress.h"
#include "cli/cli_status.h"
#include "cli/commands/sentiment.h"
#include "platform/codepage.h"
#include "results/sentiment_views.h"

namespace vardex::cli {
namespace {

bool LoadDictionary(const std::string& file, TSentimentDictionary& dict) {
  std::string error;
  if (dict.Load(file, error)) return true;
  Fail(error);
  return false;
}

bool Check(const SentimentPassResult& r) {
  if (r.ok) return true;
  Fail(r.alreadyDone ? std::string(kSentimentAlreadyDoneText) + " (" + "sort again for a file without scores)"
                     : r.error);
  return false;
}

}  // namespace

void RunSentimentWords(const SentimentArgs& a) {
  TSentimentDictionary dict;
  if (!LoadDictionary(a.dict, dict)) return;
  TerminalProgress progress("Sentiment");
  const SentimentPassResult r = AddWordSentiment(a.file, dict, &progress);
  progress.Finish();
  if (!Check(r)) return;
  std::cout << "Word sentiment: " << r.cells << " cells of " << r.columns << " topics, " << r.matched
            << " of them in the dictionary (" << dict.Rows() << " entries)";
  if (r.cut > 0) std::cout << "; " << r.cut << " cells cut to their width";
  std::cout << "\n";
}

void RunSentimentDocs(const SentimentArgs& a) {
  TSentimentDictionary dict;
  if (!LoadDictionary(a.dict, dict)) return;
  TerminalProgress progress("Sentiment");
  const SentimentPassResult r = AddDocumentSentiment(a.file, dict, a.corpus, &progress);
  progress.Finish();
  if (!Check(r)) return;
  std::cout << "Document sentiment: " << r.cells << " cells of " << r.columns << " topics, " << r.matched
            << " with a score";
  if (r.skipped > 0) std::cout << "; " << r.skipped << " cells without a document number left as they were";
  if (r.cut > 0) std::cout << "; " << r.cut << " cells cut to their width";
  std::cout << "\n";
  std::vector<TopicSentiment> topics;
  std::string error;
  if (!ReadTopicSentiment(a.file, -1, topics, error)) {
    Fail(error);
    return;
  }
  for (const TopicSentiment& t : topics)
    std::cout << "Topic " << t.topic << ": positive " << FormatTopicScore(t.positive) << ", negative "
              << FormatTopicScore(t.negative) << " (" << t.documents << " documents)\n";
  if (!a.topics.empty()) {
    if (!WriteTopicSentimentCsv(a.topics, topics, error)) {
      Fail(error);
      return;
    }
    std::cout << "Topic sentiment written to " << a.topics << "\n";
  }
}

}  // namespace vardex::cli
