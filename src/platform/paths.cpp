#include "platform/paths.h"

#include <unistd.h>

#include <cstdlib>
#include <mutex>

namespace vardex {
namespace fs = std::filesystem;
namespace {
std::mutex g_mutex;
fs::path g_workOverride;

bool IsWritableDir(const fs::path& dir) {
  std::error_code ec;
  return fs::is_directory(dir, ec) && ::access(dir.c_str(), W_OK) == 0;
}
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
  if (IsWritableDir(exe)) return exe;
  return SettingsDir();
}

fs::path TempDir() {
  std::error_code ec;
  fs::path t = fs::temp_directory_path(ec);
  return ec ? fs::path("/tmp") : t;
}

}  // namespace vardex
