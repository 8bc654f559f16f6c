// Child processes with their standard input and output on pipes: started
// directly (posix_spawn, no shell), optionally at a lower priority, with
// standard error joined to standard output; blocking and timed reads, a
// write-and-read exchange that cannot deadlock, kill and timed waits.
#pragma once
#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vardex {

// Splits a parameter text into arguments: blanks separate them, double
// quotes group blanks into one argument (the quotes themselves are dropped).
// Nothing else is interpreted; no shell ever sees the text.
std::vector<std::string> SplitCommandLine(std::string_view text);

class TChildProcess {
public:
  struct Options {
    int niceIncrement = 0;       // added to the child's niceness (lower priority)
    bool stderrToStdout = true;  // standard error goes to the output pipe too
    int pipeSize = 0x100000;     // requested pipe buffer size in bytes (0: system default)
    // The child leads a process group of its own, so that Kill() ends the
    // programs it starts too (an analyser that is a script, or that forks).
    bool ownProcessGroup = false;
  };

  TChildProcess() = default;
  // Kills a child that still runs and reaps it; closes the pipes.
  ~TChildProcess();
  TChildProcess(const TChildProcess&) = delete;
  TChildProcess& operator=(const TChildProcess&) = delete;

  // Starts exe with args (argv[0] is exe's name). False, with a message in
  // error, when the pipes cannot be made or the program cannot be started.
  bool Start(const std::filesystem::path& exe, const std::vector<std::string>& args, const Options& options,
             std::string* error = nullptr);
  bool Started() const { return m_pid > 0; }
  pid_t Pid() const { return m_pid; }

  // Writes all bytes to the child's input (blocking). False when the child
  // no longer reads (its input is closed) or on another error.
  bool WriteAll(std::string_view data);
  void CloseStdin();
  // Reads up to n bytes of output, waiting as long as needed: the count, 0
  // at the end of the output, -1 on error.
  long Read(void* buf, size_t n);
  // The same, waiting at most timeout: -2 when nothing came in time.
  long ReadFor(void* buf, size_t n, std::chrono::milliseconds timeout);

  enum class IoResult { Finished, TimedOut, Failed, Stopped, TooLarge };
  // Writes input (then closes the child's input) while reading the output
  // into output, until the child closes its output or the deadline passes.
  // Input the child does not take is dropped once the output has ended.
  // With a stop flag, the exchange also ends (Stopped) within a tenth of a
  // second of the flag turning true; once the output holds more than
  // maxOutput bytes it ends (TooLarge). The child is left to the caller.
  IoResult Communicate(std::string_view input, std::string& output, std::chrono::steady_clock::time_point deadline,
                       const std::atomic<bool>* stop = nullptr, size_t maxOutput = SIZE_MAX);

  // Sends SIGKILL (no effect on a reaped child): to its whole process group
  // when it leads one.
  bool Kill();
  // Waits for the child to end: its wait status, or nothing when it still
  // runs after timeout.
  std::optional<int> WaitFor(std::chrono::milliseconds timeout);
  int Wait();
  // The wait status once the child has been reaped.
  std::optional<int> ExitStatus() const { return m_status; }
  // True when the child ended by exit code 0.
  bool ExitedNormally() const;

private:
  void CloseFd(int& fd);
  bool TryReap(bool block);

  pid_t m_pid = -1;
  bool m_ownGroup = false;
  int m_stdin = -1;   // write end of the child's input
  int m_stdout = -1;  // read end of the child's output
  std::optional<int> m_status;
};

}  // namespace vardex
