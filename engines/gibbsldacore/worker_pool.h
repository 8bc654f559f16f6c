// A fixed set of threads for the whole run. A sweep is dozens of short
// parallel steps (its sub-rounds); starting threads for each would cost more
// than a small step itself, so the threads wait between steps, spinning up
// to two milliseconds (yielding their core after the first microseconds)
// before they sleep.
#pragma once
#include <atomic>
#include <cstdint>
#include <thread>
#include <type_traits>
#include <vector>

namespace gibbslda {

class WorkerPool {
public:
  // Starts threads - 1 threads; the caller is worker 0.
  explicit WorkerPool(int threads);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  int Size() const { return m_size; }

  // Calls fn(t) on every worker t = 0 .. Size() - 1 and returns when all have returned.
  template <typename Fn>
  void Run(Fn&& fn) {
    using F = std::remove_reference_t<Fn>;
    Dispatch([](void* ctx, int t) { (*static_cast<F*>(ctx))(t); }, &fn);
  }

  // fn(begin, end) over [0, n) in pieces of `grain` items, taken by the workers in turn.
  template <typename Fn>
  void For(int64_t n, int64_t grain, Fn&& fn) {
    if (n <= 0) return;
    if (grain < 1) grain = 1;
    std::atomic<int64_t> next{0};
    Run([&](int) {
      for (int64_t b; (b = next.fetch_add(grain, std::memory_order_relaxed)) < n;) fn(b, b + grain < n ? b + grain : n);
    });
  }

private:
  using Job = void (*)(void*, int);
  void Dispatch(Job job, void* ctx);
  void Loop(int t);

  int m_size;
  std::vector<std::thread> m_threads;
  Job m_job = nullptr;
  void* m_ctx = nullptr;
  std::atomic<uint32_t> m_generation{0};
  std::atomic<int> m_pending{0};
  std::atomic<bool> m_quit{false};
};

}  // namespace gibbslda
