/*
 * Recognizes which kind of table an open column file holds from its column count and column types,
 * and checks it against the kind a caller expects. Files made up of text columns alone look the
 * same by type, so their first-column labels are sampled as well. OpenColumnFile ties the steps
 * together: it opens the file, detects the kind, and on a mismatch reports both the expected and
 * the found kind and closes the file again.
 */
#include "corpus/column_file_kind.h"

#include <algorithm>
#include <cstring>

namespace vardex {
namespace {

constexpr int kThetaTextCols = 23;  // ID, original text, nick, fields 1-20
constexpr int kSampledLabels = 20;  // rows of a sorted file looked at for its labels

// Covers columns from up to, but not including, to. An empty range counts as a match, which lets a
// two-column file pass as a word grid.
bool AllOfType(const TFGStreamData& fg, int from, int to, TFGColType type) {
  for (int c = from; c < to; ++c)
    if (fg.ColumnGetType(c) != type) return false;
  return true;
}

// A sorted file's label is a 1-based document number.
bool IsDocNumber(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  // Accepts "12" but neither "0" nor "012", as the numbers start at 1 and carry no leading zeros.
  // Ten characters are enough for any positive int.
  if (s.empty() || s.size() > 10 || s.front() == '0') return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// Looks only at the first column of the first rows and takes the text before the first colon as
// the label. Cells that are empty or have no colon say nothing and are skipped.
ColumnFileKind SortedKind(const TFGStreamData& fg) {
  const int rows = std::min(fg.RowCount(), kSampledLabels);
  int numbers = 0, words = 0;
  for (int r = 0; r < rows; ++r) {
    const std::string cell = fg.GetDataAsText(0, r);
    if (cell.empty()) continue;
    const size_t colon = cell.find(':');
    if (colon == std::string::npos) continue;
    if (IsDocNumber(std::string_view(cell).substr(0, colon)))
      ++numbers;
    else
      ++words;
  }
  // A word can itself be a number, so one label that is not a number decides for Phi: the labels
  // 12, 7 and price give SortedPhi. Only numeric labels throughout give SortedTheta.
  if (words > 0) return ColumnFileKind::SortedPhi;
  if (numbers > 0) return ColumnFileKind::SortedTheta;
  return ColumnFileKind::Sorted;
}

}  // namespace

// The names carry their article because they are placed directly into messages such as "is not a
// Phi file".
std::string ColumnFileKindName(ColumnFileKind kind) {
  switch (kind) {
    case ColumnFileKind::Any:
      return "a column data file";
    case ColumnFileKind::Phi:
      return "a Phi file";
    case ColumnFileKind::Theta:
      return "a Theta file";
    case ColumnFileKind::Sorted:
      return "a sorted file";
    case ColumnFileKind::SortedPhi:
      return "a sorted Phi file";
    case ColumnFileKind::SortedTheta:
      return "a sorted Theta file";
    case ColumnFileKind::WordGrid:
      return "a word grid file";
    case ColumnFileKind::SentimentDict:
      return "a sentiment dictionary";
    case ColumnFileKind::FixedTopics:
      return "a topic fixing table";
    case ColumnFileKind::Other:
      break;
  }
  return "a column data file of another kind";
}

// The column patterns tested here exclude one another, so the order of the tests does not affect
// the result. A new pattern must keep that property or be placed with care.
ColumnFileKind DetectColumnFileKind(const TFGStreamData& fg) {
  const int cols = fg.ColCount();
  // The program writes column-major files only (RecSize 0).
  if (cols <= 0 || fg.HeaderInfo().RecSize != 0) return ColumnFileKind::Other;
  if (AllOfType(fg, 0, cols, fgcText)) return SortedKind(fg);
  // With 73 columns, the first 23 must be text and the other 50 float, one per topic.
  if (cols > kThetaTextCols && AllOfType(fg, 0, kThetaTextCols, fgcText) &&
      AllOfType(fg, kThetaTextCols, cols, fgcFloat))
    return ColumnFileKind::Theta;
  if (cols >= 2 && fg.ColumnGetType(0) == fgcText && AllOfType(fg, 1, cols, fgcFloat)) return ColumnFileKind::Phi;
  // The columns after the second must share one type; a mix of double and float is not accepted.
  if (cols >= 2 && fg.ColumnGetType(0) == fgcText && fg.ColumnGetType(1) == fgcInt &&
      (AllOfType(fg, 2, cols, fgcDouble) || AllOfType(fg, 2, cols, fgcFloat)))
    return ColumnFileKind::WordGrid;
  if (cols == 5 && AllOfType(fg, 0, 5, fgcInt)) return ColumnFileKind::SentimentDict;
  if (cols == 6 && fg.ColumnGetType(0) == fgcText && AllOfType(fg, 1, 6, fgcInt)) return ColumnFileKind::FixedTopics;
  return ColumnFileKind::Other;
}

std::string DescribeColumnFile(const TFGStreamData& fg) {
  const ColumnFileKind kind = DetectColumnFileKind(fg);
  const std::string rows = std::to_string(fg.RowCount()) + (fg.RowCount() == 1 ? " row" : " rows");
  const int cols = fg.ColCount();
  switch (kind) {
    case ColumnFileKind::Phi:
      // The first column holds the words, so 51 columns mean 50 topics.
      return "a Phi file (" + std::to_string(cols - 1) + " topics, " + std::to_string(fg.RowCount()) + " words)";
    case ColumnFileKind::Theta:
      return "a Theta file (" + std::to_string(cols - kThetaTextCols) + " topics, " + rows + ")";
    case ColumnFileKind::Sorted:
    case ColumnFileKind::SortedPhi:
    case ColumnFileKind::SortedTheta:
      return ColumnFileKindName(kind) + " (" + std::to_string(cols) +
             (cols == 1 ? " text column of " : " text columns of ") + rows +
             (kind == ColumnFileKind::SortedPhi     ? ", cells word:probability"
              : kind == ColumnFileKind::SortedTheta ? ", cells document number:probability"
                                                    : "") +
             ")";
    case ColumnFileKind::WordGrid:
    case ColumnFileKind::SentimentDict:
    case ColumnFileKind::FixedTopics:
      return ColumnFileKindName(kind) + " (" + rows + ")";
    default:
      break;
  }
  int text = 0, numbers = 0;
  // Each column that is not text counts as a number column, whatever its numeric type.
  for (int c = 0; c < cols; ++c) (fg.ColumnGetType(c) == fgcText ? text : numbers)++;
  const int recSize = fg.HeaderInfo().RecSize;
  // Files with a nonzero RecSize are classed as Other whatever their columns, so the layout is
  // named to show why the file was not recognized.
  const std::string layout = recSize < 0 ? " in row records" : recSize > 0 ? " of fixed text cells" : "";
  return "a column data file" + layout + " of " + std::to_string(text) + " text and " + std::to_string(numbers) +
         " number columns, " + rows;
}

// The check is not symmetric: a caller expecting Sorted accepts all three sorted kinds, while one
// expecting SortedPhi still refuses SortedTheta.
bool ColumnFileKindFits(ColumnFileKind expected, ColumnFileKind found) {
  if (expected == ColumnFileKind::Any || expected == found) return true;
  const bool sorted =
      found == ColumnFileKind::Sorted || found == ColumnFileKind::SortedPhi || found == ColumnFileKind::SortedTheta;
  if (expected == ColumnFileKind::Sorted) return sorted;
  // A sorted file without rows has no labels to tell its kind by.
  if ((expected == ColumnFileKind::SortedPhi || expected == ColumnFileKind::SortedTheta) &&
      found == ColumnFileKind::Sorted)
    return true;
  return false;
}

bool OpenColumnFile(TFGStreamData& fg, const std::string& fileName, ColumnFileKind expected, std::string& error,
                    bool readOnly) {
  if (!fg.OpenDataFile(fileName, readOnly, &error)) return false;
  if (expected == ColumnFileKind::Any) return true;
  const ColumnFileKind found = DetectColumnFileKind(fg);
  if (ColumnFileKindFits(expected, found)) return true;
  // The message is built before the file is closed, because the description reads the rows and
  // columns from fg.
  error = fileName + " is not " + ColumnFileKindName(expected) + ": it holds " + DescribeColumnFile(fg);
  fg.CloseDataFile();
  return false;
}

}  // namespace vardex
