/*
 * Shows a heat map and follows the mouse over it. Painting, hit testing and CenterOf all derive
 * the geometry from the current widget rectangle, so they agree after a resize without any stored
 * layout. The hovered square is kept as a row and column, both -1 when there is none.
 */
#include "gui/result_windows/heat_map_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <cmath>

namespace vardex {

THeatMapView::THeatMapView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("HeatMapView"));
  setMouseTracking(true);
  setMinimumSize(320, 200);
}

void THeatMapView::SetMap(HeatMap map) {
  m_map = std::move(map);
  // The old indices may not exist in the new map.
  m_hoverRow = m_hoverColumn = -1;
  update();
}

QString THeatMapView::SquareText(const QPoint& p) const {
  int row = -1, column = -1;
  if (!HeatMapGeometry(m_map, QRectF(rect())).CellAt(p, row, column)) return {};
  const double v = m_map.values[static_cast<size_t>(row)][static_cast<size_t>(column)];
  // NaN marks a square without documents, which is different from a value of zero.
  const QString value = std::isnan(v) ? QStringLiteral("no documents") : HeatMapValueText(m_map, v);
  return QString::fromStdString(m_map.rows[static_cast<size_t>(row)]) + QStringLiteral(", ") +
         QString::fromStdString(m_map.columns[static_cast<size_t>(column)]) + QStringLiteral(": ") + value;
}

QPoint THeatMapView::CenterOf(int row, int column) const {
  return HeatMapGeometry(m_map, QRectF(rect())).Cell(row, column).center().toPoint();
}

void THeatMapView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  PaintHeatMap(p, QRectF(rect()), m_map, m_hoverRow, m_hoverColumn);
}

void THeatMapView::mouseMoveEvent(QMouseEvent* e) {
  int row = -1, column = -1;
  if (!HeatMapGeometry(m_map, QRectF(rect())).CellAt(e->position(), row, column)) row = column = -1;
  // A repaint is asked for only when the mouse enters another square, not on each move within one.
  if (row != m_hoverRow || column != m_hoverColumn) {
    m_hoverRow = row;
    m_hoverColumn = column;
    update();
  }
  const QString tip = SquareText(e->position().toPoint());
  if (tip.isEmpty())
    QToolTip::hideText();
  else
    QToolTip::showText(e->globalPosition().toPoint(), tip, this);
}

void THeatMapView::leaveEvent(QEvent* e) {
  m_hoverRow = m_hoverColumn = -1;
  update();
  QWidget::leaveEvent(e);
}

}  // namespace vardex
