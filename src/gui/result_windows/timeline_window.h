// The timeline window "Documents - group by date" / "Words - group by date":
// how much probability mass of a topic's most probable documents (by a date
// field of their metadata) or words (that are dates) falls into each week,
// month, quarter or year, on Qt Charts. It belongs to the sorted-result window
// that opened it. "Save chart..." writes the chart as a PNG and its points as
// a CSV file of the same name.
#pragma once
#include <functional>
#include <string>

#include "gui/result_windows/result_window.h"
#include "results/timeline.h"

class QBarSeries;
class QChart;
class QChartView;
class QComboBox;
class QLineSeries;
class QPushButton;

namespace vardex {

class TTimelineWindow : public TResultWindow {
  Q_OBJECT
public:
  static constexpr const char* kDocumentsCaption = "Documents - group by date";
  static constexpr const char* kWordsCaption = "Words - group by date";

  explicit TTimelineWindow(QWidget* parent = nullptr);
  ~TTimelineWindow() override;

  // What the timeline reads, set by the window that opens it: the words of a
  // sorted Phi, or the documents of a sorted Theta with the date field list
  // shown or hidden (the opener decides).
  void ShowWordsOf(const std::string& sortedPhi);
  void ShowDocumentsOf(const std::string& sortedTheta, bool dateFieldVisible);

  // The save dialog of "Save chart..." (a PNG name; empty: cancelled).
  void SetSaveDialog(std::function<QString(QWidget* parent)> dialog) { m_saveDialog = std::move(dialog); }

  void FormShow();
  void sBitBtn1Click();
  void SaveChartBtnClick();

  // The last timeline drawn (ok false before the first).
  const TimelineResult& LastResult() const { return m_last; }
  const TimelineRequest& LastRequest() const { return m_lastRequest; }
  // The line of the weeks, months and quarters as drawn (Series1).
  const QLineSeries* PeriodSeries() const { return Series1; }

protected:
  void showEvent(QShowEvent* e) override;

private:
  void SetDateFieldVisible(bool on);

  // Exactly one is set by the window that opens the timeline.
  std::string m_TmpFileThetaSortName;  // documents timeline
  std::string m_TmpFilePhiSortName;    // words timeline

  QLineEdit* TopicNumEd = nullptr;        // "Topic:", "1"
  QLabel* DocsCntLb = nullptr;            // "Documents count:" / "Words count:"
  QLineEdit* DocsCntEd = nullptr;         // "100"
  QComboBox* TimePeriodCb = nullptr;      // "Week", "Month", "Quarter", "Year"
  QLabel* DateFieldLb = nullptr;          // "Date field:"
  QComboBox* DateFieldCb = nullptr;       // "None", "Field 1" .. "Field 20"
  QPushButton* sBitBtn1 = nullptr;        // "Update graph"
  QPushButton* SaveToExcelBtn = nullptr;  // hidden
  QPushButton* SaveChartBtn = nullptr;    // "Save chart..."
  QChartView* ChartView = nullptr;
  QChart* Chart1 = nullptr;
  QLineSeries* Series1 = nullptr;
  QBarSeries* YearSeries = nullptr;
  QLabel* StatusLbl = nullptr;

  std::function<QString(QWidget* parent)> m_saveDialog;
  TimelineResult m_last;
  TimelineRequest m_lastRequest;
};

}  // namespace vardex
