// "Topic Fixing" (TFixTopicsFrm): a window of ten rows onto the fixed-topic
// table of ISLDA (models/fixed_topics.h). Only the rows on screen are read
// and written: edits in the five topic columns reach the file when the view
// scrolls or the grid loses the focus. Search, CSV import and export and a
// reset rebuild or exchange the table.
#pragma once
#include <QDialog>
#include <QMessageBox>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "corpus/word_and_freq.h"

class QLineEdit;
class QPushButton;
class QScrollBar;
class QTableWidget;

namespace vardex {

class TFGStreamData;

class TFixTopicsFrm : public QDialog {
  Q_OBJECT
public:
  static constexpr int kRows = 10;

  explicit TFixTopicsFrm(QWidget* parent = nullptr);
  ~TFixTopicsFrm() override;

  // The model word map the table is built from and searched in.
  void SetWordMap(const std::vector<TWordAndFreq>* wordMap) { m_wordMap = wordMap; }

  // Dialogs, replaceable (tests); empty file names mean cancelled.
  struct Dialogs {
    std::function<QString(QWidget* parent)> open;  // OpenDlg "Load topic fixing data..."
    std::function<QString(QWidget* parent)> save;  // SaveDlg "Export topic fixing data..."
    std::function<bool(QWidget* parent, const QString& title, const QString& text)> question;  // Yes = true
    std::function<void(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text)> message;
  };
  Dialogs& dialogs() { return m_dialogs; }

  // The table file (islda.bin), set before the dialog shows.
  void SetTableFile(const std::string& file) { m_FTFileName = file; }
  // A table is open, and the rows of it the grid shows.
  bool TableOpen() const { return static_cast<bool>(m_ftf); }
  int VisibleRows() const { return m_VisibleRows; }

  // ---- operations ----
  void FormActivate();  // first time only
  void OpenTable();
  void CloseTable();
  void CreateEmptyTable();
  void VertSbChange();
  void button_searchClick();
  void LoadBtnClick();
  void ExportBtnClick();
  void ResetAllDataBtnClick();
  // Scrolls by `delta` rows (wheel and arrow keys).
  void ScrollBy(int delta);

protected:
  void showEvent(QShowEvent* e) override;
  void done(int r) override;  // FormClose
  bool eventFilter(QObject* watched, QEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

private:
  // ---- state, as the dialog's fields ----
  std::unique_ptr<TFGStreamData> m_ftf;  // the open table, or none
  bool m_FirstActvated = true;
  int m_VisibleRows = 0;
  int m_ScrollPrevPos = -1;
  std::string m_FTFileName;

  QTableWidget* FixTopicGrid = nullptr;
  QScrollBar* VertSb = nullptr;
  QLineEdit* search_word_edit = nullptr;
  QPushButton* button_search = nullptr;
  QPushButton* LoadBtn = nullptr;
  QPushButton* ExportBtn = nullptr;
  QPushButton* ResetAllDataBtn = nullptr;
  QPushButton* CloseBtn = nullptr;

  void SizeWordColumn();
  void Message(QMessageBox::Icon icon, const QString& title, const QString& text);
  Dialogs m_dialogs;
  const std::vector<TWordAndFreq>* m_wordMap = nullptr;
  bool m_refreshing = false;
};

}  // namespace vardex
