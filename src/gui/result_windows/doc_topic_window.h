// The raw document-topic window " Documents - Topics Distribution": Theta
// with one row per document (row 0 is the file's heading row), the original
// text of the focused document, hiding by selection or by a threshold, the
// two document exports (layouts 5 and -1) and the map export "QQIS"
// (map_export_command.h).
#pragma once
#include <string>

#include "gui/result_windows/result_window.h"

class QToolButton;

namespace vardex {

class TDocTopicWindow : public TResultWindow {
  Q_OBJECT
public:
  static constexpr const char* kCaption = " Documents - Topics Distribution";
  // Topic columns of a raw Theta file start here.
  static constexpr int kFirstTopicCol = 23;
  explicit TDocTopicWindow(QWidget* parent = nullptr);

  // Binds the grid to a raw Theta file with the window's header texts; false
  // (grid empty) when it cannot be opened.
  bool BindFile(const std::string& fileName);
  // BindFile, then the window shows; hidden when the file cannot be opened.
  bool ShowTheta(const std::string& fileName);
  // The grid lets go of its file (a load deletes it, a run rewrites it).
  void ReleaseFile();

  void fgDocsTopicDistSelChanged();
  void button_hide_rowClick();
  void button_reset_rowsClick();
  void button_thresholdClick();
  void buttom_exel1Click();
  void sSpeedButton5Click();
  void button_QQISClick();

protected:
  bool ReloadShownFile(const std::string& file) override;

private:
  void RefreshMemo();
  void ExportDocuments(ExportLayout layout);

  TFastGrid* fgDocsTopicDist = nullptr;
  QPlainTextEdit* OrigTextMemo = nullptr;
  QLineEdit* document_number_export_edit_no_sort = nullptr;  // "Number of documents for export:", "100"
  QLineEdit* thresholdEd = nullptr;                          // "0,5"
  QToolButton* button_hide_row = nullptr;
  QToolButton* button_threshold = nullptr;
  QToolButton* button_reset_rows = nullptr;
  QToolButton* buttom_exel1 = nullptr;   // "Doc - metada -  prob"
  QToolButton* sSpeedButton5 = nullptr;  // "Doc ID - prob"
  QToolButton* button_QQIS = nullptr;    // "QQIS": the map export
  QLabel* StatusLbl = nullptr;

  int m_PrevRow = 0;  // last row whose text was shown
};

}  // namespace vardex
