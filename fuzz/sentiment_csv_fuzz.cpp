// The sentiment word list, a CSV of words and four integer scores
// (prep/sentiment_dict.h), on arbitrary bytes; the binary dictionary written
// from its entries must load back with them, and the same bytes are also
// loaded as a dictionary file of their own (results/sentiment_views.h).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "prep/sentiment_dict.h"
#include "results/sentiment_views.h"
#include "scratch_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static vardex::fuzz::ScratchFile dictFile(".bin");
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<vardex::TSentDictEntry> entries;
  std::string error;
  if (!vardex::ParseSentWordList(text, "list.csv", entries, error)) {
    if (error.empty()) std::abort();  // every refusal says why
  } else if (entries.size() <= 4096) {
    for (size_t i = 0; i < entries.size(); ++i) entries[i].crc32 = static_cast<uint32_t>(i * 7919u + 1);
    if (!vardex::WriteSentDictionary(dictFile.Path(), entries, error)) std::abort();
    vardex::TSentimentDictionary dict;
    if (!dict.Load(dictFile.Path(), error) || dict.Rows() != static_cast<int>(entries.size())) std::abort();
    for (const auto& e : entries)
      if (dict.Value(e.crc32) != e.cnt1) std::abort();
  }
  vardex::TSentimentDictionary raw;
  if (raw.Load(dictFile.Write(data, size), error)) {
    vardex::ScoreLemmatizedText("word {word} other {other}", raw);
  }
  return 0;
}
