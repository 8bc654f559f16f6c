// Comparison benchmark. Writes two word-topic CSV files as the word-topic
// export writes them (a header line, then "word";"p1";...;"pK"; with five
// decimals) for two solutions of 200 topics over 50,000 words, like two
// Gibbs LDA runs of one corpus with different seeds (the same underlying
// topics, sampled twice, in shuffled order). Loads both, runs the distance
// calculation (joint dictionary, all 40,000 topic pairs, similarities, best
// matches, one-to-one matching), then runs gensim's
// LdaModel.diff(distance="kullback_leibler") on the same matrices with
// Debian's /usr/bin/python3 in the same run. Prints seconds and the ratio.
//
//   bench_compare [--dir FOLDER] [--words N] [--topics K] [--threads T] [--python PATH] [--keep]
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <numeric>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "analysis/solution_compare.h"
#include "crc32lib.h"
#include "platform/format_settings.h"
#include "platform/paths.h"

namespace fs = std::filesystem;
using namespace vardex;
using Clock = std::chrono::steady_clock;

namespace {

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// K topics over V words: each topic a Zipf law over its own random order of
// the words, sampled as `tokens` counts, smoothed with beta and normalised.
// Solution 2 samples the same topics again (another seed) and shuffles them.
std::vector<std::vector<double>> Topics(int V, int K, int tokens, uint32_t seed,
                                        const std::vector<std::vector<int>>& order,
                                        const std::vector<int>& topicOrder) {
  std::mt19937_64 rng(seed);
  std::vector<double> zipf(static_cast<size_t>(V));
  for (int r = 0; r < V; ++r) zipf[static_cast<size_t>(r)] = 1.0 / std::pow(r + 1.0, 1.07);
  std::discrete_distribution<int> rank(zipf.begin(), zipf.end());
  std::vector<std::vector<double>> phi(static_cast<size_t>(K), std::vector<double>(static_cast<size_t>(V), 0.0));
  const double beta = 0.01;
  for (int k = 0; k < K; ++k) {
    const auto& ord = order[static_cast<size_t>(topicOrder[static_cast<size_t>(k)])];
    auto& row = phi[static_cast<size_t>(k)];
    for (int t = 0; t < tokens; ++t) row[static_cast<size_t>(ord[static_cast<size_t>(rank(rng))])] += 1;
    for (auto& x : row) x = (x + beta) / (tokens + V * beta);
  }
  return phi;
}

void WriteCsv(const std::string& file, const std::vector<std::vector<double>>& phi, int V) {
  std::ofstream out(file, std::ios::binary);
  std::string line = "\"Word\";";
  for (size_t k = 1; k <= phi.size(); ++k) line += "\"" + std::to_string(k) + "\";";
  out << line << "\r\n";
  char buf[32];
  for (int w = 0; w < V; ++w) {
    line = "\"word" + std::to_string(w) + "\";";
    for (const auto& row : phi) {
      std::snprintf(buf, sizeof buf, "\"%.5f\";", row[static_cast<size_t>(w)]);
      line += buf;
    }
    out << line << "\r\n";
  }
}

std::string RunCapture(const std::string& cmd) {
  std::string out;
  if (FILE* p = ::popen(cmd.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  crc32Initialize();
  SetSystemFormatSettings(FormatSettingsForLocale("en_US"));
  std::string dirArg, python = "/usr/bin/python3";
  int V = 50000, K = 200, threads = 0;
  bool keep = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto next = [&] { return i + 1 < argc ? std::string(argv[++i]) : std::string(); };
    if (a == "--dir")
      dirArg = next();
    else if (a == "--words")
      V = std::stoi(next());
    else if (a == "--topics")
      K = std::stoi(next());
    else if (a == "--threads")
      threads = std::stoi(next());
    else if (a == "--python")
      python = next();
    else if (a == "--keep")
      keep = true;
  }
  const fs::path dir =
      dirArg.empty() ? TempDir() / ("vardex-bench-compare-" + std::to_string(::getpid())) : fs::path(dirArg);
  fs::create_directories(dir);
  const std::string a = (dir / "a.csv").string(), b = (dir / "b.csv").string();

  std::cout << "Solutions: " << K << " topics x " << V << " words each, "
            << (threads ? threads : static_cast<int>(std::thread::hardware_concurrency())) << " threads\n";
  {
    std::mt19937 rng(1);
    std::vector<std::vector<int>> order(static_cast<size_t>(K), std::vector<int>(static_cast<size_t>(V)));
    for (auto& o : order) {
      std::iota(o.begin(), o.end(), 0);
      std::shuffle(o.begin(), o.end(), rng);
    }
    std::vector<int> same(static_cast<size_t>(K)), shuffled(static_cast<size_t>(K));
    std::iota(same.begin(), same.end(), 0);
    std::iota(shuffled.begin(), shuffled.end(), 0);
    std::shuffle(shuffled.begin(), shuffled.end(), rng);
    WriteCsv(a, Topics(V, K, 60000, 11, order, same), V);
    WriteCsv(b, Topics(V, K, 60000, 22, order, shuffled), V);
  }
  std::cout << "CSV files: " << fs::file_size(a) / 1000000.0 << " MB each\n";

  const auto t0 = Clock::now();
  const SolutionLoadResult l1 = LoadClusterSolution(a, (dir / "first_solution.bin").string());
  const SolutionLoadResult l2 = LoadClusterSolution(b, (dir / "second_solution.bin").string());
  const auto t1 = Clock::now();
  if (!l1.ok || !l2.ok) {
    std::cerr << "load failed: " << l1.error << l2.error << "\n";
    return 1;
  }
  KlbRunOptions options;
  options.jointDicFile = (dir / "joint_dic.bin").string();
  options.threads = threads;
  const KlbRunResult r = RunKlbDistance(l1.info, l2.info, options);
  const auto t2 = Clock::now();
  if (!r.ok) {
    std::cerr << "distance failed: " << r.error << "\n";
    return 1;
  }
  int recovered = 0;
  for (const TTopicPair& p : r.oneToOne)
    if (p.similarity > 90) ++recovered;
  const double ours = Seconds(t1, t2);
  std::printf("Loading both CSV files into solution files: %.3f s\n", Seconds(t0, t1));
  std::printf(
      "Distance run (joint dictionary of %d words, %d topic pairs, similarities, matches, one-to-one): %.3f s\n",
      r.jointRows, (r.A - 1) * (r.B - 1), ours);
  std::printf("  D(1,1) = %.9f; one-to-one pairs above 90 %% similarity: %d of %zu\n", r.distance[0], recovered,
              r.oneToOne.size());

  const std::string out = RunCapture(python + " " + VARDEX_BENCH_GENSIM_SCRIPT + " " + a + " " + b + " 2>&1");
  double gensim = 0;
  if (std::sscanf(out.c_str(), "%lf", &gensim) == 1 && gensim > 0) {
    std::printf("gensim LdaModel.diff(distance=\"kullback_leibler\") on the same matrices: %.3f s\n", gensim);
    const size_t d = out.find("D11 ");
    if (d != std::string::npos) std::printf("  numpy check: D(1,1) = %s", out.c_str() + d + 4);
    std::printf("Ratio gensim / ours (distance run): %.1fx\n", gensim / ours);
    std::printf("Ratio gensim / ours (load + distance run): %.1fx\n", gensim / Seconds(t0, t2));
  } else {
    std::printf("gensim did not run: %s\n", out.c_str());
  }
  if (!keep) fs::remove_all(dir);
  return 0;
}
