/*
 * Starts a child process with its standard input and output on pipes, exchanges data with it and
 * collects its exit status. After a successful Start a caller either works step by step with
 * WriteAll, CloseStdin and Read, or hands the whole exchange to Communicate, which serves both
 * pipes in one poll loop. The waiting functions go through TryReap, which stores the status once;
 * Kill checks that status before it signals. The destructor closes the pipes and ends a child that
 * still runs.
 */
#include "platform/process.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstring>
#include <thread>

extern char** environ;

namespace vardex {
namespace {

// Blocks SIGPIPE on the calling thread while a write to a pipe whose reader
// is gone runs, and swallows the signal that write raised, so a child that
// closed its input never ends this process.
class SigpipeGuard {
public:
  SigpipeGuard() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    // Remembered so that a SIGPIPE already pending before the write is left for the thread and not
    // swallowed by the destructor.
    sigpending(&m_pendingBefore);
    pthread_sigmask(SIG_BLOCK, &set, &m_old);
  }
  ~SigpipeGuard() {
    if (m_epipe && !sigismember(&m_pendingBefore, SIGPIPE)) {
      sigset_t set;
      sigemptyset(&set);
      sigaddset(&set, SIGPIPE);
      timespec zero{0, 0};
      // Has to run before the old mask returns, or the signal would be delivered at that moment.
      // The zero timeout means it does not wait if none is pending.
      while (sigtimedwait(&set, nullptr, &zero) == -1 && errno == EINTR) {
      }
    }
    pthread_sigmask(SIG_SETMASK, &m_old, nullptr);
  }
  void SawEpipe() { m_epipe = true; }

private:
  sigset_t m_old{};
  sigset_t m_pendingBefore{};
  bool m_epipe = false;
};

int PollOne(int fd, short events, int timeoutMs) {
  pollfd p{fd, events, 0};
  for (;;) {
    int r = ::poll(&p, 1, timeoutMs);
    if (r >= 0) return r;
    if (errno != EINTR) return -1;
  }
}

// The result is kept within 0 and the largest int, because poll takes a negative timeout as
// endless. Fractions are cut, so less than a millisecond left counts as a passed deadline.
int MsUntil(std::chrono::steady_clock::time_point deadline) {
  auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
  if (left <= 0) return 0;
  return left > 0x7fffffff ? 0x7fffffff : static_cast<int>(left);
}

}  // namespace

// Quotes may open and close inside a word and are dropped: a "b c"d "" gives the three arguments
// a, b cd and an empty one. An unclosed quote runs to the end of the text, and a backslash has no
// special meaning.
std::vector<std::string> SplitCommandLine(std::string_view text) {
  std::vector<std::string> args;
  std::string cur;
  bool inArg = false, quoted = false;
  for (char c : text) {
    if (c == '"') {
      quoted = !quoted;
      inArg = true;
    } else if (!quoted && (c == ' ' || c == '\t' || c == '\r' || c == '\n')) {
      if (inArg) args.push_back(std::move(cur));
      // A moved-from string has unspecified contents, so it is cleared before the next argument.
      cur.clear();
      inArg = false;
    } else {
      cur += c;
      inArg = true;
    }
  }
  if (inArg) args.push_back(std::move(cur));
  return args;
}

TChildProcess::~TChildProcess() {
  CloseFd(m_stdin);
  CloseFd(m_stdout);
  if (m_pid > 0 && !m_status) {
    // A child that has already ended is just reaped. Otherwise it is killed and then waited for,
    // so no zombie stays behind.
    if (!TryReap(false)) {
      Kill();
      TryReap(true);
    }
  }
}

void TChildProcess::CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

bool TChildProcess::Start(const std::filesystem::path& exe, const std::vector<std::string>& args,
                          const Options& options, std::string* error) {
  auto fail = [&](const std::string& what, int err) {
    if (error) *error = what + (err ? std::string(": ") + std::strerror(err) : std::string());
    return false;
  };
  // One object serves one process: reaping leaves m_pid set, so a second Start is refused even
  // after the child has ended.
  if (m_pid > 0) return fail("process already started", 0);
  int in[2] = {-1, -1}, out[2] = {-1, -1};
  // Close-on-exec everywhere: no other child inherits these ends, so the end
  // of this child's output is seen as soon as this child closes it.
  if (::pipe2(in, O_CLOEXEC) != 0) return fail("cannot create a pipe", errno);
  if (::pipe2(out, O_CLOEXEC) != 0) {
    int e = errno;
    ::close(in[0]);
    ::close(in[1]);
    return fail("cannot create a pipe", e);
  }
  if (options.pipeSize > 0) {
    ::fcntl(in[1], F_SETPIPE_SZ, options.pipeSize);  // best effort
    ::fcntl(out[0], F_SETPIPE_SZ, options.pipeSize);
  }
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  // dup2 leaves the copies without close-on-exec, so the child keeps its standard descriptors
  // while the original pipe ends close at exec.
  posix_spawn_file_actions_adddup2(&fa, in[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&fa, out[1], STDOUT_FILENO);
  if (options.stderrToStdout) posix_spawn_file_actions_adddup2(&fa, out[1], STDERR_FILENO);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // The child starts with default signal handling for SIGPIPE and an empty mask.
  sigset_t none, def;
  sigemptyset(&none);
  sigemptyset(&def);
  sigaddset(&def, SIGPIPE);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &def);
  short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
  if (options.ownProcessGroup) {
    // Group 0 makes the child the leader of a new group numbered like its process, which Kill
    // relies on when it signals -m_pid.
    posix_spawnattr_setpgroup(&attr, 0);
    flags |= POSIX_SPAWN_SETPGROUP;
  }
  posix_spawnattr_setflags(&attr, flags);

  std::string exeStr = exe.string();
  std::vector<std::string> argvStore;
  argvStore.push_back(exeStr);
  argvStore.insert(argvStore.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers lead into argvStore, which must therefore be complete by now and stay unchanged
  // until posix_spawn returns.
  for (auto& a : argvStore) argv.push_back(a.data());
  argv.push_back(nullptr);

  pid_t pid = -1;
  // The error comes back as the return value, not in errno. The path is used as given, without a
  // search through PATH.
  int rc = ::posix_spawn(&pid, exeStr.c_str(), &fa, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  posix_spawnattr_destroy(&attr);
  ::close(in[0]);
  ::close(out[1]);
  if (rc != 0) {
    ::close(in[1]);
    ::close(out[0]);
    return fail("cannot start " + exeStr, rc);
  }
  m_pid = pid;
  m_ownGroup = options.ownProcessGroup;
  // The parent keeps just these two ends. An open copy of out[1] here would keep Read from seeing
  // the end of the output.
  m_stdin = in[1];
  m_stdout = out[0];
  m_status.reset();
  if (options.niceIncrement > 0) {
    // -1 is also a valid priority, so errno, cleared first, tells whether the call failed.
    errno = 0;
    int cur = ::getpriority(PRIO_PROCESS, static_cast<id_t>(pid));
    if (errno == 0) ::setpriority(PRIO_PROCESS, static_cast<id_t>(pid), cur + options.niceIncrement);
  }
  return true;
}

// Blocks while the pipe is full. For a child that writes much output while it still reads,
// Communicate is the way to keep both sides moving.
bool TChildProcess::WriteAll(std::string_view data) {
  if (m_stdin < 0) return false;
  SigpipeGuard guard;
  while (!data.empty()) {
    ssize_t w = ::write(m_stdin, data.data(), data.size());
    if (w < 0) {
      if (errno == EINTR) continue;
      if (errno == EPIPE) guard.SawEpipe();
      return false;
    }
    data.remove_prefix(static_cast<size_t>(w));
  }
  return true;
}

void TChildProcess::CloseStdin() { CloseFd(m_stdin); }

long TChildProcess::Read(void* buf, size_t n) {
  if (m_stdout < 0) return -1;
  for (;;) {
    ssize_t r = ::read(m_stdout, buf, n);
    if (r >= 0) return static_cast<long>(r);
    if (errno != EINTR) return -1;
  }
}

long TChildProcess::ReadFor(void* buf, size_t n, std::chrono::milliseconds timeout) {
  if (m_stdout < 0) return -1;
  int r = PollOne(m_stdout, POLLIN, static_cast<int>(timeout.count()));
  if (r < 0) return -1;
  // -2 tells a timeout from an error (-1) and from the end of the output (0, from Read).
  if (r == 0) return -2;
  return Read(buf, n);
}

// Returns Finished when the child's output ends. With any other result the output keeps what has
// arrived and the child is not killed; that is left to the caller.
TChildProcess::IoResult TChildProcess::Communicate(std::string_view input, std::string& output,
                                                   std::chrono::steady_clock::time_point deadline,
                                                   const std::atomic<bool>* stop, size_t maxOutput) {
  constexpr int kStopPollMs = 100;
  if (m_stdout < 0) return IoResult::Failed;
  if (m_stdin >= 0) {
    // POLLOUT promises room for some bytes, not for the whole input. A blocking write could wait
    // for the child while the child waits for its output to be read.
    int fl = ::fcntl(m_stdin, F_GETFL);
    ::fcntl(m_stdin, F_SETFL, fl | O_NONBLOCK);
  }
  if (input.empty()) CloseStdin();
  SigpipeGuard guard;
  char buf[8191];
  for (;;) {
    pollfd fds[2];
    int n = 0;
    fds[n++] = pollfd{m_stdout, POLLIN, 0};
    if (m_stdin >= 0) fds[n++] = pollfd{m_stdin, POLLOUT, 0};
    if (stop && stop->load()) return IoResult::Stopped;
    int wait = MsUntil(deadline);
    if (wait == 0) return IoResult::TimedOut;
    // With a stop flag the wait is cut into slices: 250 ms left become 100, 100 and about 50, with
    // the flag tested before each.
    const bool capped = stop && (wait < 0 || wait > kStopPollMs);
    int r = ::poll(fds, static_cast<nfds_t>(n), capped ? kStopPollMs : wait);
    if (r < 0) {
      if (errno == EINTR) continue;
      return IoResult::Failed;
    }
    if (r == 0) {
      if (capped) continue;
      return IoResult::TimedOut;
    }
    // POLLERR means the reader is gone. The write then fails with EPIPE, which closes the input
    // while the output is still read to its end.
    if (n == 2 && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP))) {
      ssize_t w = ::write(m_stdin, input.data(), input.size());
      if (w > 0) {
        input.remove_prefix(static_cast<size_t>(w));
        if (input.empty()) CloseStdin();
      } else if (w < 0 && errno != EAGAIN && errno != EINTR) {
        if (errno == EPIPE) guard.SawEpipe();
        CloseStdin();  // the child no longer reads its input
      }
    }
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      ssize_t got = ::read(m_stdout, buf, sizeof buf);
      if (got > 0) {
        output.append(buf, static_cast<size_t>(got));
        // Tested after appending, so the output can end up to one buffer above the limit.
        if (output.size() > maxOutput) return IoResult::TooLarge;
      } else if (got == 0) {
        CloseStdin();
        // The end of the output does not prove that the process has ended; its status must still
        // be waited for.
        return IoResult::Finished;
      } else if (errno != EINTR && errno != EAGAIN) {
        return IoResult::Failed;
      }
    }
  }
}

bool TChildProcess::Kill() {
  // After reaping, the system may give the number to another process, so nothing is signalled any
  // more.
  if (m_pid <= 0 || m_status) return false;
  // The group first: the programs the child started must not outlive it.
  if (m_ownGroup) ::kill(-m_pid, SIGKILL);
  return ::kill(m_pid, SIGKILL) == 0;
}

bool TChildProcess::TryReap(bool block) {
  if (m_pid <= 0) return false;
  if (m_status) return true;
  int st = 0;
  for (;;) {
    pid_t r = ::waitpid(m_pid, &st, block ? 0 : WNOHANG);
    if (r == m_pid) {
      m_status = st;
      return true;
    }
    // With WNOHANG, 0 means that the child is still running.
    if (r == 0) return false;
    if (errno == EINTR) continue;
    // ECHILD: someone else reaped it; treat it as ended with an unknown status.
    m_status = -1;
    return true;
  }
}

std::optional<int> TChildProcess::WaitFor(std::chrono::milliseconds timeout) {
  if (m_pid <= 0) return std::nullopt;
  if (TryReap(false)) return m_status;
  auto deadline = std::chrono::steady_clock::now() + timeout;
#ifdef SYS_pidfd_open
  // A pidfd becomes readable when the process ends, so the wait wakes at once. Where the kernel
  // lacks the call, the sleeping loop below takes over.
  int pfd = static_cast<int>(::syscall(SYS_pidfd_open, m_pid, 0));
  if (pfd >= 0) {
    int r = PollOne(pfd, POLLIN, MsUntil(deadline));
    ::close(pfd);
    if (r > 0 && TryReap(false)) return m_status;
    if (TryReap(false)) return m_status;
    return std::nullopt;
  }
#endif
  // The pauses grow as 1, 2, 4, 8, 16 and 32 ms and then stay at 32, so a short run is noticed
  // quickly and a long one costs little.
  auto step = std::chrono::milliseconds(1);
  while (std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(step);
    if (TryReap(false)) return m_status;
    if (step < std::chrono::milliseconds(20)) step *= 2;
  }
  return std::nullopt;
}

int TChildProcess::Wait() {
  TryReap(true);
  return m_status.value_or(-1);
}

bool TChildProcess::ExitedNormally() const {
  // -1 marks a lost status and must be ruled out before the macros interpret the value.
  return m_status && *m_status != -1 && WIFEXITED(*m_status) && WEXITSTATUS(*m_status) == 0;
}

}  // namespace vardex
