/* The notification target: how engines and workers talk back to the main
 * window. `send` returns after the receiver has handled the message on its
 * own (GUI) thread, so arrays passed in lParam stay valid while it runs;
 * `post` queues the message and returns at once. Plain C, because engine
 * libraries take a pointer to it where they take "the main-window handle". */
#ifndef VARDEX_PLATFORM_NOTIFY_H
#define VARDEX_PLATFORM_NOTIFY_H
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct VdNotifyTarget {
  void* context;
  intptr_t (*send)(void* context, uint32_t msg, uintptr_t wParam, intptr_t lParam);
  void (*post)(void* context, uint32_t msg, uintptr_t wParam, intptr_t lParam);
} VdNotifyTarget;

/* Message numbers (the meaning of wParam and lParam is fixed per message). */
enum {
  WM_LDACALC = 0x0432,      /* LDA/BigARTM worker finished; wParam = engine result (1 = stopped) */
  WM_LDADATAREADY = 0x059A, /* matrix ready; wParam bits 0-7 kind, 8+ iteration; lParam = double** rows */
  WM_HDPCALC = 0x05B3,      /* HDP sweep; wParam = sweep; lParam 0 progress, 1 limits reached, 2 stopped */
  WM_SORTPROGRESS = 0x0658  /* sorter progress; lParam = percent */
};

static inline intptr_t VdSend(const VdNotifyTarget* t, uint32_t msg, uintptr_t w, intptr_t l) {
  return (t && t->send) ? t->send(t->context, msg, w, l) : 0;
}
static inline void VdPost(const VdNotifyTarget* t, uint32_t msg, uintptr_t w, intptr_t l) {
  if (t && t->post) t->post(t->context, msg, w, l);
}

#ifdef __cplusplus
}
#endif
#endif
