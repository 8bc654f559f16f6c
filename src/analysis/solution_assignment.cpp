/*
 * Finds the one-to-one matching of rows to columns with the largest total weight by the Hungarian
 * method. Weights become non-negative costs, then the rows are added one at a time, each by a
 * shortest augmenting path that may move earlier rows to other columns. The potentials u and v
 * carry over from row to row and keep the reduced costs non-negative.
 */
#include "analysis/solution_assignment.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vardex {

std::vector<std::pair<int, int>> MaxWeightAssignment(const std::vector<double>& weights, int rows, int cols) {
  std::vector<std::pair<int, int>> out;
  if (rows <= 0 || cols <= 0) return out;
  // The method below assigns every row of an n × m cost matrix with n <= m;
  // with more rows than columns it works on the transpose.
  const bool transposed = rows > cols;
  const int n = transposed ? cols : rows;
  const int m = transposed ? rows : cols;
  double lowest = std::numeric_limits<double>::infinity(), highest = -lowest;
  for (double w : weights)
    if (std::isfinite(w)) lowest = std::min(lowest, w), highest = std::max(highest, w);
  // With no finite weight at all, every cost becomes 0 and any full assignment is as good as
  // another.
  if (!std::isfinite(lowest)) lowest = highest = 0;
  // Cost = highest - weight (>= 0), so the minimal cost is the maximal weight.
  auto cost = [&](int i, int j) {
    const double w =
        transposed ? weights[static_cast<size_t>(j) * cols + i] : weights[static_cast<size_t>(i) * cols + j];
    return highest - (std::isfinite(w) ? w : lowest);
  };
  const double inf = std::numeric_limits<double>::infinity();
  // Potentials u (rows) and v (columns), 1-based with a virtual column 0.
  std::vector<double> u(static_cast<size_t>(n) + 1, 0), v(static_cast<size_t>(m) + 1, 0);
  // p[j] is the row holding column j, 0 for a free one; way[j] is the column before j on the path.
  std::vector<int> p(static_cast<size_t>(m) + 1, 0), way(static_cast<size_t>(m) + 1, 0);
  for (int i = 1; i <= n; ++i) {
    p[0] = i;
    int j0 = 0;
    std::vector<double> minv(static_cast<size_t>(m) + 1, inf);
    std::vector<char> used(static_cast<size_t>(m) + 1, 0);
    do {
      used[static_cast<size_t>(j0)] = 1;
      const int i0 = p[static_cast<size_t>(j0)];
      double delta = inf;
      int j1 = 0;
      for (int j = 1; j <= m; ++j) {
        if (used[static_cast<size_t>(j)]) continue;
        const double cur = cost(i0 - 1, j - 1) - u[static_cast<size_t>(i0)] - v[static_cast<size_t>(j)];
        if (cur < minv[static_cast<size_t>(j)]) minv[static_cast<size_t>(j)] = cur, way[static_cast<size_t>(j)] = j0;
        if (minv[static_cast<size_t>(j)] < delta) delta = minv[static_cast<size_t>(j)], j1 = j;
      }
      for (int j = 0; j <= m; ++j) {
        if (used[static_cast<size_t>(j)]) {
          u[static_cast<size_t>(p[static_cast<size_t>(j)])] += delta;
          v[static_cast<size_t>(j)] -= delta;
        } else {
          minv[static_cast<size_t>(j)] -= delta;
        }
      }
      j0 = j1;
    } while (p[static_cast<size_t>(j0)] != 0);
    // Walks the path back and shifts each row on it one column along. For weights 5, 4 / 4, 1 row
    // 1 first holds column 1; adding row 2 moves row 1 to column 2, for a total of 8 instead of 6.
    do {
      const int j1 = way[static_cast<size_t>(j0)];
      p[static_cast<size_t>(j0)] = p[static_cast<size_t>(j1)];
      j0 = j1;
    } while (j0 != 0);
  }
  for (int j = 1; j <= m; ++j) {
    const int i = p[static_cast<size_t>(j)];
    if (i == 0) continue;
    if (transposed)
      out.emplace_back(j - 1, i - 1);
    else
      out.emplace_back(i - 1, j - 1);
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace vardex
