#include "results/shown_words_grid.h"

#include "results/sorted_cell.h"

namespace vardex {

std::string ShowSortedCellWord(const TWordForms& forms, std::string_view cell) {
  if (forms.Empty()) return std::string(cell);
  const SortedCell sc = SplitSortedCell(cell);
  if (sc.label.empty()) return std::string(cell);
  std::string out = forms.Shown(sc.label);
  out.append(cell.substr(sc.label.size()));
  return out;
}

std::string TShownWordsGrid::Show(int col, std::string text) const {
  if (m_forms.Empty()) return text;
  if (m_kind == Kind::SortedCells) return ShowSortedCellWord(m_forms, text);
  return col == m_wordCol ? m_forms.Shown(text) : text;
}

std::string TShownWordsGrid::GetDataVisible(int col, int row) const {
  return Show(col, m_inner.GetDataVisible(col, row));
}

void TShownWordsGrid::GetDataVisibleRange(int col, int first, int count, std::vector<std::string>& out) const {
  m_inner.GetDataVisibleRange(col, first, count, out);
  if (m_forms.Empty() || (m_kind == Kind::WordColumn && col != m_wordCol)) return;
  for (auto& t : out) t = Show(col, std::move(t));
}

}  // namespace vardex
