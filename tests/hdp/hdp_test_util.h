// Helpers of the HDP tests: running the library to its end through a queue.
#pragma once
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "hdp/kestrel.h"
#include "platform/message_queue.h"

namespace vardex::test {

// When finished is false, started tells a run that did not start (nonzero) from one whose finish
// notice was not received in time (0).
struct HdpRunResult {
  int32_t started = -1;
  std::vector<uintptr_t> progress;  // wParam of every progress notice
  bool finished = false;
  uintptr_t finishSweeps = 0;
  intptr_t finishCode = 0;
};

struct HdpRunArgs {
  int32_t max_iter = 10;
  int32_t max_time = -1;
  int32_t save_step = 5;
  double eta = 0.01, gamma = 1.0, alpha = 1.0, gamma_a = 1.0, gamma_b = 1.0, alpha_a = 1.0, alpha_b = 1.0;
  int32_t sample_hyper = 0;
  uint32_t seed = 1;
  // Called on each progress notice (on the worker's thread, while it waits).
  std::function<void(uintptr_t)> onProgress;
};

inline HdpRunResult RunHdp(const std::string& in, const std::string& out, const HdpRunArgs& a) {
  HdpRunResult r;
  MessageQueue queue([&](const Message& m) -> intptr_t {
    // A zero lParam marks a progress notice and a nonzero one the finish, which the loop below
    // picks up with its code.
    if (m.msg == WM_HDPCALC && m.lParam == 0) {
      r.progress.push_back(m.wParam);
      if (a.onProgress) a.onProgress(m.wParam);
    }
    return 0;
  });
  // The start call takes no seed, so it has to be set beforehand.
  hdpSetNextSeed(a.seed);
  r.started = hdpStartInference(in.c_str(), out.c_str(), a.max_iter, a.max_time, a.save_step, a.eta, a.gamma, a.alpha,
                                a.gamma_a, a.gamma_b, a.alpha_a, a.alpha_b, a.sample_hyper, queue.Target());
  if (r.started != 0) return r;
  // At most 600 waits of 100 ms, about a minute; any other message also uses up a turn.
  for (int waited = 0; waited < 600; ++waited) {
    auto m = queue.Wait(std::chrono::milliseconds(100));
    if (m && m->msg == WM_HDPCALC && m->lParam != 0) {
      r.finished = true;
      r.finishSweeps = m->wParam;
      r.finishCode = m->lParam;
      break;
    }
  }
  // Also reached after a timeout, while the queue and the result that the handler refers to still
  // exist.
  hdpFreeInference();
  return r;
}

inline std::vector<std::string> SplitCrLf(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t p; (p = text.find("\r\n", start)) != std::string::npos; start = p + 2)
    lines.push_back(text.substr(start, p - start));
  // An unterminated tail is marked so that comparisons notice it: "a\r\nb" gives "a" and "b<no CR
  // LF>", while "a\r\n" gives only "a".
  if (start < text.size()) lines.push_back(text.substr(start) + "<no CR LF>");
  return lines;
}

}  // namespace vardex::test
