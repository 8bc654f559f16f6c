/*
 * Supplies the real dialogs behind the replaceable functions of the map export, each of them modal
 * and returning an empty name when the user cancels a file choice.
 */
#include "gui/result_windows/qqis_dialogs.h"

#include <QFileDialog>

#include "gui/result_windows/qqis_frm.h"

namespace vardex {
namespace {

int ExecDialog(TQQISFrm& dlg) { return dlg.exec(); }

QString OpenDbf(QWidget* parent, const QString& title) {
  return QFileDialog::getOpenFileName(parent, title, QString(), QStringLiteral("dBASE 4 Files (*.dbf)"));
}

QString SavePicture(QWidget* parent, const QString& suggested) {
  QFileDialog dlg(parent, QStringLiteral("Save picture..."), suggested);
  dlg.setObjectName(QStringLiteral("SavePictureDlg"));
  dlg.setAcceptMode(QFileDialog::AcceptSave);
  dlg.setNameFilter(QStringLiteral("PNG pictures (*.png)"));
  // A name typed without an extension gets one: "map" becomes "map.png".
  dlg.setDefaultSuffix(QStringLiteral("png"));
  dlg.selectFile(suggested);
  if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return {};
  return dlg.selectedFiles().first();
}

void Message(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text) {
  QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
  box.setObjectName(QStringLiteral("qqisMessageBox"));
  box.exec();
}

}  // namespace

// Callers share one object by reference, so a function replaced here stays replaced for later
// calls until it is set back.
TQQISDialogs& QQISDialogs() {
  static TQQISDialogs dialogs{ExecDialog, OpenDbf, SavePicture, Message};
  return dialogs;
}

}  // namespace vardex
