// vardex-cli sentiment words / docs / check: the sentiment passes of the
// sorted-result windows, the feeling of every topic, and the check of the
// polarity on texts whose feeling is known.
#pragma once

#include <string>

namespace vardex {
class TSentimentModifiers;
}

namespace vardex::cli {

// The negation and intensifier lists and the reach of a negation.
struct SentimentListArgs {
  std::string negations, intensifiers;  // empty: the bundled lists
  int window = 3;
};
// Loads them, or says why not (Fail) and returns false.
bool LoadSentimentLists(const SentimentListArgs& a, TSentimentModifiers& mods);

struct SentimentArgs {
  std::string file, dict, corpus, topics;
  std::string documents;  // the table of every document's polarity (empty: none)
  SentimentListArgs lists;
  int count = -1;  // rows of every topic for the topic table (all when negative)
  int resamples = 1000;
};

struct SentimentCheckArgs {
  std::string corpus, dict;
  int labelField = 1;
  SentimentListArgs lists;
  bool misses = false;
};

void RunSentimentWords(const SentimentArgs& a);
void RunSentimentDocs(const SentimentArgs& a);
void RunSentimentCheck(const SentimentCheckArgs& a);

}  // namespace vardex::cli
