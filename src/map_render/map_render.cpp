#include "map_render/map_render.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <clocale>
#include <cstdio>
#include <cmath>
#include <limits>

#include "results/atomic_output.h"

namespace vardex {
namespace {

QColor ToQColor(MapColor c) { return QColor(c.r, c.g, c.b); }

QString Utf8(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// Text centred on `at`: dark with a light halo on light fills, light with a
// dark halo on dark ones.
void DrawLabel(QPainter& p, const QPointF& at, const QString& text, const QFont& font, MapColor fill) {
  const bool darkFill = 0.299 * fill.r + 0.587 * fill.g + 0.114 * fill.b < 140;
  const QFontMetricsF fm(font);
  const QPointF origin(at.x() - fm.horizontalAdvance(text) / 2, at.y());
  QPainterPath path;
  path.addText(origin, font, text);
  p.setPen(QPen(darkFill ? QColor(40, 0, 0, 200) : QColor(255, 255, 255, 220), 3, Qt::SolidLine, Qt::RoundCap,
                Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  p.drawPath(path);
  p.setPen(Qt::NoPen);
  p.setBrush(darkFill ? QColor(255, 255, 255) : QColor(20, 20, 20));
  p.drawPath(path);
}

// The lines of a region name that fit `width` pixels: the name on one line,
// else split at the blank nearest its middle, at the largest font size from
// 13 down to 8 pixels that fits (8 when none does). The last entry is the
// font size.
QStringList FitName(const QString& name, double width, const QFont& base) {
  QStringList twoLines;
  const int blank = [&name] {
    int best = -1;
    for (int i = 0; i < name.size(); ++i)
      if (name[i] == QLatin1Char(' ') && (best < 0 || std::abs(i - name.size() / 2) < std::abs(best - name.size() / 2)))
        best = i;
    return best;
  }();
  if (blank > 0) twoLines = {name.left(blank), name.mid(blank + 1)};
  for (int size = 13; size >= 8; --size) {
    QFont f = base;
    f.setBold(true);
    f.setPixelSize(size);
    const QFontMetricsF fm(f);
    if (fm.horizontalAdvance(name) <= width) return {name, QString::number(size)};
    if (!twoLines.isEmpty() && fm.horizontalAdvance(twoLines[0]) <= width && fm.horizontalAdvance(twoLines[1]) <= width)
      return twoLines + QStringList{QString::number(size)};
  }
  return (twoLines.isEmpty() ? QStringList{name} : twoLines) + QStringList{QStringLiteral("8")};
}

// Tick labels of the legend: whole numbers from 100 up, else two decimals.
QString ValueLabel(double v, double maxValue) { return QString::number(v, 'f', maxValue >= 100 ? 0 : 2); }

void DrawLegend(QPainter& p, const QRectF& area, const MapPreview& m) {
  QFont font = p.font();
  font.setPixelSize(12);
  QFont bold = font;
  bold.setBold(true);
  const QFontMetricsF fm(font);
  double y = area.top();
  p.setPen(QColor(20, 20, 20));
  p.setFont(bold);
  p.drawText(QRectF(area.left(), y, area.width(), 18), Qt::AlignLeft | Qt::AlignVCenter,
             m.valueField.empty() ? QStringLiteral("Value") : Utf8(m.valueField));
  y += 26;
  const QRectF bar(area.left(), y, 22, std::min(220.0, area.height() - 90));
  if (m.maxValue > 0) {
    QLinearGradient g(bar.bottomLeft(), bar.topLeft());
    for (int i = 0; i <= 8; ++i) g.setColorAt(i / 8.0, ToQColor(MapScaleAt(i / 8.0)));
    p.setPen(QColor(90, 90, 90));
    p.setBrush(g);
    p.drawRect(bar);
    p.setFont(font);
    p.setPen(QColor(20, 20, 20));
    for (int i = 0; i <= 4; ++i) {
      const double v = m.maxValue * i / 4.0;
      const double ty = bar.bottom() - bar.height() * i / 4.0;
      p.drawLine(QPointF(bar.right(), ty), QPointF(bar.right() + 4, ty));
      p.drawText(QPointF(bar.right() + 8, ty + fm.ascent() / 2 - 1), ValueLabel(v, m.maxValue));
    }
    y = bar.bottom() + 16;
  }
  const QRectF swatch(area.left(), y, 22, 16);
  p.setPen(QColor(90, 90, 90));
  p.setBrush(ToQColor(kMapNoValueColor));
  p.drawRect(swatch);
  p.setFont(font);
  p.setPen(QColor(20, 20, 20));
  p.drawText(QPointF(swatch.right() + 8, swatch.center().y() + fm.ascent() / 2 - 1), QStringLiteral("0 or no value"));
}

QGuiApplication* EnsureGuiApplication() {
  if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return app;
  if (QCoreApplication::instance()) return nullptr;  // a console application: no fonts
  // vardex-cli: an offscreen application of its own, for the life of the
  // process. Qt's start-up remarks (a missing runtime folder and the like)
  // concern no one here and stay off the terminal.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "vardex-cli";
  static char* argv[] = {name, nullptr};
  const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& msg) {
    if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "%s\n", qPrintable(msg));
  });
  static QGuiApplication* app = new QGuiApplication(argc, argv);
  qInstallMessageHandler(previous);
  // Qt takes the user's locale for the C library; numbers of this program
  // are formatted by its own rules and printf must keep its ".".
  std::setlocale(LC_NUMERIC, "C");
  return app;
}

bool RenderPng(const MapPreview& preview, const std::string& pngFile, std::string& error) {
  if (!EnsureGuiApplication()) {
    error = "Map pictures need a graphical Qt application.";
    return false;
  }
  return SaveMapPreviewPng(RenderMapPreview(preview), pngFile, error);
}

}  // namespace

QImage RenderMapPreview(const MapPreview& m, QSize size) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);

  QFont titleFont = p.font();
  titleFont.setPixelSize(16);
  titleFont.setBold(true);
  p.setFont(titleFont);
  p.setPen(QColor(20, 20, 20));
  const QRectF titleRect(16, 8, size.width() - 32, 28);
  p.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter, Utf8(m.title));

  constexpr double kLegendWidth = 170;
  const QRectF legend(size.width() - kLegendWidth, 56, kLegendWidth - 16, size.height() - 72);
  const QRectF mapArea(16, 48, size.width() - kLegendWidth - 40, size.height() - 64);
  DrawLegend(p, legend, m);

  // Fit the extent into the map area, keeping its proportions; a degree of
  // longitude is shortened by the cosine of the middle latitude.
  const double xScale = m.geographic ? std::cos((m.minY + m.maxY) / 2 * M_PI / 180) : 1.0;
  const double w = std::max((m.maxX - m.minX) * xScale, 1e-12);
  const double h = std::max(m.maxY - m.minY, 1e-12);
  const double scale = std::min(mapArea.width() / w, mapArea.height() / h);
  const double offX = mapArea.left() + (mapArea.width() - w * scale) / 2;
  const double offY = mapArea.top() + (mapArea.height() - h * scale) / 2;
  auto toPixel = [&](const MapPoint& pt) {
    return QPointF(offX + (pt.x - m.minX) * xScale * scale, offY + (m.maxY - pt.y) * scale);
  };

  for (const MapPreviewRegion& r : m.regions) {
    if (r.rings.empty()) continue;
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    for (const MapRing& ring : r.rings) {
      QPolygonF poly;
      poly.reserve(static_cast<qsizetype>(ring.size()));
      for (const MapPoint& pt : ring) poly << toPixel(pt);
      path.addPolygon(poly);
      path.closeSubpath();
    }
    p.setPen(QPen(QColor(70, 70, 70), 1));
    p.setBrush(ToQColor(MapScaleColor(r, m.maxValue)));
    p.drawPath(path);
  }

  for (const MapPreviewRegion& r : m.regions) {
    if (r.rings.empty()) continue;
    double left = std::numeric_limits<double>::infinity(), right = -left;
    for (const MapRing& ring : r.rings)
      for (const MapPoint& pt : ring) {
        left = std::min(left, toPixel(pt).x());
        right = std::max(right, toPixel(pt).x());
      }
    const QPointF at = toPixel(r.label);
    const QStringList lines = FitName(Utf8(r.name), 0.92 * (right - left), p.font());
    QFont nameFont = p.font();
    nameFont.setBold(true);
    nameFont.setPixelSize(lines.isEmpty() ? 13 : lines.back().toInt());
    QFont valueFont = nameFont;
    valueFont.setBold(false);
    const double lineHeight = QFontMetricsF(nameFont).height();
    const int nameLines = static_cast<int>(lines.size()) - 1;
    double y = at.y() - (nameLines + 1) * lineHeight / 2 + QFontMetricsF(nameFont).ascent();
    const MapColor fill = MapScaleColor(r, m.maxValue);
    for (int i = 0; i < nameLines; ++i, y += lineHeight) DrawLabel(p, QPointF(at.x(), y), lines[i], nameFont, fill);
    DrawLabel(p, QPointF(at.x(), y), r.hasValue ? Utf8(r.valueText) : QStringLiteral("-"), valueFont, fill);
  }
  p.end();
  return image;
}

bool SaveMapPreviewPng(const QImage& image, const std::string& pngFile, std::string& error) {
  TAtomicOutput out(pngFile);
  if (!image.save(QString::fromStdString(out.TempName()), "PNG")) {
    error = "Cannot write the picture " + pngFile + ".";
    return false;
  }
  return out.Commit(&error);
}

void RegisterMapPngRenderer() { SetMapPngRenderer(&RenderPng); }

}  // namespace vardex
