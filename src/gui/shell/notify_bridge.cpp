#include "gui/shell/notify_bridge.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <atomic>

namespace vardex {

// The target handed to workers, with a link back to the bridge. Workers are
// not waited for when the program closes, so one may still report after the
// main window (and its bridge) is gone: the link outlives the bridge and then
// drops the message.
struct TNotifyBridge::Link {
  VdNotifyTarget target{};
  std::atomic<TNotifyBridge*> bridge{nullptr};
};

TNotifyBridge::TNotifyBridge(Dispatch dispatch, QObject* parent)
    : QObject(parent), m_dispatch(std::move(dispatch)), m_link(new Link) {
  m_link->target.context = m_link;
  m_link->target.send = &TNotifyBridge::SendThunk;
  m_link->target.post = &TNotifyBridge::PostThunk;
  m_link->bridge = this;
}

TNotifyBridge::~TNotifyBridge() { m_link->bridge = nullptr; }

VdNotifyTarget* TNotifyBridge::Target() { return &m_link->target; }

intptr_t TNotifyBridge::Send(uint32_t msg, uintptr_t wParam, intptr_t lParam) {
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
      this,
      [this, msg, wParam, lParam] {
        if (m_dispatch) m_dispatch(msg, wParam, lParam);
      },
      Qt::QueuedConnection);
}

intptr_t TNotifyBridge::SendThunk(void* ctx, uint32_t msg, uintptr_t w, intptr_t l) {
  TNotifyBridge* bridge = static_cast<Link*>(ctx)->bridge.load();
  return bridge ? bridge->Send(msg, w, l) : 0;
}

void TNotifyBridge::PostThunk(void* ctx, uint32_t msg, uintptr_t w, intptr_t l) {
  if (TNotifyBridge* bridge = static_cast<Link*>(ctx)->bridge.load()) bridge->Post(msg, w, l);
}

void RunInGuiThread(const std::function<void()>& fn) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || QThread::currentThread() == app->thread()) {
    fn();
    return;
  }
  QMetaObject::invokeMethod(
      app, [&fn] { fn(); }, Qt::BlockingQueuedConnection);
}

void PostToGuiThread(std::function<void()> fn) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) {
    fn();
    return;
  }
  QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
}

}  // namespace vardex
