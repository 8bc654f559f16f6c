// The status bar of the lemmatization tab (sStatusBar1, built by the tab):
// panel 0 ("Status:"), panel 1 ("File name:  " or "Execution: N%") and the
// gauge sGauge1. Every step of the tab reports through it.
#pragma once

class QLabel;
class QProgressBar;

namespace vardex {

class TMainFrm;

struct TLemmStatusBar {
  QLabel* panel0 = nullptr;
  QLabel* panel1 = nullptr;
  QProgressBar* gauge = nullptr;
};

// The panels and the gauge of the tab's current bar (found by their names,
// <bar>Panel0 and <bar>Panel1); null members when the tab has no bar.
TLemmStatusBar LemmatizationStatusBar(TMainFrm& frm);

}  // namespace vardex
