// The topic chart window "Topic distribution": a chart with one horizontal
// bar series. The hidden "Topic Distribution" buttons of the sorted-result
// windows clear it and show it; nothing fills it.
#pragma once
#include <QWidget>

class QChart;
class QChartView;
class QHorizontalBarSeries;

namespace vardex {

class TForm1 : public QWidget {
  Q_OBJECT
public:
  static constexpr const char* kCaption = "Topic distribution";
  explicit TForm1(QWidget* parent = nullptr);
  ~TForm1() override;

  QChartView* ChartView = nullptr;
  QChart* Chart1 = nullptr;
  QHorizontalBarSeries* Series1 = nullptr;

  // Removes every bar of the series.
  void ClearSeries();
};

// The one instance, created at start-up and alive until the program ends.
extern TForm1* Form1;

}  // namespace vardex
