#include "worker_pool.h"

#include <chrono>
#include <thread>

namespace gibbslda {

namespace {

// How long a waiting thread spins before it sleeps. A sub-round lasts a few
// milliseconds and its threads end it within a cell of each other, so most
// waits are shorter than this; a wake-up from a sleep costs tens of
// microseconds on an idle machine but milliseconds on a busy one (the woken
// thread waits for its core), which at 32 sub-rounds a sweep cost 2 threads
// 40 % of their speed on a loaded machine. Past kSpinAlone the waiting thread
// yields its core between checks, so that a thread it shares the core with
// (more threads than cores) is not held back.
constexpr auto kSpinAlone = std::chrono::microseconds(30);
constexpr auto kSpin = std::chrono::microseconds(2000);

inline void Relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// Waits until `value` differs from `old` (or, with kEqual, until it equals it).
template <bool kEqual, typename T>
void SpinThenWait(const std::atomic<T>& value, T old) {
  auto done = [&] {
    return kEqual ? value.load(std::memory_order_acquire) == old : value.load(std::memory_order_acquire) != old;
  };
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; !done(); ++i) {
    Relax();
    if ((i & 63) != 63) continue;
    const auto waited = std::chrono::steady_clock::now() - start;
    if (waited > kSpin) {
      for (T seen; !done();) {
        seen = value.load(std::memory_order_acquire);
        if (kEqual ? seen == old : seen != old) break;
        value.wait(seen, std::memory_order_acquire);
      }
      return;
    }
    if (waited > kSpinAlone) std::this_thread::yield();
  }
}

}  // namespace

WorkerPool::WorkerPool(int threads) : m_size(threads < 1 ? 1 : threads) {
  m_threads.reserve(m_size - 1);
  for (int t = 1; t < m_size; ++t) m_threads.emplace_back([this, t] { Loop(t); });
}

WorkerPool::~WorkerPool() {
  m_quit.store(true, std::memory_order_release);
  m_generation.fetch_add(1, std::memory_order_acq_rel);
  m_generation.notify_all();
  for (auto& th : m_threads) th.join();
}

void WorkerPool::Dispatch(Job job, void* ctx) {
  if (m_size == 1) {
    job(ctx, 0);
    return;
  }
  m_job = job;
  m_ctx = ctx;
  m_pending.store(m_size - 1, std::memory_order_relaxed);
  m_generation.fetch_add(1, std::memory_order_acq_rel);  // publishes the job
  m_generation.notify_all();
  job(ctx, 0);
  SpinThenWait<true>(m_pending, 0);
}

void WorkerPool::Loop(int t) {
  uint32_t seen = 0;  // the generation before the first job (the threads start before any)
  for (;;) {
    SpinThenWait<false>(m_generation, seen);
    seen = m_generation.load(std::memory_order_acquire);
    if (m_quit.load(std::memory_order_acquire)) return;
    m_job(m_ctx, t);
    if (m_pending.fetch_sub(1, std::memory_order_acq_rel) == 1) m_pending.notify_one();
  }
}

}  // namespace gibbslda
