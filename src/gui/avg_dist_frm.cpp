/*
 * Builds an empty top-level window and publishes it through a global pointer, which the destructor
 * clears if it still names this window.
 */
#include "gui/avg_dist_frm.h"

namespace vardex {

TAvgDistFrm* AvgDistFrm = nullptr;

TAvgDistFrm::TAvgDistFrm(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("AvgDistFrm"));
  setWindowTitle(QStringLiteral("Matrix distance calculation"));
  resize(900, 600);
  AvgDistFrm = this;
}

TAvgDistFrm::~TAvgDistFrm() {
  if (AvgDistFrm == this) AvgDistFrm = nullptr;
}

}  // namespace vardex
