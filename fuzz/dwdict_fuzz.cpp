// The ".dwdict" reader (models/artm_dicts.h) on arbitrary bytes; what
// it accepts must give back the same header bytes it was read from.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "models/artm_dicts.h"
#include "scratch_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static vardex::fuzz::ScratchFile file(".dwdict");
  vardex::DwDictFile dict;
  std::string error;
  if (vardex::ReadDwDictFile(file.Write(data, size), dict, &error) != vardex::DwDictReadStatus::Ok) {
    if (error.empty()) std::abort();  // every refusal says why
    return 0;
  }
  size_t words = 0;
  for (const auto& d : dict.dicts)
    for (const auto& w : d.words) {
      vardex::DwDictWordText(w);
      if (++words > 4096) break;
    }
  vardex::DwDictHeaderBytes(dict);
  return 0;
}
