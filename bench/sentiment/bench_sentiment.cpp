// Sentiment benchmark. Writes a corpus of 100,000 lemmatized documents (40
// lemmas each, about one in twelve a dictionary word, some after a negation
// or an intensifier) with a date of 2023-2024 and one of 30 regions, a
// sentiment dictionary, and a sorted Theta of 50 topics (topic shares drawn
// from a sparse Dirichlet, as a Gibbs LDA run of short texts gives them).
// Then times the polarity of every document, the topic table
// (topic;polarity;low;high;coverage;documents with 1,000 bootstrap resamples
// per topic) and the topic table by month and region with the documents'
// polarity, and runs the same bootstrap and sums with numpy (Debian's
// /usr/bin/python3) over the same numbers.
//
//   bench_sentiment [--dir FOLDER] [--docs N] [--topics K] [--resamples B] [--python PATH] [--keep]
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "corpus/binary_doc.h"
#include "corpus/fg_stream_data.h"
#include "corpus/meta_block.h"
#include "corpus/word_id.h"
#include "crc32lib.h"
#include "prep/sentiment_dict.h"
#include "results/corpus_polarity.h"
#include "results/crosstab.h"
#include "results/sentiment_modifiers.h"
#include "results/topic_polarity.h"

namespace fs = std::filesystem;
using namespace vardex;
using Clock = std::chrono::steady_clock;

namespace {

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// An empty dir stands for the default folder under the system's temporary directory; the counts
// are the defaults that the options below replace.
struct Args {
  std::string dir, python = "/usr/bin/python3";
  int docs = 100000, topics = 50, resamples = 1000;
  bool keep = false;
};

// Runs the numpy script through the shell and gathers its standard output as key=value pairs. The
// exit status is not looked at: a script that fails before it prints anything gives an empty map,
// as a failed popen does, and the caller takes a missing key as "numpy did not run".
std::map<std::string, std::string> RunPython(const std::string& python, const std::string& input) {
  std::map<std::string, std::string> kv;
  const std::string cmd = "'" + python + "' '" + VARDEX_BENCH_NUMPY_SCRIPT + "' '" + input + "'";
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return kv;
  char line[512];
  while (std::fgets(line, sizeof line, p)) {
    std::string s(line);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    // The split is at the first '=', so a value may hold further ones; lines without '=' are
    // ignored.
    const size_t eq = s.find('=');
    if (eq != std::string::npos) kv[s.substr(0, eq)] = s.substr(eq + 1);
  }
  ::pclose(p);
  return kv;
}

}  // namespace

int main(int argc, char** argv) {
  crc32Initialize();
  Args a;
  for (int i = 1; i < argc; ++i) {
    const std::string k = argv[i];
    // Steps i past the value it takes, so the loop doesn't read that value as an option. For an
    // option at the end of the line it returns an empty string.
    auto next = [&] { return i + 1 < argc ? std::string(argv[++i]) : std::string(); };
    if (k == "--dir")
      a.dir = next();
    else if (k == "--docs")
      a.docs = std::stoi(next());
    else if (k == "--topics")
      a.topics = std::stoi(next());
    else if (k == "--resamples")
      a.resamples = std::stoi(next());
    else if (k == "--python")
      a.python = next();
    else if (k == "--keep")
      a.keep = true;
  }
  const fs::path dir = a.dir.empty() ? fs::temp_directory_path() / "vardex-bench-sentiment" : fs::path(a.dir);
  fs::create_directories(dir);
  const std::string corpus = (dir / "c.vdlda").string(), theta = (dir / "vd_theta_sort_4.bin").string(),
                    dictFile = (dir / "d.bin").string(), table = (dir / "crosstab.csv").string(),
                    numbers = (dir / "numbers.bin").string();
  // One generator with a fixed seed feeds the corpus and then Theta, so an added or removed draw
  // changes everything generated after it.
  std::mt19937_64 rng(36);

  // The dictionary: 600 positive and 600 negative lemmas of strengths 1..3.
  std::vector<TSentDictEntry> entries;
  // Strengths run 1, 2, 3, 1, ... within each sign: i = 1 gives pos1 with 2, and i = 602 gives
  // neg602 with -3. Negative lemmas are numbered from 600, which is why the corpus loop adds 600
  // to its draw for them.
  for (int i = 0; i < 1200; ++i) {
    TSentDictEntry e;
    e.lemwrd = (i < 600 ? "pos" : "neg") + std::to_string(i);
    e.crc32 = WordId(e.lemwrd);
    e.cnt1 = (i < 600 ? 1 : -1) * (1 + i % 3);
    entries.push_back(e);
  }
  std::string error;
  if (!WriteSentDictionary(dictFile, entries, error)) {
    std::cerr << error << "\n";
    return 1;
  }

  // The corpus.
  auto t0 = Clock::now();
  {
    TBinaryDoc w(corpus, true);
    std::array<std::string, kMetaFieldCount> meta{};
    for (int d = 0; d < a.docs; ++d) {
      std::string lem;
      for (int k = 0; k < 40; ++k) {
        // A single draw from 0..999 chooses the kind of lemma by ranges: 4 % positive, 4 %
        // negative, 2 % the negation "not", 1 % the intensifier "veri", and the remaining 89 %
        // neutral words. For example, 85 gives "not" and 105 gives "veri".
        const unsigned r = static_cast<unsigned>(rng() % 1000);
        std::string l;
        if (r < 40)
          l = "pos" + std::to_string(rng() % 600);
        else if (r < 80)
          l = "neg" + std::to_string(600 + rng() % 600);
        else if (r < 100)
          l = "not";
        else if (r < 110)
          l = "veri";
        else
          l = "w" + std::to_string(rng() % 5000);
        // Written as word{lemma}, the form the analyser gives, with the word equal to its lemma.
        // About one lemma in ten is followed by a comma.
        lem += l + "{" + l + "}" + (rng() % 10 == 0 ? ", " : " ");
      }
      // Days stop at 28 so that the date exists in every month.
      const int day = 1 + static_cast<int>(rng() % 28), month = 1 + static_cast<int>(rng() % 12);
      char date[16];
      // The fixed DD.MM.YYYY widths matter: the numpy input below cuts month and year out of this
      // text by position.
      std::snprintf(date, sizeof date, "%02d.%02d.%d", day, month, 2023 + static_cast<int>(rng() % 2));
      meta[1] = date;
      meta[2] = "region" + std::to_string(rng() % 30);
      const std::string block = BuildMetaBlock(meta);
      if (!w.AddDocuments(d, "text", lem, block.data(), static_cast<int>(block.size()))) return 1;
    }
    // The corpus has to be complete here, because the polarity, the table and the numpy input all
    // open it again for reading.
    w.Close();
  }
  // Theta from a sparse Dirichlet, sorted per topic.
  std::vector<std::vector<float>> shares(static_cast<size_t>(a.topics),
                                         std::vector<float>(static_cast<size_t>(a.docs)));
  {
    // Gamma draws divided by their sum follow a Dirichlet distribution; the small shape 0.1 leaves
    // a few large shares per document. The added 1e-4 keeps each share above zero and the sum away
    // from zero.
    std::gamma_distribution<double> g(0.1, 1.0);
    std::vector<double> x(static_cast<size_t>(a.topics));
    for (int d = 0; d < a.docs; ++d) {
      double s = 0;
      for (double& v : x) s += (v = g(rng) + 1e-4);
      for (int k = 0; k < a.topics; ++k)
        shares[static_cast<size_t>(k)][static_cast<size_t>(d)] = static_cast<float>(x[static_cast<size_t>(k)] / s);
    }
    TFGStreamData out;
    if (!out.CreateNewDataFile(theta, a.topics, a.docs, 0)) return 1;
    for (int k = 1; k <= a.topics; ++k) out.ColumnAdd(fgcText, 24, "Col_Topic" + std::to_string(k), std::to_string(k));
    std::vector<int> order(static_cast<size_t>(a.docs));
    // One column of 24-byte cells, reused for each topic. With 100,000 documents the longest cell
    // has 6 digits, a colon, up to 12 characters of share and the closing zero, 20 bytes in all.
    std::vector<char> block(static_cast<size_t>(a.docs) * 24);
    for (int k = 0; k < a.topics; ++k) {
      const auto& p = shares[static_cast<size_t>(k)];
      for (int d = 0; d < a.docs; ++d) order[static_cast<size_t>(d)] = d;
      // The order is reset to 0, 1, 2, ... for each topic and the sort is stable, so equal shares
      // stay in order of document number.
      std::stable_sort(order.begin(), order.end(),
                       [&](int x1, int x2) { return p[static_cast<size_t>(x1)] > p[static_cast<size_t>(x2)]; });
      // Clears what a longer cell of the previous topic would leave behind the end of a shorter
      // one.
      std::fill(block.begin(), block.end(), '\0');
      for (int r = 0; r < a.docs; ++r) {
        const int d = order[static_cast<size_t>(r)];
        // A cell holds the document number counted from 1 and its share: index 41 with share 0.25
        // becomes "42:0.25".
        std::snprintf(block.data() + static_cast<size_t>(r) * 24, 24, "%d:%.7g", d + 1, p[static_cast<size_t>(d)]);
      }
      if (!out.WriteColumnText(k, 0, block.data(), static_cast<size_t>(a.docs))) return 1;
    }
    out.CloseDataFile();
  }
  std::printf("Written: %d documents, %d topics in %.1f s (%s)\n", a.docs, a.topics, Seconds(t0, Clock::now()),
              dir.string().c_str());

  TSentimentDictionary dict;
  TSentimentModifiers mods;
  // These are the two modifier lemmas the corpus loop writes, so both rules come into play.
  // Evaluation stops at the first failure, and error then holds that step's message.
  if (!dict.Load(dictFile, error) || !mods.ParseNegations("not\n", "n", error) ||
      !mods.ParseIntensifiers("veri;1.5\n", "i", error)) {
    std::cerr << error << "\n";
    return 1;
  }
  TCorpusPolarity polarity(dict, mods);
  if (!polarity.Open(corpus, error)) return 1;
  t0 = Clock::now();
  std::vector<double> pol(static_cast<size_t>(a.docs));
  // Get counts documents from 1 while pol counts from 0. The result is used unchecked because the
  // corpus was written with exactly these documents.
  for (int d = 1; d <= a.docs; ++d) pol[static_cast<size_t>(d - 1)] = polarity.Get(d)->polarity;
  const double tPolarity = Seconds(t0, Clock::now());

  t0 = Clock::now();
  TopicPolarityRequest rq;
  rq.sortedTheta = theta;
  rq.resamples = a.resamples;
  std::vector<TopicPolarity> topics;
  if (!ReadTopicPolarity(rq, polarity, topics, error)) {
    std::cerr << error << "\n";
    return 1;
  }
  const double tTopics = Seconds(t0, Clock::now());

  t0 = Clock::now();
  CrosstabRequest cq;
  cq.sortedTheta = theta;
  cq.corpus = corpus;
  // Field 2 is where the corpus loop put the region.
  cq.field = 2;
  cq.polarity = &polarity;
  const CrosstabResult ct = BuildCrosstab(cq);
  // The CSV is written only if the table was built, and its writing is part of the measured time.
  if (!ct.ok || !WriteCrosstabCsv(table, ct, error)) {
    std::cerr << ct.error << error << "\n";
    return 1;
  }
  const double tTable = Seconds(t0, Clock::now());

  // The same numbers for numpy: month and region of every document from the table's reading.
  {
    std::ofstream f(numbers, std::ios::binary);
    // The layout has no separators, so the reader needs these three counts to find the rest:
    // polarities as doubles, months and regions as 32-bit integers, then one row of doubles per
    // topic. The default sizes give 12 + 800,000 + 400,000 + 400,000 + 40,000,000 bytes.
    const int32_t head[3] = {a.topics, a.docs, a.resamples};
    f.write(reinterpret_cast<const char*>(head), sizeof head);
    f.write(reinterpret_cast<const char*>(pol.data()), static_cast<std::streamsize>(pol.size() * sizeof(double)));
    TBinaryDoc doc(corpus, false);
    std::vector<int32_t> month(static_cast<size_t>(a.docs)), region(static_cast<size_t>(a.docs));
    std::string meta;
    for (int d = 0; d < a.docs; ++d) {
      doc.GetMetaData(d, meta);
      const auto fields = SplitMetaBlock(meta.data(), static_cast<int>(meta.size()));
      // Months are numbered from January 2023: "15.03.2024" gives (2024 - 2023) * 12 + 3 - 1 = 14,
      // and the range is 0..23.
      month[static_cast<size_t>(d)] =
          (std::stoi(fields[1].substr(6)) - 2023) * 12 + std::stoi(fields[1].substr(3, 2)) - 1;
      // Drops the six letters of "region", so "region17" gives 17.
      region[static_cast<size_t>(d)] = std::stoi(fields[2].substr(6));
    }
    f.write(reinterpret_cast<const char*>(month.data()), static_cast<std::streamsize>(month.size() * 4));
    f.write(reinterpret_cast<const char*>(region.data()), static_cast<std::streamsize>(region.size() * 4));
    std::vector<double> w(static_cast<size_t>(a.docs));
    for (int k = 0; k < a.topics; ++k) {
      for (int d = 0; d < a.docs; ++d)
        w[static_cast<size_t>(d)] = shares[static_cast<size_t>(k)][static_cast<size_t>(d)];
      f.write(reinterpret_cast<const char*>(w.data()), static_cast<std::streamsize>(w.size() * sizeof(double)));
    }
  }
  // The block above has closed the stream by now, so the script finds the whole file.
  const auto np = RunPython(a.python, numbers);

  std::printf("Polarity of every document:            %8.2f s\n", tPolarity);
  std::printf("Topic table, %d resamples per topic: %8.2f s (first topic %.4f, %.4f to %.4f)\n", a.resamples, tTopics,
              topics[0].polarity, topics[0].low, topics[0].high);
  std::printf("Topic table by month and region:        %8.2f s (%zu cells, %zu months, %zu regions)\n", tTable,
              ct.cells.size(), ct.periods.size(), ct.values.size());
  // This key decides whether numpy ran. The other three are then read with at(), which throws if
  // one is absent, so the script must print all four. The times are printed as the text received.
  if (np.count("bootstrap_s")) {
    std::printf("numpy bootstrap of the same topics:     %8s s (first topic %s to %s)\n", np.at("bootstrap_s").c_str(),
                np.at("first_low").c_str(), np.at("first_high").c_str());
    std::printf("numpy sums by topic, month and region:  %8s s\n", np.at("table_s").c_str());
  } else {
    std::printf("numpy did not run (install it with scripts/install-deps.sh --bench)\n");
  }
  if (!a.keep) fs::remove_all(dir);
  return 0;
}
