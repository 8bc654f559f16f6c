/*
 * Builds a window around one chart: the horizontal bar series goes into the chart, the chart into
 * a view, and the view fills the layout. The series starts without bars, and ClearSeries empties
 * it but leaves it attached.
 */
#include "gui/result_windows/topic_chart_window.h"

#include <QChart>
#include <QChartView>
#include <QHorizontalBarSeries>
#include <QVBoxLayout>

namespace vardex {

TTopicChartWindow::TTopicChartWindow(QWidget* parent)
    : TResultWindow("Form1", QString::fromLatin1(kCaption), 900, 600, parent) {
  Chart1 = new QChart;
  Chart1->setObjectName(QStringLiteral("Chart1"));
  Series1 = new QHorizontalBarSeries;
  Series1->setObjectName(QStringLiteral("Series1"));
  Chart1->addSeries(Series1);
  ChartView = new QChartView(Chart1, this);
  ChartView->setObjectName(QStringLiteral("ChartView"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(ChartView);
}

void TTopicChartWindow::ClearSeries() { Series1->clear(); }

}  // namespace vardex
