/*
 * Counts for each grid column how many leading cells match a word list, looking up lower-cased
 * labels in a hash map, then turns the counts into colours by comparing them with their minimum
 * and maximum.
 */
#include "results/column_colors.h"

#include <algorithm>
#include <unordered_map>

#include "platform/codepage.h"
#include "results/sorted_cell.h"

namespace vardex {

std::vector<int> CountListedWords(const IResultGrid& grid, int n, const std::vector<std::string>& lines) {
  std::unordered_map<std::string, int> listed;  // lower-cased line -> how many lines
  for (const std::string& l : lines) ++listed[Cp1251Lower(l)];
  const int cols = grid.ColCount();
  std::vector<int> counts(static_cast<size_t>(std::max(cols, 0)), 0);
  const int last = std::min(n, grid.VisibleRowCount() - 1);
  if (last < 0) return counts;
  std::vector<std::string> cells;
  for (int c = 0; c < cols; ++c) {
    // The last row is included: n = 10 asks for 11 rows if the grid has them.
    grid.GetDataVisibleRange(c, 0, last + 1, cells);
    for (const std::string& cell : cells) {
      auto it = listed.find(Cp1251Lower(SplitSortedCell(cell).label));
      if (it != listed.end()) counts[static_cast<size_t>(c)] += it->second;
    }
  }
  return counts;
}

std::vector<ColumnColor> ColumnColorsForCounts(const std::vector<int>& counts) {
  int lo = 1000000, hi = 0;
  for (int c : counts) {
    lo = std::min(lo, c);
    hi = std::max(hi, c);
  }
  std::vector<ColumnColor> colors;
  // Green is tested first: 2, 5, 3 give green, red, black, but 4, 4 gives green twice.
  for (int c : counts) colors.push_back(c == lo ? ColumnColor::Green : c == hi ? ColumnColor::Red : ColumnColor::Black);
  return colors;
}

}  // namespace vardex
