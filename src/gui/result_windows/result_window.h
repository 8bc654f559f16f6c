// Base of the program's result windows (the raw and sorted Phi and Theta
// windows, the timeline, the word distances, the topic chart): a window of
// its own with its objectName, caption and first size, and what their
// commands share: the status line StatusLbl, the count and boundary edits of
// the exports, the export of what a grid shows behind the wait dialog, the
// save dialog and the message boxes (result_dialogs.h), and the original
// text of a document of the current corpus.
#pragma once
#include <QMessageBox>
#include <QString>
#include <QWidget>
#include <string>

#include <memory>

#include "corpus/word_forms.h"
#include "results/result_export.h"
#include "results/shown_words_grid.h"

class QFileSystemWatcher;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace vardex {

class TFastGrid;

class TResultWindow : public QWidget {
  Q_OBJECT
public:
  // The text of the status line (empty for a window without one).
  QString StatusText() const;
  // When the file the window shows was replaced since it was bound: binds it
  // again (the status line says so), or, when it is gone or cannot be read,
  // closes the window and says why. Exports call it first, so that they
  // write what the file holds now. False when the window closed.
  bool RefreshIfReplaced();
  // The file the window shows and watches ("" when none).
  const std::string& WatchedFile() const { return m_watched; }

protected:
  TResultWindow(const char* objectName, const QString& caption, int width, int height, QWidget* parent);

  // ---- controls, each named as given ----
  TFastGrid* MakeGrid(const char* name);
  // StatusLbl: what the window's last command did.
  QLabel* MakeStatusLabel();
  // A count or boundary field (60 to 120 pixels wide) with its default text,
  // a child of `parent` (the window when null).
  QLineEdit* MakeEdit(const char* name, const QString& text, QWidget* parent = nullptr);
  // "label: [edit]" in a row of its own.
  QWidget* LabeledEdit(const QString& label, QLineEdit* edit);
  // OrigTextMemo: the read-only text of the focused document.
  QPlainTextEdit* MakeOrigTextMemo();
  // A default written with a decimal comma ("0,5") in the active decimal separator.
  static QString RegionalNumber(const char* withComma);

  // The file the window shows now ("" when none): a replacement of it (a new
  // run, a new sort) makes a visible window reload it (RefreshIfReplaced).
  void WatchShownFile(const std::string& file);
  // Binds the grid to `file` again after it was replaced; false when it
  // cannot be read.
  virtual bool ReloadShownFile(const std::string& file) {
    (void)file;
    return false;
  }

  // ---- what the commands share ----
  void SetStatus(const QString& text);
  void Message(QMessageBox::Icon icon, const QString& title, const QString& text);
  // An integer or a number (regional format) from an edit; on failure the
  // conversion error is shown and the result is false.
  bool ReadInt(QLineEdit* edit, int& value);
  bool ReadDouble(QLineEdit* edit, double& value);
  // The row count of an export from its count edit. False when the grid
  // shows fewer than `minShown` rows (the status line says `nothing`) or the
  // edit holds no integer (message shown). A count above the shown rows (or
  // 0 when zeroToo) becomes the shown rows - 1, written back into the edit.
  bool ReadExportRows(TFastGrid* grid, QLineEdit* countEdit, int& n, bool zeroToo = false, int minShown = 1,
                      const QString& nothing = QStringLiteral("Nothing to export: no rows are shown."));
  // The file an export writes (SaveDlg); empty when cancelled.
  virtual QString AskExportFile();
  // ExportToExcel72 on what the grid shows, behind the wait dialog ("Saving
  // data to csv file..."). A failure is shown in a message box (ExportLayout::Nothing shows
  // its own message); success goes into the status line and the log.
  bool ExportShown(TFastGrid* grid, const QString& fileName, const std::string& corpus, int rows, ExportLayout layout,
                   double bound);
  // The original text of document `docid` (0-based) of the current corpus
  // in the memo, or "(No original text available)" (also for docid < 0).
  static void ShowOrigText(QPlainTextEdit* memo, int docid);
  // The main window's current corpus (m_CurrLDABinFile), or empty.
  static std::string CurrentCorpus();
  // The words of a grid of word results shown, and exported, in the forms
  // people read (corpus/word_forms.h), read from the current corpus; the
  // grid's cells keep the stored words, their identity. Without a corpus, or
  // one without forms, the words show as stored.
  void ShowWordForms(TFastGrid* grid, TShownWordsGrid::Kind kind);

private:
  struct FileIdentity {
    bool exists = false;
    unsigned long long device = 0, inode = 0;
    long long size = 0, seconds = 0, nanoseconds = 0;
    bool operator==(const FileIdentity&) const = default;
  };
  static FileIdentity IdentityOf(const std::string& file);
  void OnWatchedPathChanged();

  QLabel* m_status = nullptr;
  QFileSystemWatcher* m_watcher = nullptr;
  std::string m_watched;
  FileIdentity m_identity;
  TFastGrid* m_formsGrid = nullptr;  // the grid ShowWordForms set up
  TShownWordsGrid::Kind m_formsKind = TShownWordsGrid::Kind::SortedCells;
  std::shared_ptr<const TWordForms> m_forms;
};

}  // namespace vardex
