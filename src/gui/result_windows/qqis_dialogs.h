// The dialogs of the map export, replaceable so that tests can answer them.
#pragma once
#include <QMessageBox>
#include <QString>
#include <functional>

class QWidget;

namespace vardex {

class TQQISFrm;

struct TQQISDialogs {
  // Runs the dialog modally; QDialog::Accepted when "Export" was pressed.
  std::function<int(TQQISFrm& dlg)> exec;
  // An existing dBASE table ("dBASE 4 Files (*.dbf)"), or empty.
  std::function<QString(QWidget* parent, const QString& title)> openDbf;
  // Where to save the picture (suggested name given), or empty.
  std::function<QString(QWidget* parent, const QString& suggested)> savePicture;
  std::function<void(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text)> message;
};
TQQISDialogs& QQISDialogs();

}  // namespace vardex
