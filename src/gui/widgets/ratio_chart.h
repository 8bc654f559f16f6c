// The ratio chart of a model tab (Qt Charts): two area series over the
// iterations of a run, bottom axis "Iteration", left axis "Value". The Gibbs
// LDA tab's Perplexity_chart (Series1 Theta, Series2 Phi) and the BigARTM
// tab's bigartm_Chart (AreaSeries1, AreaSeries2) are two of these.
#pragma once
#include <QChartView>
#include <vector>

#include "models/model_result_files.h"

class QAreaSeries;
class QLineSeries;
class QValueAxis;

namespace vardex {

class TRatioChart : public QChartView {
  Q_OBJECT
public:
  // The series' object names (Series1, AreaSeries1, ...) and the names the
  // legend shows (the object names when empty).
  TRatioChart(const QString& objectName, const QString& series1Name, const QString& series2Name,
              const QString& series1Legend = {}, const QString& series2Legend = {}, QWidget* parent = nullptr);

  void Clear();
  // series 1 or 2.
  void AddPoint(int series, double x, double y);
  std::vector<TRatioPoint> Points(int series) const;
  int Count(int series) const;
  QAreaSeries* Series(int series) const { return series == 1 ? m_area[0] : series == 2 ? m_area[1] : nullptr; }

private:
  void Rescale();
  QLineSeries* m_upper[2] = {nullptr, nullptr};
  QAreaSeries* m_area[2] = {nullptr, nullptr};
  QValueAxis* m_x = nullptr;
  QValueAxis* m_y = nullptr;
};

}  // namespace vardex
