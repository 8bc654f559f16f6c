// The topic chart window "Topic distribution": a chart with one horizontal
// bar series. The hidden "Topic Distribution" buttons of the sorted-result
// windows clear it and show it; nothing fills it.
#pragma once
#include "gui/result_windows/result_window.h"

class QChart;
class QChartView;
class QHorizontalBarSeries;

namespace vardex {

class TTopicChartWindow : public TResultWindow {
  Q_OBJECT
public:
  static constexpr const char* kCaption = "Topic distribution";
  explicit TTopicChartWindow(QWidget* parent = nullptr);

  // Removes every bar of the series.
  void ClearSeries();

private:
  QChartView* ChartView = nullptr;
  QChart* Chart1 = nullptr;
  QHorizontalBarSeries* Series1 = nullptr;
};

}  // namespace vardex
