// Jaccard indices of matched topic pairs: the most probable words of a topic
// of each solution, compared at a depth, and the export of the word lists of
// every pair of the topic match list ("Export to CSV..." of the comparison
// tab).
#pragma once
#include <string>
#include <vector>

#include "analysis/solution_file.h"
#include "platform/format_settings.h"

namespace vardex {

// Word lists hold at most this many words.
inline constexpr int kJaccardMaxWords = 1000;

// L = min(rows of the first solution, 1000, rows of the second).
int JaccardListLength(const TClusterSolution& s1, const TClusterSolution& s2);
// The words of topic `topic` (1-based) sorted by descending probability,
// words of equal probability in file order; the first `count`. Empty for a
// topic the solution does not have (0 in the match list: no match).
std::vector<std::string> TopTopicWords(const TClusterSolution& s, int topic, int count);
// J = c / (2 · depth − c), c = the words among the first `depth` of w1 found
// (exact comparison) among the first `depth` of w2. 0 when depth is 0.
double JaccardIndex(const std::vector<std::string>& w1, const std::vector<std::string>& w2, int depth);

// A line of the topic match list read back: "t1 similarity t2".
struct TMatchLine {
  int topic1 = 0;
  std::string similarity;  // the text between the first and the second space, cut to 6 characters
  int topic2 = 0;
};
// False, with a message, for a line that is not "integer text integer".
bool ParseMatchLine(const std::string& line, TMatchLine& out, std::string& error);

struct JaccardExportResult {
  bool ok = false;
  std::string error;
  int pairs = 0;
  int rows = 0;  // word lines after the header (L)
};
// sBitBtn1Click without its dialog: both solution files, the lines of the
// topic match list (blank lines skipped) and JaccardDepthEd. Header: per
// pair "t1 - similarity" and "t2 - J" (J with 4 decimals); then L lines
// with the i-th word of both lists of every pair; every field "text";
// CR LF. Written under a temporary name, renamed when complete.
JaccardExportResult ExportJaccard(const TClusterSolutionInfo& first, const TClusterSolutionInfo& second,
                                  const std::vector<std::string>& matchLines, int depthEd, const std::string& file,
                                  const FormatSettings& fs = SystemFormatSettings());

}  // namespace vardex
