// vardex-cli sentiment words / sentiment docs: the sentiment passes of the sorted-result windows.
#pragma once

#include <string>

namespace vardex::cli {

struct SentimentArgs {
  std::string file, dict, corpus, topics;
};

void RunSentimentWords(const SentimentArgs& a);
void RunSentimentDocs(const SentimentArgs& a);

}  // namespace vardex::cli
