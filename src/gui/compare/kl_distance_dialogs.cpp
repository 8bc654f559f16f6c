/*
 * Holds the default open, save and message dialogs in one table of functions that callers reach by
 * reference and can replace.
 */
#include "gui/compare/kl_distance_dialogs.h"

#include "gui/widgets/file_dialogs.h"

namespace vardex {
namespace {

QString OpenDlg(QWidget* parent, const QString& title, const QString& filter) {
  return AskOpenFile(parent, title, QString(), {filter});
}

QString SaveDlg(QWidget* parent, const QString& title, const QString& filter, const QString& suffix) {
  return AskSaveFile(parent, title, QString(), {filter}, suffix);
}

void Message(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text) {
  QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
  box.setObjectName(QStringLiteral("klMessageBox"));
  box.exec();
}

}  // namespace

TKlDistanceDialogs& KlDistanceDialogs() {
  // Built on the first call and shared by later ones, so a replaced entry stays in force until it
  // is set again.
  static TKlDistanceDialogs dialogs{OpenDlg, SaveDlg, Message};
  return dialogs;
}

}  // namespace vardex
