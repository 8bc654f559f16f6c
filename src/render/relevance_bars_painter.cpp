/*
 * Turns a topic's top words into bar data and paints them as pairs of bars on one probability
 * scale, on a caller's painter or into a PNG. The two Make functions fill the same structure from
 * different rankings, so the painter does not need to know which one was used. LayoutOf places the
 * rows for both PaintRelevanceBars and RelevanceBarAt, which keeps the row under the mouse the
 * same as the row drawn when both get the same area and data.
 */
#include "render/relevance_bars_painter.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "analysis/topic_labels.h"
#include "render/picture_file.h"

namespace vardex {
namespace {

constexpr double kPadding = 8;
constexpr double kTitleHeight = 24;
constexpr double kLegendHeight = 20;
constexpr double kAxisHeight = 20;
const QColor kTopicBar(31, 119, 180), kOverallBar(176, 203, 230);

QFont PixelFont(const QFont& base, double px, bool bold = false) {
  QFont f(base);
  f.setPixelSize(static_cast<int>(px));
  f.setBold(bold);
  return f;
}

// A round axis end above the largest value: 1, 2 or 5 times a power of ten.
double NiceCeiling(double v) {
  // Written as a negation so that NaN is caught along with zero and negative values; the logarithm
  // below needs a positive number.
  if (!(v > 0)) return 1;
  const double e = std::pow(10.0, std::floor(std::log10(v)));
  // For 0.023, e is 0.01 and the first multiple that reaches it is 2.5, giving 0.025. The tiny
  // tolerance keeps a value that is round except for rounding error from jumping to the next step.
  for (double m : {1.0, 2.0, 2.5, 5.0, 10.0})
    if (m * e >= v * (1 - 1e-12)) return m * e;
  return 10 * e;
}

struct Layout {
  QRectF rows;       // the rows of words and bars
  double wordWidth;  // the words' column, left of the bars
  double rowHeight;
};

// Title, legend and axis take 64 pixels above the rows. In an area 400 high, 30 words share 400 -
// 8 - 64 = 328 pixels, about 10.9 each.
Layout LayoutOf(const QRectF& area, const RelevanceBarsData& d, const QFont& wordFont) {
  Layout l;
  const double top = area.top() + kTitleHeight + kLegendHeight + kAxisHeight;
  l.rows = QRectF(area.left() + kPadding, top, area.width() - 2 * kPadding, area.bottom() - kPadding - top);
  const QFontMetricsF fm(wordFont);
  double widest = 40;
  for (const QString& w : d.words) widest = std::max(widest, fm.horizontalAdvance(w));
  l.wordWidth = std::min(widest + 8, 0.4 * l.rows.width());
  // A row is at least one pixel high, so many words in a low area run past the bottom of the rows.
  // Without words the height is 0, and callers must not divide by it.
  l.rowHeight = d.size() > 0 ? std::max(1.0, l.rows.height() / d.size()) : 0;
  return l;
}

}  // namespace

// k counts from 0, while the title shows k + 1. A topic out of range gives empty data, which is
// painted as "No topic selected". The title names the n asked for, not the number of words
// returned.
RelevanceBarsData MakeRelevanceBarsData(const TopicModel& m, const TopicOverview& o, int k, double lambda,
                                        const std::string& label, int n) {
  RelevanceBarsData d;
  if (k < 0 || k >= m.K) return d;
  d.title = QString::fromStdString(TopicTitle(k + 1, label)) +
            QStringLiteral(" \u2014 top %1 words by relevance, \u03bb = %2").arg(n).arg(lambda, 0, 'f', 2);
  for (const RankedWord& w : TopWordsByRelevance(m, o.wordProb, k, lambda, n)) {
    d.words.push_back(QString::fromStdString(m.words[static_cast<size_t>(w.word)]));
    d.pwk.push_back(w.pwk);
    d.pw.push_back(w.pw);
    d.relevance.push_back(w.relevance);
  }
  return d;
}

RelevanceBarsData MakeFrexBarsData(const TopicModel& m, const TopicOverview& o, const std::vector<double>& sums, int k,
                                   double weight, const std::string& label, int n) {
  RelevanceBarsData d;
  // Set before the range check, so that even empty data carries the right score name.
  d.scoreName = QStringLiteral("FREX");
  if (k < 0 || k >= m.K) return d;
  d.title = QString::fromStdString(TopicTitle(k + 1, label)) +
            QStringLiteral(" \u2014 top %1 words by FREX, weight of exclusivity %2").arg(n).arg(weight, 0, 'f', 2);
  for (const RankedWord& w : TopWordsByFrex(m, sums, o.wordProb, k, weight, n)) {
    d.words.push_back(QString::fromStdString(m.words[static_cast<size_t>(w.word)]));
    d.pwk.push_back(w.pwk);
    d.pw.push_back(w.pw);
    // The FREX score goes into the relevance field; the painter draws pwk and pw and leaves this
    // score to other users of the data.
    d.relevance.push_back(w.frex);
  }
  return d;
}

int RelevanceBarAt(const QRectF& area, const RelevanceBarsData& data, const QPointF& p) {
  // Uses the application's default font at 12 pixels, as the painter does for the words. The word
  // column is measured with it, so the two calls must keep the same font.
  const Layout l = LayoutOf(area, data, PixelFont(QFont(), 12));
  // The test for no words comes first because the row height is then 0 and the division below
  // would fail.
  if (data.size() == 0 || !l.rows.contains(p)) return -1;
  const int row = static_cast<int>((p.y() - l.rows.top()) / l.rowHeight);
  return row >= 0 && row < data.size() ? row : -1;
}

void PaintRelevanceBars(QPainter& p, const QRectF& area, const RelevanceBarsData& d, int hovered) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.fillRect(area, Qt::white);
  const QFont base = p.font();
  // The words use QFont() rather than the painter's font, because RelevanceBarAt has no painter to
  // ask.
  const QFont wordFont = PixelFont(QFont(), 12), small = PixelFont(base, 11);

  p.setPen(Qt::black);
  p.setFont(PixelFont(base, 13, true));
  const QRectF titleBox(area.left() + kPadding, area.top(), area.width() - 2 * kPadding, kTitleHeight);
  p.drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter,
             QFontMetricsF(p.font()).elidedText(d.title.isEmpty() ? QStringLiteral("No topic selected") : d.title,
                                                Qt::ElideRight, titleBox.width()));
  // Legend.
  p.setFont(small);
  double x = area.left() + kPadding;
  const double ly = area.top() + kTitleHeight + 4;
  for (const auto& [color, text] : {std::pair{kTopicBar, QStringLiteral("p(w | topic): probability in the topic")},
                                    std::pair{kOverallBar, QStringLiteral("p(w): overall probability")}}) {
    p.fillRect(QRectF(x, ly + 2, 12, 10), color);
    p.setPen(Qt::black);
    const double w = QFontMetricsF(small).horizontalAdvance(text);
    p.drawText(QRectF(x + 16, ly, w + 4, 14), Qt::AlignLeft | Qt::AlignVCenter, text);
    x += 16 + w + 20;
  }
  if (d.size() == 0) {
    p.restore();
    return;
  }

  const Layout l = LayoutOf(area, d, wordFont);
  const double barLeft = l.rows.left() + l.wordWidth;
  const double barWidth = std::max(1.0, l.rows.right() - barLeft - 4);
  double top = 0;
  // The largest value of both series sets the scale, so the dark and light bars can be compared by
  // length. If all are 0, NiceCeiling returns 1 and xOf does not divide by zero.
  for (int i = 0; i < d.size(); ++i) top = std::max({top, d.pwk[static_cast<size_t>(i)], d.pw[static_cast<size_t>(i)]});
  const double axisEnd = NiceCeiling(top);
  auto xOf = [&](double v) { return barLeft + barWidth * std::clamp(v / axisEnd, 0.0, 1.0); };

  // Axis above the rows: ticks at quarters of its end.
  const double axisY = l.rows.top() - 3;
  p.setPen(QColor(120, 120, 120));
  p.drawLine(QPointF(barLeft, axisY), QPointF(barLeft + barWidth, axisY));
  for (int t = 0; t <= 4; ++t) {
    const double v = axisEnd * t / 4;
    const double tx = xOf(v);
    p.setPen(QColor(225, 225, 225));
    // Grid lines are drawn before the bars, which therefore cover them.
    p.drawLine(QPointF(tx, l.rows.top()), QPointF(tx, l.rows.bottom()));
    p.setPen(QColor(90, 90, 90));
    p.drawLine(QPointF(tx, axisY - 3), QPointF(tx, axisY));
    p.drawText(QRectF(tx - 40, axisY - 18, 80, 14), Qt::AlignHCenter | Qt::AlignBottom, QString::number(v, 'g', 3));
  }

  p.setFont(wordFont);
  const QFontMetricsF fm(wordFont);
  for (int i = 0; i < d.size(); ++i) {
    const QRectF row(l.rows.left(), l.rows.top() + i * l.rowHeight, l.rows.width(), l.rowHeight);
    if (i == hovered) p.fillRect(row, QColor(255, 244, 214));
    // Three gaps and two bars fill a row exactly: at a height of 20 the gap is 2 and each bar (20
    // - 6) / 2 = 7 high. In low rows the gap shrinks to a tenth of the row, so the bars keep a
    // positive height.
    const double gap = std::min(2.0, l.rowHeight * 0.1);
    const double h = (l.rowHeight - 3 * gap) / 2;
    p.fillRect(QRectF(barLeft, row.top() + gap, xOf(d.pwk[static_cast<size_t>(i)]) - barLeft, h), kTopicBar);
    p.fillRect(QRectF(barLeft, row.top() + 2 * gap + h, xOf(d.pw[static_cast<size_t>(i)]) - barLeft, h), kOverallBar);
    // Below 8 pixels a row the words would run into each other, so only the bars are drawn.
    if (l.rowHeight >= 8) {
      p.setPen(Qt::black);
      p.drawText(QRectF(row.left(), row.top(), l.wordWidth - 6, row.height()), Qt::AlignRight | Qt::AlignVCenter,
                 fm.elidedText(d.words[static_cast<size_t>(i)], Qt::ElideRight, l.wordWidth - 6));
    }
  }
  p.setPen(QColor(120, 120, 120));
  p.drawLine(QPointF(barLeft, l.rows.top()), QPointF(barLeft, l.rows.bottom()));
  p.restore();
}

bool SaveRelevanceBarsPng(const std::string& file, const RelevanceBarsData& data, QSize size, std::string& error) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  {
    // The painter must be gone before the image is saved, hence the block.
    QPainter p(&image);
    PaintRelevanceBars(p, QRectF(QPointF(0, 0), QSizeF(size)), data, -1);
  }
  return SavePngAtomically(image, file, error);
}

}  // namespace vardex
