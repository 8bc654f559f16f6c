// Names the analyst gives the topics of a model. They live beside the file
// the topics came from, in a small UTF-8 text file with one label per line,
// line k holding the label of topic k (from 1); an empty line is a topic
// without a name:
//
//   c_phi.bin      ->  c_phi_labels.txt
//   out/final.topics  ->  out/final_labels.txt   (HDP final snapshot)
//
// The topic overview edits them; the sorted result windows show them as the
// tool tips of their column headers and the command line lists them.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace vardex {

// The labels file of a topic file: its name with the extension replaced by
// "_labels.txt" (appended when the name has no extension).
std::string TopicLabelsFileFor(const std::string& topicFile);

// One label as stored: line breaks and tabs become spaces, surrounding
// spaces go, invalid UTF-8 is read as Windows-1251.
std::string CleanTopicLabel(std::string_view label);

// The labels of K topics: line k of the file for topic k, empty for topics
// beyond the file's last line; lines beyond K are ignored. A missing or
// unreadable file gives K empty labels. A UTF-8 byte-order mark is dropped;
// a file that is not UTF-8 is read as Windows-1251 (an editor may have saved
// it so).
std::vector<std::string> ReadTopicLabels(const std::string& file, int K);
// The labels of the topic file's labels file.
inline std::vector<std::string> ReadTopicLabelsFor(const std::string& topicFile, int K) {
  return ReadTopicLabels(TopicLabelsFileFor(topicFile), K);
}

// Writes one cleaned label per line (LF line ends) under a temporary name in
// the same folder and renames it over `file`, so the file is always whole.
// False, with the reason in error, when it cannot be written.
bool WriteTopicLabels(const std::string& file, const std::vector<std::string>& labels, std::string& error);

// True when the labels file exists and is older than the topic file: the
// topics were written again after the labels were saved, so the labels may
// name the topics of an earlier run.
bool TopicLabelsOlderThan(const std::string& labelsFile, const std::string& topicFile);

// "Topic k" followed by ": label" when the label is not empty (k from 1).
std::string TopicTitle(int k, const std::string& label);

}  // namespace vardex
