// The relevance bars of the selected topic in the topic overview window as a
// widget (hover shows a word's figures). It paints with the painter of
// src/render, so what the window shows is what its PNG export and vardex-cli
// write.
#pragma once
#include <QWidget>

#include "render/relevance_bars_painter.h"

namespace vardex {

class TRelevanceBarsView : public QWidget {
  Q_OBJECT
public:
  explicit TRelevanceBarsView(QWidget* parent = nullptr);
  void SetData(RelevanceBarsData data);
  const RelevanceBarsData& Data() const { return m_data; }
  int RowAt(const QPoint& p) const;
  // The hover text of a word row.
  QString RowToolTip(int row) const;

protected:
  void paintEvent(QPaintEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void leaveEvent(QEvent* e) override;
  bool event(QEvent* e) override;
  QSize sizeHint() const override { return {460, 640}; }

private:
  RelevanceBarsData m_data;
  int m_hovered = -1;
};

}  // namespace vardex
