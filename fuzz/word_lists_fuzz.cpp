// The word-list readers on arbitrary bytes: the trash list of the import
// (prep/import.h), the stop-word lists of the stop-word step and of the
// pipeline (prep/stop_words.h, pipeline/pipeline.h), the ethnonym list of an
// ARTM run (models/bigartm_controller.h), the word list beside an LDA-C file
// (models/hdp_results.h) and a topic file's labels (analysis/topic_labels.h).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "analysis/topic_labels.h"
#include "corpus/word_and_freq.h"
#include "corpus/word_id.h"
#include "models/bigartm_controller.h"
#include "models/hdp_results.h"
#include "pipeline/pipeline.h"
#include "prep/import.h"
#include "prep/stop_words.h"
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
  static vardex::fuzz::ScratchFile file(".txt");
  static const std::vector<vardex::TWordAndFreq> wordMap = {Entry("word"), Entry("русские"), Entry("alpha")};
  const std::string& path = file.Write(data, size);
  std::vector<std::string> words;
  if (!vardex::LoadTrashList(path, words)) std::abort();
  for (const auto& w : words)
    if (w.empty()) std::abort();  // empty entries are dropped
  if (!vardex::LoadWordList(path, words)) std::abort();
  // ASCII lines read back as they were saved.
  static vardex::fuzz::ScratchFile saved(".txt");
  std::vector<std::string> kept;
  for (const auto& w : words) {
    bool plain = true;
    for (unsigned char c : w) plain = plain && c >= 0x20 && c < 0x7f;
    if (plain) kept.push_back(w);
  }
  if (kept.size() <= 4096) {
    if (!vardex::SaveWordList(saved.Path(), kept)) std::abort();
    std::vector<std::string> back;
    if (!vardex::LoadWordList(saved.Path(), back) || back != kept) std::abort();
  }
  if (!vardex::LoadStopWordFile(path, words)) std::abort();
  const std::vector<int32_t> ethnonyms = vardex::ReadEthnonymIndices(path, wordMap);
  for (int32_t e : ethnonyms)
    if (e < 0 || e >= static_cast<int32_t>(wordMap.size())) std::abort();
  vardex::ReadHdpWordList(path, words);
  vardex::ReadTopicLabels(path, 5);
  vardex::ReadTopicLabels(path, 0);
  return 0;
}
