// The heat map of the window "Topics by period and field" as a widget: it
// paints with the painter of src/render, so what the window shows is what
// "Save picture..." and vardex-cli write; hovering a square tells its topic,
// column and value.
#pragma once
#include <QWidget>

#include "render/heat_map_painter.h"

namespace vardex {

class THeatMapView : public QWidget {
  Q_OBJECT
public:
  explicit THeatMapView(QWidget* parent = nullptr);
  void SetMap(HeatMap map);
  const HeatMap& Map() const { return m_map; }
  // The text of a square ("Topic 2, 2024-03: 12%"); empty outside the squares.
  QString SquareText(const QPoint& p) const;
  // The centre of a square in widget coordinates (for tests and tools).
  QPoint CenterOf(int row, int column) const;

protected:
  void paintEvent(QPaintEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void leaveEvent(QEvent* e) override;
  QSize sizeHint() const override { return {760, 420}; }

private:
  HeatMap m_map;
  int m_hoverRow = -1, m_hoverColumn = -1;
};

}  // namespace vardex
