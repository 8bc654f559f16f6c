// Worker threads of the long steps: how many a step uses, and a run of a
// body on that many threads that never ends the program when the system
// refuses a thread (a request of 100000 threads, or a machine at its limit).
#pragma once
#include <functional>

namespace vardex {

// The most worker threads one step starts: more are read as this many.
inline constexpr int kMaxWorkerThreads = 256;

// The threads a step uses for `pieces` pieces of work: `requested` (0 or
// less: one per logical processor), at most kMaxWorkerThreads and at most
// `pieces`, at least 1.
int WorkerThreadCount(long long requested, long long pieces = kMaxWorkerThreads);

// Runs body(0) .. body(count - 1), body(0) on the calling thread and the
// others on threads of their own, and returns when all have returned. When
// the system cannot start a thread, the indexes left run on the calling
// thread after its own, so every index runs exactly once (the bodies must
// not wait for each other). Returns the number of threads that ran.
int RunOnWorkerThreads(int count, const std::function<void(int)>& body);

}  // namespace vardex
