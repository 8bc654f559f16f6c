// The folders the program works with.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace vardex {

// Folder of the running executable (where the engines, analysers and sorter live).
std::filesystem::path ExecutableDir();
// Per-user settings folder: $XDG_CONFIG_HOME/Vardex (default ~/.config/Vardex). Not created here.
std::filesystem::path SettingsDir();
// Folder for the files the program writes next to itself (log.txt, freq_calc.bin, ...):
// the executable's folder when writable and not an installed tree, else the settings
// folder (created when missing). The environment variable VARDEX_WORK_DIR or
// SetWorkDirOverride (tests) replace it.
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
// Removes the temporary siblings of `fname` left by processes that no
// longer run (a run killed, or one whose clean-up failed on a full disk).
// TemporarySiblingName does it once per name and process, so the next run
// into a place clears what an earlier one left there.
void RemoveStaleTemporarySiblings(const std::string& fname);

// The program's shared files (the analyser dictionary, the default stop-word
// and sentiment lists, the sample corpus) are found from the program's own
// location, so that a build tree, an installed tree and a moved copy of
// either work alike. The folders searched, in order: $VARDEX_DATA_DIR; the
// executable's folder; share/vardex of an installed tree (the programs in
// <prefix>/lib/vardex, the files in <prefix>/share/vardex); share/vardex of a
// build tree (beside its bin/ folder, linking the sources' data/ folders).
std::vector<std::filesystem::path> DataDirs();
// The first DataDirs() entry that holds `name` (a file or a folder, for
// example "mystem-ru.dict" or "stopwords"); empty when none does.
std::filesystem::path FindDataFile(const std::filesystem::path& name);
// True when the executable runs from an installed tree (a share/vardex
// folder at its installed place). Such a program never writes into its own
// folder: WorkDir() is then the settings folder.
bool RunsInstalled();

}  // namespace vardex
