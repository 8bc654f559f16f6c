/*
 * Holds one folder string for the whole process, guarded by a mutex and handed out as a copy.
 * RememberLastFolder reduces a chosen path to a normalized folder before storing it, and
 * LastFolder checks on each call that the folder still exists, without holding the lock during the
 * disk access.
 */
#include "shell/last_folder.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>

namespace vardex {
namespace {
namespace fs = std::filesystem;

std::mutex g_mutex;
std::string g_lastFolder;
}  // namespace

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  std::error_code ec;
  if (home && *home && fs::is_directory(home, ec)) return home;
  return "/";
}

std::string LastFolder() {
  std::string folder = StoredLastFolder();
  std::error_code ec;
  if (!folder.empty() && fs::is_directory(folder, ec)) return folder;
  return HomeFolder();
}

void RememberLastFolder(const std::string& chosenPath) {
  if (chosenPath.empty()) return;
  std::error_code ec;
  fs::path p(chosenPath);
  if (!fs::is_directory(p, ec)) p = p.parent_path();
  // A bare file name has an empty parent, so the stored folder is left alone.
  if (p.empty()) return;
  // "/data/x/../y/" is stored as "/data/y". The loop below stops at length 1 so that the root
  // stays "/".
  std::string folder = fs::absolute(p, ec).lexically_normal().string();
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  SetLastFolder(folder);
}

std::string StoredLastFolder() {
  std::lock_guard lock(g_mutex);
  return g_lastFolder;
}

void SetLastFolder(const std::string& folder) {
  std::lock_guard lock(g_mutex);
  g_lastFolder = folder;
}

}  // namespace vardex
