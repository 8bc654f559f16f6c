// The progress of a long step on standard error: a percentage line redrawn
// in place when standard error is a terminal, nothing otherwise.
#pragma once
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <iostream>
#include <string>

#include "platform/progress.h"

namespace vardex::cli {

class TerminalProgress final : public IProgress {
public:
  explicit TerminalProgress(std::string label) : m_label(std::move(label)), m_tty(::isatty(2) != 0) {}
  ~TerminalProgress() override { Finish(); }
  void SetMaximum(long long maximum) override { m_max = maximum; }
  void SetPosition(long long position) override {
    if (!m_tty || m_max <= 0) return;
    int percent = static_cast<int>(100 * std::min(position, m_max) / m_max);
    if (percent == m_shown) return;
    m_shown = percent;
    std::fprintf(stderr, "\r%s %3d%%", m_label.c_str(), percent);
    std::fflush(stderr);
  }
  // Ends the progress line (called before printing results).
  void Finish() {
    if (m_tty && m_shown >= 0) std::fprintf(stderr, "\r%s done\n", m_label.c_str());
    m_shown = -1;
  }

private:
  std::string m_label;
  bool m_tty;
  long long m_max = 0;
  int m_shown = -1;
};

// A progress handler of the preparation workers, (percent, done, count), that
// prints "Execution: N%" on standard error at every tenth of the work.
inline std::function<void(int, bool, uint32_t)> ExecutionPercentPrinter() {
  return [shown = -1](int percent, bool done, uint32_t) mutable {
    if (!done && percent / 10 != shown) {
      shown = percent / 10;
      std::cerr << "Execution: " << percent << "%\n";
    }
  };
}

}  // namespace vardex::cli
