/*
 * Supplies the default save and warning dialogs through one shared set that is created on first
 * use, so replacing a function changes it for every later caller.
 */
#include "gui/topic_overview/topic_overview_dialogs.h"

#include <QMessageBox>

#include "gui/widgets/file_dialogs.h"

namespace vardex {
namespace {

QString SaveDialog(QWidget* parent, const QString& title, const QString& filter, const QString& suffix) {
  return AskSaveFile(parent, title, {}, {filter}, suffix);
}

}  // namespace

TTopicOverviewDialogs& TopicOverviewDialogs() {
  static TTopicOverviewDialogs d{SaveDialog, [](QWidget* parent, const QString& title, const QString& text) {
                                   QMessageBox::warning(parent, title, text);
                                 }};
  return d;
}

}  // namespace vardex
