/*
 * Moves settings between an INI file, a TSettings value and the running process. Loading checks
 * each number and falls back to a default, or leaves the optional absent, when the text does not
 * fit. Saving first reads the existing file, changes the settings in memory and then replaces the
 * file through a temporary one. An absent optional means "leave alone" in both directions: saving
 * keeps the key already in the file, and applying keeps the value the process has. For a round
 * trip, load comes before ApplyProcessSettings, and CaptureProcessSettings before save.
 */
#include "shell/settings_file.h"

// Debian's SimpleIni is built against ICU; the narrow-character class needs
// none of it, but the header wants one converter selected.
#define SI_CONVERT_ICU
#include <SimpleIni.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/paths.h"
#include "prep/lemmatizer.h"
#include "results/sentiment_modifiers.h"
#include "shell/last_folder.h"

namespace vardex {
namespace {
namespace fs = std::filesystem;

constexpr const char* kHistorySection = "FileHistory";
constexpr const char* kOwnSection = "Vardex";
constexpr const char* kRunSection = "RunParameters";
constexpr const char* kSlotsKey = "AnalyserSlots";
constexpr const char* kTimeLimitKey = "AnalyserTimeLimit";
constexpr const char* kLastFolderKey = "LastFolder";
constexpr const char* kNegationWindowKey = "NegationWindow";

// A settings file is a few kilobytes; anything far larger is not ours.
constexpr std::uintmax_t kMaxSettingsFileSize = 16u << 20;
// No menu shows more entries than this; a damaged Count and MaxCount (up to
// two thousand million each) must not fill the memory with empty entries.
constexpr int kMaxFileHistoryEntries = 1000;

// Like TIniFile.ReadInteger: a value that is not a whole number gives the default.
int ReadInteger(const CSimpleIniA& ini, const char* section, const char* key, int def) {
  const char* v = ini.GetValue(section, key, nullptr);
  if (!v || !*v) return def;
  // strtol sets errno on overflow but does not clear it on success, so an old error would
  // otherwise reject a good number.
  errno = 0;
  char* end = nullptr;
  const long n = std::strtol(v, &end, 10);
  // The whole text must be a number, so "12abc" gives the default. The range check matters where
  // long has 64 bits: 4294967296 parses there but does not fit an int.
  if (errno != 0 || end == v || *end != '\0' || n < INT32_MIN || n > INT32_MAX) return def;
  return static_cast<int>(n);
}

bool LoadIni(const std::string& file, CSimpleIniA& ini) {
  std::error_code ec;
  // A missing file sets ec here, so it is turned down before the parser runs.
  const auto size = fs::file_size(file, ec);
  if (ec || size > kMaxSettingsFileSize) return false;
  return ini.LoadFile(file.c_str()) >= 0;
}

}  // namespace

TSettings LoadSettingsFile(const std::string& file) {
  TSettings s;
  CSimpleIniA ini(true, false, false);
  if (!LoadIni(file, ini)) return s;
  const int count = std::max(0, ReadInteger(ini, kHistorySection, "Count", 0));
  s.fileHistoryMax = ReadInteger(ini, kHistorySection, "MaxCount", kDefaultFileHistoryMax);
  // The smallest limit wins: Count 5 with MaxCount 3 reads File0 to File2. A negative MaxCount
  // makes n negative, and the loop then reads nothing.
  const int n = std::min({count, s.fileHistoryMax, kMaxFileHistoryEntries});
  for (int i = 0; i < n; ++i) {
    const std::string key = "File" + std::to_string(i);
    s.fileHistory.emplace_back(ini.GetValue(kHistorySection, key.c_str(), ""));
  }
  // The default 0 lies outside the accepted range, so a missing or malformed key leaves the slot
  // count absent.
  const int slots = ReadInteger(ini, kOwnSection, kSlotsKey, 0);
  if (slots >= 1) s.analyserSlots = slots;
  if (const char* v = ini.GetValue(kOwnSection, kTimeLimitKey, nullptr); v && *v) {
    char* end = nullptr;
    const double secs = std::strtod(v, &end);
    // The upper bound of 1e7 seconds also keeps the later conversion to milliseconds small, at
    // most 1e10.
    if (end != v && *end == '\0' && std::isfinite(secs) && secs > 0 && secs <= 1e7) s.analyserTimeLimitSeconds = secs;
  }
  if (const char* v = ini.GetValue(kOwnSection, kLastFolderKey, nullptr); v && *v) s.lastFolder = v;
  CSimpleIniA::TNamesDepend keys;
  ini.GetAllKeys(kRunSection, keys);
  // GetAllKeys promises no useful order; sorting by load order restores the order of the lines in
  // the file.
  keys.sort(CSimpleIniA::Entry::LoadOrder());
  for (const auto& k : keys) s.runParameters.emplace_back(k.pItem, ini.GetValue(kRunSection, k.pItem, ""));
  // Zero is a valid window, so the marker for a missing key has to be -1.
  const int window = ReadInteger(ini, kOwnSection, kNegationWindowKey, -1);
  if (window >= 0 && window <= kMaxNegationWindow) s.negationWindow = window;
  return s;
}

bool SaveSettingsFile(const std::string& file, const TSettings& s) {
  CSimpleIniA ini(true, false, false);
  ini.SetSpaces(false);
  LoadIni(file, ini);  // other sections of an existing file are kept
  // Dropping the whole section removes leftover entries: after a history of five shrinks to three,
  // File3 and File4 would otherwise stay.
  ini.Delete(kHistorySection, nullptr);
  ini.SetLongValue(kHistorySection, "Count", static_cast<long>(s.fileHistory.size()));
  ini.SetLongValue(kHistorySection, "MaxCount", s.fileHistoryMax);
  for (size_t i = 0; i < s.fileHistory.size(); ++i) {
    // One entry per line: a line break inside a name would start a new key.
    std::string name = s.fileHistory[i];
    std::replace(name.begin(), name.end(), '\n', ' ');
    std::replace(name.begin(), name.end(), '\r', ' ');
    ini.SetValue(kHistorySection, ("File" + std::to_string(i)).c_str(), name.c_str());
  }
  if (s.analyserSlots) ini.SetLongValue(kOwnSection, kSlotsKey, *s.analyserSlots);
  if (s.analyserTimeLimitSeconds) {
    char buf[64];
    // Three decimals match the millisecond resolution of the process setting. Trailing zeros and
    // then a bare point are cut, so 90 goes from "90.000" to "90" and 1.5 from "1.500" to "1.5".
    std::snprintf(buf, sizeof buf, "%.3f", *s.analyserTimeLimitSeconds);
    std::string v = buf;
    while (v.back() == '0') v.pop_back();
    if (v.back() == '.') v.pop_back();
    ini.SetValue(kOwnSection, kTimeLimitKey, v.c_str());
  }
  if (s.lastFolder) {
    ini.SetValue(kOwnSection, kLastFolderKey, s.lastFolder->c_str());
  }
  // An empty list leaves the stored section untouched; a filled one replaces it completely, so
  // parameters no longer in the list disappear.
  if (!s.runParameters.empty()) {
    ini.Delete(kRunSection, nullptr);
    for (const auto& [key, value] : s.runParameters) {
      std::string v = value;
      std::replace(v.begin(), v.end(), '\n', ' ');
      std::replace(v.begin(), v.end(), '\r', ' ');
      ini.SetValue(kRunSection, key.c_str(), v.c_str());
    }
  }
  if (s.negationWindow) ini.SetLongValue(kOwnSection, kNegationWindowKey, *s.negationWindow);
  std::string text;
  if (ini.Save(text) < 0) return false;

  const std::string temp = TemporarySiblingName(file);
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << text;
    // Buffered data must reach the file before the check below, or a full disk could go unnoticed
    // until the stream closes. The enclosing block closes the stream before the rename.
    out.flush();
    if (!out) {
      std::error_code ec;
      fs::remove(temp, ec);
      return false;
    }
  }
  std::error_code ec;
  fs::rename(temp, file, ec);
  if (ec) {
    fs::remove(temp, ec);
    return false;
  }
  return true;
}

// Absent values are skipped, so the process keeps its current ones. The time limit is rounded to
// whole milliseconds: 1.5 seconds becomes 1500.
void ApplyProcessSettings(const TSettings& s) {
  if (s.analyserSlots) SetAnalyserSlotLimit(*s.analyserSlots);
  if (s.analyserTimeLimitSeconds)
    SetAnalyserTimeLimit(std::chrono::milliseconds(std::llround(*s.analyserTimeLimitSeconds * 1000.0)));
  if (s.lastFolder) SetLastFolder(*s.lastFolder);
  if (s.negationWindow) SetNegationWindowSetting(*s.negationWindow);
}

// Overwrites only the process-held settings; the history, its maximum and the run parameters in s
// stay as the caller set them. An empty folder becomes an absent value, so a save does not write
// an empty LastFolder.
void CaptureProcessSettings(TSettings& s) {
  s.analyserSlots = AnalyserSlotLimit();
  s.analyserTimeLimitSeconds = static_cast<double>(AnalyserTimeLimit().count()) / 1000.0;
  const std::string folder = StoredLastFolder();
  if (!folder.empty())
    s.lastFolder = folder;
  else
    s.lastFolder.reset();
  s.negationWindow = NegationWindowSetting();
}

}  // namespace vardex
