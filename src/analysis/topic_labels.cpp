/*
 * Keeps topic labels in a text file where a label's line number is its only link to a topic.
 * Reading and writing both pass each label through CleanTopicLabel, so a hand-edited file yields
 * the same form as a saved one. The labels path is derived from the topic file's path, and the two
 * files' times show whether the topics are newer.
 */
#include "analysis/topic_labels.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/atomic_output.h"
#include "platform/codepage.h"
#include "platform/output_io.h"

namespace vardex {
namespace fs = std::filesystem;

std::string TopicLabelsFileFor(const std::string& topicFile) {
  fs::path p(topicFile);
  // Just the last extension goes: "run.v2.bin" gives "run.v2_labels.txt".
  const std::string stem = p.has_extension() ? p.stem().string() : p.filename().string();
  return (p.parent_path() / (stem + "_labels.txt")).string();
}

std::string CleanTopicLabel(std::string_view label) {
  std::string s = IsValidUtf8(label) ? std::string(label) : Cp1251ToUtf8(label);
  // A line break left inside a label would shift the labels of all later topics by a line. These
  // bytes never occur inside a multi-byte UTF-8 sequence, so replacing them cannot split a letter.
  for (char& c : s)
    if (c == '\r' || c == '\n' || c == '\t' || c == '\v' || c == '\f') c = ' ';
  const size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  const size_t e = s.find_last_not_of(' ');
  return s.substr(b, e - b + 1);
}

std::vector<std::string> ReadTopicLabels(const std::string& file, int K) {
  std::vector<std::string> labels(static_cast<size_t>(std::max(0, K)));
  std::ifstream in(file, std::ios::binary);
  if (!in) return labels;
  std::string text(std::istreambuf_iterator<char>(in), {});
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  if (!IsValidUtf8(text)) text = Cp1251ToUtf8(text);
  size_t b = 0;
  for (size_t k = 0; k < labels.size() && b < text.size(); ++k) {
    size_t e = text.find('\n', b);
    if (e == std::string::npos) e = text.size();
    // With CRLF line ends the "\r" is still in the slice; cleaning turns it into a space and trims
    // it.
    labels[k] = CleanTopicLabel(std::string_view(text).substr(b, e - b));
    b = e + 1;
  }
  return labels;
}

bool WriteTopicLabels(const std::string& file, const std::vector<std::string>& labels, std::string& error) {
  TAtomicOutput out(file);
  {
    TOutputStream f(out.TempName());
    for (const std::string& l : labels) f << CleanTopicLabel(l) << '\n';
    // A failed write returns before Commit, so the temporary file does not replace the labels.
    if (!f.Close()) {
      error = WriteErrorText(file);
      return false;
    }
  }
  return out.Commit(&error);
}

bool TopicLabelsOlderThan(const std::string& labelsFile, const std::string& topicFile) {
  std::error_code e1, e2;
  const auto l = fs::last_write_time(labelsFile, e1);
  const auto t = fs::last_write_time(topicFile, e2);
  // Equal times, or a time that cannot be read, count as not older.
  return !e1 && !e2 && l < t;
}

std::string TopicTitle(int k, const std::string& label) {
  std::string s = "Topic " + std::to_string(k);
  if (!label.empty()) s += ": " + label;
  return s;
}

}  // namespace vardex
