// Small building blocks of the Gibbs sampler: random streams, alias tables, a
// fork-join helper and timing.
#pragma once
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

namespace gibbslda {

using Clock = std::chrono::steady_clock;
inline double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

inline uint64_t SplitMix(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// xoshiro256**: fast, good quality, tiny state.
struct Rng {
  uint64_t s[4];
  void Seed(uint64_t seed) {
    for (auto& v : s) v = SplitMix(seed);
  }
  // The stream of one piece of work: a run's seed and up to three indices
  // (phase, sweep, block), so that the draws of a block never depend on which
  // thread samples it or on what ran before.
  void SeedStream(uint64_t seed, uint64_t a, uint64_t b, uint64_t c) {
    uint64_t x = seed;
    uint64_t h = SplitMix(x);
    for (uint64_t v : {a, b, c}) {
      x = h ^ (v * 0xD1B54A32D192ED03ull);
      h = SplitMix(x);
    }
    Seed(h);
  }
  static uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
  uint64_t Next() {
    const uint64_t result = Rotl(s[1] * 5, 7) * 9;
    const uint64_t t = s[1] << 17;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = Rotl(s[3], 45);
    return result;
  }
  // Uniform in [0, 1).
  double Uniform() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }
  // Uniform in [0, n).
  uint32_t Below(uint32_t n) { return static_cast<uint32_t>(((Next() >> 32) * static_cast<uint64_t>(n)) >> 32); }
};

struct AliasEntry {
  uint32_t topic;
  uint32_t alias;
  float prob;  // keep `topic` when the fraction is below it
};

// Scratch of the alias builder, one per thread.
struct AliasScratch {
  std::vector<double> scaled;
  std::vector<int> small, large;
  std::vector<uint32_t> topics;
  std::vector<double> weights;
  void Reserve(int n) {
    scaled.reserve(n);
    small.reserve(n);
    large.reserve(n);
    topics.reserve(n);
    weights.reserve(n);
  }
};

// Vose's alias method over n weights summing to `total`; writes n entries.
inline void BuildAlias(const uint32_t* topics, const double* weights, int n, double total, AliasEntry* out,
                       AliasScratch& s) {
  s.scaled.resize(n);
  s.small.clear();
  s.large.clear();
  for (int i = 0; i < n; ++i) {
    s.scaled[i] = weights[i] * n / total;
    (s.scaled[i] < 1.0 ? s.small : s.large).push_back(i);
  }
  while (!s.small.empty() && !s.large.empty()) {
    const int a = s.small.back();
    s.small.pop_back();
    const int b = s.large.back();
    out[a] = AliasEntry{topics[a], topics[b], static_cast<float>(s.scaled[a])};
    s.scaled[b] = (s.scaled[b] + s.scaled[a]) - 1.0;
    if (s.scaled[b] < 1.0) {
      s.large.pop_back();
      s.small.push_back(b);
    }
  }
  for (int i : s.large) out[i] = AliasEntry{topics[i], topics[i], 1.0f};
  for (int i : s.small) out[i] = AliasEntry{topics[i], topics[i], 1.0f};
}

// x uniform in [0, n).
inline uint32_t DrawAlias(const AliasEntry* table, int n, double x) {
  int i = static_cast<int>(x);
  if (i >= n) i = n - 1;
  const AliasEntry& e = table[i];
  return (x - i) < e.prob ? e.topic : e.alias;
}

// Runs fn(0) .. fn(T-1), fn(0) on the calling thread. When the system
// refuses a thread, the calling thread runs the parts left after its own.
template <typename Fn>
void RunParallel(int T, Fn&& fn) {
  if (T <= 1) {
    fn(0);
    return;
  }
  std::vector<std::thread> pool;
  int started = 1;
  try {
    pool.reserve(T - 1);
    for (; started < T; ++started) pool.emplace_back([&fn, t = started] { fn(t); });
  } catch (const std::exception&) {
  }
  fn(0);
  for (int t = started; t < T; ++t) fn(t);
  for (auto& th : pool) th.join();
}

// The part [begin, end) of n items that worker t of T takes.
inline int64_t SliceBegin(int64_t n, int t, int T) { return n * t / T; }

}  // namespace gibbslda
