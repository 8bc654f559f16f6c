/*
 * Derives the folders for settings, work files and shared data from environment variables and the
 * place of the running executable, and manages the hidden working files of outputs. The name of a
 * working file carries the process number and a counter; the two removal functions match that name
 * to tell the files of this process from those of a process that is gone. Whether the program runs
 * from an installed tree decides if its own folder may serve as the work folder.
 */
#include "platform/paths.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <set>
#include <vector>

namespace vardex {
namespace fs = std::filesystem;
namespace {
std::mutex g_mutex;
fs::path g_workOverride;

bool IsWritableDir(const fs::path& dir) {
  std::error_code ec;
  return fs::is_directory(dir, ec) && ::access(dir.c_str(), W_OK) == 0;
}

// Where the installed layout (cmake/VardexInstall.cmake) and the build tree
// (bin/ beside share/vardex) keep the shared files, seen from the programs.
constexpr const char* kInstalledDataFromProgram = "../../share/vardex";
constexpr const char* kBuildDataFromProgram = "../share/vardex";

// The dots are resolved as text, without looking at the disk: programs in /usr/lib/vardex give
// /usr/share/vardex, whether or not that folder exists.
fs::path InstalledDataDir() { return (ExecutableDir() / kInstalledDataFromProgram).lexically_normal(); }
}  // namespace

fs::path ExecutableDir() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return fs::current_path(ec);
  return exe.parent_path();
}

fs::path SettingsDir() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  fs::path base;
  if (xdg && *xdg) {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    // With neither variable set, the settings folder becomes /tmp/.config/Vardex.
    base = fs::path(home && *home ? home : "/tmp") / ".config";
  }
  return base / "Vardex";
}

void SetWorkDirOverride(const fs::path& dir) {
  std::lock_guard lock(g_mutex);
  g_workOverride = dir;
}

fs::path WorkDir() {
  {
    std::lock_guard lock(g_mutex);
    if (!g_workOverride.empty()) return g_workOverride;
  }
  if (const char* env = std::getenv("VARDEX_WORK_DIR"); env && *env) return fs::path(env);
  fs::path exe = ExecutableDir();
  // An installed tree is passed over even when it is writable, as it is for root.
  if (IsWritableDir(exe) && !RunsInstalled()) return exe;
  // The log is opened before anything else has made the settings folder.
  fs::path settings = SettingsDir();
  std::error_code ec;
  fs::create_directories(settings, ec);
  return settings;
}

fs::path TempDir() {
  std::error_code ec;
  fs::path t = fs::temp_directory_path(ec);
  return ec ? fs::path("/tmp") : t;
}

void RemoveStaleTemporarySiblings(const std::string& fname) {
  const fs::path p(fname);
  const std::string prefix = "." + p.filename().string() + ".part";
  fs::path dir = p.parent_path();
  if (dir.empty()) dir = ".";
  std::error_code ec;
  // Collected first and removed after the loop, because it is unspecified what a directory
  // iterator shows when entries vanish under it.
  std::vector<fs::path> stale;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.rfind(prefix, 0) != 0) continue;
    // ".<name>.part<pid>-<n>": left by a process that is gone.
    const std::string rest = name.substr(prefix.size());
    const size_t dash = rest.find('-');
    if (dash == 0 || dash == std::string::npos) continue;
    const std::string pid = rest.substr(0, dash);
    // At most nine digits keep the number within a 32-bit pid_t and stol from throwing.
    if (pid.find_first_not_of("0123456789") != std::string::npos || pid.size() > 9) continue;
    const pid_t owner = static_cast<pid_t>(std::stol(pid));
    // Signal 0 sends nothing and just tests for the process. ESRCH alone proves that it is gone;
    // EPERM means a live process of another user, whose file must stay.
    if (owner != ::getpid() && ::kill(owner, 0) != 0 && errno == ESRCH) stale.push_back(it->path());
  }
  for (const auto& f : stale) fs::remove(f, ec);
}

std::string TemporarySiblingName(const std::string& fname) {
  static std::atomic<unsigned> counter{0};
  // The working files a run that was killed or failed left for this name
  // go when the next run writes it.
  {
    static std::mutex cleanedLock;
    static std::set<std::string> cleaned;
    std::lock_guard lock(cleanedLock);
    // The lock is held during the scan, so a second thread asking for the same name waits until
    // the old files are gone.
    if (cleaned.insert(fname).second) RemoveStaleTemporarySiblings(fname);
  }
  const fs::path p(fname);
  // For /out/a.bin, process 4711 gets /out/.a.bin.part4711-0 as its first name. The shared counter
  // keeps names apart between threads, and staying in the same folder lets the later rename
  // replace the target in one step.
  return (p.parent_path() /
          ("." + p.filename().string() + ".part" + std::to_string(::getpid()) + "-" + std::to_string(counter++)))
      .string();
}

void RemoveTemporarySiblings(const std::string& fname) {
  const fs::path p(fname);
  // The closing dash keeps process 12 from matching the files of process 123.
  const std::string prefix = "." + p.filename().string() + ".part" + std::to_string(::getpid()) + "-";
  fs::path dir = p.parent_path();
  if (dir.empty()) dir = ".";
  std::error_code ec;
  std::vector<fs::path> found;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    if (it->path().filename().string().rfind(prefix, 0) == 0) found.push_back(it->path());
  for (const auto& f : found) fs::remove(f, ec);
}

std::vector<fs::path> DataDirs() {
  std::vector<fs::path> dirs;
  if (const char* env = std::getenv("VARDEX_DATA_DIR"); env && *env) dirs.emplace_back(env);
  const fs::path exe = ExecutableDir();
  dirs.push_back(exe);
  dirs.push_back(InstalledDataDir());
  dirs.push_back((exe / kBuildDataFromProgram).lexically_normal());
  return dirs;
}

fs::path FindDataFile(const fs::path& name) {
  std::error_code ec;
  for (const fs::path& dir : DataDirs())
    if (fs::exists(dir / name, ec)) return dir / name;
  return {};
}

bool RunsInstalled() {
  std::error_code ec;
  return fs::is_directory(InstalledDataDir(), ec);
}

}  // namespace vardex
