// Small building blocks of the Gibbs sampler: random streams, alias tables and
// timing.
#pragma once
#include <chrono>
#include <cstdint>
#include <vector>

namespace gibbslda {

using Clock = std::chrono::steady_clock;
inline double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// The bytes a vector holds (for the run's memory figure), and giving them back.
template <typename T>
int64_t BytesOf(const std::vector<T>& v) {
  return static_cast<int64_t>(v.capacity() * sizeof(T));
}
template <typename T>
void Release(std::vector<T>& v) {
  std::vector<T>().swap(v);
}

inline uint64_t SplitMix(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// A value that depends only on the seed and the three indices (a counter-based
// draw): the same on every thread and every machine.
inline uint64_t StreamHash(uint64_t seed, uint64_t a, uint64_t b, uint64_t c) {
  uint64_t x = seed;
  uint64_t h = SplitMix(x);
  for (uint64_t v : {a, b, c}) {
    x = h ^ (v * 0xD1B54A32D192ED03ull);
    h = SplitMix(x);
  }
  return h;
}

// xoshiro256**: fast, good quality, tiny state.
struct Rng {
  uint64_t s[4];
  void Seed(uint64_t seed) {
    for (auto& v : s) v = SplitMix(seed);
  }
  // The stream of one piece of work: a run's seed and three indices (phase,
  // sweep, cell), so that the draws of a piece of work never depend on which
  // thread (or which process) does it, or on what ran before.
  void SeedStream(uint64_t seed, uint64_t a, uint64_t b, uint64_t c) { Seed(StreamHash(seed, a, b, c)); }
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

// One entry of an alias table (8 bytes; topics fit 16 bits).
struct AliasEntry {
  uint16_t topic;
  uint16_t alias;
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
  auto entry = [&](int a, int b, float p) {
    return AliasEntry{static_cast<uint16_t>(topics[a]), static_cast<uint16_t>(topics[b]), p};
  };
  while (!s.small.empty() && !s.large.empty()) {
    const int a = s.small.back();
    s.small.pop_back();
    const int b = s.large.back();
    out[a] = entry(a, b, static_cast<float>(s.scaled[a]));
    s.scaled[b] = (s.scaled[b] + s.scaled[a]) - 1.0;
    if (s.scaled[b] < 1.0) {
      s.large.pop_back();
      s.small.push_back(b);
    }
  }
  for (int i : s.large) out[i] = entry(i, i, 1.0f);
  for (int i : s.small) out[i] = entry(i, i, 1.0f);
}

// x uniform in [0, n).
inline uint32_t DrawAlias(const AliasEntry* table, int n, double x) {
  int i = static_cast<int>(x);
  if (i >= n) i = n - 1;
  const AliasEntry& e = table[i];
  return (x - i) < e.prob ? e.topic : e.alias;
}

}  // namespace gibbslda
