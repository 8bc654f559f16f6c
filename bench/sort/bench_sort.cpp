// Sorting benchmark. Writes a Phi of 200,000 words x 500 topics and a Theta
// of 1,000,000 documents x 100 topics in the run controller's layouts, with
// values like a Gibbs LDA run's (smoothed counts: many equal values), sorts
// both with the sorter program fastcpusort (as the result windows start it),
// then runs numpy.argsort over the same matrices with Debian's
// /usr/bin/python3 in the same run. Then exports the sorted Theta in layout 3
// (every row) and layout 1 (the first rows, with a corpus of 1,000,000
// documents) and writes the same number of bytes plainly, for the disk speed.
// Prints seconds, bytes per second and the ratios.
//
//   bench_sort [--dir FOLDER] [--phi-words N] [--phi-topics K] [--theta-docs M]
//              [--theta-topics K] [--mode1-rows N] [--python PATH] [--keep]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "corpus/binary_doc.h"
#include "corpus/fg_stream_data.h"
#include "corpus/meta_block.h"
#include "crc32lib.h"
#include "platform/paths.h"
#include "platform/progress.h"
#include "results/result_export.h"
#include "results/result_grid.h"
#include "results/result_sort.h"
#include "results/result_sorter.h"

namespace fs = std::filesystem;
using namespace vardex;
using Clock = std::chrono::steady_clock;

namespace {

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// CPU time (user + system) of this process or of its ended children.
double CpuSeconds(int who) {
  // Zeroed first, so that a failed call counts as no time.
  rusage ru{};
  ::getrusage(who, &ru);
  // The two microsecond parts may add up to more than a second, which the division handles:
  // 700,000 + 600,000 gives 1.3 s.
  return static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
         static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

// Decimal megabytes of 1,000,000 bytes, as in the rates below.
std::string Mb(double bytes) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.1f MB", bytes / 1e6);
  return buf;
}
std::string MbPerS(double bytes, double s) {
  char buf[64];
  // The lower bound on the time prevents a division by zero when a step is too short for the
  // clock.
  std::snprintf(buf, sizeof buf, "%.0f MB/s", bytes / 1e6 / std::max(s, 1e-9));
  return buf;
}

// A word of 3..12 Windows-1251 letters.
std::string Word(std::mt19937_64& rng) {
  std::string w;
  const int len = 3 + static_cast<int>(rng() % 10);
  // 0xE0 to 0xFF are the 32 lower-case letters from а to я in that code page; ё lies outside the
  // range.
  for (int i = 0; i < len; ++i) w += static_cast<char>(0xE0 + rng() % 32);
  return w;
}

// Column k of a matrix of smoothed counts: (n + prior) / (total + rows * prior),
// n mostly 0 and otherwise small, as a sampler leaves them.
std::vector<float> SmoothedColumn(int rows, double fill, double prior, std::mt19937_64& rng) {
  std::vector<double> n(static_cast<size_t>(rows), 0.0);
  std::geometric_distribution<int> count(0.3);
  std::uniform_real_distribution<double> u(0, 1);
  double total = 0;
  for (auto& v : n) {
    // The geometric distribution starts at 0, so the 1 makes each filled cell a real count; with
    // 0.3 the mean of a filled cell is about 3.3.
    if (u(rng) < fill) v = 1 + count(rng);
    total += v;
  }
  std::vector<float> out(static_cast<size_t>(rows));
  // Adding the prior once per row makes the column sum to 1. Counts 0, 3, 0, 1 with prior 0.1 give
  // a denominator of 4.4 and values 0.0227, 0.7045, 0.0227, 0.25. A column without counts still
  // has a positive denominator.
  const double denom = total + rows * prior;
  for (size_t i = 0; i < n.size(); ++i) out[i] = static_cast<float>((n[i] + prior) / denom);
  return out;
}

// Phi has no header row and one text column before the topics, hence first column 1 and first row
// 0 in main's table of sorts.
bool WritePhi(const std::string& file, int words, int topics, std::mt19937_64& rng) {
  TFGStreamData d;
  if (!d.CreateNewDataFile(file, topics + 1, words, 0)) return false;
  d.ColumnAdd(fgcText, 64, "Col_Word", "Word");
  for (int t = 1; t <= topics; ++t)
    d.ColumnAdd(fgcFloat, 4, "Col_Topic" + std::to_string(t), "Topic " + std::to_string(t));
  std::vector<char> cells(static_cast<size_t>(words) * 64, 0);
  for (int w = 0; w < words; ++w) {
    // The row number makes each word unique even when the random letters repeat. The buffer is
    // zero-filled, so shorter words are padded with zeros.
    const std::string s = Word(rng) + std::to_string(w);
    std::memcpy(cells.data() + static_cast<size_t>(w) * 64, s.data(), std::min<size_t>(s.size(), 64));
  }
  if (!d.WriteColumnText(0, 0, cells.data(), static_cast<size_t>(words))) return false;
  for (int t = 0; t < topics; ++t) {
    // With 200,000 words about 4,000 cells per topic hold a count and the other 196,000 share the
    // smallest value, so the sort meets very long runs of ties.
    const auto col = SmoothedColumn(words, 0.02, 0.01, rng);
    if (!d.WriteColumnFloat(t + 1, 0, col.data(), col.size())) return false;
  }
  return true;
}

// Theta in the run controller's layout; the text columns other than "ID"
// stay zero (the sorter does not read them).
bool WriteTheta(const std::string& file, int docs, int topics, std::mt19937_64& rng) {
  TFGStreamData d;
  // The 23 extra columns are the ID, the text, the nick and 20 fields; the extra row is the
  // header, row 0. Main's first column 23 and first row 1 for Theta must change together with this
  // layout.
  if (!d.CreateNewDataFile(file, topics + 23, docs + 1, 0)) return false;
  d.ColumnAdd(fgcText, 16, "Col_DocID", "ID");
  d.ColumnAdd(fgcText, 64, "Col_OrigText", "Orig Text");
  d.ColumnAdd(fgcText, 64, "Col_Nick", "Nick");
  for (int f = 1; f <= 20; ++f) d.ColumnAdd(fgcText, 64, "Col_Field" + std::to_string(f), "Field " + std::to_string(f));
  for (int t = 1; t <= topics; ++t)
    d.ColumnAdd(fgcFloat, 4, "Col_Topic" + std::to_string(t), "Topic " + std::to_string(t));
  // The ID cell of row 0 stays blank, so document i is in row i.
  std::vector<char> ids(static_cast<size_t>(docs + 1) * 16, 0);
  for (int i = 1; i <= docs; ++i) {
    const std::string s = std::to_string(i);
    std::memcpy(ids.data() + static_cast<size_t>(i) * 16, s.data(), s.size());
  }
  if (!d.WriteColumnText(0, 0, ids.data(), static_cast<size_t>(docs + 1))) return false;
  for (int t = 0; t < topics; ++t) {
    // The column is one longer than the number of documents: row 0 gets a value too, which
    // InMemorySort leaves out through firstRow.
    auto col = SmoothedColumn(docs + 1, 0.08, 0.1, rng);
    if (!d.WriteColumnFloat(t + 23, 0, col.data(), col.size())) return false;
  }
  return true;
}

bool WriteCorpus(const std::string& file, int docs, std::mt19937_64& rng) {
  TBinaryDoc w(file, true);
  std::array<std::string, kMetaFieldCount> meta{};
  for (int i = 0; i < docs; ++i) {
    std::string orig;
    const int words = 10 + static_cast<int>(rng() % 30);
    for (int k = 0; k < words; ++k) orig += Word(rng) + " ";
    meta[0] = "nick" + std::to_string(i % 977);
    // The month stays within 1..9 because the leading zero is fixed text: i = 8 gives "01.09.2020"
    // and i = 9 starts again at "01.01.2020".
    meta[1] = "01.0" + std::to_string(1 + i % 9) + ".2020";
    const std::string block = BuildMetaBlock(meta);
    // The lemmatized text is left empty; only the original text and the metadata are filled.
    if (!w.AddDocuments(i, orig, {}, block.data(), static_cast<int>(block.size()))) return false;
  }
  // Close's result is passed on, so a failure at closing also counts as a failed write.
  return w.Close();
}

// Unlike the script path, args goes into the shell command as it is, because it holds several
// arguments; the caller quotes the file name in it. If the shell can't be started or the script
// prints no pairs, the map is empty and the caller reports numpy as not run.
std::map<std::string, std::string> RunPython(const std::string& python, const std::string& args) {
  std::map<std::string, std::string> kv;
  const std::string cmd = "'" + python + "' '" + VARDEX_BENCH_NUMPY_SCRIPT + "' " + args;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return kv;
  char line[512];
  while (std::fgets(line, sizeof line, p)) {
    std::string s(line);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    const size_t eq = s.find('=');
    if (eq != std::string::npos) kv[s.substr(0, eq)] = s.substr(eq + 1);
  }
  ::pclose(p);
  return kv;
}

// Plain buffered writes of `bytes` bytes in 64 KiB pieces (the exports'
// writer buffers the same way): the disk speed the exports compare with.
double PlainWrite(const std::string& file, long long bytes) {
  std::vector<char> buf(1 << 16, 'x');
  const auto t0 = Clock::now();
  FILE* f = std::fopen(file.c_str(), "wb");
  if (!f) return -1;
  // The last piece is cut to what is left, and left may end below zero: 100,000 bytes are written
  // as 65,536 and 34,464, leaving -31,072.
  for (long long left = bytes; left > 0; left -= static_cast<long long>(buf.size()))
    std::fwrite(buf.data(), 1, static_cast<size_t>(std::min<long long>(left, static_cast<long long>(buf.size()))), f);
  // Closing flushes what stdio still buffers, so it belongs to the measured time; the removal
  // comes after the clock is read.
  std::fclose(f);
  const double s = Seconds(t0, Clock::now());
  fs::remove(file);
  return s;
}

// The sorter's own sort (stable radix sort by decreasing value) over every
// topic column held in memory, one thread per processor: the same work as
// numpy.argsort, without the file reading and writing.
double InMemorySort(const std::string& file, int firstCol, int firstRow) {
  TFGStreamData d;
  if (!d.OpenDataFile(file, true)) return -1;
  const int cols = d.ColCount() - firstCol;
  const int rows = d.RowCount() - firstRow;
  // All columns are loaded before the clock starts, so the whole matrix is in memory at once, 400
  // MB at the default sizes.
  std::vector<std::vector<float>> m(static_cast<size_t>(cols));
  for (int c = 0; c < cols; ++c) {
    std::vector<float> all(static_cast<size_t>(d.RowCount()));
    // A column is read with all its rows, then the rows before firstRow are dropped, so that a
    // header row's value is not sorted.
    d.GetColumnAsFloat(firstCol + c, all);
    m[static_cast<size_t>(c)].assign(all.begin() + firstRow, all.end());
  }
  // hardware_concurrency may return 0 when the number is unknown; at least one thread must run or
  // no column would be sorted.
  const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  // Hands out the columns: fetch_add gives each number to one thread, so no column is sorted twice
  // and faster threads take more. Each thread stops at its first number past the end; 8 threads on
  // 100 columns leave the counter at 108.
  std::atomic<int> next{0};
  const auto t0 = Clock::now();
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) {
    pool.emplace_back([&] {
      // Each thread has its own result buffer and reuses it from column to column.
      std::vector<uint32_t> order;
      for (int c; (c = next.fetch_add(1)) < cols;)
        SortOrderDescending(m[static_cast<size_t>(c)].data(), static_cast<size_t>(rows), order);
    });
  }
  for (auto& t : pool) t.join();
  return Seconds(t0, Clock::now());
}

struct SortFigures {
  double seconds = 0, cpu = 0;
  long long inBytes = 0, outBytes = 0;
};

// Runs the sorter as a child process and waits for it. An empty string from RunSortAndWait means
// success; on failure the whole benchmark ends, since the later ratios and the export need the
// sorted file.
SortFigures RunSorter(int task, const std::string& in, const std::string& out, const fs::path& sorter) {
  SortFigures f;
  // The system's figure adds up all ended children, including an earlier numpy run, so only the
  // difference across this call belongs to the sorter.
  const double c0 = CpuSeconds(RUSAGE_CHILDREN);
  const auto t0 = Clock::now();
  const std::string failure = RunSortAndWait(task, in, out, {}, sorter);
  f.seconds = Seconds(t0, Clock::now());
  f.cpu = CpuSeconds(RUSAGE_CHILDREN) - c0;
  if (!failure.empty()) {
    std::cerr << failure << "\n";
    std::exit(1);
  }
  f.outBytes = static_cast<long long>(fs::file_size(out));
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  crc32Initialize();
  // Both default matrices have 100,000,000 values, so their times can be compared directly: Phi as
  // fewer long columns' worth of words over 500 topics, Theta as 100 columns of a million rows.
  int phiWords = 200000, phiTopics = 500, thetaDocs = 1000000, thetaTopics = 100, mode1Rows = 5000;
  std::string dirArg, python = "/usr/bin/python3";
  bool keep = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto next = [&] { return i + 1 < argc ? std::string(argv[++i]) : std::string(); };
    if (a == "--dir")
      dirArg = next();
    else if (a == "--phi-words")
      phiWords = std::stoi(next());
    else if (a == "--phi-topics")
      phiTopics = std::stoi(next());
    else if (a == "--theta-docs")
      thetaDocs = std::stoi(next());
    else if (a == "--theta-topics")
      thetaTopics = std::stoi(next());
    else if (a == "--mode1-rows")
      mode1Rows = std::stoi(next());
    else if (a == "--python")
      python = next();
    else if (a == "--keep")
      keep = true;
    else {
      // An unknown option ends the program before any folder or file is made.
      std::cerr << "usage: bench_sort [--dir FOLDER] [--phi-words N] [--phi-topics K] [--theta-docs M] "
                   "[--theta-topics K] [--mode1-rows N] [--python PATH] [--keep]\n";
      return 2;
    }
  }
  // The process number in the default name keeps runs at the same time apart.
  const fs::path dir =
      dirArg.empty() ? TempDir() / ("vardex-bench-sort-" + std::to_string(::getpid())) : fs::path(dirArg);
  fs::create_directories(dir);
  // The sorter program is expected in the same folder as this benchmark.
  const fs::path sorter = ExecutableDir() / "fastcpusort";
  const std::string phi = (dir / "c_phi.bin").string(), theta = (dir / "c_theta.bin").string();
  const std::string phiSorted = (dir / "vd_phi_sort_3.bin").string(),
                    thetaSorted = (dir / "vd_theta_sort_4.bin").string();
  const std::string corpus = (dir / "c.vdlda").string();

  // The three writers draw from this one generator in turn, so a different Phi size also changes
  // the contents of Theta and the corpus.
  std::mt19937_64 rng(42);
  std::cout << "Threads: " << std::thread::hardware_concurrency()
            << " (the sorter uses one per processor; numpy one)\n";
  std::cout << "Writing Phi " << phiWords << " x " << phiTopics << ", Theta " << thetaDocs << " x " << thetaTopics
            << " and a corpus of " << thetaDocs << " documents in " << dir << "\n";
  if (!WritePhi(phi, phiWords, phiTopics, rng) || !WriteTheta(theta, thetaDocs, thetaTopics, rng) ||
      !WriteCorpus(corpus, thetaDocs, rng)) {
    std::cerr << "cannot write the input files\n";
    return 1;
  }

  // What differs between the two sorts: the sorter's task number, the files, and the column and
  // row where the probabilities start. Both InMemorySort and the numpy script get that start, so
  // they work on the same cells.
  struct Row {
    const char* name;
    int task;
    std::string in, out;
    int firstCol, firstRow;
    long long values;
  } rows[] = {
      {"Phi", 0, phi, phiSorted, 1, 0, static_cast<long long>(phiWords) * phiTopics},
      {"Theta", 1, theta, thetaSorted, 23, 1, static_cast<long long>(thetaDocs) * thetaTopics},
  };
  for (const Row& r : rows) {
    SortFigures f = RunSorter(r.task, r.in, r.out, sorter);
    const double inMemory = InMemorySort(r.in, r.firstCol, r.firstRow);
    // Four bytes per float, without the text columns; each rate "of values" is based on this size
    // and not on the file's.
    const double matrixBytes = static_cast<double>(r.values) * 4;
    auto np = RunPython(python, "'" + r.in + "' " + std::to_string(r.firstCol) + " " + std::to_string(r.firstRow));
    // -1 marks a figure the script did not print; the quicksort figure alone decides below whether
    // the numpy lines appear.
    const double npQuick = np.count("argsort_seconds") ? std::stod(np["argsort_seconds"]) : -1;
    const double npStable = np.count("argsort_stable_seconds") ? std::stod(np["argsort_stable_seconds"]) : -1;
    std::printf("\n%s (%lld values, %s of probabilities):\n", r.name, r.values, Mb(matrixBytes).c_str());
    std::printf("  fastcpusort, read + sort + write:  %7.2f s  %s of values, %s written (%s), %.2f s of CPU\n",
                f.seconds, MbPerS(matrixBytes, f.seconds).c_str(), Mb(static_cast<double>(f.outBytes)).c_str(),
                MbPerS(static_cast<double>(f.outBytes), f.seconds).c_str(), f.cpu);
    // Written beside the sorted file, so both go to the same folder, and with the size RunSorter
    // measured. A ratio of 1 means the sorter takes no longer than writing its output alone would.
    const double plain = PlainWrite(r.out + ".plain", f.outBytes);
    std::printf("  plain writes of as many bytes:        %7.2f s  (%s)   fastcpusort / plain writes %.2f\n", plain,
                MbPerS(static_cast<double>(f.outBytes), plain).c_str(), f.seconds / plain);
    std::printf("  the sorter's sort alone, in memory:   %7.2f s  %s\n", inMemory,
                MbPerS(matrixBytes, inMemory).c_str());
    // In these ratios numpy's time is on top, so 2.00 means the sorter needs half as long. The
    // second ratio sets numpy's sort alone against the sorter's reading, sorting and writing.
    if (npQuick > 0) {
      std::printf(
          "  numpy.argsort (quicksort), in memory: %7.2f s  %s   numpy / sorter in memory %.2f, numpy / fastcpusort "
          "%.2f\n",
          npQuick, MbPerS(matrixBytes, npQuick).c_str(), npQuick / inMemory, npQuick / f.seconds);
      std::printf(
          "  numpy.argsort (stable), in memory:    %7.2f s  %s   numpy / sorter in memory %.2f, numpy / fastcpusort "
          "%.2f\n",
          npStable, MbPerS(matrixBytes, npStable).c_str(), npStable / inMemory, npStable / f.seconds);
      std::printf("  numpy read of the matrix:             %7.2f s\n", std::stod(np["read_seconds"]));
    } else {
      std::printf("  numpy.argsort: not run (%s with numpy is needed: scripts/install-deps.sh --bench)\n",
                  python.c_str());
    }
  }

  // Exports of the sorted Theta.
  TResultTable table;
  if (!table.Open(thetaSorted)) return 1;
  table.SetHeaderTexts(SortedHeaderTexts(table.ColCount()));
  // Layout 3 takes every row and no corpus. Layout 1 gets the corpus and at most mode1Rows rows,
  // fewer if the table is shorter.
  struct Export {
    int mode;
    int rowCount;
    std::string corpus;
  } exports[] = {{3, table.VisibleRowCount(), {}}, {1, std::min(mode1Rows, table.VisibleRowCount()), corpus}};
  std::printf("\nExports of the sorted Theta (%d rows x %d topics):\n", table.VisibleRowCount(), table.ColCount());
  for (const Export& e : exports) {
    const std::string out = (dir / ("export_" + std::to_string(e.mode) + ".csv")).string();
    NullProgress progress;
    // The export runs inside this process, so its CPU time is read from the process itself and not
    // from its children as for the sorter.
    const double c0 = CpuSeconds(RUSAGE_SELF);
    const auto t0 = Clock::now();
    ExportResult r = ExportToExcel72(table, out, e.corpus, e.rowCount, ExportLayoutOf(e.mode), 0, &progress);
    const double s = Seconds(t0, Clock::now());
    const double cpu = CpuSeconds(RUSAGE_SELF) - c0;
    if (!r.ok) {
      std::cerr << "export failed: " << r.error << "\n";
      return 1;
    }
    // The size has to be read before the export is removed. The plain write then uses the same
    // name and removes its file too, so the two never take up disk space together.
    const auto bytes = static_cast<long long>(fs::file_size(out));
    fs::remove(out);
    const double plain = PlainWrite(out, bytes);
    // The rate in the second brackets divides by CPU time instead of elapsed time, which shows how
    // fast the export could go if it never waited for the disk.
    std::printf(
        "  layout %d, %lld rows: %7.2f s, %s (%s), %.2f s of CPU (%s of CPU time); plain writes of as many "
        "bytes %.2f s (%s), ratio %.2f\n",
        e.mode, r.rowsWritten, s, Mb(static_cast<double>(bytes)).c_str(), MbPerS(static_cast<double>(bytes), s).c_str(),
        cpu, MbPerS(static_cast<double>(bytes), cpu).c_str(), plain, MbPerS(static_cast<double>(bytes), plain).c_str(),
        s / plain);
  }
  if (!keep) fs::remove_all(dir);
  return 0;
}
