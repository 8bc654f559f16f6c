// The "Quality" chart of the Gibbs LDA tab: for every finished run, the
// coherence of its topics (UMass, NPMI, C_V) and their exclusivity (left
// axis) and its held-out perplexity (right axis) against the number of
// topics.
#pragma once
#include <QChartView>
#include <vector>

#include "models/topic_quality.h"

class QLineSeries;
class QValueAxis;

namespace vardex {

class TQualityChart : public QChartView {
  Q_OBJECT
public:
  explicit TQualityChart(const QString& objectName, QWidget* parent = nullptr);
  // Shows these runs (points in the order of their topic counts).
  void SetRows(const std::vector<TTopicQualityRow>& rows);
  // 0 UMass, 1 NPMI, 2 perplexity, 3 C_V, 4 exclusivity.
  static constexpr int kSeries = 5;
  QLineSeries* Series(int i) const { return i >= 0 && i < kSeries ? m_series[i] : nullptr; }

private:
  QLineSeries* m_series[kSeries] = {};
  QValueAxis* m_x = nullptr;
  QValueAxis* m_coherence = nullptr;
  QValueAxis* m_perplexity = nullptr;
};

}  // namespace vardex
