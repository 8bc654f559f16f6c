// artm_bench: the timed harness of the ARTM engine (libbigartmdll.so).
//
//   artm_bench run IN.bags -K N --iters N [--threads N] [--seed N] [--savestep N]
//              [--snapshots PREFIX] [--command FILE]
//       runs the engine on the bags (the bag format of gibbs_bench: first line
//       "M V", then one line of word indices per document) and prints the
//       figures; with --snapshots every received Phi of the words is written
//       to PREFIX.<iteration>.phi (float32, K x V) and listed with the
//       engine's time so far (set-up and iterations, not the sends) and its
//       CPU time.
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "bigartmdll.h"
#include "platform/event.h"
#include "platform/message_queue.h"

namespace {

// Loads a bag file, runs the ARTM engine on it once and prints time, throughput and memory
// figures. Run reads its options through Arg, gives the engine pointers into the loaded documents
// and receives its messages in a MessageQueue handler. The handler writes the snapshots and adds
// up its own CPU time, which Run subtracts so that writing files does not count as engine work.
struct Bags {
  int M = 0, V = 0;
  std::vector<std::vector<int32_t>> docs;
};

// Returns false if the header cannot be read or there are fewer than M lines after it.
bool ReadBags(const std::string& file, Bags& b) {
  std::ifstream in(file);
  if (!(in >> b.M >> b.V)) return false;
  std::string line;
  // Reads off the rest of the header line; otherwise the first document would come out empty and
  // the others would shift by one.
  std::getline(in, line);
  b.docs.resize(static_cast<size_t>(b.M));
  for (int d = 0; d < b.M; ++d) {
    if (!std::getline(in, line)) return false;
    const char* p = line.c_str();
    char* end = nullptr;
    for (;;) {
      const long v = std::strtol(p, &end, 10);
      // strtol leaves end at p when no number follows, which ends the line. An empty line thus
      // gives an empty document and keeps its place.
      if (end == p) break;
      b.docs[static_cast<size_t>(d)].push_back(static_cast<int32_t>(v));
      p = end;
    }
  }
  return true;
}

double PeakRssMiB() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  // Linux gives ru_maxrss in KiB.
  return ru.ru_maxrss / 1024.0;
}

double CpuSeconds() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return ru.ru_utime.tv_sec + ru.ru_stime.tv_sec + 1e-6 * (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec);
}

double CurrentRssMiB() {
  std::ifstream in("/proc/self/statm");
  long pages = 0, rss = 0;
  in >> pages >> rss;
  // The second field of statm counts resident pages: with pages of 4096 bytes, 256 of them make 1
  // MiB.
  return rss * (sysconf(_SC_PAGESIZE) / 1048576.0);
}

const char* Arg(int argc, char** argv, const char* name, const char* def) {
  // Stops one short of the end, since a name needs a value after it. The first match wins.
  for (int i = 0; i + 1 < argc; ++i)
    if (std::string(argv[i]) == name) return argv[i + 1];
  return def;
}

int Run(int argc, char** argv) {
  Bags bags;
  if (!ReadBags(argv[2], bags)) {
    std::cerr << "cannot read " << argv[2] << "\n";
    return 1;
  }
  const int K = std::atoi(Arg(argc, argv, "-K", "100"));
  const int iters = std::atoi(Arg(argc, argv, "--iters", "20"));
  const int threads = std::atoi(Arg(argc, argv, "--threads", "1"));
  const int savestep = std::atoi(Arg(argc, argv, "--savestep", "0"));
  const long long seed = std::atoll(Arg(argc, argv, "--seed", "1"));
  const std::string snap = Arg(argc, argv, "--snapshots", "");
  std::string command;
  // The null default tells a missing option apart; command then stays empty.
  if (const char* file = Arg(argc, argv, "--command", nullptr)) {
    std::ifstream in(file);
    std::stringstream ss;
    ss << in.rdbuf();
    command = ss.str();
  }

  std::vector<int32_t> lens(static_cast<size_t>(bags.M));
  std::vector<const int32_t*> ptrs(static_cast<size_t>(bags.M));
  int64_t tokens = 0;
  for (int d = 0; d < bags.M; ++d) {
    lens[static_cast<size_t>(d)] = static_cast<int32_t>(bags.docs[static_cast<size_t>(d)].size());
    // Only pointers are stored, so bags.docs must not change until the engine has finished.
    ptrs[static_cast<size_t>(d)] = bags.docs[static_cast<size_t>(d)].data();
    tokens += lens[static_cast<size_t>(d)];
  }
  const double rssBefore = CurrentRssMiB();
  // The handler captures both by reference, so it sees the cpuStart that is set just before the
  // engine starts.
  double cpuStart = 0, cpuInHandlers = 0;
  vardex::MessageQueue queue([&](const vardex::Message& m) -> intptr_t {
    // The low byte of wParam is the kind of message and the bits above it are the iteration: 0x502
    // is kind 2 of iteration 5.
    if (m.msg != WM_LDADATAREADY || (m.wParam & 0xFF) != 2 || snap.empty()) return 0;
    // Taken before any work, so the CPU time printed for this snapshot leaves out its own writing
    // as well as that of the earlier ones.
    const double c0 = CpuSeconds();
    const int it = static_cast<int>(m.wParam >> 8);
    BigArtmRunStats st;
    bigartmGetRunStats(&st);
    // lParam carries a pointer to K row pointers, each row holding V doubles.
    const auto* rows = reinterpret_cast<double* const*>(m.lParam);
    const std::string name = snap + "." + std::to_string(it) + ".phi";
    std::vector<float> buf(static_cast<size_t>(bags.V));
    std::ofstream f(name, std::ios::binary);
    for (int k = 0; k < K; ++k) {
      // Narrows one topic at a time to float32, so the buffer needs V values rather than K x V.
      for (int w = 0; w < bags.V; ++w) buf[static_cast<size_t>(w)] = static_cast<float>(rows[k][w]);
      f.write(reinterpret_cast<const char*>(buf.data()), static_cast<std::streamsize>(buf.size() * 4));
    }
    std::printf("snapshot %d %.4f %.4f %s\n", it, st.setupSeconds + st.iterationSeconds, c0 - cpuStart - cpuInHandlers,
                name.c_str());
    std::fflush(stdout);
    cpuInHandlers += CpuSeconds() - c0;
    return 0;
  });
  bigartm::RunInput in;
  in.M = bags.M;
  in.V = bags.V;
  in.lengths = lens.data();
  in.docs = ptrs.data();
  in.threads = threads;
  in.seed = seed;
  vardex::Event stop;
  std::string error;
  const auto t0 = std::chrono::steady_clock::now();
  // Set after the bags are loaded, so reading the file is not part of the CPU figure.
  cpuStart = CpuSeconds();
  const int32_t rc = bigartm::Run(queue.Target(), &stop, command, K, iters, savestep, in, &error);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  const double cpu = CpuSeconds() - cpuStart - cpuInHandlers;
  BigArtmRunStats st;
  bigartmGetRunStats(&st);
  // The lower bound of 1 avoids a division by zero when no iteration was done.
  const double perIter = st.iterationSeconds / std::max(1, st.iterations);
  std::printf("result %d %s\n", rc, error.c_str());
  std::printf("docs %d vocab %d tokens %lld entries %lld K %d threads %d iterations %d\n", bags.M, bags.V,
              static_cast<long long>(tokens), static_cast<long long>(st.entries), K, st.threads, st.iterations);
  std::printf("setup_s %.3f iteration_s %.3f send_s %.3f wall_s %.3f\n", st.setupSeconds, st.iterationSeconds,
              st.sendSeconds, wall);
  // A million tokens with K = 100 at 0.5 s per iteration give 200,000,000 token-topics per second,
  // or 50,000,000 per thread on 4 threads.
  std::printf("s_per_iter %.4f token_topics_per_s %.0f token_topics_per_s_per_thread %.0f\n", perIter,
              tokens * static_cast<double>(K) / perIter, tokens * static_cast<double>(K) / perIter / st.threads);
  // cpu covers the whole run, set-up included, so the work is multiplied by the number of
  // iterations here.
  std::printf("cpu_s %.3f token_topics_per_cpu_s %.0f train_perplexity %.2f\n", cpu,
              tokens * static_cast<double>(K) * st.iterations / cpu, st.perplexity);
  std::printf("rss_before_MiB %.1f peak_rss_MiB %.1f\n", rssBefore, PeakRssMiB());
  return rc == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::string(argv[1]) == "run") return Run(argc, argv);
  std::cerr << "usage: artm_bench run IN.bags -K N --iters N [--threads N --seed N --savestep N\n"
               "                  --snapshots PREFIX --command FILE]\n";
  return 2;
}
