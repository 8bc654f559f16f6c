// What the program reads back from an HDP run's output folder
// (models/hdp_results.h): the final snapshot (final.info, final.counts,
// final.topics), the word list beside the LDA-C file and the training log.
// The input holds the five files one after the other, separated by lines of
// "=====".
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "models/hdp_results.h"

namespace {

namespace fs = std::filesystem;

struct ScratchFolder {
  ScratchFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string name = std::string(tmp && *tmp ? tmp : "/tmp") + "/vardex-fuzz-hdp-XXXXXX";
    if (!mkdtemp(name.data())) std::abort();
    path = name;
  }
  ~ScratchFolder() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  fs::path path;
};

void Put(const fs::path& file, std::string_view bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static ScratchFolder folder;
  static const char* const kNames[] = {"final.info", "final.counts", "final.topics", "corpus.lex", "train.log"};
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string_view separator = "\n=====\n";
  size_t start = 0;
  for (const char* name : kNames) {
    const size_t at = input.find(separator, start);
    const size_t end = at == std::string_view::npos ? input.size() : at;
    Put(folder.path / name, input.substr(start, end - start));
    start = at == std::string_view::npos ? input.size() : at + separator.size();
  }
  const std::string dir = folder.path.string();
  const std::string lex = (folder.path / "corpus.lex").string();
  const vardex::HdpTopicSummary summary = vardex::LoadHdpFinalTopics(dir, lex, 10);
  if (!summary.ok && summary.error.empty()) std::abort();
  const vardex::HdpFinalModel model = vardex::LoadHdpFinalModel(dir);
  if (!model.ok && model.error.empty()) std::abort();
  if (model.ok && model.wordCounts.size() != static_cast<size_t>(model.topics) * model.vocabulary) std::abort();
  std::vector<std::string> words;
  vardex::ReadHdpWordList(lex, words);
  vardex::HdpLogLine line;
  vardex::ReadLastHdpLogLine((folder.path / "train.log").string(), line);
  return 0;
}
