/*
 * Replaces the stored words of a result grid by their shown forms as cells are read, leaving the
 * inner grid unchanged; without any forms, cells pass through as they are.
 */
#include "results/shown_words_grid.h"

#include "results/sorted_cell.h"

namespace vardex {

std::string ShowSortedCellWord(const TWordForms& forms, std::string_view cell) {
  if (forms.Empty()) return std::string(cell);
  const SortedCell sc = SplitSortedCell(cell);
  if (sc.label.empty()) return std::string(cell);
  std::string out = forms.Shown(sc.label);
  // The label ends where the colon begins, so this carries over the colon, the probability and any
  // scores unchanged.
  out.append(cell.substr(sc.label.size()));
  return out;
}

std::string ShowWordsCell(const TWordForms& forms, ShownWordsKind kind, int col, std::string text, int wordCol) {
  if (forms.Empty()) return text;
  if (kind == ShownWordsKind::SortedCells) return ShowSortedCellWord(forms, text);
  return col == wordCol ? forms.Shown(text) : text;
}

std::string TShownWordsGrid::GetDataVisible(int col, int row) const {
  return ShowWordsCell(m_forms, m_kind, col, m_inner.GetDataVisible(col, row), m_wordCol);
}

void TShownWordsGrid::GetDataVisibleRange(int col, int first, int count, std::vector<std::string>& out) const {
  m_inner.GetDataVisibleRange(col, first, count, out);
  // Skips the loop when no cell of this column could change.
  if (m_forms.Empty() || (m_kind == Kind::WordColumn && col != m_wordCol)) return;
  for (auto& t : out) t = ShowWordsCell(m_forms, m_kind, col, std::move(t), m_wordCol);
}

}  // namespace vardex
