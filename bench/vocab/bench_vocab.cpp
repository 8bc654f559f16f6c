// Vocabulary step benchmark. Generates a corpus of lemmatized documents with
// a Zipf vocabulary (or takes a lemmatized corpus given by --corpus, one
// without a bag-of-words section), runs the vocabulary step (TVocabularyBuilder: lemma extraction,
// word identifiers, counting, TF-IDF, bag-of-words records and word map
// written into the corpus) with one thread and with one thread per
// processor, then, in the same run, gensim's Dictionary (and doc2bow) over
// the same lemma lists with Debian's /usr/bin/python3 (with --tfidf also its
// TfidfModel over those bags). Prints tokens per second and the ratios.
//
//   bench_vocab [--tokens N] [--vocab V] [--corpus IN.vdlda] [--threads 1,N] [--tfidf]
//               [--dir FOLDER] [--python PATH] [--keep]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "corpus/binary_doc.h"
#include "crc32lib.h"
#include "platform/codepage.h"
#include "platform/paths.h"
#include "prep/vocabulary.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// CPU time (user + system) of this process, all threads.
double CpuSeconds() {
  // RUSAGE_SELF adds up every thread of this process, so the difference of two calls can exceed
  // the wall time between them. The Python child is not included; its CPU times come from its own
  // output.
  rusage ru{};
  ::getrusage(RUSAGE_SELF, &ru);
  // Whole seconds and microseconds are summed apart. With 1 s 700000 us user and 0 s 500000 us
  // system the result is 1 + 1200000 / 1e6 = 2.2.
  return static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
         static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

// Lower-case Russian lemmas in Windows-1251 (0xE0..0xFF), 2..12 letters,
// shorter for frequent ranks as in real text.
std::vector<std::string> MakeVocabulary(int vocab, std::mt19937_64& rng) {
  std::vector<std::string> words;
  words.reserve(static_cast<size_t>(vocab));
  std::unordered_set<std::string> seen;
  for (int r = 0; r < vocab; ++r) {
    // The base length grows with the logarithm of the rank. Rank 0 gives log10(10) * 1.6 = 1.6,
    // cut to 1, so base 3 and lengths 3 to 7; rank 149999 gives 8.28, so base 10, where the cap of
    // 12 takes effect.
    const int base = 2 + static_cast<int>(std::log10(static_cast<double>(r) + 10.0) * 1.6);
    // A word already drawn is thrown away and both length and letters are drawn again. The words
    // are therefore distinct, and the index of a word is its frequency rank.
    for (;;) {
      const int len = std::min(12, base + static_cast<int>(rng() % 5));
      std::string w;
      // None of these byte values is a blank, a brace or a line end, so a word can go unescaped
      // into the document text and into the blank-separated lemma file.
      for (int i = 0; i < len; ++i) w += static_cast<char>(0xE0 + rng() % 32);
      if (seen.insert(w).second) {
        words.push_back(w);
        break;
      }
    }
  }
  return words;
}

struct Options {
  long long tokens = 20'000'000;
  int vocab = 150'000;
  std::string dir;
  std::string python = "/usr/bin/python3";
  std::string corpus;        // a lemmatized corpus instead of the generated one
  std::vector<int> threads;  // thread counts of the step (default 1 and one per processor)
  bool tfidf = false;        // gensim's TfidfModel over the bags as well
  bool keep = false;
};

// Runs the Python script and collects its "key=value" output lines. The map stays empty when the
// pipe cannot be opened, and holds "error" when the script ends with a nonzero status, so the
// caller has to test for both.
std::map<std::string, std::string> RunGensim(const Options& o, const std::string& lemmaFile) {
  std::map<std::string, std::string> out;
  // The script path macro must expand to a string literal, because it is joined with its
  // neighbours at compile time. The single quotes keep a path with blanks together as one shell
  // argument.
  std::string cmd =
      "'" + o.python + "' '" VARDEX_BENCH_GENSIM_SCRIPT "' '" + lemmaFile + "'" + (o.tfidf ? " --tfidf" : "");
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return out;
  char line[512];
  while (std::fgets(line, sizeof line, p)) {
    std::string s(line);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    // Lines without '=' are ignored. The cut is at the first '=', so a value may contain further
    // ones, and a repeated key keeps its last value.
    auto eq = s.find('=');
    if (eq != std::string::npos) out[s.substr(0, eq)] = s.substr(eq + 1);
  }
  // pclose waits for the child and returns its status. The error is recorded even when figures
  // were read before, so main does not report numbers from a run that broke off.
  int rc = ::pclose(p);
  if (rc != 0) out["error"] = "python exited with status " + std::to_string(rc);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Taking a value advances i, so the loop does not read it as an option too. As the last
    // argument, an option gets an empty string, which atoi and atoll turn into 0.
    auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (a == "--tokens")
      o.tokens = std::atoll(next().c_str());
    else if (a == "--vocab")
      o.vocab = std::atoi(next().c_str());
    else if (a == "--dir")
      o.dir = next();
    else if (a == "--python")
      o.python = next();
    else if (a == "--corpus")
      o.corpus = next();
    else if (a == "--threads") {
      const std::string list = next();
      // For "1,8" the first pass cuts "1" and moves b to 2, the second cuts "8" and moves b past
      // the end. Zero, negative or non-numeric entries become 1.
      for (size_t b = 0; b < list.size();) {
        size_t e = list.find(',', b);
        if (e == std::string::npos) e = list.size();
        o.threads.push_back(std::max(1, std::atoi(list.substr(b, e - b).c_str())));
        b = e + 1;
      }
    } else if (a == "--tfidf")
      o.tfidf = true;
    else if (a == "--keep")
      o.keep = true;
    else {
      std::cerr << "usage: bench_vocab [--tokens N] [--vocab V] [--corpus IN.vdlda] [--threads 1,N] [--tfidf] "
                   "[--dir FOLDER] [--python PATH] [--keep]\n";
      return 2;
    }
  }
  crc32Initialize();
  // The process number in the default folder name keeps benchmarks running at the same time out of
  // each other's files.
  fs::path dir = o.dir.empty() ? fs::temp_directory_path() / ("vardex-bench-vocab-" + std::to_string(::getpid()))
                               : fs::path(o.dir);
  fs::create_directories(dir);
  vardex::SetWorkDirOverride(dir);
  const std::string corpus = (dir / "bench.vdlda").string();
  // Both files hold the same lemmas in the same order: the corpus is read by the vocabulary step,
  // the text file by gensim, with one document per line.
  const std::string lemmas = (dir / "lemmas.txt").string();

  long long tokens = 0;
  int docs = 0;
  if (!o.corpus.empty()) {
    // ---- a lemmatized corpus: its lemma lists as the step cuts them ----
    fs::copy_file(o.corpus, corpus, fs::copy_options::overwrite_existing);
    vardex::TBinaryDoc doc(corpus, false);
    if (doc.GetLDADocumentsBinaryCount() > 0) {
      std::cerr << o.corpus << " has a bag-of-words section already (the step would reuse it)\n";
      return 1;
    }
    FILE* lf = std::fopen(lemmas.c_str(), "wb");
    if (!lf) {
      std::cerr << "cannot write " << lemmas << "\n";
      return 1;
    }
    std::string text, line;
    const int all = doc.GetDocumentCount();
    for (int d = 0; d < all; ++d) {
      // A document that cannot be read gets no line and is not counted, so docs can end up below
      // the document count of the corpus.
      if (!doc.GetDocument(d, text)) continue;
      line.clear();
      // Lemmas are lowered byte by byte in Windows-1251 and joined by single blanks. Counting them
      // here gives one token total, by which the rates of both programs are computed. A document
      // without lemmas still writes an empty line.
      vardex::ForEachLemma(text, [&](std::string_view lemma) {
        if (!line.empty()) line += ' ';
        for (char c : lemma) line += static_cast<char>(vardex::Cp1251ToLower(static_cast<unsigned char>(c)));
        ++tokens;
      });
      line += '\n';
      std::fwrite(line.data(), 1, line.size(), lf);
      ++docs;
    }
    std::fclose(lf);
    std::printf("corpus: %s, %d documents, %lld tokens, %.0f MB\n", o.corpus.c_str(), docs, tokens,
                static_cast<double>(fs::file_size(corpus)) / 1e6);
  } else {
    // ---- generate ----
    auto g0 = Clock::now();
    // The seed is fixed, so repeated runs with the same options and the same standard library
    // measure the same corpus.
    std::mt19937_64 rng(20240601);
    std::vector<std::string> words = MakeVocabulary(o.vocab, rng);
    std::vector<double> cdf(static_cast<size_t>(o.vocab));
    double sum = 0;
    // Running sums of 1/rank, left unnormalised: three words give 1, 1.5 and 1.833. Drawing from 0
    // to the final sum makes a division by it unnecessary.
    for (int r = 0; r < o.vocab; ++r) cdf[static_cast<size_t>(r)] = (sum += 1.0 / (r + 1.0));
    std::uniform_real_distribution<double> uni(0.0, sum);
    {
      // The document object lives only in this block, so it is destroyed before the corpus size is
      // read and the file is copied for the runs.
      vardex::TBinaryDoc doc(corpus, true);
      FILE* lf = std::fopen(lemmas.c_str(), "wb");
      if (!lf) {
        std::cerr << "cannot write " << lemmas << "\n";
        return 1;
      }
      std::string text, line;
      while (tokens < o.tokens) {
        // Lengths run from 50 to 350, but the last document is cut to what remains. With 20 tokens
        // left it gets 20, so the total meets the requested number exactly.
        const int len = static_cast<int>(std::min<long long>(50 + rng() % 301, o.tokens - tokens));
        text.clear();
        line.clear();
        for (int t = 0; t < len; ++t) {
          // Finds the first running sum not below the draw. With sums 1, 1.5 and 1.833 a draw of
          // 1.2 gives index 1, so each word is hit in proportion to its 1/rank share.
          const size_t r = static_cast<size_t>(std::lower_bound(cdf.begin(), cdf.end(), uni(rng)) - cdf.begin());
          const std::string& w = words[std::min(r, words.size() - 1)];
          // Analyser output: the word form, then the lemma in braces.
          text += w;
          text += '{';
          text += w;
          text += "} ";
          if (t) line += ' ';
          line += w;
        }
        line += '\n';
        if (!doc.AddDocuments(docs, "", text, nullptr, 0)) {
          std::cerr << "cannot write " << corpus << "\n";
          return 1;
        }
        std::fwrite(line.data(), 1, line.size(), lf);
        tokens += len;
        ++docs;
      }
      std::fclose(lf);
    }
    auto g1 = Clock::now();
    std::printf("corpus: %d documents, %lld tokens, Zipf vocabulary of %d words, %.0f MB (generated in %.1f s)\n", docs,
                tokens, o.vocab, static_cast<double>(fs::file_size(corpus)) / 1e6, Seconds(g0, g1));
  }

  // ---- vardex ----
  const int hw = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  std::vector<int> threadCounts = o.threads;
  if (threadCounts.empty()) {
    threadCounts.push_back(1);
    if (hw > 1) threadCounts.push_back(hw);
  }
  double best = 0, oneThreadCpuTps = 0;
  size_t ourWords = 0;
  for (int t : threadCounts) {
    const std::string work = (dir / ("work" + std::to_string(t) + ".vdlda")).string();
    // The step writes its results into the corpus, so each thread count starts from a fresh copy;
    // otherwise a later run would find the records of an earlier one. Copying stays outside the
    // timed part.
    fs::copy_file(corpus, work, fs::copy_options::overwrite_existing);
    vardex::TVocabularyBuilder st(work, "", t);
    const double c0 = CpuSeconds();
    auto a = Clock::now();
    bool ok = st.Execute();
    auto b = Clock::now();
    const double cpu = CpuSeconds() - c0;
    if (!ok) {
      std::cerr << "vocabulary step failed: " << st.ErrorText() << "\n";
      return 1;
    }
    const double s = Seconds(a, b);
    ourWords = st.WordMap().size();
    const double tps = static_cast<double>(tokens) / s;
    best = std::max(best, tps);
    // The CPU comparisons further down use this figure, taken from the one-thread run alone, while
    // the wall-clock ratios use the best run of all thread counts.
    if (t == 1) oneThreadCpuTps = static_cast<double>(tokens) / cpu;
    std::printf(
        "vardex TStage2, %d thread(s): %.2f s wall, %.2f M tokens/s; %.2f s CPU, %.2f M tokens per CPU second; %zu "
        "words\n",
        t, s, tps / 1e6, cpu, static_cast<double>(tokens) / cpu / 1e6, ourWords);
    fs::remove(work);
  }

  // ---- gensim ----
  auto gm = RunGensim(o, lemmas);
  // A missing gensim does not fail the benchmark: the figures above are already printed and the
  // exit code stays 0.
  if (gm.count("error") || !gm.count("dictionary_seconds")) {
    std::printf("gensim: not run (%s); install python3-gensim (scripts/install-deps.sh --bench)\n",
                gm.count("error") ? gm["error"].c_str() : "no output");
  } else {
    const double dictS = std::atof(gm["dictionary_seconds"].c_str());
    const double bowS = std::atof(gm["doc2bow_seconds"].c_str());
    // Two rates, because Dictionary alone does less than the vocabulary step. With 20 million
    // tokens, 4 s for the dictionary and 6 s for doc2bow, they are 5 and 2 million tokens per
    // second.
    const double gTps = static_cast<double>(tokens) / dictS;
    const double gBowTps = static_cast<double>(tokens) / (dictS + bowS);
    std::printf("gensim Dictionary (lists already in memory): %.2f s, %.2f M tokens/s, %s words, %s tokens\n", dictS,
                gTps / 1e6, gm["words"].c_str(), gm["tokens"].c_str());
    std::printf("gensim Dictionary + doc2bow of every document: %.2f s, %.2f M tokens/s\n", dictS + bowS,
                gBowTps / 1e6);
    std::printf("ratio vardex / gensim Dictionary: %.1fx (vardex / gensim Dictionary + doc2bow: %.1fx)\n", best / gTps,
                best / gBowTps);
    if (gm.count("tfidf_seconds")) {
      const double all = dictS + bowS + std::atof(gm["tfidf_seconds"].c_str());
      const double gAllTps = static_cast<double>(tokens) / all;
      std::printf("gensim Dictionary + doc2bow + TfidfModel: %.2f s, %.2f M tokens/s; ratio vardex / gensim: %.1fx\n",
                  all, gAllTps / 1e6, best / gAllTps);
      const double allCpu = std::atof(gm["dictionary_cpu_seconds"].c_str()) +
                            std::atof(gm["doc2bow_cpu_seconds"].c_str()) + std::atof(gm["tfidf_cpu_seconds"].c_str());
      std::printf(
          "per CPU second (one thread each): gensim Dictionary + doc2bow + TfidfModel %.2f M tokens (%.2f s CPU), "
          "vardex %.2f M tokens, ratio %.1fx\n",
          static_cast<double>(tokens) / allCpu / 1e6, allCpu, oneThreadCpuTps / 1e6,
          oneThreadCpuTps / (static_cast<double>(tokens) / allCpu));
    }
    if (gm.count("dictionary_cpu_seconds")) {
      const double gCpu = std::atof(gm["dictionary_cpu_seconds"].c_str());
      const double gCpuTps = static_cast<double>(tokens) / gCpu;
      std::printf(
          "per CPU second (one thread each): gensim Dictionary %.2f M tokens, vardex %.2f M tokens, ratio %.1fx\n",
          gCpuTps / 1e6, oneThreadCpuTps / 1e6, oneThreadCpuTps / gCpuTps);
    }
    // gensim counts distinct lemmas, the word map distinct identifiers. With 150000 lemmas and
    // 149997 entries the note reports 3.
    const long long gw = std::atoll(gm["words"].c_str());
    if (gw != static_cast<long long>(ourWords))
      std::printf(
          "note: %lld distinct lemmas share a CRC-32 identifier with another one, so the word map has %zu "
          "entries against gensim's %lld\n",
          gw - static_cast<long long>(ourWords), ourWords, gw);
  }
  if (!o.keep) fs::remove_all(dir);
  return 0;
}
