#pragma once
#include <string>

#include "platform/progress.h"

namespace vardex {

// The progress interface over the current wait dialog: SetMaximum/SetPosition
// move the gauge, Pump processes pending GUI events, StopRequested reads bTerm.
// Without an open dialog it only pumps events.
class WaitDialogProgress final : public IProgress {
public:
  void SetText(const std::string& text) override;
  void SetMaximum(long long maximum) override;
  void SetPosition(long long position) override;
  void Pump() override;
  bool StopRequested() const override;
};

}  // namespace vardex
