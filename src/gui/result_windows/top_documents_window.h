// The sorted-documents window "Documents with high probability": one column
// per topic, its documents from the most to the least probable
// ("number:probability"), the original text of the focused document, the
// document exports (layouts 1, 3 and 2), the "word-doc data" export, the
// sentiment pass ("Sent analysis") with the topic polarity summary it shows
// after (results/topic_polarity.h), the documents timeline ("Graphics...")
// and the topics by period and field ("Topics by period...").
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "gui/result_windows/sorted_result_window.h"
#include "results/sentiment_views.h"
#include "results/topic_polarity.h"

class QGroupBox;
class QTableWidget;
class QVBoxLayout;
class QPushButton;

namespace vardex {

class TFileNameEdit;
class TWordsDocsExport;

class TTopDocumentsWindow : public TSortedResultWindow {
  Q_OBJECT
public:
  static constexpr const char* kCaption = "Documents with high probability";
  explicit TTopDocumentsWindow(QWidget* parent = nullptr);
  ~TTopDocumentsWindow() override;

  // Binds the grid to a sorted file and heads its columns 1, 2, ...; the
  // text and the topic sentiment of the file shown before go.
  bool BindFile(const std::string& fileName) override;
  // Before a sort of Theta: the grid lets go of its file.
  void PrepareSort() { ResetForSort(); }
  // The "word-doc data" export is running.
  bool WordsDocsExportRunning() const { return static_cast<bool>(m_WordsDocsExport); }
  // The topic polarity of the last "Sent analysis".
  const std::vector<TopicPolarity>& TopicSentimentRows() const { return m_topicSent; }

  void fgDataGridSelChanged();
  void CSV_text_probClick();
  void button_matrix_XLSClick();
  void Button_non_lem_doc_saveClick();
  void AvgDistBtnClick();
  void doc_topic_distrClick();
  // "Sent analysis", "Graphics..." and the topic sentiment summary.
  void SentAnalysisBtnClick();
  void sBitBtn1Click();
  void TopicSentSaveBtnClick();
  // "Documents' polarity to CSV...": every document's tokens, polarity and coverage.
  void DocPolaritySaveBtnClick();
  // "Topics by period...": the window "Topics by period and field" on the shown file.
  void CrosstabBtnClick();

private:
  void BuildTopicSentiment(QVBoxLayout* layout);
  void ShowTopicSentiment();
  void ClearTopicSentiment();
  void ExportDocuments(ExportLayout layout, bool withCorpus);
  void WordsDocsEnded();

  QPlainTextEdit* OrigTextMemo = nullptr;
  QLineEdit* document_number_export_edit_sorted = nullptr;  // "Number of documents for export:", "100"
  QLineEdit* doc_bound_prob = nullptr;                      // "Boundary for probability:", "0,001"
  TFileNameEdit* words_sFilenameEdit1 = nullptr;            // "W_list:" word list
  TFileNameEdit* document_FilenameEdit1 = nullptr;          // "D_list:" topic list
  QPushButton* CSV_text_prob = nullptr;                     // "Text - prob"
  QPushButton* button_matrix_XLS = nullptr;                 // "Doc ID - prob"
  QPushButton* SentAnalysisBtn = nullptr;                   // "Sent analysis"
  QPushButton* sBitBtn1 = nullptr;                          // "Graphics..."
  QPushButton* CrosstabBtn = nullptr;                       // "Topics by period..."
  QPushButton* Button_non_lem_doc_save = nullptr;           // hidden "Met. data - prob"
  QPushButton* AvgDistBtn = nullptr;                        // hidden "word-doc data"
  QPushButton* doc_topic_distr = nullptr;                   // hidden "Topic Distribution"
  QLabel* StatusLbl = nullptr;
  QGroupBox* TopicSentGb = nullptr;           // "Topic sentiment", shown after "Sent analysis"
  QTableWidget* TopicSentGrid = nullptr;      // topic, polarity, low, high, coverage, documents
  QPushButton* TopicSentSaveBtn = nullptr;    // "Topic sentiment to CSV..."
  QPushButton* DocPolaritySaveBtn = nullptr;  // "Documents' polarity to CSV..."

  int m_PrevCol = -1, m_PrevRow = -1;                   // last focused cell
  std::unique_ptr<TWordsDocsExport> m_WordsDocsExport;  // running export worker
  std::vector<TopicPolarity> m_topicSent;
};

}  // namespace vardex
