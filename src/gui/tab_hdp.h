// Page "Hierarchical Dirichlet Process": the HDP run controller's fields,
// hdpStartBtn / hdpStopBtn and the status bar hdpSBar with its gauge hdpPBar.
#pragma once
#include "gui/tab_page.h"

namespace vardex {

class THdpTab : public TTabPage {
  Q_OBJECT
public:
  static constexpr const char* kCaption = "Hierarchical Dirichlet Process";
  explicit THdpTab(QWidget* parent = nullptr);
};

}  // namespace vardex
