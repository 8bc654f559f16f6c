// What the four topic result windows share: their dialogs (replaceable, so
// tests can answer them), the export of a grid behind the wait dialog, the
// count and boundary edits, the original text of a document and a file-name
// field.
#pragma once
#include <QMessageBox>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "results/result_grid.h"

class QLabel;
class QLineEdit;
class QToolButton;

namespace vardex {

class TFastGrid;

struct TResultDialogs {
  // The window's save dialog SaveDlg ("Export to Excel...", csv files); the
  // chosen file, or empty when cancelled.
  std::function<QString(QWidget* parent)> save;
  // A text file to open (word and topic lists).
  std::function<QString(QWidget* parent, const QString& title)> open;
  std::function<void(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text)> message;
};
TResultDialogs& ResultDialogs();

// The view of a fast grid that the result exports read.
class TFastGridResultView final : public IResultGrid {
public:
  explicit TFastGridResultView(TFastGrid& grid) : m_grid(grid) {}
  int ColCount() const override;
  int VisibleRowCount() const override;
  std::string HeaderText(int col) const override;
  std::string GetDataVisible(int col, int row) const override;
  void GetDataVisibleRange(int col, int first, int count, std::vector<std::string>& out) const override;

private:
  TFastGrid& m_grid;
};

// Runs ExportToExcel72 on what the grid shows behind the wait dialog
// ("Saving data to csv file..."). A failure is shown in a message box (mode
// -2 shows its own message); success is reported in `status` (optional).
bool ExportGrid(QWidget* window, TFastGrid* grid, const QString& fileName, const std::string& docName,
                int myRowCount, int mode, double boundProb, QLabel* status);

// Reads an integer or a number (regional format) from an edit; on failure
// shows the conversion-error message and returns false.
bool EditInt(QWidget* window, QLineEdit* edit, int& value);
bool EditDouble(QWidget* window, QLineEdit* edit, double& value);
// The row count of an export command from its count edit: larger than the
// visible rows (or 0 when zeroToo) becomes the visible rows - 1, and the edit
// is rewritten. False when the edit holds no integer (message shown).
bool ExportCount(QWidget* window, QLineEdit* edit, int visibleRows, bool zeroToo, int& n);

// The original text of document docid (0-based) of the current corpus
// (the main window's m_CurrLDABinFile); nothing when it cannot be read.
std::optional<QString> GetOrigText(int docid);
inline const QString kNoOrigText = QStringLiteral("(No original text available)");

// A line edit with a browse button: the widget carries the objectName, the
// edit holds the text.
class TFileNameEdit : public QWidget {
  Q_OBJECT
public:
  TFileNameEdit(const QString& name, const QString& dialogTitle, QWidget* parent = nullptr);
  QString text() const;
  void setText(const QString& text);
  QLineEdit* Edit() const { return m_edit; }

private:
  QLineEdit* m_edit = nullptr;
  QToolButton* m_browse = nullptr;
};

// Builds "label: [edit]" rows of the windows.
QWidget* LabeledEdit(const QString& label, QLineEdit* edit, QWidget* parent);
// A line edit with an objectName and a default text.
QLineEdit* MakeEdit(const char* name, const QString& text, QWidget* parent);
// Default texts of numbers written with a decimal comma ("0,5"), in the
// active decimal separator.
QString RegionalNumber(const char* withComma);

}  // namespace vardex
