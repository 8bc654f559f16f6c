// The folders the program works with.
#pragma once
#include <filesystem>
#include <string>

namespace vardex {

// Folder of the running executable (where the engines, analysers and sorter live).
std::filesystem::path ExecutableDir();
// Per-user settings folder: $XDG_CONFIG_HOME/Vardex (default ~/.config/Vardex). Not created here.
std::filesystem::path SettingsDir();
// Folder for the files the program writes next to itself (log.txt, freq_calc.bin, ...):
// the executable's folder when writable, else the settings folder. The environment
// variable VARDEX_WORK_DIR or SetWorkDirOverride (tests) replace it.
std::filesystem::path WorkDir();
void SetWorkDirOverride(const std::filesystem::path& dir);
// The system's temporary folder.
std::filesystem::path TempDir();
// A temporary name in the folder of `fname` for a file that is renamed to
// `fname` once it is complete (".<name>.part<pid>-<n>"), so that an output
// which exists under its own name is always whole.
std::string TemporarySiblingName(const std::string& fname);
// Removes the temporary siblings of `fname` that this process made (for a
// program that closes while a step still writes one).
void RemoveTemporarySiblings(const std::string& fname);

}  // namespace vardex
