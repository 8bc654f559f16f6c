// The settings file "local.conf" (shell/settings_file.h): reading arbitrary
// bytes, and the save that keeps the file's other sections, read back.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "scratch_file.h"
#include "shell/settings_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static vardex::fuzz::ScratchFile file(".conf");
  const std::string& path = file.Write(data, size);
  const vardex::TSettings settings = vardex::LoadSettingsFile(path);
  if (!vardex::SaveSettingsFile(path, settings)) return 0;
  const vardex::TSettings back = vardex::LoadSettingsFile(path);
  // What was saved reads back as it was (the history up to its maximum).
  if (settings.fileHistoryMax >= 0 && back.fileHistory != settings.fileHistory &&
      settings.fileHistory.size() <= static_cast<size_t>(settings.fileHistoryMax))
    std::abort();
  return 0;
}
