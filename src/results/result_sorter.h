// TResultSorter: the worker that runs the outside sorter "fastcpusort" (from
// the executable's folder) on a Phi, Theta or word-frequency file and waits
// for it. The sorter's progress comes back on a pipe whose write end the
// child inherits; its number is the last argument of the command line (where
// a window handle was once passed). The receiving thread (the GUI thread, or
// the CLI's own loop) watches ProgressFd() and calls DrainProgress(), which
// calls OnProgress once per percentage line.
//
//   auto sort = std::make_unique<TResultSorter>();
//   sort->OnProgress = [](TResultSorter*, int percent) { ... };
//   sort->OnTerminate = [](TResultSorter*) { ... };   // on the worker thread
//   sort->SetParameters(0, 0, phiFile, sortedFile, 0);
//   sort->Resume();
//
// The worker only starts the child and waits for it to end or for Stop();
// a stop asks the sorter to end (SIGTERM, so it removes its partial output)
// and kills it when it has not ended after a few seconds. The exit code is
// kept for callers that report failures (0: the sorted file is written).
#pragma once
#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/event.h"

namespace vardex {

class TResultSorter {
public:
  using TOnSortProgress = std::function<void(TResultSorter* sender, int progress)>;
  using TOnTerminate = std::function<void(TResultSorter* sender)>;

  // The descriptor number the child sees its progress pipe under.
  static constexpr int kChildProgressFd = 3;

  // Creates the stop event and the progress pipe (the "hidden window").
  TResultSorter();
  // Stops a child that still runs, waits for the worker thread, closes the pipes.
  ~TResultSorter();
  TResultSorter(const TResultSorter&) = delete;
  TResultSorter& operator=(const TResultSorter&) = delete;

  void SetParameters(int CudaDevID, int CudaTask, const std::string& FileIn, const std::string& FileOut, int WordCol);
  // The sorter program (default: ExecutableDir() / "fastcpusort").
  void SetProgram(const std::filesystem::path& program) { m_program = program; }
  const std::filesystem::path& Program() const { return m_program; }

  // Starts the worker thread (once). False when it was started before.
  bool Resume();
  // Signals the stop event; the worker then ends the child.
  void Stop();
  // Waits for the worker thread to end.
  void WaitFor();
  bool Finished() const { return m_finished.load(); }

  int CudaTask() const { return m_CudaTask; }
  TOnSortProgress OnProgress;
  TOnTerminate OnTerminate;

  // Read end of the progress pipe (non-blocking), for the receiving thread.
  int ProgressFd() const { return m_progressRead; }
  // Reads the complete progress lines that have arrived and calls
  // OnProgress(this, percent) for each. Call it on the receiving thread.
  void DrainProgress();

  // The child's arguments after the program name: device, task, input, label
  // column, output, progress descriptor.
  std::vector<std::string> CommandArgs() const;
  // The same as one text: the quoted program path, then each argument after
  // one space, the two file names in double quotes.
  std::string CommandLine() const;

  // After the end: whether the child was started (else StartError() says
  // why), its exit code (-1 when it was killed or never ran), whether Stop()
  // ended it, and what it wrote on standard error.
  bool Started() const { return m_started; }
  const std::string& StartError() const { return m_startError; }
  int ExitCode() const { return m_exitCode; }
  bool WasStopped() const { return m_stopped; }
  const std::string& ErrorOutput() const { return m_errorOutput; }
  // One sentence for the user when the sort did not produce its file, empty
  // when it did.
  std::string FailureText() const;

  // Field names of the worker as the rest of the program knows them.
  const std::string& FileIn() const { return m_FileIn; }
  const std::string& FileOut() const { return m_FileOut; }

private:
  void Execute();
  void RunChild();

  int m_CudaDevID = 0;
  int m_CudaTask = 0;
  std::string m_FileIn;
  std::string m_FileOut;
  int m_WordCol = 0;
  Event m_hStopEvent{Event::Reset::Auto, false};
  std::filesystem::path m_program;

  int m_progressRead = -1, m_progressWrite = -1;  // the "message window"
  int m_stopRead = -1, m_stopWrite = -1;          // wakes the waiting worker
  std::string m_progressBuf;

  std::thread m_thread;
  std::atomic<bool> m_finished{false};
  bool m_started = false;
  std::string m_startError;
  int m_exitCode = -1;
  bool m_stopped = false;
  std::string m_errorOutput;
};

// Runs a sort to its end on the calling thread, which also receives the
// progress (percent). program empty: the sorter beside the executable.
// Returns the failure text (TResultSorter::FailureText), empty on success.
std::string RunSortAndWait(int task, const std::string& fileIn, const std::string& fileOut,
                           const std::function<void(int)>& progress = {}, const std::filesystem::path& program = {});

}  // namespace vardex
