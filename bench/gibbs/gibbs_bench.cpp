// gibbs_bench: the timed harness of the Gibbs LDA engine.
//
//   gibbs_bench gen OUT.bags --docs M --vocab V --topics K --doclen L [--seed S]
//       writes a corpus drawn from an LDA model with K well-separated topics
//       (each topic puts 90% of its mass on its own V/K words) and alpha 0.1.
//   gibbs_bench run IN.bags -K N --iters N [--threads N] [--alpha X] [--beta X]
//       [--savestep N] [--seed N] [--snapshots PREFIX] [--phi-out FILE]
//       [--granulate W] [--option NAME=VALUE ...] [--defaults]
//       runs libgibbsldacore.so (from this program's folder) on the bags, held
//       in memory as the program holds its model data, and prints the figures:
//       call_wall_s and call_cpu_s are the engine call without the time spent
//       in the receiver's handler (which writes the files below). With
//       --snapshots, every received Phi is written to PREFIX.<iteration>.phi
//       (float32, K x V) and listed with the engine's elapsed time at that
//       sweep (set-up, warm start and sampling, not the sends); --phi-out writes
//       the final Phi the same way. --option passes a setting to
//       gibbsldaSetOption. --defaults takes the priors vardex-cli lda uses
//       when none are given (SuggestedGibbsPriors) instead of --alpha/--beta.
//
// Bag file: a text file, first line "M V", then one line per document with its
// word indices separated by spaces.
#include <sys/resource.h>

#include <cstdlib>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "models/gibbs_engine_binding.h"
#include "models/gibbs_priors.h"
#include "platform/event.h"
#include "platform/message_queue.h"

using namespace vardex;

namespace {

struct Bags {
  int M = 0, V = 0;
  std::vector<std::vector<int32_t>> docs;
};

bool ReadBags(const std::string& file, Bags& b) {
  std::ifstream in(file);
  if (!(in >> b.M >> b.V)) return false;
  std::string line;
  std::getline(in, line);
  b.docs.resize(b.M);
  for (int d = 0; d < b.M; ++d) {
    if (!std::getline(in, line)) return false;
    const char* p = line.c_str();
    char* end = nullptr;
    for (;;) {
      long v = std::strtol(p, &end, 10);
      if (end == p) break;
      b.docs[d].push_back(static_cast<int32_t>(v));
      p = end;
    }
  }
  return true;
}

double PeakRssMiB() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return ru.ru_maxrss / 1024.0;
}

// CPU time of the process (all threads), user and system.
double CpuSeconds() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return ru.ru_utime.tv_sec + ru.ru_stime.tv_sec + 1e-6 * (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec);
}

double CurrentRssMiB() {
  std::ifstream in("/proc/self/statm");
  long pages = 0, rss = 0;
  in >> pages >> rss;
  return rss * (sysconf(_SC_PAGESIZE) / 1048576.0);
}

const char* Arg(int argc, char** argv, const char* name, const char* def) {
  for (int i = 0; i + 1 < argc; ++i)
    if (std::string(argv[i]) == name) return argv[i + 1];
  return def;
}

std::vector<std::string> Args(int argc, char** argv, const char* name) {
  std::vector<std::string> out;
  for (int i = 0; i + 1 < argc; ++i)
    if (std::string(argv[i]) == name) out.push_back(argv[i + 1]);
  return out;
}

void WritePhi(const std::string& name, double* const* rows, int K, int V) {
  std::vector<float> buf(static_cast<size_t>(V));
  std::ofstream f(name, std::ios::binary);
  for (int k = 0; k < K; ++k) {
    for (int w = 0; w < V; ++w) buf[w] = static_cast<float>(rows[k][w]);
    f.write(reinterpret_cast<const char*>(buf.data()), static_cast<std::streamsize>(buf.size() * 4));
  }
}

int Generate(int argc, char** argv) {
  const std::string out = argv[2];
  const int M = std::atoi(Arg(argc, argv, "--docs", "20000"));
  const int V = std::atoi(Arg(argc, argv, "--vocab", "20000"));
  const int K = std::atoi(Arg(argc, argv, "--topics", "50"));
  const int L = std::atoi(Arg(argc, argv, "--doclen", "200"));
  const unsigned seed = static_cast<unsigned>(std::atoi(Arg(argc, argv, "--seed", "1")));
  std::mt19937_64 rng(seed);
  const int block = V / K;
  // Topic k: 90% of its mass on words [k*block, (k+1)*block) with Zipf-like weights, 10% spread over all.
  std::vector<std::discrete_distribution<int>> own;
  std::vector<double> zipf(block);
  for (int i = 0; i < block; ++i) zipf[i] = 1.0 / (i + 1.0);
  std::discrete_distribution<int> ownDist(zipf.begin(), zipf.end());
  std::uniform_int_distribution<int> anyWord(0, V - 1);
  std::uniform_real_distribution<double> unif(0.0, 1.0);
  std::gamma_distribution<double> gam(0.1, 1.0);
  std::poisson_distribution<int> len(L);
  std::ofstream f(out);
  f << M << " " << V << "\n";
  std::vector<double> theta(K);
  for (int d = 0; d < M; ++d) {
    double s = 0;
    for (auto& t : theta) s += (t = gam(rng) + 1e-12);
    std::discrete_distribution<int> topic(theta.begin(), theta.end());
    const int n = std::max(1, len(rng));
    std::string line;
    for (int i = 0; i < n; ++i) {
      const int k = topic(rng);
      const int w = unif(rng) < 0.9 ? k * block + ownDist(rng) : anyWord(rng);
      line += std::to_string(w);
      line += i + 1 < n ? ' ' : '\n';
    }
    f << line;
  }
  return f ? 0 : 1;
}

int Run(int argc, char** argv) {
  Bags bags;
  if (!ReadBags(argv[2], bags)) {
    std::cerr << "cannot read " << argv[2] << "\n";
    return 1;
  }
  const int K = std::atoi(Arg(argc, argv, "-K", "100"));
  const int iters = std::atoi(Arg(argc, argv, "--iters", "50"));
  const int threads = std::atoi(Arg(argc, argv, "--threads", "1"));
  // --defaults: the priors vardex-cli lda takes when none are given.
  bool defaults = false;
  for (int i = 0; i < argc; ++i) defaults |= std::string(argv[i]) == "--defaults";
  const TGibbsPriors suggested = SuggestedGibbsPriors(K);
  const double alpha = defaults ? suggested.alpha : std::atof(Arg(argc, argv, "--alpha", "0.1"));
  const double beta = defaults ? suggested.beta : std::atof(Arg(argc, argv, "--beta", "0.01"));
  const int savestep = std::atoi(Arg(argc, argv, "--savestep", "0"));
  const uint64_t seed = std::strtoull(Arg(argc, argv, "--seed", "1"), nullptr, 10);
  const int gran = std::atoi(Arg(argc, argv, "--granulate", "0"));
  const std::string snap = Arg(argc, argv, "--snapshots", "");
  const std::string phiOut = Arg(argc, argv, "--phi-out", "");

  TGibbsEngineBinding engine;
  if (engine.Load() != 0) {
    std::cerr << TGibbsEngineBinding::LoadWarningText(engine.Status()) << " " << engine.LoadError() << "\n";
    return 1;
  }
  engine.SetSeed(seed);
  for (const std::string& o : Args(argc, argv, "--option")) {
    const auto eq = o.find('=');
    const int rc =
        eq == std::string::npos ? -1 : engine.SetOption(o.substr(0, eq).c_str(), std::atof(o.c_str() + eq + 1));
    if (rc != 0) {
      std::cerr << "option " << o << " refused (" << rc << ")\n";
      return 2;
    }
  }
  std::vector<int32_t> lens(bags.M);
  std::vector<const int32_t*> ptrs(bags.M);
  int64_t tokens = 0;
  for (int d = 0; d < bags.M; ++d) {
    lens[d] = static_cast<int32_t>(bags.docs[d].size());
    ptrs[d] = bags.docs[d].data();
    tokens += lens[d];
  }
  const double rssBefore = CurrentRssMiB();
  double cpuBefore = 0, cpuInHandlers = 0, wallInHandlers = 0;
  int lastIteration = -1;
  MessageQueue queue([&](const Message& m) -> intptr_t {
    if (m.msg != WM_LDADATAREADY || (m.wParam & 0xFF) != 2) return 0;
    const double c0 = CpuSeconds();
    const auto w0 = std::chrono::steady_clock::now();
    const int it = static_cast<int>(m.wParam >> 8);
    lastIteration = it;
    const auto* rows = reinterpret_cast<double* const*>(m.lParam);
    const bool final = it == iters;
    if (!snap.empty()) {
      TGibbsEngineBinding::RunStats st;
      engine.GetRunStats(st);
      const std::string name = snap + "." + std::to_string(it) + ".phi";
      WritePhi(name, rows, K, bags.V);
      // engine time so far: set-up, warm start and the sweeps up to this one;
      // engine CPU: everything since the call minus the time spent in this handler
      std::printf("snapshot %d %.4f %.4f %s\n", it, st.setupSeconds + st.startSeconds + st.samplingSeconds,
                  c0 - cpuBefore - cpuInHandlers, name.c_str());
      std::fflush(stdout);
    }
    if (final && !phiOut.empty()) WritePhi(phiOut, rows, K, bags.V);
    cpuInHandlers += CpuSeconds() - c0;
    wallInHandlers += std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
    return 0;
  });
  Event stop;
  double load[3] = {0, 0, 0};
  getloadavg(load, 3);
  cpuBefore = CpuSeconds();
  const auto t0 = std::chrono::steady_clock::now();
  const int32_t rc = engine.Calc(queue.Target(), &stop, threads, alpha, beta, K, iters, savestep, 100, bags.M, bags.V,
                                 lens.data(), ptrs.data(), 0, nullptr, gran ? 1 : 0, gran);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  const double cpu = CpuSeconds() - cpuBefore - cpuInHandlers;
  TGibbsEngineBinding::RunStats st;
  engine.GetRunStats(st);
  const double tps = st.tokens * static_cast<double>(st.iterations) / st.samplingSeconds;
  std::printf("result %d\n", rc);
  std::printf("docs %d vocab %d tokens %lld K %d threads %d iterations %d blocks %d warm_sweeps %d\n", bags.M, bags.V,
              static_cast<long long>(tokens), K, st.threads, st.iterations, st.blocks, st.warmSweeps);
  std::printf("setup_s %.3f start_s %.3f sampling_s %.3f merge_s %.3f send_s %.3f\n", st.setupSeconds, st.startSeconds,
              st.samplingSeconds, st.mergeSeconds, st.sendSeconds);
  // The call as a caller sees it, without the handler's own work.
  std::printf("call_wall_s %.4f call_cpu_s %.4f handler_wall_s %.4f load1 %.2f\n", wall - wallInHandlers, cpu,
              wallInHandlers, load[0]);
  std::printf("s_per_iter %.4f tokens_per_s %.0f tokens_per_s_per_thread %.0f\n",
              st.samplingSeconds / std::max(1, st.iterations), tps, tps / std::max(1, st.threads));
  // Per CPU-second of the sweeps: the rate of one thread, whatever else the machine runs.
  std::printf("cpu_s %.3f sampling_cpu_s %.3f tokens_per_cpu_s %.0f\n", cpu, st.samplingCpuSeconds,
              st.tokens * static_cast<double>(st.iterations) / std::max(1e-9, st.samplingCpuSeconds));
  std::printf("rss_before_MiB %.1f peak_rss_MiB %.1f state_bytes_per_token %.3f\n", rssBefore, PeakRssMiB(),
              st.stateBytes / std::max(1.0, static_cast<double>(st.tokens)));
  std::printf("alpha %.6f beta %.6f\n", alpha, beta);
  (void)lastIteration;
  return rc == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::string(argv[1]) == "gen") return Generate(argc, argv);
  if (argc >= 3 && std::string(argv[1]) == "run") return Run(argc, argv);
  std::cerr << "usage: gibbs_bench gen OUT.bags [--docs M --vocab V --topics K --doclen L --seed S]\n"
               "       gibbs_bench run IN.bags -K N --iters N [--threads N --alpha X --beta X --savestep N\n"
               "                       --seed N --snapshots PREFIX --granulate W]\n";
  return 2;
}
