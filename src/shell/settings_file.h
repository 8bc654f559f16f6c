// The per-user settings file "local.conf": an INI file with the history of
// the corpus files opened in the model tabs (section FileHistory: Count,
// MaxCount, File0 ... FileN-1) and, in a section of our own ([Vardex]), the
// analyser slot count and time limit of the import step, the last folder
// of the file dialogs and the negation window of the sentiment polarity,
// and in [RunParameters] the model tabs' run parameters.
#pragma once
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vardex {

inline constexpr int kDefaultFileHistoryMax = 10;

struct TSettings {
  std::vector<std::string> fileHistory;  // most recent first
  int fileHistoryMax = kDefaultFileHistoryMax;
  // Absent from the file: the program's defaults stay.
  std::optional<int> analyserSlots;
  std::optional<double> analyserTimeLimitSeconds;
  std::optional<std::string> lastFolder;
  std::optional<int> negationWindow;  // 0..20
  // The run parameters the model tabs remember across restarts (section
  // [RunParameters]: the field's name = its text), in the order written.
  std::vector<std::pair<std::string, std::string>> runParameters;
};

// Reads the settings; a missing or unreadable file gives the defaults (empty
// history, maximum 10). Count entries are read up to MaxCount; an absent
// "File<i>" key gives an empty entry.
TSettings LoadSettingsFile(const std::string& file);

// Writes the settings: the FileHistory section is replaced as a whole, our
// own section's keys are set, any other section of the file stays as it was.
// The file is written under a temporary name in its folder and renamed over
// the old one, so a failure never leaves a truncated file. False on failure
// (the caller at close ignores it).
bool SaveSettingsFile(const std::string& file, const TSettings& settings);

// The settings the program keeps besides the history, taken from and given
// back to the process (analyser slots and time limit, last dialog folder,
// negation window).
void ApplyProcessSettings(const TSettings& settings);
void CaptureProcessSettings(TSettings& settings);

}  // namespace vardex
