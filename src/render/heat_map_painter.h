// The heat map of a topic table (results/crosstab_heat_map.h): a row per
// topic, a column per period or field value, each square coloured by its
// value (white to blue for masses and shares; red, white and blue for
// polarities), its number written in it when it fits, a colour scale below.
// Painted with QPainter only, so the window "Topics by period and field" and
// vardex-cli (offscreen, into a PNG) draw the same picture.
#pragma once
#include <QColor>
#include <QRectF>
#include <QString>
#include <string>

#include "results/crosstab_heat_map.h"

class QPainter;

namespace vardex {

// Where the squares lie inside a picture of the given size.
class HeatMapGeometry {
public:
  HeatMapGeometry(const HeatMap& map, const QRectF& area);
  QRectF Grid() const { return m_grid; }
  QRectF Cell(int row, int column) const;
  // The square at a point: false when the point is on none.
  bool CellAt(const QPointF& p, int& row, int& column) const;
  double RowLabelWidth() const { return m_labelWidth; }
  double ColumnLabelHeight() const { return m_columnLabels; }
  bool RotatedColumnLabels() const { return m_rotated; }

private:
  QRectF m_area, m_grid;
  int m_rows = 0, m_columns = 0;
  double m_labelWidth = 0, m_columnLabels = 0;
  bool m_rotated = false;
};

// The colour of a value (NaN: the colour of an empty square).
QColor HeatMapColour(const HeatMap& map, double value);
// The number written in a square (a share as a percentage).
QString HeatMapValueText(const HeatMap& map, double value);

// hoverRow / hoverColumn: the square drawn outlined (-1: none).
void PaintHeatMap(QPainter& p, const QRectF& area, const HeatMap& map, int hoverRow = -1, int hoverColumn = -1);

// A picture size that gives every square room: about 40 x 22 pixels a
// square, within 640 x 360 and 4000 x 3000.
void HeatMapPictureSize(const HeatMap& map, int& width, int& height);

// Renders into a PNG written under a temporary name and renamed.
bool SaveHeatMapPng(const std::string& file, const HeatMap& map, int width, int height, std::string& error);

// Makes this painter the heat-map painter of the core
// (SetHeatMapPictureWriter); it runs Qt offscreen when the process has no
// GUI application.
void InstallHeatMapPictureWriter();

}  // namespace vardex
