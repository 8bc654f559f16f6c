// The raw topic-word window "Words - Topics Distributions": Phi with one row
// per word (column 0 the word, then one column per topic), rows that can be
// hidden, and the filtered export (layout 0).
#pragma once
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace vardex {

class TFastGrid;

class TForm3 : public QWidget {
  Q_OBJECT
public:
  static constexpr const char* kCaption = "Words - Topics Distributions";
  explicit TForm3(QWidget* parent = nullptr);
  ~TForm3() override;

  TFastGrid* fgDataGrid = nullptr;
  QLineEdit* words_number_export_edit_no_sort = nullptr;  // "Number of words for export:", "100"
  QLineEdit* bound_prob_edit = nullptr;                   // "Boundary for probability:", "0,0000"
  QPushButton* HideBtn = nullptr;
  QPushButton* ResetBtn = nullptr;
  QPushButton* SaveToExcelBtn = nullptr;
  QLabel* StatusLbl = nullptr;  // what the last export wrote

  void HideBtnClick();
  void ResetBtnClick();
  void SaveToExcelBtnClick();
};

// The one instance, created at start-up and alive until the program ends.
extern TForm3* Form3;

}  // namespace vardex
