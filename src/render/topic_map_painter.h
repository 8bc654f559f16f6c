// The topic map: every topic a circle placed at its MDS coordinates, its
// area proportional to its share of the tokens, with its number and label.
// Painted with QPainter only, so the overview window and vardex-cli (which
// renders offscreen into a PNG) draw the same picture.
#pragma once
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QString>
#include <string>
#include <vector>

#include "analysis/topic_overview.h"

class QPainter;

namespace vardex {

struct TopicMapData {
  std::vector<double> x, y;                           // map coordinates
  std::vector<double> shares;                         // token shares
  std::vector<QString> labels;                        // topic labels (empty: none)
  QString title;                                      // drawn above the map (may be empty)
  TopicMapLayout layout = TopicMapLayout::Classical;  // named below the map
  int size() const { return static_cast<int>(x.size()); }
};
TopicMapData MakeTopicMapData(const TopicModel& m, const TopicOverview& o, const std::vector<std::string>& labels);

// Where the circles lie inside a picture of the given size.
class TopicMapGeometry {
public:
  TopicMapGeometry(const TopicMapData& data, const QRectF& area);
  QRectF PlotRect() const { return m_plot; }
  QPointF Center(int k) const { return m_centers[static_cast<size_t>(k)]; }
  double Radius(int k) const { return m_radii[static_cast<size_t>(k)]; }
  QPointF Origin() const { return m_origin; }
  // The topic whose circle holds the point (the smallest one where circles
  // overlap, as it is drawn on top); -1 when none.
  int TopicAt(const QPointF& p) const;
  // Topics from the largest circle to the smallest: the order of painting.
  const std::vector<int>& PaintOrder() const { return m_order; }

private:
  QRectF m_plot;
  QPointF m_origin;
  std::vector<QPointF> m_centers;
  std::vector<double> m_radii;
  std::vector<int> m_order;
};

// selected: the topic drawn highlighted (-1 none); hovered: outlined.
void PaintTopicMap(QPainter& p, const QRectF& area, const TopicMapData& data, int selected = -1, int hovered = -1);

// Renders the map into a PNG of the given size, written under a temporary
// name and renamed. False, with the reason in error, when it cannot be
// written.
bool SaveTopicMapPng(const std::string& file, const TopicMapData& data, QSize size, int selected, std::string& error);

// Makes this painter the map painter of the overview files
// (analysis/topic_overview_files.h), titled "Topic map: K topics"; it runs Qt
// offscreen when the program has no application object.
void InstallTopicMapPictureWriter();

}  // namespace vardex
