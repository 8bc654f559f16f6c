// The view of a fast grid that the result exports and the word counts of the
// core read (results/result_grid.h): what the grid shows, hidden rows left out.
#pragma once
#include <string>
#include <vector>

#include "results/result_grid.h"

namespace vardex {

class TFastGrid;

class TFastGridResultView final : public IResultGrid {
public:
  explicit TFastGridResultView(TFastGrid& grid) : m_grid(grid) {}
  int ColCount() const override;
  int VisibleRowCount() const override;
  std::string HeaderText(int col) const override;
  std::string GetDataVisible(int col, int row) const override;
  void GetDataVisibleRange(int col, int first, int count, std::vector<std::string>& out) const override;

private:
  TFastGrid& m_grid;
};

}  // namespace vardex
