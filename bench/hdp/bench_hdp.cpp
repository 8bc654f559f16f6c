// Time to the same held-out perplexity, kestrel's Gibbs sampler against
// gensim's HdpModel (online variational HDP, Debian's /usr/bin/python3), with
// the peak memory of both; several runs each, medians.
//
// A generated corpus with planted topics is split into training documents
// and held-out documents (every tenth). Each side trains on the same file and
// its topics are scored along the way by one measure (heldout.py: document
// completion perplexity). The target of a run is the final perplexity of the
// side that ends worse, so both reach it; the figure is the training time
// (wall and CPU, scoring excluded) each side needed to get there. Every run
// is a child process, so its peak resident memory is its own.
//
//   bench_hdp [--docs N] [--length L] [--topics K] [--sweeps S] [--every E]
//             [--runs R] [--gensim-passes P] [--block B] [--no-gensim] [--dir DIR]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "hdp/hdp_corpus.h"
#include "hdp/hdp_sampler.h"

using namespace vardex::hdp;
namespace fs = std::filesystem;

namespace {

// One scored snapshot of a run: the seconds spent when it was taken and the held-out perplexity of
// its topics. For kestrel the perplexity is filled in later, because its child records only times
// and file names.
struct Point {
  double wall = 0, cpu = 0, perplexity = 0;
};

// Points are in training order, so the last one is the final state of the run; peakMb is the
// figure RunChild returns.
struct RunResult {
  std::vector<Point> points;
  double peakMb = 0;
};

// Covers all threads of the calling process. Only differences between two readings are used.
double CpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9;
}

std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string a, b, c;
  in >> a >> b >> c;
  return a + " " + b + " " + c;
}

// Topics of 200 words each over a vocabulary with background words; every
// document mixes three topics. Every tenth document goes to the held-out file.
int Generate(const std::string& train, const std::string& heldout, int docs, int length, int topics, unsigned seed) {
  const int wordsPerTopic = 200;
  // A quarter as many background words as topic words. With 50 topics that is 10000 topic words
  // and 2500 background words.
  const int background = topics * wordsPerTopic / 4;
  std::mt19937_64 gen(seed);
  std::uniform_int_distribution<int> pickTopic(0, topics - 1), pickWord(0, wordsPerTopic - 1),
      pickBackground(0, background - 1);
  std::uniform_real_distribution<double> unit(0, 1);
  // Three gamma draws divided by their sum are a Dirichlet(0.5) mixture, so one or two of a
  // document's topics tend to dominate. The same topic may be picked twice, in which case it gets
  // both weights.
  std::gamma_distribution<double> g(0.5, 1.0);
  std::FILE* f[2] = {std::fopen(train.c_str(), "wb"), std::fopen(heldout.c_str(), "wb")};
  // Word ids start at 1, so the size has one extra slot for the unused id 0: 50 topics give 12501,
  // with ids up to 12500.
  const int vocab = topics * wordsPerTopic + background + 1;
  std::vector<int> counts(static_cast<size_t>(vocab), 0);
  std::vector<int> touched;
  for (int d = 0; d < docs; ++d) {
    int t[3] = {pickTopic(gen), pickTopic(gen), pickTopic(gen)};
    double w[3] = {g(gen), g(gen), g(gen)};
    const double sum = w[0] + w[1] + w[2];
    touched.clear();
    for (int i = 0; i < length; ++i) {
      int word;
      if (unit(gen) < 0.1) {
        // Background ids follow the last topic block, 10001 to 12500 for 50 topics. About a tenth
        // of the tokens come from here.
        word = 1 + topics * wordsPerTopic + pickBackground(gen);
      } else {
        // Scaling the draw by the sum saves normalizing the weights. With weights 1, 2, 1 a draw
        // of 0.5 gives u = 2, which falls in the second share, so k = 1.
        double u = unit(gen) * sum;
        int k = u < w[0] ? 0 : (u < w[0] + w[1] ? 1 : 2);
        // Squaring the draw favours low ranks: 0.5 becomes rank 50, so about half of the tokens
        // fall on a topic's first 50 words. For topic 3 that rank is word 1 + 600 + 50 = 651.
        int r = static_cast<int>(wordsPerTopic * std::pow(unit(gen), 2.0));
        if (r >= wordsPerTopic) r = wordsPerTopic - 1;
        word = 1 + t[k] * wordsPerTopic + r;
      }
      // counts is shared by all documents and must be all zero when one starts. touched remembers
      // the distinct words, so only those are written and reset below, not the whole vocabulary.
      if (counts[word]++ == 0) touched.push_back(word);
    }
    std::FILE* out = f[d % 10 == 9 ? 1 : 0];
    // The line starts with the number of distinct words, not of tokens, followed by id:count pairs
    // in order of first appearance.
    std::fprintf(out, "%zu ", touched.size());
    for (int word : touched) {
      std::fprintf(out, "%d:%d ", word, counts[word]);
      counts[word] = 0;
    }
    std::fputs("\r\n", out);
  }
  std::fclose(f[0]);
  std::fclose(f[1]);
  return vocab;
}

// The child of a kestrel run: sweeps, dumping its topics every `every` sweeps.
int KestrelChild(const std::string& train, const std::string& dir, int run, int sweeps, int every, int vocab) {
  gsl_rng* rng = gsl_rng_alloc(gsl_rng_taus);
  // The run number is the seed. All runs read the same corpus, so the seed is what sets them
  // apart.
  gsl_rng_set(rng, static_cast<unsigned long>(run));
  std::FILE* devnull = std::fopen("/dev/null", "w");
  // The clocks start before the corpus is read, so reading and set-up count towards kestrel's
  // time.
  const auto w0 = std::chrono::steady_clock::now();
  const double c0 = CpuSeconds();
  double excludedWall = 0, excludedCpu = 0;
  Corpus corpus;
  corpus.Read(train, 0, devnull);
  const double eta = 0.01;
  // The highest word ids may not occur in the training part. Taking the larger size keeps the
  // topic rows at least as wide as the vocabulary passed to the evaluator.
  HdpSampler sampler(eta, 1.0, 1.0, std::max(corpus.size_vocab, vocab), rng);
  sampler.SetupDocStates(corpus);
  // This first sweep is not counted in `sweeps`, but its time is.
  sampler.Sweep(false, false);
  std::ofstream points(dir + "/kestrel_r" + std::to_string(run) + ".points");
  for (int i = 1; i <= sweeps; ++i) {
    sampler.Sweep(true, true);
    // The returned value is not used here, yet the cost of computing it is part of the measured
    // time.
    sampler.Likelihood();
    sampler.Compact();
    // The last sweep is always dumped, since its perplexity is the final one of the run: 12 sweeps
    // with every = 5 give dumps at 5, 10 and 12. main keeps `every` at 1 or more, so the remainder
    // is defined.
    if (i % every != 0 && i != sweeps) continue;
    const auto d0 = std::chrono::steady_clock::now();
    const double dc0 = CpuSeconds();
    const std::string file = dir + "/kestrel_r" + std::to_string(run) + "_s" + std::to_string(i) + ".topics";
    {
      std::ofstream out(file);
      out << "eta: " << eta << "\n";
      const auto rows = sampler.state().TopicRows();
      // The evaluator's file has one count per vocabulary word, while a row holds only a list of
      // entries. In these rows the `topic` member is the word index. The buffer is reused, so each
      // row clears the entries it set.
      std::vector<int> dense(static_cast<size_t>(sampler.state().size_vocab), 0);
      for (const auto& row : rows) {
        for (const WordTopic& e : row) dense[static_cast<size_t>(e.topic)] = e.count;
        for (size_t w = 0; w < dense.size(); ++w) out << (w ? " " : "") << dense[w];
        out << "\n";
        for (const WordTopic& e : row) dense[static_cast<size_t>(e.topic)] = 0;
      }
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count() - excludedWall;
    const double cpu = CpuSeconds() - c0 - excludedCpu;
    excludedWall += std::chrono::duration<double>(std::chrono::steady_clock::now() - d0).count();
    excludedCpu += CpuSeconds() - dc0;
    // main reads these four fields back with >>, so their order must match there and the path must
    // not contain blanks.
    points << wall << " " << cpu << " " << file << " " << sampler.state().num_topics << "\n";
    points.flush();
  }
  gsl_rng_free(rng);
  return 0;
}

// Runs a child and waits for it; its peak resident memory in MB.
template <class Fn>
double RunChild(Fn fn) {
  std::fflush(nullptr);  // the child must not write the parent's buffered output again
  const pid_t pid = fork();
  if (pid == 0) {
    // fn works on a copy of the parent's memory, so nothing it assigns reaches the parent. Results
    // have to come back through files.
    const int rc = fn();
    std::fflush(nullptr);
    // _exit skips the exit handlers inherited from the parent and does not flush stdio, hence the
    // explicit flush before it.
    _exit(rc);
  }
  int status = 0;
  rusage ru{};
  // wait4 reports the usage of this one child, whereas RUSAGE_CHILDREN would give the maximum over
  // all children so far. Linux counts ru_maxrss in kilobytes.
  wait4(pid, &status, 0, &ru);
  return ru.ru_maxrss / 1024.0;
}

// Reads standard output to its end before closing the pipe. If the command cannot be started the
// result is empty, which leaves the snapshots without scores.
std::string Capture(const std::string& cmd) {
  std::string out;
  if (std::FILE* p = popen(cmd.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

// Takes a copy because it sorts. An even count averages the middle two: 1, 3, 4, 10 gives 3.5.
double Median(std::vector<double> v) {
  if (v.empty()) return NAN;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The first point at or below the target.
const Point* Reach(const std::vector<Point>& points, double target) {
  // A NAN perplexity fails the comparison, so an unscored snapshot never counts as reaching the
  // target. The result points into the caller's vector.
  for (const Point& p : points)
    if (p.perplexity <= target) return &p;
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  int docs = 11000, length = 100, topics = 50, sweeps = 100, every = 5, runs = 3, gensimPasses = 1, block = 1000;
  bool gensim = true;
  std::string dir = (fs::temp_directory_path() / "vardex-bench-hdp").string();
  for (int i = 1; i < argc; ++i) {
    // Advances i past the value it returns. An option at the end of the line without a value reads
    // as "0".
    auto next = [&] { return i + 1 < argc ? argv[++i] : "0"; };
    if (!std::strcmp(argv[i], "--docs"))
      docs = std::atoi(next());
    else if (!std::strcmp(argv[i], "--length"))
      length = std::atoi(next());
    else if (!std::strcmp(argv[i], "--topics"))
      topics = std::atoi(next());
    else if (!std::strcmp(argv[i], "--sweeps"))
      sweeps = std::atoi(next());
    else if (!std::strcmp(argv[i], "--every"))
      every = std::max(1, std::atoi(next()));
    else if (!std::strcmp(argv[i], "--runs"))
      runs = std::max(1, std::atoi(next()));
    else if (!std::strcmp(argv[i], "--gensim-passes"))
      gensimPasses = std::atoi(next());
    else if (!std::strcmp(argv[i], "--block"))
      block = std::atoi(next());
    else if (!std::strcmp(argv[i], "--no-gensim"))
      gensim = false;
    else if (!std::strcmp(argv[i], "--dir"))
      dir = next();
  }
  fs::create_directories(dir);
  const std::string train = dir + "/train.ldac", heldout = dir + "/heldout.ldac";
  // The fixed seed makes the corpus the same for every run and for repeated calls with the same
  // options.
  const int vocab = Generate(train, heldout, docs, length, topics, 12345);
  std::printf("corpus: %d documents x %d tokens (%d held out), %d planted topics, V = %d\n", docs, length, docs / 10,
              topics, vocab);
  std::printf("load average at start: %s\n", LoadAverage().c_str());
  const std::string evaluator = std::string("/usr/bin/python3 ") + BENCH_HDP_SCRIPT_DIR + "/heldout.py";

  std::vector<RunResult> kestrel(static_cast<size_t>(runs)), other(static_cast<size_t>(runs));
  for (int r = 1; r <= runs; ++r) {
    RunResult& k = kestrel[static_cast<size_t>(r - 1)];
    // RunChild waits for the child, so the two sides never run at once and do not compete for
    // cores.
    k.peakMb = RunChild([&] { return KestrelChild(train, dir, r, sweeps, every, vocab); });
    std::ifstream pts(dir + "/kestrel_r" + std::to_string(r) + ".points");
    std::vector<std::pair<Point, std::string>> list;
    std::string files;
    Point p;
    std::string file;
    int K = 0;
    while (pts >> p.wall >> p.cpu >> file >> K) {
      list.emplace_back(p, file);
      files += " " + file;
    }
    // One evaluator call scores all snapshots of the run. Its output is read as pairs of file name
    // and value and matched by name, so their order does not matter.
    std::istringstream scores(Capture(evaluator + " " + heldout + " " + std::to_string(vocab) + files));
    std::map<std::string, double> byFile;
    std::string f;
    double value;
    while (scores >> f >> value) byFile[f] = value;
    for (auto& [point, name] : list) {
      // A missing score must not become 0, which would pass for a perfect perplexity and meet any
      // target.
      point.perplexity = byFile.count(name) ? byFile[name] : NAN;
      k.points.push_back(point);
      fs::remove(name);
    }
    const Point& last = k.points.back();
    std::printf("kestrel run %d: %d sweeps, %.1f s wall, %.1f s CPU, held-out perplexity %.2f, peak %.1f MB\n", r,
                sweeps, last.wall, last.cpu, last.perplexity, k.peakMb);
    if (!gensim) continue;
    RunResult& g = other[static_cast<size_t>(r - 1)];
    const std::string out = dir + "/gensim_r" + std::to_string(r) + ".txt";
    const std::string script = std::string(BENCH_HDP_SCRIPT_DIR) + "/gensim_hdp.py";
    g.peakMb = RunChild([&] {
      // The redirected standard output stays open across execl, so the script's prints land in the
      // file the parent reads below.
      std::freopen(out.c_str(), "w", stdout);
      const std::string v = std::to_string(vocab), passes = std::to_string(gensimPasses), b = std::to_string(block),
                        seed = std::to_string(r);
      execl("/usr/bin/python3", "python3", script.c_str(), train.c_str(), heldout.c_str(), v.c_str(), passes.c_str(),
            b.c_str(), seed.c_str(), static_cast<char*>(nullptr));
      // Reached only when execl fails; the parent then finds no point lines in the file.
      return 127;
    });
    std::ifstream gin(out);
    std::string tag;
    while (gin >> tag >> p.wall >> p.cpu >> p.perplexity)
      if (tag == "point") g.points.push_back(p);
    if (g.points.empty()) {
      std::printf("gensim run %d: no result (is python3-gensim installed? scripts/install-deps.sh --bench)\n", r);
      // Turns gensim off for the remaining runs and for the summary, so the comparison is printed
      // only when each run has results from both sides.
      gensim = false;
      continue;
    }
    std::printf("gensim  run %d: %d pass(es), %.1f s wall, %.1f s CPU, held-out perplexity %.2f, peak %.1f MB\n", r,
                gensimPasses, g.points.back().wall, g.points.back().cpu, g.points.back().perplexity, g.peakMb);
  }

  std::vector<double> kPeak, gPeak, kWall, kCpu, gWall, gCpu, targets, kFinal, gFinal;
  for (int r = 0; r < runs; ++r) {
    const RunResult& k = kestrel[static_cast<size_t>(r)];
    kPeak.push_back(k.peakMb);
    kFinal.push_back(k.points.back().perplexity);
    if (!gensim) continue;
    const RunResult& g = other[static_cast<size_t>(r)];
    gPeak.push_back(g.peakMb);
    gFinal.push_back(g.points.back().perplexity);
    // Lower is better, so the larger final value is the one both sides reach. With finals of 1500
    // and 1620 the target is 1620, and the better side is timed at its first snapshot at or below
    // it.
    const double target = std::max(k.points.back().perplexity, g.points.back().perplexity);
    targets.push_back(target);
    const Point* kp = Reach(k.points, target);
    const Point* gp = Reach(g.points, target);
    // The final snapshots meet the target by its choice, so a null pointer arises only where a
    // perplexity is NAN.
    kWall.push_back(kp ? kp->wall : NAN);
    kCpu.push_back(kp ? kp->cpu : NAN);
    gWall.push_back(gp ? gp->wall : NAN);
    gCpu.push_back(gp ? gp->cpu : NAN);
    std::printf(
        "run %d: target perplexity %.2f reached by kestrel after %.1f s wall / %.1f s CPU, by gensim after "
        "%.1f s wall / %.1f s CPU\n",
        r + 1, target, kWall.back(), kCpu.back(), gWall.back(), gCpu.back());
  }
  std::printf("load average at end: %s\n", LoadAverage().c_str());
  std::printf("RESULT kestrel_final_perplexity_median %.2f\n", Median(kFinal));
  std::printf("RESULT kestrel_peak_rss_mb_median %.1f\n", Median(kPeak));
  if (gensim && !targets.empty()) {
    std::printf("RESULT gensim_final_perplexity_median %.2f\n", Median(gFinal));
    std::printf("RESULT gensim_peak_rss_mb_median %.1f\n", Median(gPeak));
    // The ratio is taken between the two medians, not as a median of per-run ratios. Medians of 10
    // s and 30 s print 3.0, and a value above 1 means kestrel was faster.
    std::printf("RESULT time_to_target_wall_median kestrel %.1f s, gensim %.1f s, ratio gensim/kestrel %.1f\n",
                Median(kWall), Median(gWall), Median(gWall) / Median(kWall));
    std::printf("RESULT time_to_target_cpu_median kestrel %.1f s, gensim %.1f s, ratio gensim/kestrel %.1f\n",
                Median(kCpu), Median(gCpu), Median(gCpu) / Median(kCpu));
  }
  return 0;
}
