// Word-distance benchmark: a corpus of 1,000 lemmatized documents (about 250
// lemmas each, a Zipf vocabulary of 8,000 lemmas), sorted Theta listing them
// for topic 1 and sorted Phi listing the 100 most frequent lemmas. Times
// CalcAverageDist for W = 100 words over D = 1,000 documents (window 10),
// then the direct method on the same lemma sequences (for every pair,
// every sequence scanned for both words and every pair of positions
// compared) and checks that both give the same matrix.
//
//   bench_word_distances [--dir FOLDER] [--words W] [--docs D] [--window w] [--keep]
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "analysis/word_distances.h"
#include "corpus/binary_doc.h"
#include "corpus/fg_stream_data.h"
#include "corpus/word_id.h"
#include "crc32lib.h"
#include "platform/format_settings.h"
#include "platform/paths.h"

namespace fs = std::filesystem;
using namespace vardex;
using Clock = std::chrono::steady_clock;

namespace {

// Generates one random corpus in two forms, a document file and in-memory sequences of word ids,
// and computes the word-distance matrix from each. CalcAverageDist works from the corpus, Phi and
// Theta files, ScanEveryPair from the sequences. Both must see the same words in the same order,
// because main compares the matrices element by element and returns 0 only if they are equal.
double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// Writes the cells as the rows of a single text column; false means the file could not be created.
bool WriteSortedColumn(const std::string& file, const std::vector<std::string>& cells) {
  TFGStreamData d;
  if (!d.CreateNewDataFile(file, 1, static_cast<int>(cells.size()), 0)) return false;
  d.ColumnAdd(fgcText, 64, "Col_Topic1", "Topic 1");
  for (size_t r = 0; r < cells.size(); ++r) d.WriteText(0, static_cast<int>(r), cells[r]);
  return true;
}

// The direct method: for each pair, scan every sequence for both words and
// compare every pair of positions.
std::vector<float> ScanEveryPair(const std::vector<std::vector<uint32_t>>& docs, const std::vector<uint32_t>& crc,
                                 int w) {
  const int W = static_cast<int>(crc.size());
  // Row-major W x W. The diagonal stays 0, since only pairs with b above a are computed and then
  // mirrored.
  std::vector<float> M(static_cast<size_t>(W) * W, 0.0f);
  std::vector<int> pa, pb;
  for (int a = 0; a < W; ++a) {
    for (int b = a + 1; b < W; ++b) {
      float total = 0;
      int counting = 0;
      for (const auto& seq : docs) {
        pa.clear();
        pb.clear();
        for (int i = 0; i < static_cast<int>(seq.size()); ++i) {
          if (seq[static_cast<size_t>(i)] == crc[static_cast<size_t>(a)]) pa.push_back(i);
          if (seq[static_cast<size_t>(i)] == crc[static_cast<size_t>(b)]) pb.push_back(i);
        }
        long long sum = 0, count = 0;
        // With positions 3 and 20 for one word, 5 and 12 for the other and w = 10, the distances
        // 2, 9 and 8 count and 15 does not: sum 19, count 3.
        for (int x : pa)
          for (int y : pb)
            if (std::abs(x - y) <= w) sum += std::abs(x - y), ++count;
        // Each document adds its own average, so one with many close pairs weighs no more than one
        // with a single pair. Documents without a pair inside the window are left out.
        if (count) total += static_cast<float>(static_cast<double>(sum) / count), ++counting;
      }
      // Document averages of 2 and 4 give 3. The value 1000 marks a pair that never occurs within
      // the window in any document.
      M[static_cast<size_t>(a) * W + b] = M[static_cast<size_t>(b) * W + a] =
          counting ? static_cast<float>(static_cast<double>(total) / counting) : 1000.0f;
    }
  }
  return M;
}

}  // namespace

int main(int argc, char** argv) {
  crc32Initialize();
  SetSystemFormatSettings(FormatSettingsForLocale("en_US"));
  std::string dirArg;
  int W = 100, D = 1000, window = 10, vocab = 8000, length = 250;
  bool keep = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Moves i on to the value, so that the loop does not take it for an option.
    auto next = [&] { return i + 1 < argc ? std::string(argv[++i]) : std::string(); };
    if (a == "--dir")
      dirArg = next();
    else if (a == "--words")
      W = std::stoi(next());
    else if (a == "--docs")
      D = std::stoi(next());
    else if (a == "--window")
      window = std::stoi(next());
    else if (a == "--keep")
      keep = true;
  }
  const fs::path dir =
      dirArg.empty() ? TempDir() / ("vardex-bench-dist-" + std::to_string(::getpid())) : fs::path(dirArg);
  fs::create_directories(dir);
  const std::string corpus = (dir / "c.vdlda").string();

  std::mt19937 rng(5);
  std::vector<double> zipf(static_cast<size_t>(vocab));
  // The weight falls with the rank: lemma0 is drawn twice as often as lemma1 and three times as
  // often as lemma2, on average.
  for (int r = 0; r < vocab; ++r) zipf[static_cast<size_t>(r)] = 1.0 / (r + 1.0);
  std::discrete_distribution<int> lemma(zipf.begin(), zipf.end());
  // Lengths run from 125 to 375 lemmas, which averages 250.
  std::uniform_int_distribution<int> len(length / 2, length * 3 / 2);
  std::vector<std::vector<uint32_t>> seqs;
  {
    // The inner block destroys the writer before CalcAverageDist opens the same file.
    TBinaryDoc out(corpus, true);
    for (int d = 0; d < D; ++d) {
      std::string text;
      std::vector<uint32_t> seq;
      const int n = len(rng);
      for (int i = 0; i < n; ++i) {
        const std::string l = "lemma" + std::to_string(lemma(rng));
        // The text and the sequence grow together, so a lemma's index in seq is its place in the
        // document.
        text += "w{" + l + "} ";
        seq.push_back(WordId(l));
      }
      out.AddDocuments(d, "text", text, nullptr, 0);
      seqs.push_back(std::move(seq));
    }
  }
  std::vector<std::string> theta, phi;
  std::vector<uint32_t> crc;
  // Lists documents 1 to D, one more than the d passed to AddDocuments, all with the same weight.
  for (int d = 1; d <= D; ++d) theta.push_back(std::to_string(d) + ":0.5");
  for (int r = 0; r < W; ++r) {
    // The weights fall with the rank, so the rows are already in sorted order: lemma0:0.100000,
    // then lemma1:0.050000.
    phi.push_back("lemma" + std::to_string(r) + ":" + std::to_string(zipf[static_cast<size_t>(r)] / 10));
    // The ids follow the order of the Phi rows, so that row and column numbers mean the same words
    // in both matrices.
    crc.push_back(WordId("lemma" + std::to_string(r)));
  }
  WriteSortedColumn((dir / "phi.bin").string(), phi);
  WriteSortedColumn((dir / "theta.bin").string(), theta);

  AvgDistParams p;
  p.words = W;
  p.docs = D;
  p.window = window;
  // The clock starts after the input files are written, so generating the corpus is not timed.
  const auto t0 = Clock::now();
  const AvgDistResult r =
      CalcAverageDist(corpus, (dir / "phi.bin").string(), (dir / "theta.bin").string(), p, dir.string());
  const auto t1 = Clock::now();
  if (!r.ok) {
    std::cerr << r.error << "\n";
    return 1;
  }
  long long lemmas = 0;
  for (const auto& s : seqs) lemmas += static_cast<long long>(s.size());
  std::printf("W = %d words over D = %d documents (%lld lemmas), window %d\n", W, D, lemmas, window);
  std::printf("CalcAverageDist (read the corpus, positions per word, matrix, both files): %.3f s\n", Seconds(t0, t1));
  const auto t2 = Clock::now();
  const std::vector<float> M = ScanEveryPair(seqs, crc, window);
  const auto t3 = Clock::now();
  std::printf("Scanning every sequence for every pair (in memory, no files): %.3f s\n", Seconds(t2, t3));
  // The floats are compared exactly, without a tolerance, so even a different rounding order in
  // either method would print NO.
  std::printf("Ratio: %.1fx; same matrix: %s\n", Seconds(t2, t3) / Seconds(t0, t1), M == r.matrix ? "yes" : "NO");
  // Without --keep the whole folder is deleted, also one given with --dir.
  if (!keep) fs::remove_all(dir);
  return M == r.matrix ? 0 : 1;
}
