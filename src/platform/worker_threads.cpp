/*
 * Clamps a requested thread count to what the work can use, and runs a body once per index,
 * sharing the indexes between new threads and the caller.
 */
#include "platform/worker_threads.h"

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

namespace vardex {

int WorkerThreadCount(long long requested, long long pieces) {
  long long n = requested > 0 ? requested : static_cast<long long>(std::thread::hardware_concurrency());
  n = std::min<long long>(n, kMaxWorkerThreads);
  n = std::min(n, pieces);
  return static_cast<int>(std::max<long long>(n, 1));
}

int RunOnWorkerThreads(int count, const std::function<void(int)>& body) {
  if (count <= 1) {
    body(0);
    return 1;
  }
  std::vector<std::thread> pool;
  int started = 1;
  try {
    pool.reserve(static_cast<size_t>(count - 1));
    for (; started < count; ++started) pool.emplace_back(body, started);
  } catch (const std::system_error&) {
    // No more threads: the caller takes the rest.
  } catch (const std::bad_alloc&) {
  }
  body(0);
  // started advances only after a successful start: with count 4 and index 2 refused, the caller
  // runs 0, 2 and 3, and the result is 2.
  for (int i = started; i < count; ++i) body(i);
  for (auto& t : pool) t.join();
  return static_cast<int>(pool.size()) + 1;
}

}  // namespace vardex
