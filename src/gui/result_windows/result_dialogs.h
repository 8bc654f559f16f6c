// The dialogs of the result windows, replaceable so that tests can answer
// them: the export's save dialog SaveDlg ("Export to Excel...", csv files),
// the open dialog of the word and topic lists, and the message boxes.
#pragma once
#include <QMessageBox>
#include <QString>
#include <functional>

class QWidget;

namespace vardex {

struct TResultDialogs {
  // The chosen file, or empty when cancelled.
  std::function<QString(QWidget* parent)> save;
  // A text file to open (word and topic lists).
  std::function<QString(QWidget* parent, const QString& title)> open;
  std::function<void(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text)> message;
};
TResultDialogs& ResultDialogs();

}  // namespace vardex
