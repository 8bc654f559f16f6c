// The corpus viewer of the page "View of VDLDA file": the 9-row document
// grid with its scroll bar, the page "Filters" (word list, word and length
// filters, the LDA-C and Pellux exports) and the tab's status bar. It is one
// object owned by the page; the main window reaches it with Viewer().
#pragma once
#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "corpus/word_and_freq.h"
#include "corpus_tools/corpus_filters.h"

class QCheckBox;
class QComboBox;
class QDialog;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollBar;
class QTableWidget;
class QTabWidget;

namespace vardex {

class CorpusViewer;
class TMainFrm;
class TTabStatusBar;

class TViewerController : public QObject {
  Q_OBJECT
public:
  static constexpr int kGridRows = 9;
  static constexpr int kRowHeight = 46;

  explicit TViewerController(TMainFrm& frm);
  ~TViewerController() override;

  // ---- commands (the button handlers ask for file names, then call these) ----
  // Opens a corpus; false (with the status text) when it is not readable.
  bool OpenCorpus(const QString& fileName);
  void CloseCorpus();  // the tab-change rule: grid emptied, file name and word map kept
  // The grid's field headers and the filter's column names from the corpus's field captions.
  void ShowFieldCaptions();
  bool FilterByWords();
  bool ExcludeShortDocs();
  bool ExportToLdaC(const QString& outFile);
  bool ExportToPellux(const QString& outFile);
  bool LoadWordList(const QString& file);

  // ---- state ----
  bool IsOpen() const;
  const std::string& m_vbfbindocfn() const { return m_fileName; }
  bool m_vbfFileVerOK() const { return m_fileVerOk; }
  int m_vbfWMs() const { return static_cast<int>(m_wordMap.size()); }
  const std::vector<TWordAndFreq>& m_vbfWMArray() const { return m_wordMap; }
  QString LastMessage() const { return m_lastMessage; }

  // ---- handlers ----
  void buttn_to_view_vdldaClick();
  void vbfGridScrollChange();
  void load_word_list_buttonClick();
  void sBitBtn3Click();
  void vbfSaveNonEmptyBtnClick();
  void ExportToLDA_CBtnClick();
  void ExportToPelluxBtnClick();

  // Moves the nine rows by `delta` documents (clamped); true when they moved.
  bool ScrollRows(int delta);
  // The read-only window with the whole text of a cell (double-click, Enter).
  void ShowCellText(int row, int column);
  // vbfSidePages: "Filters" first, then the pages of the other viewer parts.
  QTabWidget* SidePages() const { return m_sidePages; }
  // Panel 0 of the tab's status bar.
  void SetStatus(const QString& text);
  // The metadata field chosen in filtColumnCb (0 for "Author"), and the
  // lines of the word list vbfWordsMm as 8-bit text.
  int ChosenField() const;
  std::vector<std::string> WordListLines() const;

protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

private:
  QTableWidget* vbfGrid = nullptr;
  QScrollBar* vbfGridScroll = nullptr;
  QPlainTextEdit* vbfWordsMm = nullptr;
  QComboBox* filtColumnCb = nullptr;
  QLineEdit* vbfWordsThresEd = nullptr;
  QCheckBox* vbfLdacGensimCb = nullptr;  // "for gensim (0-based, UTF-8)" beside the LDA-C export
  TTabStatusBar* StatusBar = nullptr;
  QLabel* vbfDocCountPanel = nullptr;  // "Documents: N" beside the two fixed panels

  void SetCellText(int row, int column, const QString& text);
  int RegisterJob(const QString& name, const std::string& outFile, const std::shared_ptr<std::atomic<bool>>& stop);
  void ReportFilter(const CorpusFilterResult& r, bool stoppedByClose);
  void BuildControls();
  void ClearGrid();
  bool ReadThreshold(int& t);
  bool ExportBagOfWordsTo(const QString& outFile, int format);
  void ShowWarning(const QString& text);

  TMainFrm& m_frm;
  std::unique_ptr<CorpusViewer> m_viewer;
  std::string m_fileName;  // m_vbfbindocfn: stays set after the grid is emptied
  bool m_fileVerOk = false;
  std::vector<TWordAndFreq> m_wordMap;  // m_vbfWMArray
  QString m_lastMessage;
  QDialog* m_cellWindow = nullptr;
  QTabWidget* m_sidePages = nullptr;
  QWidget* m_gridViewport = nullptr;
  int m_wheelRest = 0;  // wheel angle not yet turned into rows
};

// The viewer of the running main window (nullptr before it is built).
TViewerController* Viewer();

}  // namespace vardex
