// fastcpusort: sorts the topic columns of a result matrix by decreasing
// value (see src/results/result_sort.h).
//
//   fastcpusort DEVICE TASK IN WORDCOL OUT PROGRESSFD
//
// DEVICE is the computing device (this sorter runs on the processors and
// takes any number), TASK 0 Phi, 1 Theta, 2 word frequencies, WORDCOL the
// label column, PROGRESSFD an inherited descriptor on which the percentage
// done is written, one decimal number per line (a negative number: none).
// Exit code 0 when OUT is written, 1 for a wrong command line, 2 when the
// sort failed (the reason on standard error), 3 when stopped by SIGTERM or
// SIGINT (no output is left behind).
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "results/result_sort.h"

namespace {

std::atomic<bool> g_stop{false};

extern "C" void OnStopSignal(int) { g_stop.store(true); }

bool ParseInt(const char* text, long long& v) {
  std::string_view s(text);
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc() && p == s.data() + s.size();
}

void WriteProgress(int fd, int percent) {
  if (fd < 0) return;
  char line[16];
  auto r = std::to_chars(line, line + sizeof line - 1, percent);
  *r.ptr++ = '\n';
  const char* p = line;
  while (p < r.ptr) {
    ssize_t n = ::write(fd, p, static_cast<size_t>(r.ptr - p));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // nobody reads the progress any more: sort on
    p += n;
  }
}

int Usage() {
  std::fprintf(stderr,
               "usage: fastcpusort DEVICE TASK IN WORDCOL OUT PROGRESSFD\n"
               "  TASK 0 Phi, 1 Theta, 2 word frequencies; PROGRESSFD -1 for no progress\n");
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 7) return Usage();
  long long device = 0, task = 0, wordCol = 0, fd = -1;
  if (!ParseInt(argv[1], device) || !ParseInt(argv[2], task) || !ParseInt(argv[4], wordCol) || !ParseInt(argv[6], fd))
    return Usage();
  if (task < 0 || task > 2 || wordCol < 0 || wordCol > 0x7fffffff) return Usage();

  // A reader that went away must not end the sort; a stop request ends it
  // cleanly between two columns.
  ::signal(SIGPIPE, SIG_IGN);
  struct sigaction sa {};
  sa.sa_handler = OnStopSignal;
  sigemptyset(&sa.sa_mask);
  ::sigaction(SIGTERM, &sa, nullptr);
  ::sigaction(SIGINT, &sa, nullptr);

  vardex::SortRequest req;
  req.task = static_cast<int>(task);
  req.fileIn = argv[3];
  req.wordCol = static_cast<int>(wordCol);
  req.fileOut = argv[5];
  const int progressFd = fd > 0x7fffffff ? -1 : static_cast<int>(fd);
  vardex::SortResult r = vardex::SortResultFile(
      req, [progressFd](int percent) { WriteProgress(progressFd, percent); }, &g_stop);
  if (r.stopped) return 3;
  if (!r.ok) {
    std::fprintf(stderr, "fastcpusort: %s\n", r.error.c_str());
    return 2;
  }
  return 0;
}
