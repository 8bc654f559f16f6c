// The result windows of the main window: each created once, right after the
// frame, in this order, and freed before the frame in the reverse order. They
// are windows of their own (no parent), reached through
// TMainFrm::ResultWindows().
#pragma once
#include <memory>

namespace vardex {

class TAvgDistFrm;
class TDocsTopicDistrFrm;
class TForm1;
class TForm3;
class TForm4;
class TForm5;

class TResultWindows {
public:
  TResultWindows();
  ~TResultWindows();
  TResultWindows(const TResultWindows&) = delete;
  TResultWindows& operator=(const TResultWindows&) = delete;

  // " Documents - Topics Distribution": the raw Theta grid.
  TDocsTopicDistrFrm& DocTopic() const { return *m_docTopic; }
  // "Words - Topics Distributions": the raw Phi grid.
  TForm3& WordTopic() const { return *m_wordTopic; }
  // "Documents with high probability": the sorted Theta.
  TForm4& TopDocuments() const { return *m_topDocuments; }
  // "Words with high probability": the sorted Phi.
  TForm5& TopWords() const { return *m_topWords; }
  // "Average distance between words".
  TAvgDistFrm& WordDistance() const { return *m_wordDistance; }
  // "Topic distribution": the bar chart of the hidden "Topic Distribution" buttons.
  TForm1& TopicChart() const { return *m_topicChart; }

private:
  std::unique_ptr<TDocsTopicDistrFrm> m_docTopic;
  std::unique_ptr<TForm3> m_wordTopic;
  std::unique_ptr<TForm4> m_topDocuments;
  std::unique_ptr<TForm5> m_topWords;
  std::unique_ptr<TAvgDistFrm> m_wordDistance;
  std::unique_ptr<TForm1> m_topicChart;
};

}  // namespace vardex
