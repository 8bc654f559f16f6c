#pragma once
#include <QString>
#include <functional>

class QWidget;

namespace vardex {

// The window's dialogs, replaceable so that tests can answer them.
struct TTopicOverviewDialogs {
  // A file to save: title, filter ("PNG images (*.png)"), default suffix; empty when cancelled.
  std::function<QString(QWidget* parent, const QString& title, const QString& filter, const QString& suffix)> save;
  std::function<void(QWidget* parent, const QString& title, const QString& text)> error;
};
TTopicOverviewDialogs& TopicOverviewDialogs();

}  // namespace vardex
