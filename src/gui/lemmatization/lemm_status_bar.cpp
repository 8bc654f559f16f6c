/*
 * Finds the panels and the gauge inside the tab's status bar by object name and hands out plain
 * pointers, which remain owned by the bar.
 */
#include "gui/lemmatization/lemm_status_bar.h"

#include <QLabel>
#include <QProgressBar>

#include "gui/lemmatization/lemmatization_tab.h"
#include "gui/shell/main_frm.h"

namespace vardex {

TLemmStatusBar LemmatizationStatusBar(TMainFrm& frm) {
  TLemmStatusBar sb;
  QWidget* bar = frm.LemmatizationTab()->StatusBar();
  if (!bar) return sb;
  sb.panel0 = bar->findChild<QLabel*>(bar->objectName() + QStringLiteral("Panel0"));
  sb.panel1 = bar->findChild<QLabel*>(bar->objectName() + QStringLiteral("Panel1"));
  sb.gauge = bar->findChild<QProgressBar*>(QStringLiteral("sGauge1"));
  // A gauge under another name is accepted too.
  if (!sb.gauge) sb.gauge = bar->findChild<QProgressBar*>();
  return sb;
}

}  // namespace vardex
