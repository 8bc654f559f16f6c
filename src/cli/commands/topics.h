// vardex-cli topics: the topics of a model with their labels; names topics.
#pragma once

#include <string>
#include <vector>

namespace vardex::cli {

struct TopicsArgs {
  std::string source, wordList;
  std::vector<std::string> setLabels;
  bool clear = false;
  int words = 10;
};

void RunTopics(const TopicsArgs& a);

}  // namespace vardex::cli
