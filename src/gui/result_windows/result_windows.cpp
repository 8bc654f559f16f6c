/*
 * Creates the seven result windows together and holds them until they are destroyed together.
 */
#include "gui/result_windows/result_windows.h"

#include "gui/compare/word_distance_window.h"
#include "gui/result_windows/crosstab_window.h"
#include "gui/result_windows/doc_topic_window.h"
#include "gui/result_windows/top_documents_window.h"
#include "gui/result_windows/top_words_window.h"
#include "gui/result_windows/topic_chart_window.h"
#include "gui/result_windows/word_topic_window.h"

namespace vardex {

TResultWindows::TResultWindows()
    : m_docTopic(std::make_unique<TDocTopicWindow>()),
      m_wordTopic(std::make_unique<TWordTopicWindow>()),
      m_topDocuments(std::make_unique<TTopDocumentsWindow>()),
      m_topWords(std::make_unique<TTopWordsWindow>()),
      m_wordDistance(std::make_unique<TWordDistanceWindow>()),
      m_topicChart(std::make_unique<TTopicChartWindow>()),
      m_crosstab(std::make_unique<TCrosstabWindow>()) {}

// Destroys the windows in the reverse of the order listed in the constructor, from the crosstab
// back to the document topics. The explicit resets fix this order whatever the order of the member
// declarations.
TResultWindows::~TResultWindows() {
  m_crosstab.reset();
  m_topicChart.reset();
  m_wordDistance.reset();
  m_topWords.reset();
  m_topDocuments.reset();
  m_wordTopic.reset();
  m_docTopic.reset();
}

}  // namespace vardex
