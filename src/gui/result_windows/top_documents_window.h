// The sorted-documents window "Documents with high probability": one column
// per topic, its documents from the most to the least probable
// ("number:probability"), the original text of the focused document, the
// document exports (layouts 1, 3 and 2) and the "word-doc data" export. The
// sentiment and timeline commands (SentAnalysisBtn, sBitBtn1) and the topic
// sentiment summary live in sentiment_commands.cpp.
#pragma once
#include <QPointer>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "results/sentiment_views.h"

class QGroupBox;
class QLabel;
class QTableWidget;
class QVBoxLayout;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace vardex {

class TFastGrid;
class TFileNameEdit;
class TWordsTopicsDistToExcel;

class TForm4 : public QWidget {
  Q_OBJECT
public:
  static constexpr const char* kCaption = "Documents with high probability";
  explicit TForm4(QWidget* parent = nullptr);
  ~TForm4() override;

  TFastGrid* fgDataGrid = nullptr;
  QPlainTextEdit* OrigTextMemo = nullptr;
  QLineEdit* document_number_export_edit_sorted = nullptr;  // "Number of documents for export:", "100"
  QLineEdit* doc_bound_prob = nullptr;                      // "Boundary for probability:", "0,001"
  TFileNameEdit* words_sFilenameEdit1 = nullptr;            // "W_list:" word list
  TFileNameEdit* document_FilenameEdit1 = nullptr;          // "D_list:" topic list
  QPushButton* CSV_text_prob = nullptr;                     // "Text - prob"
  QPushButton* button_matrix_XLS = nullptr;                 // "Doc ID - prob"
  QPushButton* SentAnalysisBtn = nullptr;                   // "Sent analysis"
  QPushButton* sBitBtn1 = nullptr;                          // "Graphics..."
  QPushButton* Button_non_lem_doc_save = nullptr;           // hidden "Met. data - prob"
  QPushButton* AvgDistBtn = nullptr;                        // hidden "word-doc data"
  QPushButton* doc_topic_distr = nullptr;                   // hidden "Topic Distribution"
  QLabel* StatusLbl = nullptr;

  int m_PrevCol = -1, m_PrevRow = -1;  // last focused cell
  std::unique_ptr<TWordsTopicsDistToExcel> m_WordsTopicsDistToExcel;  // running export worker
  QPointer<QWidget> m_GraphFrm;
  std::string m_TmpFileThetaSortName;  // the sorted file being shown
  bool m_bSentOK = false;

  // Binds the grid to a sorted file and heads its columns 1, 2, ...
  bool BindFile(const std::string& fileName);

  void fgDataGridSelChanged();
  void CSV_text_probClick();
  void button_matrix_XLSClick();
  void Button_non_lem_doc_saveClick();
  void AvgDistBtnClick();
  void doc_topic_distrClick();
  // "Sent analysis", "Graphics..." and the topic sentiment summary
  // (sentiment_commands.cpp).
  void SentAnalysisBtnClick();
  void sBitBtn1Click();
  void TopicSentSaveBtnClick();
  void ShowTopicSentiment();
  void ClearTopicSentiment();

  QGroupBox* TopicSentGb = nullptr;         // "Topic sentiment", shown after "Sent analysis"
  QTableWidget* TopicSentGrid = nullptr;    // topic, positive, negative, documents
  QPushButton* TopicSentSaveBtn = nullptr;  // "Topic sentiment to CSV..."
  std::vector<TopicSentiment> m_topicSent;

protected:
  void closeEvent(QCloseEvent* e) override;

private:
  void BuildTopicSentiment(QVBoxLayout* layout);
  void ExportDocuments(int mode, bool withCorpus);
  void WordsDocsEnded();
};

// The one instance, created at start-up and alive until the program ends.
extern TForm4* Form4;

}  // namespace vardex
