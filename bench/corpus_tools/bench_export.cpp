// Exports of a large generated corpus: documents per second and megabytes
// per second of the LDA-C and Pellux exports and of the length filter.
//   bench_corpus_export [documents=1000000] [words per document=40] [folder=/tmp]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "corpus/word_map_index.h"
#include "corpus_tools/bow_export.h"
#include "corpus_tools/corpus_filters.h"
#include "generated_corpus.h"

using namespace vardex;
namespace fs = std::filesystem;

namespace {
// Generates a corpus file in a folder of its own, then times two exports and the length filter on
// it, one after another. t0 is restarted before each step, so each rate covers that step alone.
// The folder is removed at the end.
double Seconds(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}
double Megabytes(const fs::path& p) {
  std::error_code ec;
  return static_cast<double>(fs::file_size(p, ec)) / (1 << 20);
}
}  // namespace

int main(int argc, char** argv) {
  const int docs = argc > 1 ? std::atoi(argv[1]) : 1000000;
  const int words = argc > 2 ? std::atoi(argv[2]) : 40;
  const fs::path dir = fs::path(argc > 3 ? argv[3] : "/tmp") / "vardex-bench-export";
  fs::create_directories(dir);
  const std::string corpus = (dir / "big.vdlda").string();

  auto t0 = std::chrono::steady_clock::now();
  // The corpus has its own timing, and its cost stays out of the export rates.
  bench::GenerateCorpus(corpus, docs, words, false);
  const std::vector<TWordAndFreq> wordMap = bench::GeneratedWordMap();
  std::printf("generated %d documents x %d words (%.0f MB) in %.1f s\n", docs, words, Megabytes(corpus), Seconds(t0));

  NullProgress progress;
  // Each tuple gives the printed name, the format and the output file, so both formats go through
  // the same timed code.
  for (auto [name, format, file] : {std::tuple{"LDA-C", BowExportFormat::LdaC, "big.ldac"},
                                    std::tuple{"Pellux", BowExportFormat::Pellux, "big.txt"}}) {
    t0 = std::chrono::steady_clock::now();
    auto r = ExportBagOfWords(corpus, wordMap, (dir / file).string(), format, 0, progress);
    double s = Seconds(t0);
    // The reading rate divides the size of the corpus file by the export time; for the output only
    // the size is shown.
    std::printf("%-7s export: %s, %.2f s, %.0f documents/s, read %.0f MB/s, wrote %.0f MB\n", name,
                r.ok ? "ok" : r.error.c_str(), s, docs / s, Megabytes(corpus) / s, Megabytes(dir / file));
  }
  t0 = std::chrono::steady_clock::now();
  // The limit is half the requested words per document, so 40 gives 20.
  auto f = ExcludeShortDocuments(corpus, wordMap, words / 2, progress);
  double s = Seconds(t0);
  std::printf("length filter: %s, kept %d, %.2f s, %.0f documents/s\n", f.ok ? "ok" : f.error.c_str(), f.keptDocuments,
              s, docs / s);
  // Only the subfolder made above is deleted; the folder given as argument stays.
  fs::remove_all(dir);
  return 0;
}
