// The fixed-topic CSV (models/fixed_topics.h) on arbitrary bytes: the import
// into the table, the records an ISLDA run takes from that table, and the
// export that must give back what was imported. The same bytes are also read
// as a table file of their own.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "corpus/word_and_freq.h"
#include "corpus/word_id.h"
#include "models/fixed_topics.h"
#include "scratch_file.h"

namespace {

vardex::TWordAndFreq Entry(const std::string& word) {
  vardex::TWordAndFreq e{};
  e.wfuID = vardex::WordId(word);
  e.wfWord[0] = static_cast<unsigned char>(word.size());
  for (size_t i = 0; i < word.size(); ++i) e.wfWord[i + 1] = static_cast<unsigned char>(word[i]);
  return e;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static vardex::fuzz::ScratchFile csv(".csv");
  static vardex::fuzz::ScratchFile table(".bin");
  static vardex::fuzz::ScratchFile back(".csv");
  static const std::vector<vardex::TWordAndFreq> wordMap = {Entry("word"), Entry("alpha"), Entry("москва")};
  std::vector<vardex::TGibbsFixedTopic> records;
  const vardex::TFixedTopicImport imported = vardex::ImportFixedTopicCsv(csv.Write(data, size), table.Path());
  if (!imported.ok && imported.error.empty()) std::abort();  // every refusal says why
  if (imported.ok) {
    if (!vardex::ReadFixedTopicRecords(table.Path(), wordMap, records)) std::abort();
    std::string error;
    if (!vardex::ExportFixedTopicCsv(table.Path(), back.Path(), error)) std::abort();
    // The exported CSV imports again to the same number of rows (a text cell
    // ends at a zero byte, so only words without one come back whole).
    const vardex::TFixedTopicImport again = vardex::ImportFixedTopicCsv(back.Path(), table.Path());
    if (std::memchr(data, 0, size) == nullptr && (!again.ok || again.rows != imported.rows)) std::abort();
  }
  int skipped = 0;
  vardex::ReadFixedTopicRecords(table.Write(data, size), wordMap, records, &skipped);
  return 0;
}
