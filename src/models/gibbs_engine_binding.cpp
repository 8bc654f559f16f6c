/*
 * Loads the Gibbs engine at run time and forwards calls to it through function pointers. Load must
 * succeed before the other calls reach the engine: it checks the version, resolves the entries and
 * sets the status to bound as its last step. The status and the pointers are shared by all
 * methods, and Unload resets them together.
 */
#include "models/gibbs_engine_binding.h"

#include "platform/paths.h"

namespace vardex {

namespace {
// Each constant packs two 16-bit numbers: 0x00020000 gives 2 and 0, 0x00000001 gives 0 and 1,
// together 2.0.0.1.
constexpr uint32_t kEngineVersionMS = 0x00020000u;  // 2.0
constexpr uint32_t kEngineVersionLS = 0x00000001u;  // 0.1
}  // namespace

int TGibbsEngineBinding::Load() { return Load(ExecutableDir() / kGibbsEngineFileName); }

int TGibbsEngineBinding::Load(const std::filesystem::path& file) {
  // Dropping the earlier library first keeps a failed reload from leaving pointers into it.
  Unload();
  m_attempted = true;
  m_status = kGibbsEngineUnknown;
  switch (m_lib.Load(file)) {
    case DynamicLibrary::Status::Loaded:
      break;
    case DynamicLibrary::Status::NotFound:
      m_error = m_lib.Error();
      m_status = kGibbsEngineNotFound;
      return m_status;
    case DynamicLibrary::Status::BadFormat:
      m_error = m_lib.Error();
      m_status = kGibbsEngineBadFormat;
      return m_status;
    default:
      m_error = m_lib.Error();
      return m_status;
  }
  auto version = m_lib.Function<VersionFn>("gibbsldaVersion");
  uint32_t ms = 0, ls = 0;
  if (version) version(&ms, &ls);
  if (!version || ms != kEngineVersionMS || ls != kEngineVersionLS) {
    m_error = version ? "library version is not 2.0.0.1" : "library states no version";
    m_status = kGibbsEngineWrongVersion;
    m_lib.Unload();
    return m_status;
  }
  // The status is still kGibbsEngineUnknown here, so a missing entry returns -10.
  m_calc = m_lib.Function<CalcFn>("gibbsldaCalc");
  if (!m_calc) {
    m_error = "entry gibbsldaCalc not found";
    m_lib.Unload();
    return m_status;
  }
  // These three entries are optional: a null pointer leaves the engine bound, and the method using
  // it reports the lack.
  m_seed = m_lib.Function<SeedFn>("gibbsldaSetSeed");
  m_stats = m_lib.Function<StatsFn>("gibbsldaGetRunStats");
  m_option = m_lib.Function<OptionFn>("gibbsldaSetOption");
  m_error.clear();
  m_status = kGibbsEngineBound;
  return m_status;
}

// The last error text and the attempted flag survive, so LoadError still explains a failed load.
void TGibbsEngineBinding::Unload() {
  m_calc = nullptr;
  m_seed = nullptr;
  m_stats = nullptr;
  m_option = nullptr;
  m_lib.Unload();
  m_status = kGibbsEngineUnknown;
}

int32_t TGibbsEngineBinding::Calc(const VdNotifyTarget* hwnd, Event* stopEvent, int threads, double alpha, double beta,
                                  int K, int niters, int savestep, int twords, int M, int V, const int32_t* lengths,
                                  const int32_t* const* docs, int nfixed, const TGibbsFixedTopic* fixed, int granlda,
                                  int granwnd) const {
  // The status is negative whenever the engine is not bound, so it differs from the 1 of a stopped
  // run.
  if (!IsBound()) return m_status;
  return m_calc(hwnd, stopEvent, threads, alpha, beta, K, niters, savestep, twords, M, V, lengths, docs, nfixed, fixed,
                granlda, granwnd);
}

bool TGibbsEngineBinding::SetSeed(uint64_t seed) const {
  if (!IsBound() || !m_seed) return false;
  m_seed(seed);
  return true;
}

int TGibbsEngineBinding::SetOption(const char* name, double value) const {
  // This -3 also covers an unbound engine and is unrelated to kGibbsEngineWrongVersion.
  if (!IsBound() || !m_option) return -3;
  return m_option(name, value);
}

bool TGibbsEngineBinding::GetRunStats(RunStats& stats) const {
  if (!IsBound() || !m_stats) return false;
  // Zeroed first, so a field the engine leaves unfilled reads as 0. RawStats is the layout handed
  // to the engine; its field order must stay as the engine expects.
  RawStats raw{};
  m_stats(&raw);
  stats.setupSeconds = raw.setupSeconds;
  stats.samplingSeconds = raw.samplingSeconds;
  stats.sendSeconds = raw.sendSeconds;
  stats.iterations = raw.iterations;
  stats.threads = raw.threads;
  stats.tokens = raw.tokens;
  stats.startSeconds = raw.startSeconds;
  stats.mergeSeconds = raw.mergeSeconds;
  stats.blocks = raw.blocks;
  stats.warmSweeps = raw.warmSweeps;
  stats.samplingCpuSeconds = raw.samplingCpuSeconds;
  stats.stateBytes = raw.stateBytes;
  return true;
}

std::string TGibbsEngineBinding::LoadWarningText(int status) {
  switch (status) {
    case kGibbsEngineBound:
      return {};
    case kGibbsEngineNotFound:
      return "Error on loading GIBBS LDA DLL: file not found.";
    case kGibbsEngineBadFormat:
      return "Error on loading GIBBS LDA DLL: DLL (or its components) is currupted. All DLL should be 64 bit).";
    case kGibbsEngineWrongVersion:
      return "Error on loading GIBBS LDA DLL: wrong DLL version.";
    default:
      return "Error on loading GIBBS LDA DLL: unknown error.";
  }
}

TGibbsEngineBinding& GibbsEngine() {
  // Constructed on the first call; every caller then shares one load status.
  static TGibbsEngineBinding binding;
  return binding;
}

}  // namespace vardex
