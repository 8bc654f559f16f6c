// Page "View of VDLDA file": the corpus viewer with its grid and filters, the
// bag-of-words exports, repair pages, BigARTM dictionaries and tabular
// exports. The viewer registers its close operation with
// TMainFrm::SetViewerCloseHook, because every tab change closes the corpus
// shown here. The "Close program" button sSpeedButton14 is in the bottom row.
#pragma once
#include "gui/shell/tab_page.h"

namespace vardex {

class TViewVdldaTab : public TTabPage {
  Q_OBJECT
public:
  static constexpr const char* kCaption = "View of VDLDA file";
  explicit TViewVdldaTab(QWidget* parent = nullptr);
};

}  // namespace vardex
