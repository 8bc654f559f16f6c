#include "gui/lemmatization/lemmatization_tab.h"

namespace vardex {

TLemmatizationTab::TLemmatizationTab(QWidget* parent)
    : TTabPage(QStringLiteral("tabLemmatization"), QString::fromUtf8(kCaption), parent) {}

}  // namespace vardex
