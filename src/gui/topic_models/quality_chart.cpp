/*
 * Draws one line per quality measure against the number of topics, with perplexity on a right-hand
 * axis of its own and the other four measures sharing the left one. The constructor builds axes
 * and series once and ends with SetRows on an empty list, so the chart starts with valid ranges.
 * SetRows then replaces all points and refits the three axes. Index 2 means perplexity in the
 * series array, both name tables and the value table, so their orders must stay in step.
 */
#include "gui/topic_models/quality_chart.h"

#include <QChart>
#include <QLineSeries>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

namespace vardex {

TQualityChart::TQualityChart(const QString& objectName, QWidget* parent) : QChartView(parent) {
  setObjectName(objectName);
  auto* chart = new QChart();
  m_x = new QValueAxis(chart);
  m_x->setTitleText(QStringLiteral("Topics"));
  m_x->setLabelFormat(QStringLiteral("%d"));
  m_coherence = new QValueAxis(chart);
  m_coherence->setTitleText(QStringLiteral("Coherence"));
  m_perplexity = new QValueAxis(chart);
  m_perplexity->setTitleText(QStringLiteral("Perplexity"));
  chart->addAxis(m_x, Qt::AlignBottom);
  chart->addAxis(m_coherence, Qt::AlignLeft);
  chart->addAxis(m_perplexity, Qt::AlignRight);
  m_coherence->setTitleText(QStringLiteral("Coherence, exclusivity"));
  const char* names[kSeries] = {"UMass", "NPMI", "Perplexity", "C_V", "Exclusivity"};
  const char* objectNames[kSeries] = {"UMass", "NPMI", "Perplexity", "Cv", "Exclusivity"};
  for (int i = 0; i < kSeries; ++i) {
    m_series[i] = new QLineSeries(chart);
    m_series[i]->setName(QString::fromLatin1(names[i]));
    m_series[i]->setObjectName(QStringLiteral("Quality") + QString::fromLatin1(objectNames[i]));
    m_series[i]->setPointsVisible(true);
    chart->addSeries(m_series[i]);
    m_series[i]->attachAxis(m_x);
    m_series[i]->attachAxis(i == 2 ? m_perplexity : m_coherence);
  }
  setChart(chart);
  setRenderHint(QPainter::Antialiasing);
  setMinimumHeight(220);
  SetRows({});
}

void TQualityChart::SetRows(const std::vector<TTopicQualityRow>& rows) {
  std::vector<TTopicQualityRow> sorted = rows;
  // A line series joins points in the order they are appended, so an unsorted list would draw a
  // zigzag. The stable sort keeps runs with equal topic counts in their given order.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const TTopicQualityRow& a, const TTopicQualityRow& b) { return a.topics < b.topics; });
  for (QLineSeries* s : m_series) s->clear();
  double x0 = 0, x1 = 1, c0 = -1, c1 = 1, p0 = 0, p1 = 1;
  bool anyX = false, anyC = false, anyP = false;
  for (const auto& r : sorted) {
    x0 = anyX ? std::min(x0, double(r.topics)) : r.topics;
    x1 = anyX ? std::max(x1, double(r.topics)) : r.topics + 1;
    anyX = true;
    const double values[kSeries] = {r.umass, r.npmi, r.perplexity, r.cv, r.exclusivity};
    for (int i = 0; i < kSeries; ++i) {
      // A value that is not finite adds no point and leaves its axis alone, but the run still
      // widens the topic axis.
      if (!std::isfinite(values[i])) continue;
      m_series[i]->append(r.topics, values[i]);
      if (i != 2) {
        c0 = anyC ? std::min(c0, values[i]) : values[i];
        c1 = anyC ? std::max(c1, values[i]) : values[i];
        anyC = true;
      } else {
        p0 = anyP ? std::min(p0, values[i]) : values[i];
        p1 = anyP ? std::max(p1, values[i]) : values[i];
        anyP = true;
      }
    }
  }
  if (x1 <= x0) x1 = x0 + 1;
  // A single value or equal values would give a range of no height. One coherence of 0.4 becomes
  // 0.4 to 1.4, and with the 5% margin the axis shows 0.35 to 1.45.
  if (c1 <= c0) c1 = c0 + 1;
  if (p1 <= p0) p1 = p0 + 1;
  const double cm = (c1 - c0) * 0.05, pm = (p1 - p0) * 0.05;
  m_x->setRange(x0, x1);
  m_coherence->setRange(c0 - cm, c1 + cm);
  // The margin may not push the axis below zero: values from 10 to 1010 have a margin of 50, so
  // the axis runs from 0, not -40, to 1060.
  m_perplexity->setRange(std::max(0.0, p0 - pm), p1 + pm);
}

}  // namespace vardex
