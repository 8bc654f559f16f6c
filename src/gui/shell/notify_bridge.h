// The GUI's notification target: engines and workers report to the main
// window through it. `send` runs the receiver's handler on the GUI thread and
// returns its result only afterwards (arrays passed in lParam stay valid while
// the handler runs); `post` queues the message and returns at once.
#pragma once
#include <QObject>
#include <functional>

#include "platform/notify.h"

namespace vardex {

class TNotifyBridge : public QObject {
  Q_OBJECT
public:
  using Dispatch = std::function<intptr_t(uint32_t msg, uintptr_t wParam, intptr_t lParam)>;

  // The bridge lives in the thread that creates it (the GUI thread); every
  // message is dispatched there.
  explicit TNotifyBridge(Dispatch dispatch, QObject* parent = nullptr);
  ~TNotifyBridge() override;

  // Hand this to engines and workers. The target stays valid for the whole
  // process: after the bridge is gone it answers every message with 0.
  VdNotifyTarget* Target();

  // Called from any thread.
  intptr_t Send(uint32_t msg, uintptr_t wParam, intptr_t lParam);
  void Post(uint32_t msg, uintptr_t wParam, intptr_t lParam);

private:
  struct Link;
  static intptr_t SendThunk(void* ctx, uint32_t msg, uintptr_t w, intptr_t l);
  static void PostThunk(void* ctx, uint32_t msg, uintptr_t w, intptr_t l);

  Dispatch m_dispatch;
  Link* m_link = nullptr;  // deliberately never freed, see Target()
};

// Runs `fn` on the GUI thread and waits until it has run: directly when the
// caller is the GUI thread, otherwise through a blocking queued call. This is
// how preparation workers deliver their synchronous progress reports.
// Without an application object the function runs on the calling thread.
void RunInGuiThread(const std::function<void()>& fn);
// Queues `fn` for the GUI thread and returns at once.
void PostToGuiThread(std::function<void()> fn);

}  // namespace vardex
