// Page "BigARTM": data loading, the BigARTM run parameters, dictionaries,
// result windows, projects and the tab's status bar sStatusBar4. The "Close
// program" button sSpeedButton6 is in the bottom row.
#pragma once
#include "gui/shell/tab_page.h"

namespace vardex {

class TBigArtmTab : public TTabPage {
  Q_OBJECT
public:
  static constexpr const char* kCaption = "BigARTM";
  explicit TBigArtmTab(QWidget* parent = nullptr);
};

}  // namespace vardex
