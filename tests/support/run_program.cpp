/*
 * Starts a child with its standard streams on pipes, feeds it the input and collects its output
 * and exit code. RunProgram serves the pipes from one poll loop, so a full pipe in one direction
 * cannot stall the other, and samples peak memory from /proc meanwhile. RunProgramWriteFirst
 * writes everything before it reads and relies on a watchdog thread to break a deadlock. When a
 * pipe or the spawn fails, both return the default result with exit code -1. Both leave SIGPIPE
 * ignored in this process, so writing to a child that is gone gives an error instead of ending the
 * tests.
 */
#include "run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <thread>

extern char** environ;

namespace vardex::test {

namespace {

// Peak resident memory of the running child ("VmHWM", counted from its exec on).
void SampleMemory(pid_t pid, long& max_kb) {
  // A child that has exited but is not yet waited for has no VmHWM line; max_kb then keeps its
  // earlier value.
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) {
      // Skips the six characters of "VmHWM:"; strtol passes over the blanks and stops at the unit,
      // so "VmHWM:   5120 kB" gives 5120.
      long kb = std::strtol(line.c_str() + 6, nullptr, 10);
      if (kb > max_kb) max_kb = kb;
    }
  }
}

// This process's environment, less the variables to unset, with the given
// variables set over it.
std::vector<std::string> ChildEnvironment(const RunOptions& options) {
  const auto& env = options.env;
  std::vector<std::string> result;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    bool replaced = false;
    for (const auto& [n, v] : env) replaced = replaced || n == name;
    for (const std::string& n : options.unset) replaced = replaced || n == name;
    if (!replaced) result.push_back(entry);
  }
  // Adds only the last entry of each name: A=1 followed by A=2 yields just A=2. A name that is
  // both in env and in unset is still set, because unset was applied to the inherited entries
  // alone.
  for (size_t i = 0; i < env.size(); ++i) {
    bool later = false;
    for (size_t j = i + 1; j < env.size(); ++j) later = later || env[j].first == env[i].first;
    if (!later) result.push_back(env[i].first + "=" + env[i].second);
  }
  return result;
}

}  // namespace

std::string BinPath(const std::string& name) { return std::string(VARDEX_BIN_DIR) + "/" + name; }

ProgramResult RunProgram(const std::string& path, const std::vector<std::string>& args, const std::string& input) {
  RunOptions options;
  options.input = input;
  return RunProgram(path, args, options);
}

ProgramResult RunProgram(const std::string& path, const std::vector<std::string>& args, const RunOptions& options) {
  const std::string& input = options.input;
  ProgramResult result;
  int in_pipe[2], out_pipe[2], err_pipe[2];
  // Without O_CLOEXEC the child would inherit the write end of its own input pipe and never see
  // the end of its input. The dup2 actions below clear the flag on descriptors 0, 1 and 2.
  if (pipe2(in_pipe, O_CLOEXEC) != 0 || pipe2(out_pipe, O_CLOEXEC) != 0 || pipe2(err_pipe, O_CLOEXEC) != 0)
    return result;
  std::vector<std::string> argv_store;
  argv_store.push_back(path);
  argv_store.insert(argv_store.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers lead into argv_store, so they are taken only once it is complete; a later
  // push_back could move the strings.
  for (std::string& a : argv_store) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_store = ChildEnvironment(options);
  std::vector<char*> envp;
  for (std::string& e : env_store) envp.push_back(e.data());
  envp.push_back(nullptr);

  // posix_spawn does not copy this process, so the child's peak memory is its own.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in_pipe[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
  if (!options.workDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, options.workDir.c_str());
  pid_t pid = -1;
  if (posix_spawnp(&pid, path.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  // The child's ends must be closed here, or the reads below would never reach end of file.
  close(in_pipe[0]);
  close(out_pipe[1]);
  close(err_pipe[1]);
  if (pid < 0) {
    close(in_pipe[1]);
    close(out_pipe[0]);
    close(err_pipe[0]);
    return result;
  }
  signal(SIGPIPE, SIG_IGN);
  // POLLOUT promises only some room in the pipe. A blocking write of a long rest would wait for
  // the child while the child waits for its output to be read.
  fcntl(in_pipe[1], F_SETFL, O_NONBLOCK);
  size_t written = 0;
  int in_fd = in_pipe[1];
  if (input.empty()) {
    close(in_fd);
    in_fd = -1;
  }
  int out_fd = out_pipe[0], err_fd = err_pipe[0];
  char buf[65536];
  size_t reads = 0;
  // Runs until both output streams have ended, even if some input is still unwritten.
  while (out_fd >= 0 || err_fd >= 0) {
    pollfd fds[3];
    int n = 0;
    if (in_fd >= 0) fds[n++] = {in_fd, POLLOUT, 0};
    if (out_fd >= 0) fds[n++] = {out_fd, POLLIN, 0};
    if (err_fd >= 0) fds[n++] = {err_fd, POLLIN, 0};
    if (poll(fds, static_cast<nfds_t>(n), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < n; ++i) {
      if (!fds[i].revents) continue;
      if (fds[i].fd == in_fd) {
        ssize_t w = write(in_fd, input.data() + written, input.size() - written);
        if (w > 0) written += static_cast<size_t>(w);
        // Any other error, such as EPIPE from a child that closed its input, counts as finished:
        // the rest of the input is dropped and reading goes on.
        if (w < 0 && errno != EAGAIN && errno != EINTR) written = input.size();
        if (written >= input.size()) {
          close(in_fd);
          in_fd = -1;
        }
      } else {
        ssize_t r = read(fds[i].fd, buf, sizeof buf);
        if (++reads % 16 == 0) SampleMemory(pid, result.max_rss_kb);
        if (r > 0) {
          (fds[i].fd == out_fd ? result.out : result.err).append(buf, static_cast<size_t>(r));
        } else if (r == 0 || (errno != EINTR && errno != EAGAIN)) {
          close(fds[i].fd);
          (fds[i].fd == out_fd ? out_fd : err_fd) = -1;
        }
      }
    }
  }
  if (in_fd >= 0) close(in_fd);
  int status = 0;
  rusage usage{};
  // Must come before wait4, which removes the child's /proc entry. The samples taken during the
  // loop cover a child that has already exited by now.
  SampleMemory(pid, result.max_rss_kb);
  while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
  return result;
}

ProgramResult RunProgramWriteFirst(const std::string& path, const std::vector<std::string>& args,
                                   const std::string& input, int watchdog_seconds) {
  ProgramResult result;
  int in_pipe[2], out_pipe[2];
  if (pipe2(in_pipe, O_CLOEXEC) != 0 || pipe2(out_pipe, O_CLOEXEC) != 0) return result;
  std::vector<std::string> argv_store{path};
  argv_store.insert(argv_store.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argv_store) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in_pipe[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
  // Standard error shares the output pipe, so result.out holds both streams and result.err stays
  // empty.
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 2);
  pid_t pid = -1;
  if (posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  close(in_pipe[0]);
  close(out_pipe[1]);
  if (pid < 0) {
    close(in_pipe[1]);
    close(out_pipe[0]);
    return result;
  }
  signal(SIGPIPE, SIG_IGN);
  std::mutex m;
  std::condition_variable cv;
  bool done = false;
  std::atomic<bool> killed{false};
  std::thread watchdog([&] {
    std::unique_lock<std::mutex> lock(m);
    // False only when the time is up and done is still unset; only then is the child killed.
    if (!cv.wait_for(lock, std::chrono::seconds(watchdog_seconds), [&] { return done; })) {
      killed = true;
      kill(pid, SIGKILL);
    }
  });
  // The input pipe stays open until the child has ended, so the child has to stop at this marker;
  // it gets no end of file.
  std::string data = input + '\x1A';
  size_t written = 0;
  // These writes block once the pipe is full. If the watchdog kills the child, the write fails
  // with EPIPE and the loop ends.
  while (written < data.size()) {
    ssize_t w = write(in_pipe[1], data.data() + written, data.size() - written);
    if (w < 0) {
      if (errno == EINTR) continue;
      break;
    }
    written += static_cast<size_t>(w);
  }
  char buf[65536];
  for (;;) {
    ssize_t r = read(out_pipe[0], buf, sizeof buf);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    result.out.append(buf, static_cast<size_t>(r));
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  {
    // Set under the lock, so the watchdog cannot miss the change between testing done and going to
    // sleep.
    std::lock_guard<std::mutex> lock(m);
    done = true;
  }
  cv.notify_all();
  watchdog.join();
  close(in_pipe[1]);
  close(out_pipe[0]);
  if (WIFEXITED(status) && !killed) result.exit_code = WEXITSTATUS(status);
  return result;
}

}  // namespace vardex::test
