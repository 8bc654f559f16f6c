// The exported interface of kestrel and the worker's run frame.
#include "hdp/kestrel.h"

#include <gsl/gsl_rng.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "hdp/hdp_corpus.h"
#include "hdp/hdp_output.h"
#include "hdp/hdp_sampler.h"
#include "platform/event.h"
#include "platform/output_io.h"

namespace vardex::hdp {
namespace {

constexpr size_t kPathBuffer = 500;
constexpr int32_t kDefaultSnapshotsKept = KESTREL_DEFAULT_SNAPSHOTS_KEPT;

// The parameter block of a run.
struct HdpRunParams {
  char data_path[kPathBuffer] = {};
  char output_folder[kPathBuffer] = {};
  int32_t max_iter = 0;
  int32_t max_time = 0;
  int32_t save_step = 0;
  double eta = 0.01;
  double gamma = 1.0;
  double alpha = 1.0;
  double gamma_a = 1.0;
  double gamma_b = 1.0;
  double alpha_a = 1.0;
  double alpha_b = 1.0;
  int32_t sample_hyper = 0;
  // Set by the caller's thread under g_lock but read by the worker without it, hence atomic.
  std::atomic<int32_t> stop{0};
  // Only the pointer is kept and the worker uses it long after the start call has returned, so the
  // caller must keep the target alive until the run has ended.
  const VdNotifyTarget* notify = nullptr;
};

struct Run {
  HdpRunParams params;
  uint32_t seed = 0;
  bool docTopics = false;
  int32_t keepSnapshots = kDefaultSnapshotsKept;
  // Set when hdpFreeInference gives up waiting: the worker then ends at its
  // next document without writing or reporting anything more.
  std::atomic<bool> abandoned{false};
  // Manual reset keeps it set once the worker ends, so several waiters, or one that comes late,
  // all get through.
  Event done{Event::Reset::Manual};
};

std::mutex g_lock;  // guards the fields below
std::shared_ptr<Run> g_run;
// The worker thread; a run still active when the process ends is left to
// end with the process.
struct WorkerThread {
  std::thread thread;
  // Destroying a std::thread that is still joinable would terminate the process.
  ~WorkerThread() {
    if (thread.joinable()) thread.detach();
  }
};
WorkerThread g_worker;
std::optional<uint32_t> g_nextSeed;
bool g_nextDocTopics = false;
int32_t g_snapshotsKept = kDefaultSnapshotsKept;
std::string g_lastError;  // why the last run ended without its complete results

HdpLogSink g_sink = nullptr;
void* g_sinkContext = nullptr;

// A note of the run for the host's log (train.log keeps its fixed layout).
void Note(const std::string& text) {
  HdpLogSink sink;
  void* context;
  {
    std::lock_guard lock(g_lock);
    sink = g_sink;
    context = g_sinkContext;
  }
  if (sink) sink(text.c_str(), context);
}

void SetLastError(const std::string& text) {
  std::lock_guard lock(g_lock);
  g_lastError = text;
}

struct RngDeleter {
  void operator()(gsl_rng* r) const { gsl_rng_free(r); }
};

// The files of a periodic snapshot: "iter@NNNNN" and its parts.
std::string SnapshotName(int32_t iter) {
  char name[32];
  std::snprintf(name, sizeof name, "iter@%05d", iter);
  return name;
}

void RemoveSnapshot(const std::string& folder, int32_t iter) {
  const std::string base = folder + "/" + SnapshotName(iter);
  // The description first: a set without it is never read as a snapshot.
  for (const char* part : {".info", ".counts", ".topics", ".beta", ".pi"}) RemoveOldFile(base + part);
}

void RunFrame(Run& run) {
  HdpRunParams& p = run.params;
  const std::string folder = p.output_folder;
  int32_t iter = 0;

  std::unique_ptr<gsl_rng, RngDeleter> rng(gsl_rng_alloc(gsl_rng_taus));
  TextOut log;
  try {
    if (!rng) throw std::bad_alloc();
    gsl_rng_set(rng.get(), run.seed);

    auto corpus = std::make_unique<Corpus>();
    corpus->Read(p.data_path, 0);

    if (!log.Open(folder + "/train.log")) throw std::runtime_error(WriteErrorText(folder + "/train.log"));
    WriteLogHeader(log);
    // train.log keeps its fixed layout: notes go to the program's log.
    if (!corpus->read_problem.empty()) Note(corpus->read_problem);
    if (p.save_step >= 1)
      Note(
          "a snapshot every " + std::to_string(p.save_step) + " sweeps into " + folder +
          (run.keepSnapshots > 0 ? ", the newest " + std::to_string(run.keepSnapshots) + " kept" : ", every one kept"));
    std::vector<int32_t> snapshots;  // periodic snapshots written, oldest first

    auto sampler = std::make_unique<HdpSampler>(p.eta, p.gamma, p.alpha, corpus->size_vocab, rng.get());
    sampler->SetAbortFlag(&run.abandoned);
    sampler->SetStopFlag(&p.stop);
    sampler->SetupDocStates(*corpus);
    sampler->Sweep(false, false);

    const int32_t wordCount = corpus->num_total_words;
    // The time limit is on the clock from the first sweep on, snapshots
    // included (sweeps of a few milliseconds never add up to whole seconds
    // one by one).
    const auto sweepsStart = std::chrono::steady_clock::now();
    double elapsed = 0;
    bool removalNoted = false;
    for (;;) {
      if (run.abandoned.load()) break;
      if (p.stop.load() != 0) break;
      if (p.max_iter != -1 && iter >= p.max_iter) break;
      if (p.max_time != -1 && std::chrono::steady_clock::now() - sweepsStart >= std::chrono::seconds(p.max_time)) break;
      ++iter;
      sampler->Sweep(true, true);
      if (run.abandoned.load()) break;
      if (sampler->SweepStopped()) {
        // Stopped inside the sweep: its topics are tidied as after a whole
        // one, and the final snapshot follows. The sweep is not counted (it
        // has no line in train.log): the finish notice gives whole sweeps.
        sampler->Compact();
        Note("stopped during sweep " + std::to_string(iter) +
             ", which resampled only some documents: " + std::to_string(iter - 1) + " whole sweeps");
        --iter;
        break;
      }
      const double likelihood = sampler->Likelihood();
      sampler->Compact();
      if (p.sample_hyper != 0) {
        sampler->SampleGamma(p.gamma_a, p.gamma_b);
        sampler->SampleAlpha(p.alpha_a, p.alpha_b);
      }
      elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - sweepsStart).count();
      const HdpState& st = sampler->state();
      WriteLogLine(log, static_cast<int>(elapsed), iter, st.num_topics, st.gamma, st.alpha, wordCount, likelihood);
      if (p.save_step >= 1 && iter % p.save_step == 0) {
        const std::string name = "/" + SnapshotName(iter);
        HdpState& state = sampler->state();
        state.num_docs = sampler->num_docs();
        state.doc_states = &sampler->doc_states();
        if (!WriteSnapshot(state, folder + name, false))
          throw std::runtime_error("cannot write the snapshot files " + folder + name + ".*");
        snapshots.push_back(iter);
        // Only the newest are kept: a long run must not fill the disk.
        if (run.keepSnapshots > 0 && snapshots.size() > static_cast<size_t>(run.keepSnapshots)) {
          RemoveSnapshot(folder, snapshots.front());
          if (!removalNoted)
            Note("more than " + std::to_string(run.keepSnapshots) +
                 " periodic snapshots: the oldest are removed as new ones are written, from " +
                 SnapshotName(snapshots.front()) + " on");
          removalNoted = true;
          snapshots.erase(snapshots.begin());
        }
        if (run.abandoned.load()) break;
        VdSend(p.notify, WM_HDPCALC, static_cast<uintptr_t>(iter), 0);
      }
    }
    if (run.abandoned.load()) return;

    HdpState& state = sampler->state();
    state.num_docs = sampler->num_docs();
    state.doc_states = &sampler->doc_states();
    // The final description goes first, so that the topics of the documents
    // written next are never read beside the description of an older run.
    RemoveOldFile(folder + "/final.info");
    if (run.docTopics && !WriteDocumentTopics(*sampler, folder + "/final.doctopics"))
      throw std::runtime_error(WriteErrorText(folder + "/final.doctopics"));
    if (!WriteSnapshot(state, folder + "/final", true))
      throw std::runtime_error("cannot write the snapshot files " + folder + "/final.*");
    if (!log.Close()) throw std::runtime_error(WriteErrorText(folder + "/train.log"));

    corpus.reset();
    log.Close();
    sampler.reset();
    rng.reset();
  } catch (const std::bad_alloc&) {
    SetLastError("not enough memory (after " + std::to_string(iter) + " sweeps)");
    Note("the run ended early: not enough memory (after " + std::to_string(iter) + " sweeps)");
    if (log.IsOpen()) log.Close();
  } catch (const std::exception& e) {
    SetLastError(e.what());
    Note(std::string("the run ended early: ") + e.what());
    if (log.IsOpen()) log.Close();
  }
  if (run.abandoned.load()) return;
  VdPost(p.notify, WM_HDPCALC, static_cast<uintptr_t>(iter), p.stop.load() != 0 ? 2 : 1);
}

void Worker(std::shared_ptr<Run> run) {
  RunFrame(*run);
  run->done.Set();
}

bool IsReadableFile(const char* path) {
  struct stat st {};
  if (::stat(path, &st) != 0 || S_ISDIR(st.st_mode)) return false;
  // stat does not show whether the file may be read, so it is opened once. Directories are ruled
  // out above because fopen in read mode can succeed on them.
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  std::fclose(f);
  return true;
}

bool IsWritableFolder(const char* path) {
  struct stat st {};
  // Creating files in a folder takes both write and search permission.
  return ::stat(path, &st) == 0 && S_ISDIR(st.st_mode) && ::access(path, W_OK | X_OK) == 0;
}

// NaN also yields the default, since its comparison with 0 is false.
double OrDefault(double v, double def) { return v > 0 ? v : def; }

}  // namespace
}  // namespace vardex::hdp

using namespace vardex::hdp;

extern "C" int32_t hdpStartInference(const char* data_path, const char* output_folder, int32_t max_iter,
                                     int32_t max_time, int32_t save_step, double eta, double gamma, double alpha,
                                     double gamma_a, double gamma_b, double alpha_a, double alpha_b,
                                     int32_t sample_hyper, const VdNotifyTarget* notify) {
  std::lock_guard lock(g_lock);
  if (g_run) return -1;
  if (!data_path || !output_folder) return -1;
  if (std::strlen(data_path) >= kPathBuffer || std::strlen(output_folder) >= kPathBuffer) return -1;
  if (!IsReadableFile(data_path) || !IsWritableFolder(output_folder)) return -1;

  auto run = std::make_shared<Run>();
  HdpRunParams& p = run->params;
  std::strncpy(p.data_path, data_path, kPathBuffer - 1);
  std::strncpy(p.output_folder, output_folder, kPathBuffer - 1);
  p.max_iter = max_iter;
  p.max_time = max_time;
  p.save_step = save_step;
  p.eta = OrDefault(eta, 0.01);
  p.gamma = OrDefault(gamma, 1.0);
  p.alpha = OrDefault(alpha, 1.0);
  p.gamma_a = OrDefault(gamma_a, 1.0);
  p.gamma_b = OrDefault(gamma_b, 1.0);
  p.alpha_a = OrDefault(alpha_a, 1.0);
  p.alpha_b = OrDefault(alpha_b, 1.0);
  p.sample_hyper = sample_hyper;
  p.stop.store(0);
  p.notify = notify;
  run->seed = g_nextSeed ? *g_nextSeed : static_cast<uint32_t>(std::time(nullptr));
  run->docTopics = g_nextDocTopics;
  run->keepSnapshots = g_snapshotsKept;

  try {
    g_worker.thread = std::thread(Worker, run);
  } catch (...) {
    return -1;
  }
  g_nextSeed.reset();
  g_nextDocTopics = false;
  g_lastError.clear();
  g_run = std::move(run);
  return 0;
}

extern "C" int32_t hdpStopInference(void) {
  std::lock_guard lock(g_lock);
  if (g_run) g_run->params.stop.store(1);
  return 0;
}

extern "C" int32_t hdpFreeInference(void) {
  std::shared_ptr<Run> run;
  {
    std::lock_guard lock(g_lock);
    run = g_run;
  }
  if (!run) return 0;
  // Wait without the lock, so that a stop request meanwhile is not held up.
  const bool ended = run->done.WaitFor(std::chrono::milliseconds(3000));
  std::lock_guard lock(g_lock);
  // The local reference keeps the old Run alive, so a newer run cannot have the same address and
  // be mistaken for it.
  if (g_run != run) return 0;  // released by a concurrent call
  if (ended) {
    // Joining under the lock cannot deadlock: setting the event is the worker's last step, and it
    // needs g_lock no more.
    if (g_worker.thread.joinable()) g_worker.thread.join();
  } else {
    run->abandoned.store(true);
    if (g_worker.thread.joinable()) g_worker.thread.detach();
  }
  g_run.reset();
  return 0;
}

extern "C" int32_t hdpSetNextSeed(uint32_t seed) {
  std::lock_guard lock(g_lock);
  g_nextSeed = seed;
  return 0;
}

extern "C" int32_t hdpCheckInput(const char* data_path, char* reason, int32_t reason_size) {
  const LdaCCheck check = CheckLdaCFile(data_path ? data_path : "");
  if (check.ok) return check.documents;
  if (reason && reason_size > 0) {
    // With reason_size 10, at most 9 bytes of text are copied before the 0.
    const size_t n = std::min(check.reason.size(), static_cast<size_t>(reason_size - 1));
    std::memcpy(reason, check.reason.data(), n);
    reason[n] = '\0';
  }
  return -1;
}

extern "C" int32_t hdpSetLogSink(HdpLogSink sink, void* context) {
  std::lock_guard lock(g_lock);
  g_sink = sink;
  g_sinkContext = context;
  return 0;
}

extern "C" int32_t hdpSetSnapshotsKept(int32_t keep) {
  std::lock_guard lock(g_lock);
  g_snapshotsKept = std::max<int32_t>(keep, 0);
  return 0;
}

extern "C" int32_t hdpGetSnapshotsKept(void) {
  std::lock_guard lock(g_lock);
  return g_snapshotsKept;
}

extern "C" int32_t hdpSetNextDocTopics(int32_t on) {
  std::lock_guard lock(g_lock);
  g_nextDocTopics = on != 0;
  return 0;
}

extern "C" int32_t hdpLastError(char* buf, int32_t size) {
  std::lock_guard lock(g_lock);
  if (buf && size > 0) {
    const size_t n = std::min(g_lastError.size(), static_cast<size_t>(size - 1));
    std::memcpy(buf, g_lastError.data(), n);
    buf[n] = '\0';
  }
  // The full length comes back even if the text was cut or buf is null, so a caller can ask for
  // the size first and then pass a buffer one byte larger.
  return static_cast<int32_t>(g_lastError.size());
}
