// Binding of the Gibbs LDA engine library (libgibbsldacore.so), loaded at run
// time from the folder of the executable. The load status tells the main window
// what to report half a second after start:
//     0  bound (the entry gibbsldaCalc was found)
//    -1  the library file does not exist
//    -2  the loader rejected the file (not a shared library, wrong machine, ...)
//    -3  the library does not state version 2.0.0.1 (it is released again)
//   -10  anything else (for example the entry is missing), and before a load
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/dynlib.h"
#include "platform/event.h"
#include "platform/notify.h"

namespace vardex {

// File name of the engine library in the executable's folder.
inline constexpr char kGibbsEngineFileName[] = "libgibbsldacore.so";

// One fixed-topic record as the engine takes it (24 bytes): the word's index in
// the model word map and five topic slots (0-based, -1 = empty).
struct TGibbsFixedTopic {
  int32_t word;
  int32_t topics[5];
};
static_assert(sizeof(TGibbsFixedTopic) == 24, "fixed-topic records are 24 bytes");

enum GibbsEngineStatus : int {
  kGibbsEngineBound = 0,
  kGibbsEngineNotFound = -1,
  kGibbsEngineBadFormat = -2,
  kGibbsEngineWrongVersion = -3,
  kGibbsEngineUnknown = -10,
};

class TGibbsEngineBinding {
public:
  TGibbsEngineBinding() = default;
  TGibbsEngineBinding(const TGibbsEngineBinding&) = delete;
  TGibbsEngineBinding& operator=(const TGibbsEngineBinding&) = delete;

  // Loads ExecutableDir()/libgibbsldacore.so; returns the new status.
  int Load();
  // Loads the given file (tests, other builds); returns the new status.
  int Load(const std::filesystem::path& file);
  void Unload();

  int Status() const { return m_status; }
  // Whether Load has been called at all (the program binds once at start).
  bool LoadAttempted() const { return m_attempted; }
  bool IsBound() const { return m_status == kGibbsEngineBound && m_calc != nullptr; }
  // The loader's message of the last failed load (empty when none).
  const std::string& LoadError() const { return m_error; }

  // The engine call; when the engine is not bound, it is not made and the load
  // status is returned instead. 1 = stopped through the stop event.
  int32_t Calc(const VdNotifyTarget* hwnd, Event* stopEvent, int threads, double alpha, double beta, int K, int niters,
               int savestep, int twords, int M, int V, const int32_t* lengths, const int32_t* const* docs, int nfixed,
               const TGibbsFixedTopic* fixed, int granlda, int granwnd) const;

  // Seed of the engine's next run; false when the engine lacks this export.
  bool SetSeed(uint64_t seed) const;
  // A named setting of the engine's next runs (gibbsldaSetOption): 0 set, -1
  // unknown name, -2 value out of range, -3 the engine lacks this export.
  int SetOption(const char* name, double value) const;

  // Timings of the engine's last run (when it offers them).
  struct RunStats {
    double setupSeconds = 0, samplingSeconds = 0, sendSeconds = 0;
    int32_t iterations = 0, threads = 0;
    int64_t tokens = 0;
    double startSeconds = 0, mergeSeconds = 0;  // warm start; merges within samplingSeconds
    int32_t blocks = 0, warmSweeps = 0;
    double samplingCpuSeconds = 0;  // CPU time of the process during the sweeps
    int64_t stateBytes = 0;         // the engine's arrays while it samples
  };
  bool GetRunStats(RunStats& stats) const;

  // The warning shown for a load status ("" for 0).
  static std::string LoadWarningText(int status);

private:
  using CalcFn = int32_t (*)(const VdNotifyTarget*, Event*, int, double, double, int, int, int, int, int, int,
                             const int32_t*, const int32_t* const*, int, const TGibbsFixedTopic*, int, int);
  using VersionFn = void (*)(uint32_t*, uint32_t*);
  using SeedFn = void (*)(uint64_t);
  struct RawStats {
    double setupSeconds, samplingSeconds, sendSeconds;
    int32_t iterations, threads;
    int64_t tokens;
    double startSeconds, mergeSeconds;
    int32_t blocks, warmSweeps;
    double samplingCpuSeconds;
    int64_t stateBytes;
  };
  using StatsFn = void (*)(RawStats*);
  using OptionFn = int32_t (*)(const char*, double);

  DynamicLibrary m_lib;
  int m_status = kGibbsEngineUnknown;
  bool m_attempted = false;
  std::string m_error;
  CalcFn m_calc = nullptr;
  SeedFn m_seed = nullptr;
  StatsFn m_stats = nullptr;
  OptionFn m_option = nullptr;
};

// The process-wide binding the main window uses.
TGibbsEngineBinding& GibbsEngine();

}  // namespace vardex
