// The two pictures of the topic overview window as widgets: the topic map
// (hover shows a topic's top words, a click selects it) and the relevance
// bars of the selected topic (hover shows a word's figures). Both paint with
// the painters of src/render, so what the window shows is what its PNG
// exports and vardex-cli write.
#pragma once
#include <QWidget>
#include <functional>

#include "render/relevance_bars_painter.h"
#include "render/topic_map_painter.h"

namespace vardex {

class TTopicMapView : public QWidget {
  Q_OBJECT
public:
  explicit TTopicMapView(QWidget* parent = nullptr);
  void SetData(TopicMapData data);
  const TopicMapData& Data() const { return m_data; }
  void SetSelected(int k);
  int Selected() const { return m_selected; }
  int Hovered() const { return m_hovered; }
  // The topic under a point of the widget (-1 none).
  int TopicAt(const QPoint& p) const;
  // Centre of a topic's circle in widget coordinates (for tests and tools).
  QPoint CenterOf(int k) const;
  // The hover text of a topic (set by the window: it knows the words).
  std::function<QString(int k)> ToolTipText;

signals:
  void TopicClicked(int k);

protected:
  void paintEvent(QPaintEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void leaveEvent(QEvent* e) override;
  bool event(QEvent* e) override;
  QSize sizeHint() const override { return {520, 420}; }

private:
  TopicMapData m_data;
  int m_selected = -1, m_hovered = -1;
};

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
