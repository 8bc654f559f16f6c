// Sweep speed and peak memory of the HDP sampler, and wall time against
// gensim's HdpModel on the same LDA-C file, in one run.
//
//   bench_hdp [--docs N] [--length L] [--topics K] [--sweeps S] [--no-gensim] [--dir DIR]
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "hdp/hdp_corpus.h"
#include "hdp/hdp_output.h"
#include "hdp/hdp_sampler.h"

using namespace vardex::hdp;
using Clock = std::chrono::steady_clock;

namespace {

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

long PeakRssKb() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return ru.ru_maxrss;
}

long CurrentRssKb() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

// Topics of 200 words each over a vocabulary with 20% background words; every
// document mixes three topics. Written as LDA-C with identifiers from 1.
void Generate(const std::string& path, int docs, int length, int topics, unsigned seed) {
  const int wordsPerTopic = 200;
  const int background = topics * wordsPerTopic / 4;
  std::mt19937_64 gen(seed);
  std::uniform_int_distribution<int> pickTopic(0, topics - 1), pickWord(0, wordsPerTopic - 1),
      pickBackground(0, background - 1);
  std::uniform_real_distribution<double> unit(0, 1);
  std::gamma_distribution<double> g(0.5, 1.0);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::vector<int> counts(static_cast<size_t>(topics * wordsPerTopic + background + 1), 0);
  std::vector<int> touched;
  for (int d = 0; d < docs; ++d) {
    int t[3] = {pickTopic(gen), pickTopic(gen), pickTopic(gen)};
    double w[3] = {g(gen), g(gen), g(gen)};
    const double sum = w[0] + w[1] + w[2];
    touched.clear();
    for (int i = 0; i < length; ++i) {
      int word;
      if (unit(gen) < 0.1) {
        word = 1 + topics * wordsPerTopic + pickBackground(gen);
      } else {
        double u = unit(gen) * sum;
        int k = u < w[0] ? 0 : (u < w[0] + w[1] ? 1 : 2);
        // Zipf-like inside the topic: low ranks are frequent.
        int r = static_cast<int>(wordsPerTopic * std::pow(unit(gen), 2.0));
        if (r >= wordsPerTopic) r = wordsPerTopic - 1;
        word = 1 + t[k] * wordsPerTopic + r;
      }
      if (counts[word]++ == 0) touched.push_back(word);
    }
    std::fprintf(f, "%zu ", touched.size());
    for (int word : touched) {
      std::fprintf(f, "%d:%d ", word, counts[word]);
      counts[word] = 0;
    }
    std::fputs("\r\n", f);
  }
  std::fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
  int docs = 20000, length = 150, topics = 50, sweeps = 10, gensimPasses = 1;
  bool gensim = true;
  std::string dir = (std::filesystem::temp_directory_path() / "vardex-bench-hdp").string();
  for (int i = 1; i < argc; ++i) {
    auto next = [&] { return i + 1 < argc ? argv[++i] : "0"; };
    if (!std::strcmp(argv[i], "--docs")) docs = std::atoi(next());
    else if (!std::strcmp(argv[i], "--length")) length = std::atoi(next());
    else if (!std::strcmp(argv[i], "--topics")) topics = std::atoi(next());
    else if (!std::strcmp(argv[i], "--sweeps")) sweeps = std::atoi(next());
    else if (!std::strcmp(argv[i], "--gensim-passes")) gensimPasses = std::atoi(next());
    else if (!std::strcmp(argv[i], "--no-gensim")) gensim = false;
    else if (!std::strcmp(argv[i], "--dir")) dir = next();
  }
  std::filesystem::create_directories(dir);
  const std::string ldac = dir + "/bench.ldac";
  Generate(ldac, docs, length, topics, 12345);
  std::printf("corpus: %d documents x %d tokens, %d generating topics, file %s (%.1f MB)\n", docs, length, topics,
              ldac.c_str(), std::filesystem::file_size(ldac) / 1e6);
  const long rssBefore = CurrentRssKb();

  const auto tRun0 = Clock::now();
  gsl_rng* rng = gsl_rng_alloc(gsl_rng_taus);
  gsl_rng_set(rng, 1);
  Corpus corpus;
  std::FILE* devnull = std::fopen("/dev/null", "w");
  const auto tRead0 = Clock::now();
  corpus.Read(ldac, 0, devnull);
  const auto tRead1 = Clock::now();
  const double tokens = corpus.num_total_words;
  std::printf("read: %.3f s, %d documents, V = %d, %.0f tokens\n", Seconds(tRead0, tRead1), corpus.num_docs,
              corpus.size_vocab, tokens);

  HdpSampler sampler(0.01, 1.0, 1.0, corpus.size_vocab, rng);
  sampler.SetupDocStates(corpus);
  auto t0 = Clock::now();
  sampler.Sweep(false, false);
  auto t1 = Clock::now();
  std::printf("initial sweep: %.3f s (%.2f M tokens/s), K = %d\n", Seconds(t0, t1), tokens / Seconds(t0, t1) / 1e6,
              sampler.state().num_topics);
  double sweepTotal = 0, frameTotal = 0;
  for (int i = 1; i <= sweeps; ++i) {
    const auto a = Clock::now();
    sampler.Sweep(true, true);
    const auto b = Clock::now();
    const double L = sampler.Likelihood();
    sampler.Compact();
    sampler.SampleGamma(1.0, 1.0);
    sampler.SampleAlpha(1.0, 1.0);
    const auto c = Clock::now();
    sweepTotal += Seconds(a, b);
    frameTotal += Seconds(a, c);
    std::printf("sweep %2d: %.3f s sweep (%.2f M tokens/s), %.3f s with likelihood/compaction/hyper, K = %d, "
                "L/token = %.4f\n",
                i, Seconds(a, b), tokens / Seconds(a, b) / 1e6, Seconds(a, c), sampler.state().num_topics,
                L / tokens);
  }
  HdpState& st = sampler.state();
  st.num_docs = sampler.num_docs();
  st.doc_states = &sampler.doc_states();
  const auto w0 = Clock::now();
  WriteSnapshot(st, dir + "/final", true);
  const auto w1 = Clock::now();
  const auto tRun1 = Clock::now();
  std::printf("final snapshot: %.3f s\n", Seconds(w0, w1));
  std::printf("RESULT kestrel_tokens_per_second_per_sweep %.0f\n", tokens * sweeps / sweepTotal);
  std::printf("RESULT kestrel_tokens_per_second_full_iteration %.0f\n", tokens * sweeps / frameTotal);
  std::printf("RESULT kestrel_peak_rss_mb %.1f (process before the run: %.1f)\n", PeakRssKb() / 1024.0,
              rssBefore / 1024.0);
  std::printf("RESULT kestrel_wall_seconds %.3f (read + initial sweep + %d iterations + final snapshot)\n",
              Seconds(tRun0, tRun1), sweeps);
  gsl_rng_free(rng);
  std::fclose(devnull);

  if (gensim) {
    const std::string cmd = std::string("/usr/bin/python3 ") + BENCH_HDP_GENSIM_SCRIPT + " " + ldac + " " +
                            std::to_string(gensimPasses);
    const auto g0 = Clock::now();
    const int rc = std::system(cmd.c_str());
    const auto g1 = Clock::now();
    std::printf("RESULT gensim_wall_seconds %.3f (exit %d; HdpModel, %d pass(es) of online VB, T = 150)\n",
                Seconds(g0, g1), rc, gensimPasses);
    std::printf("RESULT ratio gensim_wall / kestrel_wall = %.2f\n", Seconds(g0, g1) / Seconds(tRun0, tRun1));
  }
  return 0;
}
