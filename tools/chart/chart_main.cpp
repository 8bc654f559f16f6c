// vardex-chart --points FILE --out OUT.png
// Draws the timeline chart described by FILE (results/timeline_png.h) as the
// timeline window draws it and saves it as a PNG. It never shows a window:
// it runs on Qt's offscreen platform unless another one is asked for.
#include <QApplication>
#include <QBarSeries>
#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <cstdio>
#include <cstring>
#include <string>

#include "gui/widgets/timeline_chart.h"
#include "results/timeline_png.h"

int main(int argc, char** argv) {
  std::string points, out;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--points") == 0)
      points = argv[i + 1];
    else if (std::strcmp(argv[i], "--out") == 0)
      out = argv[i + 1];
  }
  if (points.empty() || out.empty()) {
    std::fprintf(stderr, "usage: vardex-chart --points FILE --out OUT.png\n");
    return 2;
  }
  vardex::TimelineChart chart;
  std::string error;
  if (!vardex::ReadTimelineChartFile(points, chart, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  auto* qchart = new QChart;
  qchart->legend()->hide();
  auto* line = new QLineSeries;
  line->setPointsVisible(true);
  auto* bars = new QBarSeries;
  qchart->addSeries(line);
  qchart->addSeries(bars);
  QChartView view(qchart);
  view.setRenderHint(QPainter::Antialiasing);
  view.resize(chart.width, chart.height);
  vardex::DrawTimeline(qchart, line, bars, chart);
  view.show();
  QApplication::processEvents();
  QString why;
  if (!vardex::SaveWidgetPng(&view, QString::fromStdString(out), &why)) {
    std::fprintf(stderr, "%s\n", why.toUtf8().constData());
    return 1;
  }
  return 0;
}
