// bench_import [documents=3000] [words per document=200]
// Imports a generated folder of UTF-8 documents (with markup and a
// metadata.csv) through the step 1 worker with the trivial analyser, for 1, 2
// and 4 analyser slots, and the same number of empty documents right after
// (the analyser then only starts, reads the end marker and exits): documents
// per second, and the share of the import's time that process start-up and
// the per-document frame take (empty run / full run). Also prints the cost of
// one bare analyser process measured on its own.
#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "corpus/binary_doc.h"
#include "platform/paths.h"
#include "prep/import.h"

using namespace vardex;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

void Generate(const fs::path& dir, int docs, int words) {
  fs::create_directories(dir);
  static const char* kWords[] = {"мама",  "мыла",  "раму",  "текст", "новость", "город",  "Москва", "data",
                                 "model", "topic", "слово", "день",  "время",   "people", "работа", "вопрос"};
  std::mt19937 rng(42);
  std::ofstream meta(dir / "metadata.csv", std::ios::binary);
  for (int d = 0; d < docs; ++d) {
    std::string text = "<html><body><p>";
    for (int w = 0; w < words; ++w) {
      text += kWords[rng() % 16];
      text += (w % 15 == 14) ? ".</p>\r\n<p>" : " ";
    }
    text += "</p></body></html>\r\n";
    std::ofstream(dir / (std::to_string(d) + ".txt"), std::ios::binary) << text;
    meta << d << ",author" << d % 97 << ",2015-03-" << (d % 28 + 1) << ",Москва\n";
  }
}

double ImportSeconds(const fs::path& src, const fs::path& out, int* written) {
  TCallQueue queue;
  TImportCorpusWriter writer(out.string());
  bool done = false;
  auto worker = TImportWorker::Create(src.string() + "/", "-c -wl -e  utf-8", "", kCodePageUtf, kStemRussian);
  worker->Synchronize = queue.AsSyncCall();
  worker->OnMystemAnsiReady = [&](void*, int docid, TBorrowedMemoryStream& o, TBorrowedMemoryStream& l,
                                  const TDocMetaData* md) { writer.OnMystemAnsiReady(docid, o.View(), l.View(), md); };
  worker->OnProgress = [&](void*, int, bool d) {
    if (d) {
      done = true;
      writer.Finish();
    }
  };
  auto t0 = Clock::now();
  worker->Start();
  queue.RunUntil([&] { return done; });
  double s = std::chrono::duration<double>(Clock::now() - t0).count();
  worker->WaitFinished(std::chrono::minutes(5));
  *written = writer.Written();
  return s;
}

// Mean cost of one analyser process with no work: start, feed the end
// marker, read to the end of its output, reap it.
double StartupSeconds(int runs) {
  auto t0 = Clock::now();
  for (int i = 0; i < runs; ++i) {
    TChildProcess p;
    if (!StartAnalyser(p, kStemRussian, "-c -wl", nullptr)) return -1;
    std::string out;
    p.Communicate("\x1A", out, Clock::now() + std::chrono::seconds(10));
    p.Wait();
  }
  return std::chrono::duration<double>(Clock::now() - t0).count() / runs;
}

}  // namespace

int main(int argc, char** argv) {
  const int docs = argc > 1 ? std::atoi(argv[1]) : 3000;
  const int words = argc > 2 ? std::atoi(argv[2]) : 200;
  fs::path work = TempDir() / ("vardex-bench-import-" + std::to_string(::getpid()));
  fs::path bin = work / "bin";
  fs::create_directories(bin);
  fs::create_symlink(ExecutableDir() / "trivial_analyser", bin / "mystem");
  SetAnalyserDir(bin);
  Generate(work / "docs", docs, words);
  std::uintmax_t bytes = 0;
  for (auto& e : fs::directory_iterator(work / "docs")) bytes += e.file_size();
  std::printf("documents: %d, %d words each, %.1f MiB of source\n", docs, words, bytes / 1048576.0);

  const double startup = StartupSeconds(300);
  std::printf("analyser process start-up (start, end marker, output end, exit): %.3f ms\n", startup * 1000);
  fs::create_directories(work / "empty");
  for (int d = 0; d < docs; ++d) std::ofstream(work / "empty" / (std::to_string(d) + ".txt"), std::ios::binary);
  for (int slots : {1, 2, 4}) {
    SetAnalyserSlotLimit(slots);
    int written = 0, writtenEmpty = 0;
    double s = ImportSeconds(work / "docs", work / ("out" + std::to_string(slots) + ".vdlda"), &written);
    double e = ImportSeconds(work / "empty", work / ("empty" + std::to_string(slots) + ".vdlda"), &writtenEmpty);
    std::printf(
        "slots %d: %d documents in %.2f s = %.0f documents/s (%.2f MiB/s); empty documents %.2f s "
        "= %.0f documents/s; start-up share %.0f%%\n",
        slots, written, s, docs / s, bytes / 1048576.0 / s, e, docs / e, 100.0 * e / s);
  }
  std::error_code ec;
  fs::remove_all(work, ec);
  return 0;
}
