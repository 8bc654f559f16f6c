/*
 * Draws two filled curves over a shared pair of axes that follow the data. The points live in the
 * line series, each the upper edge of an area series, and the chart is given only the areas;
 * adding, reading and clearing therefore work on the lines. Every change of points ends in
 * Rescale, which derives both ranges from both series. Callers number the series 1 and 2, the
 * arrays 0 and 1.
 */
#include "gui/widgets/ratio_chart.h"

#include <QAreaSeries>
#include <QChart>
#include <QLineSeries>
#include <QValueAxis>
#include <algorithm>

namespace vardex {

TRatioChart::TRatioChart(const QString& objectName, const QString& series1Name, const QString& series2Name,
                         const QString& series1Legend, const QString& series2Legend, QWidget* parent)
    : QChartView(parent) {
  setObjectName(objectName);
  auto* chart = new QChart();
  chart->setObjectName(objectName + QStringLiteral("Chart"));
  const QString names[2] = {series1Name, series2Name};
  const QString legends[2] = {series1Legend.isEmpty() ? series1Name : series1Legend,
                              series2Legend.isEmpty() ? series2Name : series2Legend};
  const QColor colors[2] = {QColor(70, 130, 200, 150), QColor(220, 120, 40, 150)};
  m_x = new QValueAxis(chart);
  m_x->setTitleText(QStringLiteral("Iteration"));
  m_x->setLabelFormat(QStringLiteral("%d"));
  m_y = new QValueAxis(chart);
  m_y->setTitleText(QStringLiteral("Value"));
  chart->addAxis(m_x, Qt::AlignBottom);
  chart->addAxis(m_y, Qt::AlignLeft);
  for (int i = 0; i < 2; ++i) {
    m_upper[i] = new QLineSeries(chart);
    // No lower series is given, so the fill reaches down to the bottom of the plot.
    m_area[i] = new QAreaSeries(m_upper[i]);
    m_area[i]->setObjectName(names[i]);
    m_area[i]->setName(legends[i]);
    m_area[i]->setColor(colors[i]);
    m_area[i]->setBorderColor(colors[i].darker());
    chart->addSeries(m_area[i]);
    // An axis can be attached only once both it and the series belong to the chart.
    m_area[i]->attachAxis(m_x);
    m_area[i]->attachAxis(m_y);
  }
  chart->legend()->setVisible(true);
  setChart(chart);
  setRenderHint(QPainter::Antialiasing);
  setMinimumHeight(220);
  Rescale();
}

void TRatioChart::Clear() {
  for (QLineSeries* s : m_upper) s->clear();
  Rescale();
}

void TRatioChart::AddPoint(int series, double x, double y) {
  if (series < 1 || series > 2) return;
  m_upper[series - 1]->append(x, y);
  Rescale();
}

std::vector<TRatioPoint> TRatioChart::Points(int series) const {
  std::vector<TRatioPoint> out;
  if (series < 1 || series > 2) return out;
  for (const QPointF& p : m_upper[series - 1]->points()) out.push_back(TRatioPoint{p.x(), p.y()});
  return out;
}

int TRatioChart::Count(int series) const {
  return series >= 1 && series <= 2 ? static_cast<int>(m_upper[series - 1]->count()) : 0;
}

void TRatioChart::Rescale() {
  // Without points the axes show 0 to 1 and 0 to 1.05. The points (10, 0.4) and (20, 2) give 10 to
  // 20 and 0 to 2.1; y never ends below 1.05.
  double x0 = 0, x1 = 1, y1 = 1;
  bool any = false;
  for (QLineSeries* s : m_upper)
    for (const QPointF& p : s->points()) {
      // The first point replaces the defaults, or a run starting at 10 would still be drawn from
      // 0.
      x0 = any ? std::min(x0, p.x()) : p.x();
      x1 = any ? std::max(x1, p.x()) : std::max(p.x(), p.x() + 1);
      y1 = std::max(y1, p.y());
      any = true;
    }
  if (x1 <= x0) x1 = x0 + 1;
  m_x->setRange(x0, x1);
  m_y->setRange(0, y1 * 1.05);
}

}  // namespace vardex
