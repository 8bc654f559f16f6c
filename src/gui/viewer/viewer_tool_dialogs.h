// What the viewer's repair pages and table exports share: their file
// dialogs and message boxes (replaceable, so tests drive the handlers), the
// memo lines as 8-bit text, and the report of a finished or refused command
// in the viewer's status bar.
#pragma once
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <functional>
#include <string>
#include <vector>

class QPlainTextEdit;
class QWidget;

namespace vardex {

struct ViewerToolDialogs {
  // Filters are Qt name filters; an empty result means the dialog was cancelled.
  std::function<QString(QWidget* parent, const QString& title, const QStringList& filters, const QString& suffix)> open;
  std::function<QString(QWidget* parent, const QString& title, const QStringList& filters, const QString& suffix)> save;
  // A save dialog that does not ask before overwriting: for names the
  // command extends before writing (the lemmatized exports).
  std::function<QString(QWidget* parent, const QString& title, const QStringList& filters, const QString& suffix)> pick;
  std::function<void(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text)> message;

  // Standard dialogs: open (an existing file), save (asks before
  // overwriting), pick, modal message boxes.
  static ViewerToolDialogs Standard();
};

// The memo's lines as 8-bit text: none for an empty memo; a final line
// break does not start another line.
std::vector<std::string> MemoLines8Bit(const QPlainTextEdit* memo);
// Fills a memo with the lines of a text file (UTF-8 or Windows-1251).
bool LoadMemoFromFile(QPlainTextEdit* memo, const QString& file);

// Panel 0 of the viewer's status bar ("Status: " is prepended).
void SetViewerStatus(const QString& text);

}  // namespace vardex
