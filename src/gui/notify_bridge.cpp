/*
 * Carries messages from worker threads to the thread that owns the bridge, either waiting for the
 * answer or queuing the message and returning at once. Plain function pointers with a context
 * pointer lead back into the object, and two free functions do the same for callables and the
 * application's thread.
 */
#include "gui/notify_bridge.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace vardex {

TNotifyBridge::TNotifyBridge(Dispatch dispatch, QObject* parent)
    : QObject(parent), m_dispatch(std::move(dispatch)) {
  m_target.context = this;
  m_target.send = &TNotifyBridge::SendThunk;
  m_target.post = &TNotifyBridge::PostThunk;
}

TNotifyBridge::~TNotifyBridge() {
  // A worker that still holds the target after this point gets no receiver.
  m_target.send = nullptr;
  m_target.post = nullptr;
}

intptr_t TNotifyBridge::Send(uint32_t msg, uintptr_t wParam, intptr_t lParam) {
  // A blocking queued call to the caller's own thread would deadlock, so this case calls the
  // dispatcher directly.
  if (QThread::currentThread() == thread()) {
    return m_dispatch ? m_dispatch(msg, wParam, lParam) : 0;
  }
  intptr_t result = 0;
  QMetaObject::invokeMethod(
      this, [this, msg, wParam, lParam] { return m_dispatch ? m_dispatch(msg, wParam, lParam) : intptr_t(0); },
      Qt::BlockingQueuedConnection, &result);
  return result;
}

void TNotifyBridge::Post(uint32_t msg, uintptr_t wParam, intptr_t lParam) {
  QMetaObject::invokeMethod(
      this, [this, msg, wParam, lParam] {
        if (m_dispatch) m_dispatch(msg, wParam, lParam);
      },
      Qt::QueuedConnection);
}

intptr_t TNotifyBridge::SendThunk(void* ctx, uint32_t msg, uintptr_t w, intptr_t l) {
  return static_cast<TNotifyBridge*>(ctx)->Send(msg, w, l);
}

void TNotifyBridge::PostThunk(void* ctx, uint32_t msg, uintptr_t w, intptr_t l) {
  static_cast<TNotifyBridge*>(ctx)->Post(msg, w, l);
}

void RunInGuiThread(const std::function<void()>& fn) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || QThread::currentThread() == app->thread()) {
    fn();
    return;
  }
  // Capturing fn by reference is enough here, because the call returns only after the lambda has
  // run.
  QMetaObject::invokeMethod(app, [&fn] { fn(); }, Qt::BlockingQueuedConnection);
}

void PostToGuiThread(std::function<void()> fn) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) {
    fn();
    return;
  }
  // The caller does not wait, so the queued call must own fn.
  QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
}

}  // namespace vardex
