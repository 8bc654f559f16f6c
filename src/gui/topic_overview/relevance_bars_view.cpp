/*
 * Paints the relevance bars of one topic and tracks the row under the mouse. Painting and hit
 * testing use the same widget rectangle and data, so the row found belongs to the picture shown.
 * New data or a leaving mouse resets the hovered row to -1, and mouse moves ask for a repaint just
 * when the row changes.
 */
#include "gui/topic_overview/relevance_bars_view.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <cmath>

namespace vardex {

TRelevanceBarsView::TRelevanceBarsView(QWidget* parent) : QWidget(parent) {
  // Without tracking, Qt sends move events only while a button is held, and hovering would do
  // nothing.
  setMouseTracking(true);
  setMinimumSize(260, 300);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void TRelevanceBarsView::SetData(RelevanceBarsData data) {
  m_data = std::move(data);
  m_hovered = -1;
  update();
}

int TRelevanceBarsView::RowAt(const QPoint& p) const { return RelevanceBarAt(QRectF(rect()), m_data, p); }

QString TRelevanceBarsView::RowToolTip(int row) const {
  if (row < 0 || row >= m_data.size()) return {};
  const size_t i = static_cast<size_t>(row);
  // A word with p(w) of 0 gets lift 0 instead of a division by zero; 0.02 in the topic against
  // 0.005 overall gives 4.
  const double lift = m_data.pw[i] > 0 ? m_data.pwk[i] / m_data.pw[i] : 0;
  // Each arg call fills the lowest marker left, so the score name, passed last, lands in %6 on the
  // second line.
  return QStringLiteral("%1\n%6: %2\np(w | topic): %3\np(w): %4\nlift p(w | topic) / p(w): %5")
      .arg(m_data.words[i])
      .arg(m_data.relevance[i], 0, 'g', 4)
      .arg(m_data.pwk[i], 0, 'g', 4)
      .arg(m_data.pw[i], 0, 'g', 4)
      .arg(lift, 0, 'g', 4)
      .arg(m_data.scoreName);
}

void TRelevanceBarsView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  PaintRelevanceBars(p, QRectF(rect()), m_data, m_hovered);
}

void TRelevanceBarsView::mouseMoveEvent(QMouseEvent* e) {
  const int row = RowAt(e->position().toPoint());
  if (row != m_hovered) {
    m_hovered = row;
    update();
  }
  QWidget::mouseMoveEvent(e);
}

void TRelevanceBarsView::leaveEvent(QEvent* e) {
  if (m_hovered >= 0) {
    m_hovered = -1;
    update();
  }
  QWidget::leaveEvent(e);
}

bool TRelevanceBarsView::event(QEvent* e) {
  if (e->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(e);
    const int row = RowAt(help->pos());
    if (row >= 0)
      QToolTip::showText(help->globalPos(), RowToolTip(row), this);
    else
      QToolTip::hideText();
    return true;
  }
  return QWidget::event(e);
}

}  // namespace vardex
