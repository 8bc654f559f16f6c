// Page "Kullback-Leibler Distance, Jaccard index": comparison of two cluster
// solutions (grids, distance matrix, joint dictionary, Jaccard depth). The
// "Close program" button sSpeedButton4 is in the bottom row.
#pragma once
#include "gui/tab_page.h"

namespace vardex {

class TKlDistanceTab : public TTabPage {
  Q_OBJECT
public:
  static constexpr const char* kCaption = "Kullback-Leibler Distance, Jaccard index";
  explicit TKlDistanceTab(QWidget* parent = nullptr);
};

}  // namespace vardex
