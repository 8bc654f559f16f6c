/*
 * Keeps one process-wide log file behind a mutex: opening replaces the current log, each line is
 * stamped and flushed, and closing adds a last line.
 */
#include "platform/log.h"

#include <cstdio>
#include <mutex>

#include "platform/format_settings.h"
#include "platform/paths.h"

namespace vardex {
namespace {
std::mutex g_logMutex;
std::FILE* g_log = nullptr;
std::filesystem::path g_logPath;

// The caller must hold g_logMutex, which is not recursive, so this must not lock it again.
void WriteLineLocked(const std::string& text) {
  if (!g_log) return;
  std::string line = "[" + FormatLongTime(Now()) + "]" + text + "\r\n";
  std::fwrite(line.data(), 1, line.size(), g_log);
  std::fflush(g_log);
}
}  // namespace

bool OpenLog(const std::filesystem::path& file) {
  std::lock_guard lock(g_logMutex);
  if (g_log) std::fclose(g_log);
  g_logPath = file.empty() ? WorkDir() / "log.txt" : file;
  g_log = std::fopen(g_logPath.c_str(), "wb");
  if (!g_log) {
    g_logPath.clear();
    return false;
  }
  WriteLineLocked("Program started");
  return true;
}

void CloseLog() {
  std::lock_guard lock(g_logMutex);
  if (!g_log) return;
  WriteLineLocked("Normal exiting");
  std::fclose(g_log);
  // g_logPath is kept, so LogFilePath still names the file after closing.
  g_log = nullptr;
}

void WriteLog(const std::string& text) {
  std::lock_guard lock(g_logMutex);
  WriteLineLocked(text);
}

std::filesystem::path LogFilePath() {
  std::lock_guard lock(g_logMutex);
  return g_logPath;
}

}  // namespace vardex
