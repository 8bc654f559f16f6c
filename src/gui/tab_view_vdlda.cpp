/*
 * Builds an empty page, handing its object name and caption to TTabPage.
 */
#include "gui/tab_view_vdlda.h"

namespace vardex {

TViewVdldaTab::TViewVdldaTab(QWidget* parent)
    : TTabPage(QStringLiteral("tabViewVdlda"), QString::fromUtf8(kCaption), parent) {}

}  // namespace vardex
