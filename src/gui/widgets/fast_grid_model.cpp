/*
 * Answers the view's questions straight from the grid's own fields: the model holds only a pointer
 * to the grid and no copy of cells, colours or captions. Cell texts, and header texts that have no
 * caption of their own, are converted from CP1251 on each request. Because nothing is cached here,
 * the view learns of a change only through Reset, HeaderChanged or ColumnChanged.
 */
#include "gui/widgets/fast_grid_model.h"

#include "gui/widgets/fast_grid.h"
#include "platform/codepage.h"

namespace vardex {

static QString FromCp1251(const std::string& s) { return QString::fromStdString(Cp1251ToUtf8(s)); }

TFastGridModel::TFastGridModel(TFastGrid* grid) : QAbstractTableModel(grid), m_grid(grid) {}

int TFastGridModel::rowCount(const QModelIndex& parent) const {
  // The table is flat: a valid parent is a cell, and cells have no children.
  if (parent.isValid()) return 0;
  // With data present, row numbers count the visible rows; without it, fRowCount blank rows are
  // shown.
  return m_grid->m_DataPresent ? static_cast<int>(m_grid->m_RowsVisible.size()) : m_grid->fRowCount;
}

int TFastGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_grid->fColCount; }

QVariant TFastGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const int c = index.column();
  switch (role) {
    case Qt::DisplayRole:
      return m_grid->m_DataPresent ? FromCp1251(m_grid->GetShownVisible(c, index.row())) : QString();
    case Qt::ForegroundRole:
      // The flags may cover fewer columns than the grid has, so the size is tested first;
      // fColumnsColors must reach every flagged column.
      if (c < static_cast<int>(m_grid->fHasColumnsColors.size()) && m_grid->fHasColumnsColors[static_cast<size_t>(c)])
        return m_grid->fColumnsColors[static_cast<size_t>(c)].FontColor;
      return {};
    case Qt::BackgroundRole:
      if (c < static_cast<int>(m_grid->fHasColumnsColors.size()) && m_grid->fHasColumnsColors[static_cast<size_t>(c)])
        return m_grid->fColumnsColors[static_cast<size_t>(c)].BackColor;
      return m_grid->fColors.DataCells;
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(Qt::Alignment(m_grid->fAlignments.Data | Qt::AlignVCenter));
    default:
      return {};
  }
}

QVariant TFastGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal) {
    if (role == Qt::DisplayRole) {
      const QString caption = m_grid->HeaderCaption(section);
      return caption.isEmpty() ? FromCp1251(m_grid->GetHeaderText(section)) : caption;
    }
    if (role == Qt::TextAlignmentRole)
      return QVariant::fromValue(Qt::Alignment(m_grid->fAlignments.HeaderText | Qt::AlignVCenter));
    if (role == Qt::BackgroundRole && m_grid->fColors.FixedCells.isValid()) return m_grid->fColors.FixedCells;
    return {};
  }
  // Sections count from 0: with fStartNumber 1, section 2 shows 3.
  if (role == Qt::DisplayRole) return m_grid->fNumbered ? QString::number(section + m_grid->fStartNumber) : QString();
  if (role == Qt::TextAlignmentRole)
    return QVariant::fromValue(Qt::Alignment(m_grid->fAlignments.FixedColText | Qt::AlignVCenter));
  if (role == Qt::BackgroundRole && m_grid->fColors.FixedCells.isValid()) return m_grid->fColors.FixedCells;
  return {};
}

Qt::ItemFlags TFastGridModel::flags(const QModelIndex& index) const {
  return index.isValid() ? (Qt::ItemIsEnabled | Qt::ItemIsSelectable) : Qt::NoItemFlags;
}

void TFastGridModel::Reset() {
  beginResetModel();
  endResetModel();
}

void TFastGridModel::HeaderChanged(int first, int last) { emit headerDataChanged(Qt::Horizontal, first, last); }

void TFastGridModel::ColumnChanged(int col) {
  // Without rows the last index would have row -1 and be invalid, so nothing is emitted.
  const int rows = rowCount();
  if (rows > 0) emit dataChanged(index(0, col), index(rows - 1, col));
}

}  // namespace vardex
