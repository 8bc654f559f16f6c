// The raw document-topic window " Documents - Topics Distribution": Theta
// with one row per document (row 0 is the file's heading row), the original
// text of the focused document, hiding by selection or by a threshold, and
// the two document exports (layouts 5 and -1).
#pragma once
#include <QWidget>
#include <string>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;

namespace vardex {

class TFastGrid;

class TDocsTopicDistrFrm : public QWidget {
  Q_OBJECT
public:
  static constexpr const char* kCaption = " Documents - Topics Distribution";
  // Topic columns of a raw Theta file start here.
  static constexpr int kFirstTopicCol = 23;
  explicit TDocsTopicDistrFrm(QWidget* parent = nullptr);
  ~TDocsTopicDistrFrm() override;

  TFastGrid* fgDocsTopicDist = nullptr;
  QPlainTextEdit* OrigTextMemo = nullptr;
  QLineEdit* document_number_export_edit_no_sort = nullptr;  // "Number of documents for export:", "100"
  QLineEdit* thresholdEd = nullptr;                          // "0,5"
  QToolButton* button_hide_row = nullptr;
  QToolButton* button_threshold = nullptr;
  QToolButton* button_reset_rows = nullptr;
  QToolButton* buttom_exel1 = nullptr;   // "Doc - metada -  prob"
  QToolButton* sSpeedButton5 = nullptr;  // "Doc ID - prob"
  QToolButton* button_QQIS = nullptr;    // "QQIS": the map export (qqis_frm.h)
  QLabel* StatusLbl = nullptr;

  int m_PrevRow = 0;  // last row whose text was shown

  // Binds the grid to a raw Theta file with the window's header texts; false
  // (grid empty) when it cannot be opened.
  bool BindFile(const std::string& fileName);

  void fgDocsTopicDistSelChanged();
  void button_hide_rowClick();
  void button_reset_rowsClick();
  void button_thresholdClick();
  void buttom_exel1Click();
  void sSpeedButton5Click();
  void button_QQISClick();

private:
  void RefreshMemo();
  void ExportDocuments(int mode);
};

// The one instance, created at start-up and alive until the program ends.
extern TDocsTopicDistrFrm* DocsTopicDistrFrm;

}  // namespace vardex
