// The raw topic-word window "Words - Topics Distributions": Phi with one row
// per word (column 0 the word, then one column per topic), rows that can be
// hidden, and the filtered export (layout 0). The result commands show the
// model's Phi in it, BigARTM also its extra Phi matrices.
#pragma once
#include <string>

#include "gui/result_windows/result_window.h"

class QPushButton;

namespace vardex {

class TWordTopicWindow : public TResultWindow {
  Q_OBJECT
public:
  static constexpr const char* kCaption = "Words - Topics Distributions";
  explicit TWordTopicWindow(QWidget* parent = nullptr);

  // Binds the grid to a raw Phi file with its header texts, captioned
  // kCaption plus `captionSuffix`, and shows the window; false (the window
  // hidden) when the file cannot be opened.
  bool ShowPhi(const std::string& fileName, const QString& captionSuffix = {});

  void HideBtnClick();
  void ResetBtnClick();
  void SaveToExcelBtnClick();

protected:
  bool ReloadShownFile(const std::string& file) override;

private:
  bool BindPhi(const std::string& fileName);

  TFastGrid* fgDataGrid = nullptr;
  QLineEdit* words_number_export_edit_no_sort = nullptr;  // "Number of words for export:", "100"
  QLineEdit* bound_prob_edit = nullptr;                   // "Boundary for probability:", "0,0000"
  QPushButton* HideBtn = nullptr;
  QPushButton* ResetBtn = nullptr;
  QPushButton* SaveToExcelBtn = nullptr;
  QLabel* StatusLbl = nullptr;  // what the last export wrote
};

}  // namespace vardex
