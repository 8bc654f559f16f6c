/*
 * Supplies the real file dialogs and message box of the result windows through one shared,
 * replaceable set of functions, where an empty file name means that the user cancelled.
 */
#include "gui/result_windows/result_dialogs.h"

#include <QFileDialog>

namespace vardex {
namespace {

QString SaveDlg(QWidget* parent) {
  QFileDialog dlg(parent, QStringLiteral("Export to Excel..."));
  dlg.setObjectName(QStringLiteral("SaveDlg"));
  dlg.setAcceptMode(QFileDialog::AcceptSave);
  dlg.setFileMode(QFileDialog::AnyFile);  // the folder must exist: the dialog accepts no other
  const QString csv = QStringLiteral("MS Excel files (csv) (*.csv)"), xlsx = QStringLiteral("Excel (.xlsx) (*.xlsx)");
  dlg.setNameFilters({csv, xlsx});
  dlg.setDefaultSuffix(QStringLiteral("csv"));
  // The default suffix follows the chosen filter: "report" becomes report.csv at first, and
  // report.xlsx once the Excel filter is picked. A suffix the user typed is left alone.
  QObject::connect(&dlg, &QFileDialog::filterSelected, &dlg, [&dlg, xlsx](const QString& f) {
    dlg.setDefaultSuffix(f == xlsx ? QStringLiteral("xlsx") : QStringLiteral("csv"));
  });
  // The user is asked before an existing file is replaced.
  dlg.setOption(QFileDialog::DontConfirmOverwrite, false);
  if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return {};
  return dlg.selectedFiles().first();
}

QString OpenTextFile(QWidget* parent, const QString& title) {
  return QFileDialog::getOpenFileName(parent, title, QString(), QStringLiteral("Text Files (*.txt);;All Files (*)"));
}

void Message(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text) {
  QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
  box.setObjectName(QStringLiteral("resultMessageBox"));
  box.exec();
}

}  // namespace

// Replacing a function through this reference affects the later calls of the result windows.
TResultDialogs& ResultDialogs() {
  static TResultDialogs dialogs{SaveDlg, OpenTextFile, Message};
  return dialogs;
}

}  // namespace vardex
