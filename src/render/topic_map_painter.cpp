/*
 * Draws topics as circles on a plane, placed by their map coordinates and sized by their share, on
 * a caller's painter or into a PNG. MakeTopicMapData gathers the numbers from the model and its
 * overview, TopicMapGeometry scales them to the picture, and PaintTopicMap draws from that
 * geometry. TopicAt finds a topic in the same centres and radii, so it matches the picture when
 * the geometry is built from the same data, title included, and the same area.
 */
#include "render/topic_map_painter.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <numeric>

#include "analysis/topic_overview_files.h"
#include "render/offscreen_gui.h"
#include "render/picture_file.h"

namespace vardex {
namespace {

constexpr double kTitleHeight = 26;
constexpr double kFootHeight = 20;
constexpr double kPadding = 8;
// The circles together cover this part of the plot (before overlaps).
constexpr double kCoveredPart = 0.2;
// The fills are partly transparent, so circles that overlap stay visible through each other.
const QColor kFill(31, 119, 180, 80), kLine(31, 119, 180);
const QColor kSelectedFill(214, 39, 40, 150), kSelectedLine(160, 20, 20);

QFont PixelFont(const QFont& base, double px, bool bold = false) {
  QFont f(base);
  f.setPixelSize(static_cast<int>(px));
  f.setBold(bold);
  return f;
}

}  // namespace

// There is one label for each topic: missing ones stay empty and surplus ones are dropped. The
// title is left empty for the caller to set.
TopicMapData MakeTopicMapData(const TopicModel& m, const TopicOverview& o, const std::vector<std::string>& labels) {
  TopicMapData d;
  d.x = o.x;
  d.y = o.y;
  d.shares = m.shares;
  d.layout = o.layout;
  d.labels.resize(static_cast<size_t>(m.K));
  for (int k = 0; k < m.K && static_cast<size_t>(k) < labels.size(); ++k)
    d.labels[static_cast<size_t>(k)] = QString::fromStdString(labels[static_cast<size_t>(k)]);
  return d;
}

// data.x and data.y must hold a coordinate for each topic, since both are indexed up to
// data.size(); shares may be shorter, and a missing or negative one counts as 0. A title moves the
// plot down, so set it before building the geometry.
TopicMapGeometry::TopicMapGeometry(const TopicMapData& data, const QRectF& area) {
  const double top = area.top() + (data.title.isEmpty() ? 0 : kTitleHeight);
  m_plot = QRectF(area.left() + kPadding, top + kPadding, area.width() - 2 * kPadding,
                  area.bottom() - kFootHeight - kPadding - (top + kPadding));
  if (m_plot.width() < 1) m_plot.setWidth(1);
  if (m_plot.height() < 1) m_plot.setHeight(1);
  const int n = data.size();
  m_centers.assign(static_cast<size_t>(n), m_plot.center());
  m_radii.assign(static_cast<size_t>(n), 0.0);
  m_origin = m_plot.center();
  // Without topics the plot and the origin are already usable, and the search for the smallest and
  // largest coordinate below would have nothing to point at.
  if (n == 0) return;

  const double side = std::min(m_plot.width(), m_plot.height());
  const double area0 = kCoveredPart * m_plot.width() * m_plot.height();
  double rmax = 0;
  for (int k = 0; k < n; ++k) {
    const double s =
        k < static_cast<int>(data.shares.size()) ? std::max(0.0, data.shares[static_cast<size_t>(k)]) : 0.0;
    // The area, not the radius, is proportional to the share. In a plot of 800 x 600, area0 is
    // 96000, so a share of 0.1 gets sqrt(9600 / pi), about 55 pixels. The cap of a quarter of the
    // shorter side, here 150, stops one dominant topic from filling the plot.
    const double r = std::min(std::sqrt(s * area0 / M_PI), 0.25 * side);
    // A topic with hardly any share still gets 3 pixels, so it can be seen and pointed at.
    m_radii[static_cast<size_t>(k)] = std::max(r, 3.0);
    rmax = std::max(rmax, m_radii[static_cast<size_t>(k)]);
  }
  // The points fill the plot less a border of the largest radius, with one
  // scale on both axes (distances on the map are comparable in every direction).
  const QRectF inner = m_plot.adjusted(rmax + 2, rmax + 2, -rmax - 2, -rmax - 2);
  const auto [xmin, xmax] = std::minmax_element(data.x.begin(), data.x.end());
  const auto [ymin, ymax] = std::minmax_element(data.y.begin(), data.y.end());
  const double xr = *xmax - *xmin, yr = *ymax - *ymin;
  double scale = 0;
  if (xr > 0 || yr > 0) {
    // An axis without spread gets a huge scale, so the other axis decides. With 600 x 400 pixels
    // for ranges of 2 and 1, the scales are 300 and 400, and 300 is taken so that both fit. If
    // neither axis has spread, scale stays 0 and all topics land in the centre.
    const double sx = xr > 0 ? std::max(0.0, inner.width()) / xr : 1e300;
    const double sy = yr > 0 ? std::max(0.0, inner.height()) / yr : 1e300;
    scale = std::min(sx, sy);
  }
  // The middle of the coordinate range, not the origin, goes to the centre of the plot, so the
  // origin may lie off centre or even outside.
  const double cx = 0.5 * (*xmin + *xmax), cy = 0.5 * (*ymin + *ymax);
  auto map = [&](double x, double y) {
    // y grows upwards on the map.
    return QPointF(m_plot.center().x() + (x - cx) * scale, m_plot.center().y() - (y - cy) * scale);
  };
  for (int k = 0; k < n; ++k)
    m_centers[static_cast<size_t>(k)] = map(data.x[static_cast<size_t>(k)], data.y[static_cast<size_t>(k)]);
  m_origin = map(0, 0);
  m_order.resize(static_cast<size_t>(n));
  std::iota(m_order.begin(), m_order.end(), 0);
  // Largest first, so that small circles come later and are not buried under big ones. The stable
  // sort keeps topics of equal radius in number order, which makes the picture repeatable.
  std::stable_sort(m_order.begin(), m_order.end(),
                   [&](int a, int b) { return m_radii[static_cast<size_t>(a)] > m_radii[static_cast<size_t>(b)]; });
}

// Walks the order backwards, from the smallest circle to the largest, so where circles overlap the
// one drawn on top is found. The rim counts as inside; -1 means no circle was hit.
int TopicMapGeometry::TopicAt(const QPointF& p) const {
  for (auto it = m_order.rbegin(); it != m_order.rend(); ++it) {
    const QPointF d = p - m_centers[static_cast<size_t>(*it)];
    const double r = m_radii[static_cast<size_t>(*it)];
    if (d.x() * d.x() + d.y() * d.y() <= r * r) return *it;
  }
  return -1;
}

// selected and hovered are topic indices from 0, with -1 for none; the numbers drawn are one
// higher. Circles and texts are painted in two passes over the same order.
void PaintTopicMap(QPainter& p, const QRectF& area, const TopicMapData& data, int selected, int hovered) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.fillRect(area, Qt::white);
  const QFont base = p.font();
  const TopicMapGeometry g(data, area);

  if (!data.title.isEmpty()) {
    p.setFont(PixelFont(base, 14, true));
    p.setPen(Qt::black);
    p.drawText(QRectF(area.left() + kPadding, area.top(), area.width() - 2 * kPadding, kTitleHeight),
               Qt::AlignLeft | Qt::AlignVCenter, data.title);
  }
  const QRectF plot = g.PlotRect();
  p.setPen(QPen(QColor(200, 200, 200), 1));
  p.setBrush(Qt::NoBrush);
  p.drawRect(plot);
  // Axes through the origin of the MDS coordinates.
  p.setPen(QPen(QColor(210, 210, 210), 1, Qt::DashLine));
  const QPointF o = g.Origin();
  // The origin can fall outside the plot, and a line through it would then cross the title or the
  // foot.
  if (o.y() >= plot.top() && o.y() <= plot.bottom())
    p.drawLine(QPointF(plot.left(), o.y()), QPointF(plot.right(), o.y()));
  if (o.x() >= plot.left() && o.x() <= plot.right())
    p.drawLine(QPointF(o.x(), plot.top()), QPointF(o.x(), plot.bottom()));
  p.setFont(PixelFont(base, 11));
  p.setPen(QColor(150, 150, 150));
  // Classical MDS axes are principal coordinates; a metric placement has no such meaning.
  const bool principal = data.layout == TopicMapLayout::Classical;
  p.drawText(QRectF(plot.right() - 54, o.y() + 2, 50, 14), Qt::AlignRight | Qt::AlignTop,
             principal ? QStringLiteral("PC1") : QStringLiteral("Dim 1"));
  p.drawText(QRectF(o.x() + 4, plot.top() + 2, 50, 14), Qt::AlignLeft | Qt::AlignTop,
             principal ? QStringLiteral("PC2") : QStringLiteral("Dim 2"));

  if (data.size() == 0) {
    p.setPen(Qt::black);
    // No return here: the foot line is still drawn and the painter's state restored below.
    p.drawText(plot, Qt::AlignCenter, QStringLiteral("No topics"));
  }
  const QFont numberFont = PixelFont(base, 13, true), labelFont = PixelFont(base, 11);
  for (int k : g.PaintOrder()) {
    const bool sel = k == selected;
    const double r = g.Radius(k);
    const QPointF c = g.Center(k);
    p.setBrush(sel ? kSelectedFill : kFill);
    // Hovering changes the width of the line and selection its colour, so a topic that is both
    // shows both.
    p.setPen(QPen(sel ? kSelectedLine : kLine, k == hovered ? 3.0 : 1.2));
    p.drawEllipse(c, r, r);
  }
  // Numbers and labels over all circles, so no circle hides another's text.
  for (int k : g.PaintOrder()) {
    const double r = g.Radius(k);
    const QPointF c = g.Center(k);
    p.setPen(k == selected ? kSelectedLine : QColor(20, 50, 90));
    p.setFont(numberFont);
    const QString number = QString::number(k + 1);
    // The number's box is 18 pixels high, so it goes inside from a radius of 9 on and to the right
    // of smaller circles.
    const bool inside = r >= 9;
    const QRectF numberBox =
        inside ? QRectF(c.x() - r, c.y() - 9, 2 * r, 18) : QRectF(c.x() + r + 1, c.y() - 9, 40, 18);
    p.drawText(numberBox, (inside ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter, number);
    const QString& label =
        data.labels.size() > static_cast<size_t>(k) ? data.labels[static_cast<size_t>(k)] : QString();
    if (!label.isEmpty()) {
      p.setFont(labelFont);
      const QFontMetricsF fm(labelFont);
      // A label may reach 20 pixels beyond the circle on each side and gets at least 80: a radius
      // of 30 gives 100, a radius of 5 gives 80. Longer labels are shortened.
      const double width = std::max(2 * r + 40, 80.0);
      const QString shown = fm.elidedText(label, Qt::ElideRight, width);
      p.drawText(QRectF(c.x() - width / 2, c.y() + (inside ? 8 : r + 1), width, 14), Qt::AlignHCenter | Qt::AlignTop,
                 shown);
    }
  }
  p.setFont(PixelFont(base, 11));
  p.setPen(QColor(90, 90, 90));
  p.drawText(
      QRectF(area.left() + kPadding, area.bottom() - kFootHeight, area.width() - 2 * kPadding, kFootHeight),
      Qt::AlignLeft | Qt::AlignVCenter,
      QStringLiteral("Circle area: share of the tokens; distance: Jensen\u2013Shannon distance of the topics' words "
                     "(%1 MDS)")
          .arg(QLatin1String(TopicMapLayoutName(data.layout))));
  p.restore();
}

bool SaveTopicMapPng(const std::string& file, const TopicMapData& data, QSize size, int selected, std::string& error) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  {
    // The block ends the painter before the image is read for encoding.
    QPainter p(&image);
    PaintTopicMap(p, QRectF(QPointF(0, 0), QSizeF(size)), data, selected, -1);
  }
  return SavePngAtomically(image, file, error);
}

void InstallTopicMapPictureWriter() {
  SetTopicMapPictureWriter([](const TopicModel& m, const TopicOverview& o, const std::vector<std::string>& labels,
                              const std::string& file, int width, int height, std::string& error) {
    if (!EnsureGuiApplication()) {
      error = "Topic map pictures need a graphical Qt application.";
      return false;
    }
    TopicMapData map = MakeTopicMapData(m, o, labels);
    // Set before painting, because a title that is not empty takes 26 pixels from the top of the
    // plot.
    map.title = QStringLiteral("Topic map: %1 topics").arg(m.K);
    return SaveTopicMapPng(file, map, QSize(width, height), -1, error);
  });
}

}  // namespace vardex
