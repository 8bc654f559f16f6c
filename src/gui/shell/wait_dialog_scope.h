#pragma once
#include <QString>

#include "gui/shell/wait_frm.h"

class QWidget;

namespace vardex {

// Opens the dialog in its constructor and closes it in its destructor.
class WaitDialogScope {
public:
  explicit WaitDialogScope(const QString& text, int maximum = 100, QWidget* owner = nullptr) {
    OpenWaitDialog(text, maximum, owner);
  }
  ~WaitDialogScope() { CloseWaitDialog(); }
  WaitDialogScope(const WaitDialogScope&) = delete;
  WaitDialogScope& operator=(const WaitDialogScope&) = delete;
};

}  // namespace vardex
