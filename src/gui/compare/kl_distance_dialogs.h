#pragma once
#include <QMessageBox>
#include <QString>
#include <functional>

class QWidget;

namespace vardex {

// The tab's dialogs, replaceable so tests can answer them. `open` and `save`
// return the chosen file (empty: cancelled); filter is a Qt name filter.
struct TKlDistanceDialogs {
  std::function<QString(QWidget* parent, const QString& title, const QString& filter)> open;
  std::function<QString(QWidget* parent, const QString& title, const QString& filter, const QString& suffix)> save;
  std::function<void(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text)> message;
};
TKlDistanceDialogs& KlDistanceDialogs();

}  // namespace vardex
