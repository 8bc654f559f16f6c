// The result windows of the main window: each created once, right after the
// frame, in this order (the last, "Topics by period and field", shared by the
// sorted-documents window and the topic overview), and freed before the frame in the reverse order. They
// are windows of their own (no parent), reached through
// TMainFrm::ResultWindows().
#pragma once
#include <memory>

namespace vardex {

class TCrosstabWindow;
class TDocTopicWindow;
class TTopDocumentsWindow;
class TTopicChartWindow;
class TTopWordsWindow;
class TWordDistanceWindow;
class TWordTopicWindow;

class TResultWindows {
public:
  TResultWindows();
  ~TResultWindows();
  TResultWindows(const TResultWindows&) = delete;
  TResultWindows& operator=(const TResultWindows&) = delete;

  // " Documents - Topics Distribution": the raw Theta grid.
  TDocTopicWindow& DocTopic() const { return *m_docTopic; }
  // "Words - Topics Distributions": the raw Phi grid.
  TWordTopicWindow& WordTopic() const { return *m_wordTopic; }
  // "Documents with high probability": the sorted Theta.
  TTopDocumentsWindow& TopDocuments() const { return *m_topDocuments; }
  // "Words with high probability": the sorted Phi.
  TTopWordsWindow& TopWords() const { return *m_topWords; }
  // "Average distance between words".
  TWordDistanceWindow& WordDistance() const { return *m_wordDistance; }
  // "Topic distribution": the bar chart of the hidden "Topic Distribution" buttons.
  TTopicChartWindow& TopicChart() const { return *m_topicChart; }
  // "Topics by period and field": topics by the documents' dates, a metadata field and feeling.
  TCrosstabWindow& Crosstab() const { return *m_crosstab; }

private:
  std::unique_ptr<TDocTopicWindow> m_docTopic;
  std::unique_ptr<TWordTopicWindow> m_wordTopic;
  std::unique_ptr<TTopDocumentsWindow> m_topDocuments;
  std::unique_ptr<TTopWordsWindow> m_topWords;
  std::unique_ptr<TWordDistanceWindow> m_wordDistance;
  std::unique_ptr<TTopicChartWindow> m_topicChart;
  std::unique_ptr<TCrosstabWindow> m_crosstab;
};

}  // namespace vardex
