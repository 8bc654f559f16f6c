// A notification target for vardex-cli and tests: `send` runs the handler on
// the calling thread under a lock (the receiver sees the arrays while the
// sender waits), `post` queues the message for the receiving thread, which
// takes it with Wait / TryTake.
#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>

#include "platform/notify.h"

namespace vardex {

struct Message {
  uint32_t msg = 0;
  uintptr_t wParam = 0;
  intptr_t lParam = 0;
};

class MessageQueue {
public:
  using Handler = std::function<intptr_t(const Message&)>;
  // The handler runs for sent messages (and for posted ones taken by Dispatch).
  explicit MessageQueue(Handler onSend = {}) : m_onSend(std::move(onSend)) {
    m_target.context = this;
    m_target.send = &MessageQueue::SendThunk;
    m_target.post = &MessageQueue::PostThunk;
  }
  MessageQueue(const MessageQueue&) = delete;
  MessageQueue& operator=(const MessageQueue&) = delete;

  VdNotifyTarget* Target() { return &m_target; }
  void SetSendHandler(Handler h) {
    std::lock_guard l(m_sendMutex);
    m_onSend = std::move(h);
  }

  // Takes the next posted message, waiting at most `timeout`.
  std::optional<Message> Wait(std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_mutex);
    if (!m_cv.wait_for(lock, timeout, [this] { return !m_posted.empty(); })) return std::nullopt;
    Message m = m_posted.front();
    m_posted.pop_front();
    return m;
  }
  std::optional<Message> TryTake() { return Wait(std::chrono::milliseconds(0)); }

private:
  static intptr_t SendThunk(void* ctx, uint32_t msg, uintptr_t w, intptr_t l) {
    auto* self = static_cast<MessageQueue*>(ctx);
    std::lock_guard lock(self->m_sendMutex);
    return self->m_onSend ? self->m_onSend(Message{msg, w, l}) : 0;
  }
  static void PostThunk(void* ctx, uint32_t msg, uintptr_t w, intptr_t l) {
    auto* self = static_cast<MessageQueue*>(ctx);
    {
      std::lock_guard lock(self->m_mutex);
      self->m_posted.push_back(Message{msg, w, l});
    }
    self->m_cv.notify_all();
  }

  VdNotifyTarget m_target{};
  Handler m_onSend;
  std::mutex m_sendMutex;
  std::mutex m_mutex;
  std::condition_variable m_cv;
  std::deque<Message> m_posted;
};

}  // namespace vardex
