/*
 * Paints the topic map and turns mouse positions into topic numbers. Painting and hit testing work
 * from the same data and widget rectangle, and the geometry is rebuilt per query, so it follows a
 * resize without a cache to refresh. Hovering is handled here, while a click is just reported
 * through TopicClicked; the owner answers with SetSelected.
 */
#include "gui/topic_overview/topic_map_view.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <cmath>

namespace vardex {

TTopicMapView::TTopicMapView(QWidget* parent) : QWidget(parent) {
  setMouseTracking(true);
  setMinimumSize(240, 200);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void TTopicMapView::SetData(TopicMapData data) {
  m_data = std::move(data);
  // The selection outlives new data as long as its index still exists; an index past the end would
  // point at no topic.
  if (m_selected >= m_data.size()) m_selected = -1;
  m_hovered = -1;
  update();
}

void TTopicMapView::SetSelected(int k) {
  // Any index outside the data, not just -1, clears the selection.
  m_selected = k >= 0 && k < m_data.size() ? k : -1;
  update();
}

int TTopicMapView::TopicAt(const QPoint& p) const { return TopicMapGeometry(m_data, QRectF(rect())).TopicAt(p); }

QPoint TTopicMapView::CenterOf(int k) const {
  if (k < 0 || k >= m_data.size()) return {};
  return TopicMapGeometry(m_data, QRectF(rect())).Center(k).toPoint();
}

void TTopicMapView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  PaintTopicMap(p, QRectF(rect()), m_data, m_selected, m_hovered);
}

void TTopicMapView::mouseMoveEvent(QMouseEvent* e) {
  const int k = TopicAt(e->position().toPoint());
  if (k != m_hovered) {
    m_hovered = k;
    setCursor(k >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
  }
  QWidget::mouseMoveEvent(e);
}

void TTopicMapView::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) {
    const int k = TopicAt(e->position().toPoint());
    // A click beside the circles leaves the selection as it is.
    if (k >= 0) emit TopicClicked(k);
  }
  QWidget::mousePressEvent(e);
}

void TTopicMapView::leaveEvent(QEvent* e) {
  if (m_hovered >= 0) {
    m_hovered = -1;
    update();
  }
  QWidget::leaveEvent(e);
}

bool TTopicMapView::event(QEvent* e) {
  if (e->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(e);
    const int k = TopicAt(help->pos());
    // ToolTipText stays empty until the owner sets it, and calling an empty std::function throws.
    if (k >= 0 && ToolTipText)
      QToolTip::showText(help->globalPos(), ToolTipText(k), this);
    else
      QToolTip::hideText();
    return true;
  }
  return QWidget::event(e);
}

}  // namespace vardex
