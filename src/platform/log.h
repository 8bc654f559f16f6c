// The program log "log.txt": one line per call, "[" long time "]" message,
// CR LF, flushed at once; calls from any thread are serialised.
#pragma once
#include <filesystem>
#include <string>

namespace vardex {

// Creates the log file anew (log.txt in WorkDir() unless a path is given) and
// writes "Program started". When the file cannot be created the program goes
// on and logs nowhere. Returns whether the log is open.
bool OpenLog(const std::filesystem::path& file = {});
// Writes "Normal exiting" and closes the log.
void CloseLog();
// Appends one line (8-bit text). Does nothing while no log is open.
void WriteLog(const std::string& text);
std::filesystem::path LogFilePath();

}  // namespace vardex
