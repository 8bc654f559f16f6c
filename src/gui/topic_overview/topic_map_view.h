// The topic map of the topic overview window as a widget: circles placed by
// the distances of the topics (hover shows a topic's top words, a click
// selects it). It paints with the painter of src/render, so what the window
// shows is what its PNG export and vardex-cli write.
#pragma once
#include <QWidget>
#include <functional>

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

}  // namespace vardex
