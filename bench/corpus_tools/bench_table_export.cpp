// The five tabular exports of a large generated corpus (rich documents:
// texts with quotes, semicolons, TABs and line breaks, and metadata), with
// documents per second, and two references a user might reach for instead,
// run in the same process tree with Debian's /usr/bin/python3:
//  - Python's csv module streaming the originals table back in and out again
//    (the cost of any script that touches such a table);
//  - scikit-learn's CountVectorizer with the matrix's word list over the
//    lemmatized documents, written with numpy.savetxt (the word-count matrix).
//   bench_table_export [documents=1000000] [words per document=40] [folder=/tmp] [threads=8]
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "corpus_tools/table_export.h"
#include "generated_corpus.h"

using namespace vardex;
namespace fs = std::filesystem;

namespace {

double Seconds(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}
// CPU seconds of this process (user + system): on a busy machine the wall
// time also counts the time other processes held the cores.
double CpuSeconds() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}
double Megabytes(const fs::path& p) {
  std::error_code ec;
  return static_cast<double>(fs::file_size(p, ec)) / (1 << 20);
}

const char* kReference = R"PY(
import csv, sys, time
kind, src, dst = sys.argv[1], sys.argv[2], sys.argv[3]
if kind == 'csv':
    t0, c0 = time.perf_counter(), time.process_time()
    with open(src, newline='', encoding='utf-8') as f, open(dst, 'w', newline='', encoding='utf-8') as g:
        w = csv.writer(g, dialect='excel-tab')
        n = 0
        for row in csv.reader(f, dialect='excel-tab'):
            w.writerow(row)
            n += 1
    print(n - 1, time.perf_counter() - t0, time.process_time() - c0)
else:
    import numpy
    from sklearn.feature_extraction.text import CountVectorizer
    words = sys.argv[4].split(',')
    with open(src, newline='', encoding='utf-8') as f:
        docs = [row[0] for row in csv.reader(f, delimiter=';')]
    t0, c0 = time.perf_counter(), time.process_time()
    m = CountVectorizer(vocabulary=words, lowercase=False, token_pattern=r'\S+').fit_transform(docs)
    numpy.savetxt(dst, m.toarray(), fmt='%d', delimiter='\t', header='\t'.join(words), comments='')
    print(len(docs), time.perf_counter() - t0, time.process_time() - c0)
)PY";

// Runs the reference; returns its wall seconds (negative when it could not
// run) and its CPU seconds in `cpu`.
double RunReference(const fs::path& dir, const std::string& args, double& cpu) {
  const fs::path script = dir / "reference.py";
  std::ofstream(script) << kReference;
  const std::string cmd = "/usr/bin/python3 '" + script.string() + "' " + args + " 2>&1";
  std::FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return -1;
  char buf[512] = {0};
  std::string out;
  while (std::fgets(buf, sizeof buf, p)) out += buf;
  long rows = 0;
  double s = -1;
  if (::pclose(p) != 0 || std::sscanf(out.c_str(), "%ld %lf %lf", &rows, &s, &cpu) != 3) {
    std::printf("  reference failed: %s\n", out.c_str());
    return -1;
  }
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  const int docs = argc > 1 ? std::atoi(argv[1]) : 1000000;
  const int words = argc > 2 ? std::atoi(argv[2]) : 40;
  const fs::path dir = fs::path(argc > 3 ? argv[3] : "/tmp") / "vardex-bench-table-export";
  const int threads = argc > 4 ? std::atoi(argv[4]) : 8;
  fs::create_directories(dir);
  const std::string corpus = (dir / "rich.vdlda").string();

  auto t0 = std::chrono::steady_clock::now();
  bench::GenerateCorpus(corpus, docs, words, true);
  const std::vector<TWordAndFreq> wordMap = bench::GeneratedWordMap();
  std::printf("generated %d rich documents x %d words (%.0f MB) in %.1f s; %u hardware threads\n", docs, words,
              Megabytes(corpus), Seconds(t0), std::thread::hardware_concurrency());

  // The matrix columns: 20 words from frequent to rare.
  TableExportOptions options;
  options.threads = threads;
  std::string wordArg;
  for (int w : {0, 1, 2, 3, 5, 8, 13, 21, 34, 55, 89, 144, 233, 377, 610, 987, 1597, 2584, 4181, 6765}) {
    options.wordLines.push_back("w" + std::to_string(w));
    wordArg += (wordArg.empty() ? "" : ",") + options.wordLines.back();
  }

  NullProgress progress;
  double ours[5] = {0}, oursCpu[5] = {0};
  const char* files[5] = {"orig.csv", "lem.csv", "docs.tab", "matrix.tab", "matrix.csv"};
  for (int k = 0; k < 5; ++k) {
    options.kind = static_cast<TableExportKind>(k);
    t0 = std::chrono::steady_clock::now();
    const double cpu0 = CpuSeconds();
    auto r = ExportTable(corpus, wordMap, (dir / files[k]).string(), options, progress);
    ours[k] = Seconds(t0);
    const double cpu = oursCpu[k] = CpuSeconds() - cpu0;
    std::printf("%-12s %s, %.2f s, %.0f documents/s (CPU %.2f s), wrote %.0f MB (%lld lines)\n",
                std::string(TableExportKindName(options.kind)).c_str(), r.ok ? "ok" : r.error.c_str(), ours[k],
                docs / ours[k], cpu, Megabytes(dir / files[k]), r.lines);
  }

  double cpu = 0;
  const double csvRef =
      RunReference(dir, "csv '" + (dir / files[0]).string() + "' '" + (dir / "py.csv").string() + "'", cpu);
  if (csvRef > 0)
    std::printf(
        "reference: Python csv re-writing the originals table: %.2f s, %.0f documents/s (CPU %.2f s); "
        "originals export %.2fx its speed (CPU %.2fx)\n",
        csvRef, docs / csvRef, cpu, csvRef / ours[0], cpu / oursCpu[0]);
  const double mRef = RunReference(
      dir, "matrix '" + (dir / files[1]).string() + "' '" + (dir / "py_matrix.tab").string() + "' " + wordArg, cpu);
  if (mRef > 0)
    std::printf(
        "reference: CountVectorizer + numpy.savetxt matrix of the lemmatized documents: %.2f s, %.0f "
        "documents/s (CPU %.2f s); matrix-tab export %.2fx its speed (CPU %.2fx)\n",
        mRef, docs / mRef, cpu, mRef / ours[3], cpu / oursCpu[3]);
  fs::remove_all(dir);
  return 0;
}
