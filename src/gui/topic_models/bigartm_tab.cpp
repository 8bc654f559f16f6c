/*
 * Constructs the BigARTM tab page by passing its name and caption to TTabPage.
 */
#include "gui/topic_models/bigartm_tab.h"

namespace vardex {

TBigArtmTab::TBigArtmTab(QWidget* parent)
    : TTabPage(QStringLiteral("tabBigArtm"), QString::fromUtf8(kCaption), parent) {}

}  // namespace vardex
