// The timeline window "Documents - group by date" / "Words - group by date":
// how much probability mass of a topic's most probable documents (by a date
// field of their metadata) or words (that are dates) falls into each week,
// month, quarter or year, on Qt Charts. It belongs to the sorted-result window
// that opened it. "Save chart..." writes the chart as a PNG and its points as
// a CSV file of the same name.
#pragma once
#include <QWidget>
#include <functional>
#include <string>

#include "results/timeline.h"

class QBarSeries;
class QChart;
class QChartView;
class QComboBox;
class QLabel;
class QLineEdit;
class QLineSeries;
class QPushButton;

namespace vardex {

class TGraphFrm : public QWidget {
  Q_OBJECT
public:
  static constexpr const char* kDocumentsCaption = "Documents - group by date";
  static constexpr const char* kWordsCaption = "Words - group by date";

  explicit TGraphFrm(QWidget* parent = nullptr);
  ~TGraphFrm() override;

  // Exactly one is set by the window that opens the timeline.
  std::string m_TmpFileThetaSortName;  // documents timeline
  std::string m_TmpFilePhiSortName;    // words timeline

  QLineEdit* TopicNumEd = nullptr;   // "Topic:", "1"
  QLabel* DocsCntLb = nullptr;       // "Documents count:" / "Words count:"
  QLineEdit* DocsCntEd = nullptr;    // "100"
  QComboBox* TimePeriodCb = nullptr; // "Week", "Month", "Quarter", "Year"
  QLabel* DateFieldLb = nullptr;     // "Date field:"
  QComboBox* DateFieldCb = nullptr;  // "None", "Field 1" .. "Field 20"
  QPushButton* sBitBtn1 = nullptr;   // "Update graph"
  QPushButton* SaveToExcelBtn = nullptr;  // hidden
  QPushButton* SaveChartBtn = nullptr;    // "Save chart..."
  QChartView* ChartView = nullptr;
  QChart* Chart1 = nullptr;
  QLineSeries* Series1 = nullptr;
  QBarSeries* YearSeries = nullptr;
  QLabel* StatusLbl = nullptr;

  // The save dialog of "Save chart..." (a PNG name; empty: cancelled).
  std::function<QString(QWidget* parent)> m_saveDialog;

  // Shows or hides the date field list and its label (the opener decides).
  void SetDateFieldVisible(bool on);
  void FormShow();
  void sBitBtn1Click();
  void SaveChartBtnClick();

  // The last timeline drawn (ok false before the first).
  const TimelineResult& LastResult() const { return m_last; }
  const TimelineRequest& LastRequest() const { return m_lastRequest; }

protected:
  void showEvent(QShowEvent* e) override;

private:
  TimelineResult m_last;
  TimelineRequest m_lastRequest;
};

}  // namespace vardex
