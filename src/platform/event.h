// Auto-reset and manual-reset events with waits that time out, on a mutex and
// a condition variable. Header-only, so the engine libraries share it.
#pragma once
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace vardex {

class Event {
public:
  enum class Reset { Auto, Manual };
  explicit Event(Reset mode = Reset::Auto, bool signalled = false)
      : m_manual(mode == Reset::Manual), m_signalled(signalled) {}
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  void Set() {
    {
      std::lock_guard lock(m_mutex);
      m_signalled = true;
    }
    if (m_manual)
      m_cv.notify_all();
    else
      m_cv.notify_one();
  }
  void ResetEvent() {
    std::lock_guard lock(m_mutex);
    m_signalled = false;
  }
  // Waits until signalled; an auto-reset event is cleared by the wait that sees it.
  void Wait() {
    std::unique_lock lock(m_mutex);
    m_cv.wait(lock, [this] { return m_signalled; });
    if (!m_manual) m_signalled = false;
  }
  // True when signalled within the time-out (0 polls without waiting).
  bool WaitFor(std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_mutex);
    if (!m_cv.wait_for(lock, timeout, [this] { return m_signalled; })) return false;
    if (!m_manual) m_signalled = false;
    return true;
  }
  // Non-consuming look, for loops that only need to know whether to stop.
  bool IsSet() const {
    std::lock_guard lock(m_mutex);
    return m_signalled;
  }

private:
  mutable std::mutex m_mutex;
  std::condition_variable m_cv;
  bool m_manual;
  bool m_signalled;
};

}  // namespace vardex
