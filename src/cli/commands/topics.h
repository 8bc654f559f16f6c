// vardex-cli topics: the topics of a model with their labels; names topics.
#pragma once

#include <string>
#include <vector>

namespace vardex::cli {

struct TopicsArgs {
  std::string source, wordList, corpus;
  std::vector<std::string> setLabels;
  bool clear = false;
  int words = 10;
  bool frex = false;
  double frexWeight = 0.5;
  bool suggest = false, acceptSuggestions = false;
  double lambda = 0.6;
};

void RunTopics(const TopicsArgs& a);

}  // namespace vardex::cli
