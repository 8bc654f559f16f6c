/*
 * Passes the page's object name and tab caption to TTabPage.
 */
#include "gui/tab_kl_distance.h"

namespace vardex {

TKlDistanceTab::TKlDistanceTab(QWidget* parent)
    : TTabPage(QStringLiteral("tabKlDistance"), QString::fromUtf8(kCaption), parent) {}

}  // namespace vardex
