// The sorted-words window "Words with high probability": one column per
// topic, its words from the most to the least probable ("word:probability"),
// the word exports (layouts 6 and 4), the sentiment pass ("Sentiment"), the
// colours of the columns by a word list ("Colors...") and the words timeline
// ("Graphics...", enabled only for an extra Phi matrix whose modality is the
// document date field).
#pragma once
#include <string>

#include "gui/result_windows/sorted_result_window.h"

class QPushButton;

namespace vardex {

class TTopWordsWindow : public TSortedResultWindow {
  Q_OBJECT
public:
  static constexpr const char* kCaption = "Words with high probability";
  explicit TTopWordsWindow(QWidget* parent = nullptr);

  // Before a sort of (extra) Phi: the grid lets go of its file, the caption
  // is kCaption plus `captionSuffix`, "Graphics..." enabled as `timeline`.
  void PrepareSort(const QString& captionSuffix = {}, bool timeline = false);

  // sBitBtn2 (tag 1: layout 6) and SaveToExcelBtnOff (tag 0: layout 4).
  void SaveToExcelBtnClick(QObject* sender);
  void sBitBtn1Click();
  // "Sentiment", "Colors...", "Graphics...".
  void sBitBtn3Click();
  void sBitBtn4Click();
  void ShowGraphFrmBtnClick();

  // The sorted Phi bound with its words in the forms people read.
  bool BindFile(const std::string& fileName) override;

private:
  QLineEdit* words_number_export_edit = nullptr;  // "Number of words for export:", "100"
  QLineEdit* bound_prob_edit = nullptr;           // "Boundary for probability:", "0,001"
  QPushButton* sBitBtn2 = nullptr;                // "Sentiment to Excel..." (tag 1)
  QPushButton* sBitBtn3 = nullptr;                // "Sentiment" (tag 1)
  QPushButton* sBitBtn4 = nullptr;                // "Colors..."
  QPushButton* ShowGraphFrmBtn = nullptr;         // "Graphics..."
  QPushButton* SaveToExcelBtnOff = nullptr;       // hidden "Export to Excel..."
  QPushButton* sBitBtn1 = nullptr;                // hidden "Topic Distribution"
  QLabel* StatusLbl = nullptr;
};

}  // namespace vardex
