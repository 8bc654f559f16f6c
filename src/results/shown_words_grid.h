// A result grid whose words are shown as people read them: the labels of a
// sorted Phi (cells "word:probability...") or the word column of a raw Phi
// replaced by the words' shown forms (corpus/word_forms.h), everything else
// as the grid holds it. The exports of word results write through it; the
// files themselves keep the stored words, the words' identity.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "corpus/word_forms.h"
#include "results/result_grid.h"

namespace vardex {

// A sorted result cell with its label shown as its form.
std::string ShowSortedCellWord(const TWordForms& forms, std::string_view cell);

enum class ShownWordsKind {
  SortedCells,  // every cell is "word:probability..."
  WordColumn,   // column wordCol holds the words (raw Phi: column 0)
};
// The text of a cell of a grid of that kind as people read it.
std::string ShowWordsCell(const TWordForms& forms, ShownWordsKind kind, int col, std::string text, int wordCol = 0);

class TShownWordsGrid final : public IResultGrid {
public:
  using Kind = ShownWordsKind;
  // Both are used, not owned, for the grid's lifetime.
  TShownWordsGrid(const IResultGrid& inner, const TWordForms& forms, Kind kind, int wordCol = 0)
      : m_inner(inner), m_forms(forms), m_kind(kind), m_wordCol(wordCol) {}

  int ColCount() const override { return m_inner.ColCount(); }
  int VisibleRowCount() const override { return m_inner.VisibleRowCount(); }
  std::string HeaderText(int col) const override { return m_inner.HeaderText(col); }
  std::string GetDataVisible(int col, int row) const override;
  void GetDataVisibleRange(int col, int first, int count, std::vector<std::string>& out) const override;

private:
  const IResultGrid& m_inner;
  const TWordForms& m_forms;
  Kind m_kind;
  int m_wordCol;
};

}  // namespace vardex
