/*
 * Creates the page that hosts the corpus preparation steps and gives it its own status bar at
 * construction.
 */
#include "gui/lemmatization/lemmatization_tab.h"

#include "gui/shell/tab_status_bar.h"

namespace vardex {

TLemmatizationTab::TLemmatizationTab(QWidget* parent)
    : TTabPage(QStringLiteral("tabLemmatization"), QString::fromUtf8(kCaption), parent) {
  SetStatusBar(new TTabStatusBar(QStringLiteral("sStatusBar1"), QStringLiteral("sGauge1")));
}

}  // namespace vardex
