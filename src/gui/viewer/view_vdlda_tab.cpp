/*
 * Gives the viewer's tab page its object name and caption.
 */
#include "gui/viewer/view_vdlda_tab.h"

namespace vardex {

TViewVdldaTab::TViewVdldaTab(QWidget* parent)
    : TTabPage(QStringLiteral("tabViewVdlda"), QString::fromUtf8(kCaption), parent) {}

}  // namespace vardex
