/*
 * Forwards progress calls to the wait dialog that is open at that moment. WaitFrm() is asked on
 * every call, so no pointer outlives a closed dialog.
 */
#include "gui/shell/wait_dialog_progress.h"

#include <QCoreApplication>
#include <QString>

#include "gui/shell/wait_frm.h"

namespace vardex {

void WaitDialogProgress::SetText(const std::string& text) {
  if (TWaitFrm* f = WaitFrm()) f->SetText(QString::fromUtf8(text.data(), static_cast<int>(text.size())));
}
void WaitDialogProgress::SetMaximum(long long maximum) {
  if (TWaitFrm* f = WaitFrm()) f->SetMaximum(maximum);
}
void WaitDialogProgress::SetPosition(long long position) {
  if (TWaitFrm* f = WaitFrm()) f->SetPosition(position);
}
void WaitDialogProgress::Pump() { QCoreApplication::processEvents(); }
bool WaitDialogProgress::StopRequested() const {
  TWaitFrm* f = WaitFrm();
  // With no dialog open, the answer is false and work continues.
  return f && f->bTerm;
}

}  // namespace vardex
