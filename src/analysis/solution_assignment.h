// The one-to-one assignment of rows to columns that maximises the summed
// weight (Hungarian method, O(n² m)); used to match the topics of two
// solutions so that no topic is matched twice.
#pragma once
#include <utility>
#include <vector>

namespace vardex {

// weights[r * cols + c]; returns min(rows, cols) pairs (row, column), by row.
// Weights that are not finite count as the lowest weight present.
std::vector<std::pair<int, int>> MaxWeightAssignment(const std::vector<double>& weights, int rows, int cols);

}  // namespace vardex
