// The sorted-words window "Words with high probability": one column per
// topic, its words from the most to the least probable ("word:probability"),
// and the word exports (layouts 6 and 4). The sentiment, colour and timeline
// commands (sBitBtn3, sBitBtn4, ShowGraphFrmBtn) live in
// sentiment_commands.cpp; "Graphics..." is enabled only for an extra Phi
// matrix whose modality is the document date field.
#pragma once
#include <QPointer>
#include <QWidget>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace vardex {

class TFastGrid;

class TForm5 : public QWidget {
  Q_OBJECT
public:
  static constexpr const char* kCaption = "Words with high probability";
  explicit TForm5(QWidget* parent = nullptr);
  ~TForm5() override;

  TFastGrid* fgDataGrid = nullptr;
  QLineEdit* words_number_export_edit = nullptr;  // "Number of words for export:", "100"
  QLineEdit* bound_prob_edit = nullptr;           // "Boundary for probability:", "0,001"
  QPushButton* sBitBtn2 = nullptr;                // "Sentiment to Excel..." (tag 1)
  QPushButton* sBitBtn3 = nullptr;                // "Sentiment" (tag 1)
  QPushButton* sBitBtn4 = nullptr;                // "Colors..."
  QPushButton* ShowGraphFrmBtn = nullptr;         // "Graphics..."
  QPushButton* SaveToExcelBtnOff = nullptr;       // hidden "Export to Excel..."
  QPushButton* sBitBtn1 = nullptr;                // hidden "Topic Distribution"
  QLabel* StatusLbl = nullptr;

  QPointer<QWidget> m_GraphFrm;      // timeline window, created on demand
  bool m_bSentOK = false;            // the sentiment pass has run on the shown file
  std::string m_TmpFilePhiSortName;  // the sorted file being shown

  // Binds the grid to a sorted file and heads its columns 1, 2, ...
  bool BindFile(const std::string& fileName);

  // sBitBtn2 (tag 1: layout 6) and SaveToExcelBtnOff (tag 0: layout 4).
  void SaveToExcelBtnClick(QObject* sender);
  void sBitBtn1Click();
  // "Sentiment", "Colors...", "Graphics..." (sentiment_commands.cpp).
  void sBitBtn3Click();
  void sBitBtn4Click();
  void ShowGraphFrmBtnClick();

protected:
  void closeEvent(QCloseEvent* e) override;
};

// The one instance, created at start-up and alive until the program ends.
extern TForm5* Form5;

}  // namespace vardex
