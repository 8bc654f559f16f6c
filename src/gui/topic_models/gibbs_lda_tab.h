// Page "Gibbs LDA sampling": data loading, the LDA parameter groups
// (gldaParamsGb, gldaCalcParamsGb), method and OpenCL device, run and stop,
// result windows, word distances, projects and the status bar sStatusBar2.
// The thread-count field OMPThreadsSe ("Number of threads:") is created here
// because the frame sets it at start-up; the parameter groups may move it into
// their own layout (QLayout::addWidget reparents it). The "Close program"
// button ExitAppBtn is in the bottom row.
#pragma once
#include "gui/shell/tab_page.h"

class QSpinBox;

namespace vardex {

class TGibbsLdaTab : public TTabPage {
  Q_OBJECT
public:
  static constexpr const char* kCaption = "Gibbs LDA sampling";
  explicit TGibbsLdaTab(QWidget* parent = nullptr);
  // "Number of threads:": minimum 1, maximum and value = logical processors.
  QSpinBox* OMPThreadsSe() const { return m_threads; }

private:
  QSpinBox* m_threads = nullptr;
};

}  // namespace vardex
