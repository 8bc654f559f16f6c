// The progress interface of long operations: the GUI maps it to the wait
// dialog (gauge, processEvents, stop button), vardex-cli to a progress line
// on standard error, tests to a recorder.
#pragma once
#include <string>

namespace vardex {

// The error text of a step that was stopped before its end (its partial
// output is removed).
inline constexpr const char* kStoppedText = "Stopped before the end: nothing was written";

class IProgress {
public:
  virtual ~IProgress() = default;
  virtual void SetText(const std::string& text) {}
  virtual void SetMaximum(long long maximum) = 0;
  virtual void SetPosition(long long position) = 0;
  // Lets the caller's event loop run (repaints, the stop button).
  virtual void Pump() {}
  virtual bool StopRequested() const { return false; }
};

// Does nothing: for callers that do not follow the work.
class NullProgress final : public IProgress {
public:
  void SetMaximum(long long) override {}
  void SetPosition(long long) override {}
};

}  // namespace vardex
