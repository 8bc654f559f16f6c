/*
 * Passes the questions of the core's exports on to the fast grid, with rows counted as shown.
 */
#include "gui/result_windows/fast_grid_result_view.h"

#include <algorithm>

#include "gui/widgets/fast_grid.h"

namespace vardex {

// Zero columns without data makes GetDataVisibleRange treat any column as out of range, so it
// returns before touching Data().
int TFastGridResultView::ColCount() const { return m_grid.DataPresent() ? m_grid.ColCount() : 0; }
int TFastGridResultView::VisibleRowCount() const { return m_grid.ShownRowCount(); }
std::string TFastGridResultView::HeaderText(int col) const { return m_grid.GetHeaderText(col); }
std::string TFastGridResultView::GetDataVisible(int col, int row) const { return m_grid.GetDataVisible(col, row); }
void TFastGridResultView::GetDataVisibleRange(int col, int first, int count, std::vector<std::string>& out) const {
  if (col < 0 || col >= ColCount()) {
    // A negative count gives an empty list.
    out.assign(static_cast<size_t>(std::max(count, 0)), std::string());
    return;
  }
  ReadVisibleRange(
      m_grid.Data(), [this](int row) { return m_grid.DataRowOf(row); }, col, first, count, out);
}

}  // namespace vardex
