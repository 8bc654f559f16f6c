// The run of vardex-lda-mpi on every process: read the share, sample, and
// (first process) write the matrices and print the run's figures.
#pragma once
#include <cstdint>
#include <string>

namespace vardex::ldampi {

struct LdaMpiOptions {
  std::string corpus;
  int topics = 40;
  int iters = 100;
  int savestep = 10;
  double alpha = 0;  // 0: the suggested prior for the topics
  double beta = 0;
  int threads = 1;
  uint64_t seed = 1;  // 0: the engine's own seed
  int optimizeAlpha = 0;
  int topWords = 10;
  std::string project;  // a project file to write at the end (empty: none)
};

inline constexpr int kExitStopped = 130;

// Collective. The exit status: 0 done, 1 failed, kExitStopped stopped.
int RunLdaMpi(const LdaMpiOptions& o, const volatile int& stop);

}  // namespace vardex::ldampi
