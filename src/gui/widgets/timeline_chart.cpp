/*
 * Turns a bucketed timeline into a chart and saves widgets as pictures. DrawTimeline can be called
 * repeatedly on the same chart: it drops the old axes and points, then fills one of the two
 * series, the bars for years or the line for shorter periods, and attaches new axes. Both series
 * must already belong to the chart. Days count from 1 January 1970.
 */
#include "gui/widgets/timeline_chart.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QLineSeries>
#include <QPixmap>
#include <QValueAxis>
#include <QWidget>
#include <algorithm>

#include "render/picture_file.h"

namespace vardex {
namespace {

QDate DateOfDay(int64_t day) { return QDate(1970, 1, 1).addDays(day); }

// Days a bucket covers, for the margins of the time axis.
int PeriodDays(TimelinePeriod p) {
  switch (p) {
    case TimelinePeriod::Week:
      return 7;
    case TimelinePeriod::Month:
      return 30;
    case TimelinePeriod::Quarter:
      return 91;
    case TimelinePeriod::Year:
      return 365;
  }
  return 30;
}

}  // namespace

// Noon stays on its own date when the clocks change, while midnight does not exist on some days in
// some time zones.
qint64 TimelineMSecs(int64_t day) { return QDateTime(DateOfDay(day), QTime(12, 0)).toMSecsSinceEpoch(); }

void DrawTimeline(QChart* chart, QLineSeries* line, QBarSeries* bars, const TimelineChart& spec) {
  for (QAbstractAxis* axis : chart->axes()) {
    // removeAxis hands the axis back to the caller, hence the delete.
    chart->removeAxis(axis);
    delete axis;
  }
  line->clear();
  bars->clear();
  if (spec.buckets.empty()) {
    chart->setTitle(QString::fromStdString(spec.emptyText));
    return;
  }
  chart->setTitle(QString::fromStdString(spec.title));
  double top = 0;
  for (const TimelineBucket& b : spec.buckets) top = std::max(top, b.sum);
  auto* y = new QValueAxis;
  y->setTitleText(QStringLiteral("Probability"));
  // Sums that are all zero get a range of 0 to 1, as one without height cannot be drawn.
  y->setRange(0, top > 0 ? top * 1.1 : 1.0);
  y->applyNiceNumbers();
  chart->addAxis(y, Qt::AlignLeft);

  if (spec.period == TimelinePeriod::Year) {
    // One bar per year that holds at least one entry.
    auto* set = new QBarSet(QStringLiteral("Probability"));
    QStringList years;
    for (const TimelineBucket& b : spec.buckets) {
      // Skips value and label together, because the n-th category names the n-th bar.
      if (b.entries == 0) continue;
      *set << b.sum;
      years << QString::number(DateOfDay(b.startDay).year());
    }
    bars->append(set);
    auto* x = new QBarCategoryAxis;
    x->append(years);
    chart->addAxis(x, Qt::AlignBottom);
    bars->attachAxis(x);
    bars->attachAxis(y);
    return;
  }
  for (const TimelineBucket& b : spec.buckets) line->append(static_cast<qreal>(TimelineMSecs(b.startDay)), b.sum);
  auto* x = new QDateTimeAxis;
  x->setFormat(QStringLiteral("MM.yyyy"));
  const qint64 first = TimelineMSecs(spec.buckets.front().startDay);
  const qint64 last = TimelineMSecs(spec.buckets.back().startDay);
  const int count = static_cast<int>(spec.buckets.size());
  if (count >= 2 && count <= 13) {
    // A tick on every period.
    x->setRange(QDateTime::fromMSecsSinceEpoch(first), QDateTime::fromMSecsSinceEpoch(last));
    x->setTickCount(count);
  } else {
    // A single bucket has no span, so half a period is added on both sides: 15 days each way for a
    // month, with the middle of three ticks on the point. The cast comes first because 30 *
    // 86400000 exceeds 32 bits.
    const qint64 half = static_cast<qint64>(PeriodDays(spec.period)) * 86400000 / 2;
    x->setRange(QDateTime::fromMSecsSinceEpoch(first - (count == 1 ? half : 0)),
                QDateTime::fromMSecsSinceEpoch(last + (count == 1 ? half : 0)));
    // Ticks on every n-th period when the periods divide evenly.
    int ticks = 13;
    // 25 buckets have 24 steps, so 13 ticks mark every second one; 15 buckets get 8 ticks. For 14
    // buckets no count divides the 13 steps, and 13 ticks remain.
    for (int t = 13; t >= 3; --t)
      if ((count - 1) % (t - 1) == 0) {
        ticks = t;
        break;
      }
    x->setTickCount(count == 1 ? 3 : ticks);
  }
  chart->addAxis(x, Qt::AlignBottom);
  line->attachAxis(x);
  line->attachAxis(y);
}

bool SaveWidgetPng(QWidget* widget, const QString& fileName, QString* error) {
  std::string why;
  if (!SavePngAtomically(widget->grab().toImage(), fileName.toStdString(), why)) {
    if (error) *error = QStringLiteral("Cannot write ") + fileName;
    return false;
  }
  return true;
}

}  // namespace vardex
