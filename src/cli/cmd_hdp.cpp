// vardex-cli hdp: runs the HDP library on an LDA-C file and prints each
// sweep's line of train.log as it is written; Ctrl-C stops the run after the
// sweep in progress (the final snapshot is still written).
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <mutex>
#include <string>

#include "cli/cli_status.h"
#include "cli/commands/hdp.h"
#include "hdp/kestrel.h"
#include "platform/message_queue.h"

namespace vardex::cli {
namespace {

// Runs an HDP inference through a library that works in the background and reports by messages.
// After the input and the output folder are checked, the main loop waits on the message queue,
// prints new lines of train.log and watches the flag set by Ctrl-C. An interrupt only asks the
// library to stop; the loop goes on until the finish message arrives, so the library can write its
// last results. The resources are then freed, the rest of the log is printed and the outcome is
// turned into an exit code.
volatile sig_atomic_t g_interrupted = 0;

// A signal handler may do very little, so it only sets the flag; the main loop does the actual
// stopping and printing.
void OnInterrupt(int) { g_interrupted = 1; }

// Prints the complete lines that were added to train.log since the last call.
class LogTail {
public:
  explicit LogTail(std::string path) : m_path(std::move(path)) {}
  void Drain() {
    std::lock_guard lock(m_mutex);
    std::ifstream in(m_path, std::ios::binary);
    // The log may not exist yet, early in a run; the offset stays as it is and the next call tries
    // again.
    if (!in) return;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < m_offset) m_offset = 0;  // a new log replaced the old one
    if (size == m_offset) return;
    in.seekg(m_offset);
    std::string chunk(static_cast<size_t>(size - m_offset), '\0');
    in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    // Trims the buffer to what was really read, so that a short read does not print zero bytes.
    chunk.resize(static_cast<size_t>(in.gcount()));
    size_t start = 0;
    for (size_t nl; (nl = chunk.find('\n', start)) != std::string::npos; start = nl + 1) {
      std::string line = chunk.substr(start, nl - start);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      std::cout << line << "\n";
    }
    std::cout.flush();
    // The offset moves only past the last newline found, so a half-written line is read again next
    // time. If the new text is "ab\ncd", ab is printed and the offset advances by 3, leaving cd
    // for a later call.
    m_offset += static_cast<std::streamoff>(start);
  }
  void Note(const std::string& text) {
    // Pending log lines come first, so that a note appears after the sweeps it follows. Drain must
    // be called before the lock is taken: it locks the same mutex, which is not recursive.
    Drain();
    std::lock_guard lock(m_mutex);
    std::cout << text << "\n";
    std::cout.flush();
  }

private:
  std::string m_path;
  std::streamoff m_offset = 0;
  std::mutex m_mutex;
};

}  // namespace

int RunHdp(const HdpOptions& o) {
  struct stat st {};
  if (o.input.size() >= 500 || o.output.size() >= 500) {
    Fail("paths must be shorter than 500 bytes");
    return ExitCode();
  }
  if (::stat(o.input.c_str(), &st) != 0 || S_ISDIR(st.st_mode) || ::access(o.input.c_str(), R_OK) != 0) {
    Fail("cannot open the input file " + o.input);
    return ExitCode();
  }
  // An input a run cannot use is refused before anything is written.
  {
    char reason[512] = {};
    if (hdpCheckInput(o.input.c_str(), reason, sizeof reason) < 1) {
      Fail("cannot use " + o.input + " as input: " + reason);
      return ExitCode();
    }
  }
  if (::stat(o.output.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    Fail("the output folder " + o.output + " does not exist");
    return ExitCode();
  }
  if (::access(o.output.c_str(), W_OK | X_OK) != 0) {
    Fail("the output folder " + o.output + " is not writable");
    return ExitCode();
  }

  LogTail tail(o.output + "/train.log");
  MessageQueue queue([&](const Message& m) -> intptr_t {
    if (m.msg == WM_HDPCALC && m.lParam == 0) {
      char name[32];
      std::snprintf(name, sizeof name, "iter@%05d", static_cast<int>(m.wParam));
      // (The library notes once when it begins to remove the oldest.)
      tail.Note(std::string("snapshot ") + name + " written");
    }
    return 0;
  });
  hdpSetSnapshotsKept(o.keep_snapshots);
  // The run's notes (input read in part, why it ended early) beside the
  // sweeps; train.log itself keeps its fixed layout.
  hdpSetLogSink([](const char* line, void* t) { static_cast<LogTail*>(t)->Note(std::string("Note: ") + line); }, &tail);

  if (o.seed >= 0) hdpSetNextSeed(static_cast<uint32_t>(o.seed));
  const int32_t started =
      hdpStartInference(o.input.c_str(), o.output.c_str(), o.max_iter, o.max_time, o.save_step, o.eta, o.gamma, o.alpha,
                        o.gamma_a, o.gamma_b, o.alpha_a, o.alpha_b, o.sample_hyper ? 1 : 0, queue.Target());
  if (started != 0) {
    Fail("the HDP library refused to start the run");
    return ExitCode();
  }

  struct sigaction sa {
  }, old{};
  sa.sa_handler = OnInterrupt;
  sigemptyset(&sa.sa_mask);
  ::sigaction(SIGINT, &sa, &old);
  g_interrupted = 0;
  bool stopRequested = false;
  Message finish;
  for (;;) {
    auto m = queue.Wait(std::chrono::milliseconds(200));
    tail.Drain();
    if (g_interrupted && !stopRequested) {
      stopRequested = true;
      hdpStopInference();
      std::cerr << "Stopping after the current sweep...\n";
      ::sigaction(SIGINT, &old, nullptr);  // a second Ctrl-C ends the program at once
    }
    if (m && m->msg == WM_HDPCALC && m->lParam != 0) {
      finish = *m;
      break;
    }
  }
  if (!stopRequested) ::sigaction(SIGINT, &old, nullptr);
  hdpFreeInference();
  hdpSetLogSink(nullptr, nullptr);
  tail.Drain();
  char why[512] = {};
  if (hdpLastError(why, sizeof why) > 0) {
    Fail(std::string("the HDP run ended early after ") + std::to_string(finish.wParam) + " sweeps: " + why);
    return ExitCode();
  }
  if (finish.lParam == 2) {
    std::cout << "Calculations terminated by user after " << finish.wParam << " sweeps; results in " << o.output
              << "\n";
    ExitCode() = 130;
  } else {
    std::cout << "Calculations completed after " << finish.wParam << " sweeps; results in " << o.output << "\n";
  }
  return ExitCode();
}

}  // namespace vardex::cli
