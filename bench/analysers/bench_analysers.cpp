// Measures the analyser programs as the import step uses them: one process per
// document. Start-up: many runs on a short text, against the cost of starting
// /bin/true on this machine. Throughput: one run on a large text.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

// Spawns a program with pipes on its standard streams, feeds it text while draining its output,
// and reports wall and CPU time. Run does one such round trip and leaves the child's CPU time in
// g_child_cpu_ms, which the caller must read before the next Run overwrites it. TimeRuns repeats
// Run and reduces the samples to a Timing. main prints those for the three programs, then times
// one Run per analyser on a text built by MakeText.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double g_child_cpu_ms = 0;  // CPU time (user + system) of the last run

// Runs a program with the input on stdin; returns its output (empty on failure).
std::string Run(const std::string& path, const std::vector<std::string>& args, const std::string& input) {
  int in_pipe[2], out_pipe[2];
  // With O_CLOEXEC the child does not inherit the parent's pipe ends. If it kept the write end of
  // its own stdin, it would never see end of input. The dup2 copies on 0, 1 and 2 do not carry the
  // flag and stay open.
  if (pipe2(in_pipe, O_CLOEXEC) != 0 || pipe2(out_pipe, O_CLOEXEC) != 0) return {};
  std::vector<std::string> store{path};
  store.insert(store.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers lead into the strings of store, so store must be complete before this loop and
  // live until the spawn.
  for (std::string& a : store) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, in_pipe[0], 0);
  posix_spawn_file_actions_adddup2(&fa, out_pipe[1], 1);
  // Error messages share the output pipe, so they end up in the returned text and its size.
  posix_spawn_file_actions_adddup2(&fa, out_pipe[1], 2);
  pid_t pid;
  int rc = posix_spawn(&pid, path.c_str(), &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  close(in_pipe[0]);
  // read reports end of output only once every write end is closed, the parent's copy included.
  close(out_pipe[1]);
  if (rc != 0) {
    close(in_pipe[1]);
    close(out_pipe[0]);
    return {};
  }
  // A blocking write of a large text could stop here while the child is itself stuck on a full
  // output pipe, and neither would go on.
  fcntl(in_pipe[1], F_SETFL, O_NONBLOCK);
  int in_fd = in_pipe[1], out_fd = out_pipe[0];
  size_t written = 0;
  if (input.empty()) {
    close(in_fd);
    in_fd = -1;
  }
  std::string out;
  std::vector<char> buf(1 << 16);
  while (out_fd >= 0) {
    pollfd fds[2];
    int n = 0;
    fds[n++] = {out_fd, POLLIN, 0};
    if (in_fd >= 0) fds[n++] = {in_fd, POLLOUT, 0};
    if (poll(fds, static_cast<nfds_t>(n), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    // Any event counts, not only POLLOUT: if the child has closed its stdin, the write fails and
    // the branch below closes this end.
    if (n == 2 && fds[1].revents) {
      ssize_t w = write(in_fd, input.data() + written, input.size() - written);
      if (w > 0) written += static_cast<size_t>(w);
      // EAGAIN only means the pipe is full, so the next poll tries again. Closing after the last
      // byte is what tells the child its input has ended.
      if ((w < 0 && errno != EAGAIN) || written >= input.size()) {
        close(in_fd);
        in_fd = -1;
      }
    }
    if (fds[0].revents) {
      ssize_t r = read(out_fd, buf.data(), buf.size());
      if (r > 0) {
        out.append(buf.data(), static_cast<size_t>(r));
      } else if (r == 0 || errno != EINTR) {
        close(out_fd);
        out_fd = -1;
      }
    }
  }
  // The child may close its output before taking all the input; closing this end keeps it from
  // waiting for more while wait4 waits for it.
  if (in_fd >= 0) close(in_fd);
  int status;
  rusage usage{};
  // wait4 reaps the child and gives the usage of that process alone, not a sum over all earlier
  // runs.
  wait4(pid, &status, 0, &usage);
  g_child_cpu_ms =
      (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
  return out;
}

struct Timing {
  double mean_ms, median_ms, min_ms, cpu_ms;
};

Timing TimeRuns(const std::string& path, const std::vector<std::string>& args, const std::string& input, int runs) {
  std::vector<double> ms;
  double cpu = 0;
  for (int i = 0; i < runs; ++i) {
    auto t0 = Clock::now();
    Run(path, args, input);
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    cpu += g_child_cpu_ms;
  }
  std::sort(ms.begin(), ms.end());
  double sum = 0;
  for (double v : ms) sum += v;
  // The median is the element at half the size, the upper of the two middle ones for an even
  // count: 200 runs give index 100. At least one run is needed.
  return {sum / runs, ms[ms.size() / 2], ms.front(), cpu / runs};
}

std::vector<std::string> RussianWords() {
  std::vector<std::string> words;
  std::ifstream list(std::string(VARDEX_DATA_DIR) + "/analyser/ru_lemmas.tsv");
  std::string line;
  // The lemma is the text before the first tab; a line without a tab is kept whole, as find then
  // returns npos.
  while (std::getline(list, line))
    if (!line.empty() && line[0] != '#') words.push_back(line.substr(0, line.find('\t')));
  return words;
}

std::string MakeText(const std::vector<std::string>& words, size_t bytes, size_t& count) {
  // The fixed seed gives the same text on each run with the same word list, so timings can be
  // compared.
  std::mt19937 rng(7);
  std::string text;
  text.reserve(bytes + 64);
  count = 0;
  // Repeating the blank weights the choice: four of nine separators are plain blanks. The number
  // in the last one is not added to count.
  const char* seps[] = {" ", " ", " ", " ", ", ", ". ", "\n", " - ", " 2024 "};
  while (text.size() < bytes) {
    std::string w = words[rng() % words.size()];
    text += w;
    ++count;
    text += seps[rng() % 9];
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  signal(SIGPIPE, SIG_IGN);
  int runs = argc > 1 ? std::atoi(argv[1]) : 200;
  size_t megabytes = argc > 2 ? static_cast<size_t>(std::atoi(argv[2])) : 20;
  const std::string bin = VARDEX_BIN_DIR;
  const std::string mystem = bin + "/mystem", porter = bin + "/porterstem";
  const std::vector<std::string> params = {"-c", "-wl", "-e", "utf-8"};

  std::printf("Start-up (%d runs each on a short text; wall time per run: spawn, analyse, exit)\n", runs);
  Timing base = TimeRuns("/bin/true", {}, "", runs);
  std::printf("  %-12s mean %6.2f ms  median %6.2f ms  min %6.2f ms  cpu %5.2f ms\n", "/bin/true", base.mean_ms,
              base.median_ms, base.min_ms, base.cpu_ms);
  Timing tm = TimeRuns(mystem, params, "Мама мыла раму.", runs);
  std::printf("  %-12s mean %6.2f ms  median %6.2f ms  min %6.2f ms  cpu %5.2f ms\n", "mystem", tm.mean_ms,
              tm.median_ms, tm.min_ms, tm.cpu_ms);
  Timing tp = TimeRuns(porter, params, "Mother washed the frame.", runs);
  std::printf("  %-12s mean %6.2f ms  median %6.2f ms  min %6.2f ms  cpu %5.2f ms\n", "porterstem", tp.mean_ms,
              tp.median_ms, tp.min_ms, tp.cpu_ms);

  std::vector<std::string> ru = RussianWords();
  if (ru.empty()) {
    std::fprintf(stderr, "word list not found\n");
    return 1;
  }
  const std::vector<std::string> en = {"running",  "cats",  "happily", "generalizations", "the",  "of",
                                       "analysis", "topic", "models",  "documents",       "were", "written"};
  std::printf("Throughput (one run on %zu MB of text)\n", megabytes);
  for (int k = 0; k < 2; ++k) {
    size_t words = 0;
    // The shift turns megabytes into bytes: 20 becomes 20,971,520.
    std::string text = MakeText(k == 0 ? ru : en, megabytes << 20, words);
    const std::string& path = k == 0 ? mystem : porter;
    auto t0 = Clock::now();
    std::string out = Run(path, params, text);
    double s = std::chrono::duration<double>(Clock::now() - t0).count();
    double cpu = g_child_cpu_ms / 1e3;
    std::printf("  %-12s %zu words, %.1f MB out; wall %.2f s = %.2f M words/s; analyser cpu %.2f s = %.2f M words/s\n",
                k == 0 ? "mystem" : "porterstem", words, static_cast<double>(out.size()) / 1048576.0, s,
                words / s / 1e6, cpu, cpu > 0 ? words / cpu / 1e6 : 0.0);
  }
  return 0;
}
