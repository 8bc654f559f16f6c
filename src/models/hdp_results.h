// What the program reads back from an HDP run's output folder: the last
// sweep line of "train.log" while the run goes on, and the topics of the
// final snapshot ("final.info", "final.counts", "final.topics") with their
// most frequent words, named by the word list that the LDA-C export wrote
// beside its file.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace vardex {

// One sweep line of train.log.
struct HdpLogLine {
  long long elapsed = 0;  // seconds of all sweeps so far
  int sweep = 0;
  int topics = 0;  // number of topics after the sweep
  double gamma = 0, alpha = 0;
  long long wordCount = 0;
  double likelihood = 0;
};

// Parses one line (without its line break); false for the header and for
// any line that is not a sweep line.
bool ParseHdpLogLine(const std::string& line, HdpLogLine& out);
// The last complete sweep line of a training log (a line still being
// written is ignored); false when the file has none yet.
bool ReadLastHdpLogLine(const std::string& logFile, HdpLogLine& out);

struct HdpTopic {
  int index = 0;                      // topic number, from 0
  long long tokens = 0;               // tokens assigned to it (final.counts)
  std::vector<int32_t> wordIds;       // its most frequent words, most frequent first
  std::vector<long long> wordCounts;  // their token counts
  std::vector<std::string> words;     // their texts (8-bit) or, without a word list, their numbers
};

struct HdpTopicSummary {
  bool ok = false;
  std::string error;             // why the snapshot could not be read
  int vocabulary = 0;            // size_vocab of the snapshot
  bool namedByWordList = false;  // the words come from the word list
  std::vector<HdpTopic> topics;
};

// The word list beside an LDA-C file: its name with the extension replaced
// by ".lex" (the Pellux word list name).
std::string HdpWordListFor(const std::string& ldacFile);

// Reads the final snapshot in `folder` and keeps, per topic, its `topWords`
// most frequent words (ties: the lower word number first; words with no
// token, and word 0, the LDA-C index of identifiers outside the word map,
// are left out). LDA-C word number w is line w of the word list (its term
// indices are 1-based word-map positions); without a readable word list, or
// for a number the list lacks, a word is shown as its number.
HdpTopicSummary LoadHdpFinalTopics(const std::string& folder, const std::string& wordListFile, int topWords = 10);

// The whole final snapshot: eta, the token count of every topic and its
// token count of every word (final.topics), for views that need the full
// topic-word matrix.
struct HdpFinalModel {
  bool ok = false;
  std::string error;
  double eta = 0;                   // final.info
  int topics = 0, vocabulary = 0;   // K and V
  std::vector<long long> tokens;    // K: final.counts
  std::vector<int64_t> wordCounts;  // K x V, row-major: final.topics
};
HdpFinalModel LoadHdpFinalModel(const std::string& folder);
// The lines of the word list beside an LDA-C file (line w - 1 is LDA-C word
// w); false when it cannot be read.
bool ReadHdpWordList(const std::string& wordListFile, std::vector<std::string>& words);

}  // namespace vardex
