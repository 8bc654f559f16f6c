/*
 * Runs the sorter as a child process on a worker thread and turns its end into an exit code and a
 * sentence for the user. Progress lines come back through one pipe to the thread that calls
 * DrainProgress, a byte in a second pipe wakes the worker for a stop, and the child's standard
 * error carries its messages and, by closing, marks its end. Call SetParameters before Resume and
 * read the results once Finished() is true, since those fields have no lock.
 */
#include "results/result_sorter.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>

#include "platform/paths.h"

extern char** environ;

namespace vardex {
namespace {

// How long a stopped sorter may take to clean up before it is killed.
constexpr int kStopGraceMs = 5000;
// The child's standard error is kept up to this size for the report.
constexpr size_t kMaxErrorOutput = 4096;

void CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

std::string ExitText(int code) {
  switch (code) {
    case 1:
      return "the sorter rejected its command line";
    case 3:
      return "the sorter was stopped";
    default:
      return "the sorter ended with code " + std::to_string(code);
  }
}

}  // namespace

TResultSorter::TResultSorter() : m_program(ExecutableDir() / "fastcpusort") {
  int p[2];
  if (::pipe2(p, O_CLOEXEC | O_NONBLOCK) == 0) {
    m_progressRead = p[0];
    m_progressWrite = p[1];
    // The child writes blocking lines; only the reader is non-blocking.
    ::fcntl(m_progressWrite, F_SETFL, ::fcntl(m_progressWrite, F_GETFL) & ~O_NONBLOCK);
  }
  if (::pipe2(p, O_CLOEXEC | O_NONBLOCK) == 0) {
    m_stopRead = p[0];
    m_stopWrite = p[1];
  }
}

TResultSorter::~TResultSorter() {
  // The worker uses the pipes until it ends, so it is joined before they are closed.
  if (m_thread.joinable()) {
    Stop();
    m_thread.join();
  }
  CloseFd(m_progressRead);
  CloseFd(m_progressWrite);
  CloseFd(m_stopRead);
  CloseFd(m_stopWrite);
}

void TResultSorter::SetParameters(int CudaDevID, int CudaTask, const std::string& FileIn, const std::string& FileOut,
                                  int WordCol) {
  m_CudaDevID = CudaDevID;
  m_CudaTask = CudaTask;
  m_FileIn = FileIn;
  m_FileOut = FileOut;
  m_WordCol = WordCol;
}

bool TResultSorter::Resume() {
  // After WaitFor the thread is no longer joinable; m_finished is what still refuses a second
  // start.
  if (m_thread.joinable() || m_finished) return false;
  m_thread = std::thread([this] { Execute(); });
  return true;
}

void TResultSorter::Stop() {
  // The event is set before the byte is written: the worker, woken by the byte, drains the pipe
  // and then tests the event. In the reverse order it could find the event unset and go back to
  // sleep.
  m_hStopEvent.Set();
  if (m_stopWrite >= 0) {
    const char b = 1;
    [[maybe_unused]] ssize_t n = ::write(m_stopWrite, &b, 1);
  }
}

void TResultSorter::WaitFor() {
  if (m_thread.joinable()) m_thread.join();
}

std::vector<std::string> TResultSorter::CommandArgs() const {
  return {std::to_string(m_CudaDevID),     std::to_string(m_CudaTask), m_FileIn, std::to_string(m_WordCol), m_FileOut,
          std::to_string(kChildProgressFd)};
}

std::string TResultSorter::CommandLine() const {
  const auto a = CommandArgs();
  return "\"" + m_program.string() + "\" " + a[0] + " " + a[1] + " \"" + a[2] + "\" " + a[3] + " \"" + a[4] + "\" " +
         a[5];
}

void TResultSorter::DrainProgress() {
  if (m_progressRead < 0) return;
  char buf[512];
  for (;;) {
    const ssize_t n = ::read(m_progressRead, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    m_progressBuf.append(buf, static_cast<size_t>(n));
  }
  size_t start = 0, nl;
  while ((nl = m_progressBuf.find('\n', start)) != std::string::npos) {
    int percent = 0;
    const char* b = m_progressBuf.data() + start;
    const char* e = m_progressBuf.data() + nl;
    if (e > b && e[-1] == '\r') --e;
    auto [p, ec] = std::from_chars(b, e, percent);
    // The whole line has to be a number: "45" is reported, "45%" and an empty line are dropped,
    // and "130" becomes 100.
    if (ec == std::errc() && p == e && OnProgress) OnProgress(this, std::clamp(percent, 0, 100));
    start = nl + 1;
  }
  // An unfinished line waits for the next call: "12\n4" reports 12 and keeps "4", and a later
  // "5\n" completes it to 45.
  m_progressBuf.erase(0, start);
}

std::string TResultSorter::FailureText() const {
  if (!m_started) return "The sorter could not be started: " + m_startError;
  // Tested before m_stopped, so a stop that came too late to keep the sorter from finishing counts
  // as success.
  if (m_exitCode == 0) return {};
  if (m_stopped) return "The sort was stopped.";
  std::string why = m_exitCode < 0 ? "the sorter was killed" : ExitText(m_exitCode);
  std::string detail = m_errorOutput;
  while (!detail.empty() && (detail.back() == '\n' || detail.back() == '\r')) detail.pop_back();
  if (const size_t nl = detail.rfind('\n'); nl != std::string::npos) detail.erase(0, nl + 1);
  if (!detail.empty()) why += " (" + detail + ")";
  return "Sorting failed: " + why + ".";
}

void TResultSorter::Execute() {
  RunChild();
  // Set after RunChild has stored its results and before the callback, so a thread that sees
  // Finished() can read them and OnTerminate already finds it true.
  m_finished = true;
  if (OnTerminate) OnTerminate(this);
}

void TResultSorter::RunChild() {
  int err[2] = {-1, -1};
  if (m_progressWrite < 0 || m_stopRead < 0 || ::pipe2(err, O_CLOEXEC) != 0) {
    m_startError = "cannot create a pipe";
    return;
  }
  // Stopped before it started: nothing is run, so nothing is written.
  if (m_hStopEvent.WaitFor(std::chrono::milliseconds(0))) {
    CloseFd(err[0]);
    CloseFd(err[1]);
    m_stopped = true;
    return;
  }
  std::error_code ec;
  if (!std::filesystem::is_regular_file(m_program, ec) || ::access(m_program.c_str(), X_OK) != 0) {
    CloseFd(err[0]);
    CloseFd(err[1]);
    m_startError = m_program.string() + " is missing or cannot be run";
    return;
  }

  // The child gets /dev/null as input and output, the error pipe as standard
  // error, the progress pipe as descriptor 3 and nothing else.
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  // Standard error is copied first because err[1] may itself be descriptor 3, which the next
  // action overwrites. Closing everything from 4 up comes last, as it could otherwise take away
  // the sources of both copies.
  posix_spawn_file_actions_adddup2(&fa, err[1], STDERR_FILENO);
  posix_spawn_file_actions_adddup2(&fa, m_progressWrite, kChildProgressFd);
  posix_spawn_file_actions_addclosefrom_np(&fa, kChildProgressFd + 1);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, def;
  // Blocked and ignored signals are inherited across exec; an empty mask and default handling let
  // SIGTERM reach the child whatever the parent does with it.
  sigemptyset(&none);
  sigemptyset(&def);
  sigaddset(&def, SIGPIPE);
  sigaddset(&def, SIGTERM);
  sigaddset(&def, SIGINT);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &def);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  const std::string exe = m_program.string();
  std::vector<std::string> store{exe};
  for (auto& a : CommandArgs()) store.push_back(a);
  std::vector<char*> argv;
  // argv points into the strings of store, so it is filled only after store has stopped growing; a
  // reallocation would leave the pointers dangling.
  for (auto& a : store) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int rc = ::posix_spawn(&pid, exe.c_str(), &fa, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  posix_spawnattr_destroy(&attr);
  // The parent has to drop its copy of the write end, or the loop below would never see end of
  // file.
  CloseFd(err[1]);
  if (rc != 0) {
    CloseFd(err[0]);
    m_startError = "cannot start " + exe + ": " + std::strerror(rc);
    return;
  }
  m_started = true;

  // Wait for the end of the child (its standard error closes) or the stop event.
  using Clock = std::chrono::steady_clock;
  Clock::time_point killAt{};
  bool termSent = false;
  for (;;) {
    pollfd p[2] = {{err[0], POLLIN, 0}, {m_stopRead, POLLIN, 0}};
    int timeout = -1;
    if (termSent) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(killAt - Clock::now()).count();
      // poll takes a negative timeout as endless, so a deadline that has already passed becomes 0.
      timeout = static_cast<int>(std::max<long long>(0, left));
    }
    const int r = ::poll(p, 2, timeout);
    if (r < 0 && errno == EINTR) continue;
    if (r == 0 && termSent) {
      ::kill(pid, SIGKILL);
      termSent = false;  // wait for the end without a further deadline
      continue;
    }
    if (p[1].revents & POLLIN) {
      char drain[64];
      while (::read(m_stopRead, drain, sizeof drain) > 0) {
      }
      // m_stopped keeps a repeated Stop() from sending SIGTERM again and moving the deadline.
      if (m_hStopEvent.WaitFor(std::chrono::milliseconds(0)) && !m_stopped) {
        m_stopped = true;
        ::kill(pid, SIGTERM);
        termSent = true;
        killAt = Clock::now() + std::chrono::milliseconds(kStopGraceMs);
      }
    }
    // A child that ends without writing gives POLLHUP alone, with no POLLIN.
    if (p[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      char buf[1024];
      const ssize_t n = ::read(err[0], buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;  // the child has ended (or closed its standard error)
      // Output beyond the limit is still read, only not kept, so the child cannot block on a full
      // pipe.
      if (m_errorOutput.size() < kMaxErrorOutput) m_errorOutput.append(buf, static_cast<size_t>(n));
    }
  }
  CloseFd(err[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // An end by signal has no exit status and is stored as -1, which FailureText words as killed.
  m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string RunSortAndWait(int task, const std::string& fileIn, const std::string& fileOut,
                           const std::function<void(int)>& progress, const std::filesystem::path& program) {
  TResultSorter sort;
  if (!program.empty()) sort.SetProgram(program);
  if (progress) sort.OnProgress = [&progress](TResultSorter*, int percent) { progress(percent); };
  // The worker's end wakes the waiting loop at once.
  int done[2] = {-1, -1};
  if (::pipe2(done, O_CLOEXEC | O_NONBLOCK) == 0) {
    const int w = done[1];
    sort.OnTerminate = [w](TResultSorter*) {
      const char b = 1;
      [[maybe_unused]] ssize_t n = ::write(w, &b, 1);
    };
  }
  sort.SetParameters(0, task, fileIn, fileOut, 0);
  sort.Resume();
  while (!sort.Finished()) {
    pollfd p[2] = {{sort.ProgressFd(), POLLIN, 0}, {done[0], POLLIN, 0}};
    // The 200 ms limit lets the loop recheck Finished() even when the done pipe could not be made.
    if (::poll(p, done[0] >= 0 ? 2 : 1, 200) > 0 && (p[0].revents & POLLIN)) sort.DrainProgress();
  }
  // Finished() turns true before OnTerminate runs, so the join is needed before the done pipe,
  // into which that callback writes, may be closed.
  sort.WaitFor();
  sort.DrainProgress();
  CloseFd(done[0]);
  CloseFd(done[1]);
  return sort.FailureText();
}

}  // namespace vardex
