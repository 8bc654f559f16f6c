/*
 * Ranks the words of a topic, measures how far two such rankings overlap, and exports the rankings
 * of matched topic pairs side by side. ExportJaccard parses the match lines, reads both solutions
 * and builds two word lists per pair before it opens the output, so a bad line or an unreadable
 * solution leaves an earlier export as it was. Within one export a list has the common length, or
 * is empty when the solution lacks that topic number.
 */
#include "analysis/solution_jaccard.h"

#include <algorithm>
#include <numeric>
#include <unordered_set>

#include "corpus/semicolon_export.h"
#include "platform/atomic_output.h"
#include "platform/output_io.h"

namespace vardex {

int JaccardListLength(const TClusterSolution& s1, const TClusterSolution& s2) {
  return std::min({s1.rows, kJaccardMaxWords, s2.rows});
}

std::vector<std::string> TopTopicWords(const TClusterSolution& s, int topic, int count) {
  std::vector<std::string> words;
  if (topic < 1 || topic > s.topics || count <= 0 || s.rows == 0) return words;
  const int t = topic - 1;
  // Row numbers are sorted instead of words, and only the first n are put in order. partial_sort
  // is not stable, so the comparison itself has to break ties by row.
  std::vector<int> rows(static_cast<size_t>(s.rows));
  std::iota(rows.begin(), rows.end(), 0);
  const int n = std::min(count, s.rows);
  // Descending probability; equal probabilities keep file order.
  std::partial_sort(rows.begin(), rows.begin() + n, rows.end(), [&](int a, int b) {
    const float pa = s.Prob(t, a), pb = s.Prob(t, b);
    return pa != pb ? pa > pb : a < b;
  });
  words.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) words.push_back(s.words[static_cast<size_t>(rows[static_cast<size_t>(i)])]);
  return words;
}

double JaccardIndex(const std::vector<std::string>& w1, const std::vector<std::string>& w2, int depth) {
  if (depth <= 0) return 0;
  const size_t d1 = std::min(w1.size(), static_cast<size_t>(depth));
  const size_t d2 = std::min(w2.size(), static_cast<size_t>(depth));
  std::unordered_set<std::string_view> second;
  for (size_t i = 0; i < d2; ++i) second.insert(w2[i]);
  int c = 0;
  for (size_t i = 0; i < d1; ++i)
    if (second.count(w1[i])) ++c;
  // Two sets of depth words with c in common have 2 * depth - c in their union: depth 10 and c = 4
  // give 4 / 16 = 0.25. c is at most depth, so the divisor stays above 0.
  return static_cast<double>(c) / (2.0 * depth - c);
}

bool ParseMatchLine(const std::string& line, TMatchLine& out, std::string& error) {
  const size_t s1 = line.find(' ');
  const size_t s2 = s1 == std::string::npos ? std::string::npos : line.find(' ', s1 + 1);
  if (s2 == std::string::npos || !TryParseInt(std::string_view(line).substr(0, s1), out.topic1) ||
      !TryParseInt(std::string_view(line).substr(s2 + 1), out.topic2)) {
    error = "The line \"" + line + "\" of the topic match list is not \"topic similarity topic\".";
    return false;
  }
  // Cut, not rounded: "3 87.6543 12" gives topics 3 and 12 and the text "87.654". The second space
  // bounds the length too, so "100" stays "100".
  out.similarity = line.substr(s1 + 1, std::min<size_t>(s2 - s1 - 1, 6));
  return true;
}

JaccardExportResult ExportJaccard(const TClusterSolutionInfo& first, const TClusterSolutionInfo& second,
                                  const std::vector<std::string>& matchLines, int depthEd, const std::string& file,
                                  const FormatSettings& fs) {
  JaccardExportResult res;
  std::vector<TMatchLine> pairs;
  for (const std::string& line : matchLines) {
    if (line.find_first_not_of(" \t\r\n") == std::string::npos) continue;
    TMatchLine m;
    if (!ParseMatchLine(line, m, res.error)) return res;
    pairs.push_back(std::move(m));
  }
  if (pairs.empty()) {
    res.error = "The topic match list is empty: run the distance calculation first.";
    return res;
  }
  if (!first.Loaded() || !second.Loaded()) {
    res.error = "Load both cluster solutions first.";
    return res;
  }
  TClusterSolution s1, s2;
  if (!ReadClusterSolution(first.dataFile, s1, res.error) || !ReadClusterSolution(second.dataFile, s2, res.error))
    return res;
  const int L = JaccardListLength(s1, s2);
  // With solutions of 5000 and 80 rows L is 80, and a requested depth of 100 becomes 80, so the
  // Jaccard divisor matches the real length of the lists.
  const int depth = std::min(depthEd, L);

  struct Column {
    std::string h1, h2;
    std::vector<std::string> w1, w2;
  };
  std::vector<Column> cols;
  cols.reserve(pairs.size());
  for (const TMatchLine& m : pairs) {
    Column c;
    c.w1 = TopTopicWords(s1, m.topic1, L);
    c.w2 = TopTopicWords(s2, m.topic2, L);
    c.h1 = std::to_string(m.topic1) + " - " + m.similarity;
    c.h2 = std::to_string(m.topic2) + " - " + FormatFloatFixed(JaccardIndex(c.w1, c.w2, depth), 5, 4, fs);
    cols.push_back(std::move(c));
  }

  TAtomicOutput output(file);
  SemicolonWriter w;
  if (!w.Create(output.TempName())) {
    res.error = WriteErrorText(file);
    return res;
  }
  for (const Column& c : cols) {
    w.Raw(c.h1);
    w.Raw(c.h2);
  }
  w.EndLine();
  // Written in each row of a topic whose list is empty, so that the columns after it keep their
  // place. As a named string it lets both branches below yield a reference, without copying words.
  static const std::string kEmpty;
  for (int i = 0; i < L; ++i) {
    for (const Column& c : cols) {
      w.Raw(static_cast<size_t>(i) < c.w1.size() ? c.w1[static_cast<size_t>(i)] : kEmpty);
      w.Raw(static_cast<size_t>(i) < c.w2.size() ? c.w2[static_cast<size_t>(i)] : kEmpty);
    }
    w.EndLine();
  }
  // Close comes before Commit, so a failed write ends here and the file does not get its final
  // name.
  if (!w.Close()) {
    res.error = WriteErrorText(file);
    return res;
  }
  if (!output.Commit(&res.error)) return res;
  res.ok = true;
  res.pairs = static_cast<int>(cols.size());
  res.rows = L;
  return res;
}

}  // namespace vardex
