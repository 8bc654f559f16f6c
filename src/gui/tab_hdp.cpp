/*
 * Passes the page's object name and tab caption to TTabPage.
 */
#include "gui/tab_hdp.h"

namespace vardex {

THdpTab::THdpTab(QWidget* parent)
    : TTabPage(QStringLiteral("tabHdp"), QString::fromUtf8(kCaption), parent) {}

}  // namespace vardex
