// Drawing a topic timeline on Qt Charts, shared by the timeline window and
// the chart program: weeks, months and quarters as a line with its points
// (Series1), years as bars (YearSeries) for the years that hold entries;
// nothing but a sentence when no entry has a date.
#pragma once
#include <QString>

#include "results/timeline_png.h"

class QChart;
class QLineSeries;
class QBarSeries;
class QWidget;

namespace vardex {

// Clears both series and the axes, then shows the chart's buckets.
void DrawTimeline(QChart* chart, QLineSeries* line, QBarSeries* bars, const TimelineChart& spec);
// The x value of a day: local noon of that date, in milliseconds.
qint64 TimelineMSecs(int64_t day);
// Saves what a widget shows as a PNG, under a temporary name renamed when
// complete. False, with the reason, when it cannot be written.
bool SaveWidgetPng(QWidget* widget, const QString& fileName, QString* error);

}  // namespace vardex
