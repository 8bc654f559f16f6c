#pragma once
#include <QAbstractTableModel>

namespace vardex {

class TFastGrid;

// The model behind a TFastGrid: rows are the visible rows, columns the data
// columns of the bound file.
class TFastGridModel : public QAbstractTableModel {
  Q_OBJECT
public:
  explicit TFastGridModel(TFastGrid* grid);
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  void Reset();
  void HeaderChanged(int first, int last);
  void ColumnChanged(int col);

private:
  friend class TFastGrid;
  TFastGrid* m_grid;
};

}  // namespace vardex
