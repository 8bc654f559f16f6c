// The column colouring of the sorted-words window: how many words of a
// user's word list each topic column holds among its first rows, and the
// colour that count gives the column (the fewest green, the most red, the
// others black).
#pragma once
#include <string>
#include <vector>

#include "results/result_grid.h"

namespace vardex {

// For each column of the grid, over the visible rows 0 .. min(n, rows - 1)
// (both ends included): the rows whose word (the cell text up to its first
// colon) equals a line of the list, ignoring letter case (Latin and
// Cyrillic, 8-bit text); a word equal to several lines counts once per line.
std::vector<int> CountListedWords(const IResultGrid& grid, int n, const std::vector<std::string>& lines);

enum class ColumnColor { Green, Red, Black };
// The smallest count (from 1000000 down) makes green, else the largest (from
// 0 up) red, else black; with all counts equal every column is green.
std::vector<ColumnColor> ColumnColorsForCounts(const std::vector<int>& counts);

}  // namespace vardex
