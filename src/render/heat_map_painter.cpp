/*
 * Lays out and paints a topic table as a grid of coloured squares with row names, column names and
 * a colour scale, on a caller's painter or into a PNG. HeatMapGeometry works out the grid from the
 * map and the picture area, and painting and finding the square under a point both go through it,
 * so the two agree as long as they get the same map and area. HeatMapColour and HeatMapValueText
 * serve the squares and the scale alike. Text is measured with Qt's font metrics, so a GUI
 * application object must exist before a size is computed or a picture drawn.
 */
#include "render/heat_map_painter.h"

#include <QFontMetricsF>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "render/offscreen_gui.h"
#include "render/picture_file.h"

namespace vardex {
namespace {

constexpr double kPadding = 10;
constexpr double kTitleHeight = 26;
constexpr double kScaleHeight = 62;
constexpr double kMaxRowLabel = 260;
const QColor kEmpty(236, 236, 236);

QFont PixelFont(double px, bool bold = false) {
  QFont f;
  f.setPixelSize(static_cast<int>(px));
  f.setBold(bold);
  return f;
}

// t is held to 0..1, so a value beyond the end of a scale takes the end colour instead of a colour
// outside the valid range.
QColor Mix(const QColor& a, const QColor& b, double t) {
  t = std::clamp(t, 0.0, 1.0);
  return QColor::fromRgbF(static_cast<float>(a.redF() + (b.redF() - a.redF()) * t),
                          static_cast<float>(a.greenF() + (b.greenF() - a.greenF()) * t),
                          static_cast<float>(a.blueF() + (b.blueF() - a.blueF()) * t));
}

const QColor kLow(247, 251, 255), kHigh(8, 48, 107);
const QColor kNegative(178, 24, 43), kNeutral(247, 247, 247), kPositive(33, 102, 172);

QString Number(double v, int decimals) { return QString::number(v, 'f', decimals); }

}  // namespace

// Widths are settled before heights: whether the column names stand upright depends on the width
// of a square, and their height then fixes the top of the grid.
HeatMapGeometry::HeatMapGeometry(const HeatMap& map, const QRectF& area)
    : m_area(area), m_rows(static_cast<int>(map.rows.size())), m_columns(static_cast<int>(map.columns.size())) {
  const QFontMetricsF fm(PixelFont(12));
  double widest = 40;
  for (const std::string& r : map.rows) widest = std::max(widest, fm.horizontalAdvance(QString::fromStdString(r)));
  // In an area 500 wide, a row name of 300 pixels gets min(310, 260, 200) = 200; PaintHeatMap
  // shortens the name to fit.
  m_labelWidth = std::min(widest + 10, std::min(kMaxRowLabel, 0.4 * area.width()));
  double gridWidth = area.width() - 2 * kPadding - m_labelWidth;
  double widestColumn = 0;
  for (const std::string& c : map.columns)
    widestColumn = std::max(widestColumn, fm.horizontalAdvance(QString::fromStdString(c)));
  const double cellWidth = m_columns > 0 ? gridWidth / m_columns : gridWidth;
  // Column names that do not fit across their square stand at an angle; the
  // last one reaches beyond the grid's right edge.
  m_rotated = widestColumn + 6 > cellWidth;
  // 0.71 is about the sine of 45 degrees: a name 100 pixels long rises 71 and gets 71 + 18 = 89.
  // PaintHeatMap divides by the same factor to get the length back, so the two must change
  // together.
  m_columnLabels = m_rotated ? std::min(widestColumn * 0.71 + 18, 0.3 * area.height()) : 20;
  // Room for the last slanted name is taken from the grid, at most 30% of it, so long names cannot
  // squeeze the squares away.
  if (m_rotated) gridWidth -= std::min(m_columnLabels, 0.3 * gridWidth);
  const double top = area.top() + kTitleHeight + m_columnLabels;
  const double bottom = area.bottom() - kScaleHeight;
  // A tiny area still gives a grid of one pixel each way, which keeps the divisions in CellAt away
  // from zero.
  m_grid = QRectF(area.left() + kPadding + m_labelWidth, top, std::max(gridWidth, 1.0), std::max(bottom - top, 1.0));
}

// An empty map gives a null rectangle. The indices are not checked otherwise: a row or column out
// of range gives a rectangle outside the grid.
QRectF HeatMapGeometry::Cell(int row, int column) const {
  if (m_rows <= 0 || m_columns <= 0) return {};
  const double w = m_grid.width() / m_columns, h = m_grid.height() / m_rows;
  return QRectF(m_grid.left() + column * w, m_grid.top() + row * h, w, h);
}

bool HeatMapGeometry::CellAt(const QPointF& p, int& row, int& column) const {
  if (m_rows <= 0 || m_columns <= 0 || !m_grid.contains(p)) return false;
  // QRectF::contains accepts the right and bottom edges, where the division gives one too many: at
  // x = 100 in a grid of 4 columns of 25 it is 4, which the clamp turns into column 3.
  column = std::clamp(static_cast<int>((p.x() - m_grid.left()) / (m_grid.width() / m_columns)), 0, m_columns - 1);
  row = std::clamp(static_cast<int>((p.y() - m_grid.top()) / (m_grid.height() / m_rows)), 0, m_rows - 1);
  return true;
}

// Diverging maps ignore minimum and maximum: the distance from 0 is the mixing part, so -0.5 lies
// halfway between kNeutral and kNegative, and values beyond -1 or 1 get the full colour.
QColor HeatMapColour(const HeatMap& map, double v) {
  if (std::isnan(v)) return kEmpty;
  if (map.diverging) return v < 0 ? Mix(kNeutral, kNegative, -v) : Mix(kNeutral, kPositive, v);
  const double span = map.maximum - map.minimum;
  // When all values are equal the span is 0, and the low colour is used instead of dividing by it.
  return Mix(kLow, kHigh, span > 0 ? (v - map.minimum) / span : 0);
}

// An empty text for NaN makes PaintHeatMap leave the square without a number. The diverging form
// is tested first and so wins over percent.
QString HeatMapValueText(const HeatMap& map, double v) {
  if (std::isnan(v)) return {};
  if (map.diverging) {
    if (std::fabs(v) < 0.005) return QStringLiteral("0.00");  // no "-0.00"
    return (v > 0 ? QStringLiteral("+") : QString()) + Number(v, 2);
  }
  // 0.37 becomes "37%"; without percent, 3.14159 becomes "3.14" and 12.4 becomes "12".
  if (map.percent) return Number(100 * v, 0) + QLatin1Char('%');
  return std::fabs(v) >= 10 ? Number(v, 0) : Number(v, 2);
}

// map.values must hold a row for each name in map.rows, with a value for each name in map.columns,
// since they are indexed unchecked. Later steps paint over earlier ones: squares, then the white
// lines between them, then the hover outline. The painter's state is restored on both ways out.
void PaintHeatMap(QPainter& p, const QRectF& area, const HeatMap& map, int hoverRow, int hoverColumn) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing, false);
  p.fillRect(area, Qt::white);
  const HeatMapGeometry g(map, area);
  const QFont labelFont = PixelFont(12), titleFont = PixelFont(15, true), cellFont = PixelFont(11);
  p.setPen(QColor(30, 30, 30));
  p.setFont(titleFont);
  p.drawText(QRectF(area.left() + kPadding, area.top() + 2, area.width() - 2 * kPadding, kTitleHeight - 2),
             Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(map.title));
  if (map.rows.empty() || map.columns.empty()) {
    p.setFont(labelFont);
    p.drawText(area, Qt::AlignCenter, QStringLiteral("Nothing to show: no document falls into a period or value."));
    p.restore();
    return;
  }
  // Row names.
  p.setFont(labelFont);
  const QFontMetricsF fm(labelFont);
  for (int r = 0; r < static_cast<int>(map.rows.size()); ++r) {
    const QRectF c = g.Cell(r, 0);
    const QRectF box(area.left() + kPadding, c.top(), g.RowLabelWidth() - 6, c.height());
    p.drawText(box, Qt::AlignRight | Qt::AlignVCenter,
               fm.elidedText(QString::fromStdString(map.rows[static_cast<size_t>(r)]), Qt::ElideRight, box.width()));
  }
  // Column names, upright or at an angle.
  for (int c = 0; c < static_cast<int>(map.columns.size()); ++c) {
    const QRectF cell = g.Cell(0, c);
    const QString name = QString::fromStdString(map.columns[static_cast<size_t>(c)]);
    if (!g.RotatedColumnLabels()) {
      p.drawText(QRectF(cell.left(), cell.top() - g.ColumnLabelHeight(), cell.width(), g.ColumnLabelHeight()),
                 Qt::AlignHCenter | Qt::AlignBottom, name);
    } else {
      // The inner save and restore confine the shift and the turn to this one name; without them
      // the next name would be placed in turned coordinates.
      p.save();
      p.translate(cell.center().x(), cell.top() - 4);
      p.rotate(-45);
      const double room = g.ColumnLabelHeight() / 0.71;
      p.drawText(QRectF(0, -8, room, 16), Qt::AlignLeft | Qt::AlignVCenter, fm.elidedText(name, Qt::ElideRight, room));
      p.restore();
    }
  }
  // The squares, with their numbers where they fit.
  p.setFont(cellFont);
  const QFontMetricsF cm(cellFont);
  for (int r = 0; r < static_cast<int>(map.rows.size()); ++r)
    for (int c = 0; c < static_cast<int>(map.columns.size()); ++c) {
      const QRectF cell = g.Cell(r, c);
      const double v = map.values[static_cast<size_t>(r)][static_cast<size_t>(c)];
      const QColor colour = HeatMapColour(map, v);
      p.fillRect(cell, colour);
      const QString text = HeatMapValueText(map, v);
      // A number is left out entirely when it does not fit, since a cut number would read as
      // another value.
      if (!text.isEmpty() && cm.horizontalAdvance(text) + 4 <= cell.width() && cm.height() <= cell.height()) {
        // White text on dark squares: kHigh has a lightness of (8 + 107) / 2 / 255, about 0.23,
        // while kLow is close to 1 and gets dark text.
        p.setPen(colour.lightnessF() < 0.55 ? Qt::white : QColor(30, 30, 30));
        p.drawText(cell, Qt::AlignCenter, text);
      }
    }
  p.setPen(QPen(Qt::white, 1));
  for (int c = 1; c < static_cast<int>(map.columns.size()); ++c)
    p.drawLine(QPointF(g.Cell(0, c).left(), g.Grid().top()), QPointF(g.Cell(0, c).left(), g.Grid().bottom()));
  for (int r = 1; r < static_cast<int>(map.rows.size()); ++r)
    p.drawLine(QPointF(g.Grid().left(), g.Cell(r, 0).top()), QPointF(g.Grid().right(), g.Cell(r, 0).top()));
  if (hoverRow >= 0 && hoverColumn >= 0 && hoverRow < static_cast<int>(map.rows.size()) &&
      hoverColumn < static_cast<int>(map.columns.size())) {
    p.setPen(QPen(QColor(255, 160, 0), 2));
    // The pen is 2 wide and centred on the rectangle's edge, so moving the edge in by 1 keeps the
    // outline inside its own square.
    p.drawRect(g.Cell(hoverRow, hoverColumn).adjusted(1, 1, -1, -1));
  }
  // The colour scale and what it means.
  const double sy = area.bottom() - kScaleHeight + 10;
  const QRectF bar(g.Grid().left(), sy, std::min(240.0, g.Grid().width()), 12);
  QLinearGradient grad(bar.topLeft(), bar.topRight());
  // The stops are sampled from HeatMapColour, so the bar shows the colours of the squares. With a
  // diverging map from -1 to 1, the stop at 0.5 is the value 0 and gets kNeutral.
  for (int i = 0; i <= 10; ++i) {
    const double t = i / 10.0;
    grad.setColorAt(t, HeatMapColour(map, map.minimum + t * (map.maximum - map.minimum)));
  }
  p.fillRect(bar, grad);
  p.setPen(QColor(120, 120, 120));
  p.drawRect(bar);
  p.setPen(QColor(30, 30, 30));
  p.setFont(labelFont);
  p.drawText(QRectF(bar.left() - 60, bar.bottom() + 1, 120, 16), Qt::AlignHCenter | Qt::AlignTop,
             HeatMapValueText(map, map.minimum));
  p.drawText(QRectF(bar.right() - 60, bar.bottom() + 1, 120, 16), Qt::AlignHCenter | Qt::AlignTop,
             HeatMapValueText(map, map.maximum));
  QString legend = QString::fromStdString(map.legend);
  if (map.hiddenColumns > 0) legend += QStringLiteral("; %1 smaller values not shown").arg(map.hiddenColumns);
  // Beside the scale when there is room, else below its numbers.
  const double beside = area.right() - kPadding - bar.right() - 16;
  const QRectF legendBox = fm.horizontalAdvance(legend) <= beside
                               ? QRectF(bar.right() + 16, sy - 3, beside, 18)
                               : QRectF(area.left() + kPadding, bar.bottom() + 18, area.width() - 2 * kPadding, 18);
  p.drawText(legendBox, Qt::AlignLeft | Qt::AlignVCenter, fm.elidedText(legend, Qt::ElideRight, legendBox.width()));
  p.restore();
}

// Allows 44 pixels a column and 24 a row before the limits apply. With row names 100 wide, 12
// columns give 20 + 110 + 528 = 658 pixels, while 10 columns give 570 and are raised to 640.
void HeatMapPictureSize(const HeatMap& map, int& width, int& height) {
  const QFontMetricsF fm(PixelFont(12));
  double label = 40;
  for (const std::string& r : map.rows) label = std::max(label, fm.horizontalAdvance(QString::fromStdString(r)));
  label = std::min(label + 10, kMaxRowLabel);
  width =
      std::clamp(static_cast<int>(2 * kPadding + label + 44.0 * static_cast<double>(map.columns.size())), 640, 4000);
  height = std::clamp(static_cast<int>(kTitleHeight + 90 + kScaleHeight + 24.0 * static_cast<double>(map.rows.size())),
                      360, 3000);
}

bool SaveHeatMapPng(const std::string& file, const HeatMap& map, int width, int height, std::string& error) {
  QImage image(QSize(width, height), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  {
    // The block destroys the painter before the image is encoded, so that all drawing has ended by
    // then.
    QPainter p(&image);
    PaintHeatMap(p, QRectF(0, 0, width, height), map);
  }
  return SavePngAtomically(image, file, error);
}

void InstallHeatMapPictureWriter() {
  SetHeatMapPictureWriter([](const HeatMap& map, const std::string& file, int width, int height, std::string& error) {
    if (!EnsureGuiApplication()) {
      error = "Heat-map pictures need a graphical Qt application.";
      return false;
    }
    // One side that is not positive is enough to replace both with the computed size.
    if (width <= 0 || height <= 0) HeatMapPictureSize(map, width, height);
    return SaveHeatMapPng(file, map, width, height, error);
  });
}

}  // namespace vardex
