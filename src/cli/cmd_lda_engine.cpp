// vardex-cli lda-engine IN.vdlda -K N --iters N --alpha X --beta X --threads N --seed N
//                       [--fixed FILE] [--granulate W] [--savestep N] [--top N] [--optimize-alpha N]
// Runs the Gibbs LDA engine (libgibbsldacore.so beside the program) on the
// bag-of-words section of a corpus and prints the top words of every topic,
// the time per iteration and the tokens sampled per second.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <numeric>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/cli_status.h"
#include "cli/commands/lda_engine.h"
#include "corpus/word_and_freq.h"
#include "corpus/word_forms.h"
#include "corpus/word_id.h"
#include "corpus/word_map_index.h"
#include "models/gibbs_engine_binding.h"
#include "models/gibbs_priors.h"
#include "models/model_data.h"
#include "platform/codepage.h"
#include "platform/event.h"
#include "platform/message_queue.h"

namespace vardex::cli {
namespace {

// The model data as the model tabs load it (models/model_data.h).
struct ModelData {
  std::vector<TldaDocument> docs;  // word-map indices (identifiers not in the map left unconverted)
  std::vector<TWordAndFreq> wordmap;
  TWordForms forms;  // how the words are shown
  long long unknownIds = 0;
  long long tokens = 0;
};

// Fills data in place. After a false return error holds the reason and data may be partly filled,
// so the caller has to drop it.
bool LoadModelData(const std::string& file, int threads, ModelData& data, std::string& error) {
  NullProgress progress;
  const TModelReadResult r = ReadModelData(file, threads, data.docs, data.wordmap, progress);
  if (!r.ok()) {
    error = r.error;
    return false;
  }
  // A corpus can be read without error and still have no word map. It is refused here because the
  // vocabulary size V would be 0 and no topic could list a word.
  if (data.wordmap.empty()) {
    error = "The corpus " + file + " has no word map.";
    return false;
  }
  data.forms.ReadFile(file);
  data.unknownIds = r.unknownIds;
  data.tokens = r.tokens;
  return true;
}

// The shown form of a word is in code page 1251, while this program prints UTF-8.
std::string WordText(const ModelData& data, const TWordAndFreq& rec) { return Cp1251ToUtf8(data.forms.Shown(rec)); }

// Fixed-topic file: one word per line followed by up to five topic numbers
// (1 .. K; 0 = none), separated by spaces, tabs, semicolons or commas; blank
// lines and lines starting with '#' are skipped.
bool ReadFixedTopics(const std::string& file, const ModelData& data, int K, std::vector<TGibbsFixedTopic>& out,
                     std::string& error) {
  // Binary mode leaves line ends as they are, so the CR of a CR LF file is removed by hand below.
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "Cannot open file " + file;
    return false;
  }
  const WordMapIndex index(data.wordmap);
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Turning the separators and double quotes into spaces lets one whitespace split read every
    // form: the line "bank";3,0 gives the fields bank, 3 and 0.
    for (char& c : line)
      if (c == ';' || c == ',' || c == '\t' || c == '"') c = ' ';
    std::istringstream fields(line);
    std::string word;
    // A blank line has no first field. The test for '#' looks at that field and not at the first
    // character, so an indented comment is skipped too.
    if (!(fields >> word) || word[0] == '#') continue;
    // -1 stands for no topic, so slots the line doesn't fill need no further work.
    TGibbsFixedTopic rec{-1, {-1, -1, -1, -1, -1}};
    int slot = 0;
    std::string value;
    bool any = false;
    while (fields >> value) {
      size_t used = 0;
      long v = -1;
      try {
        v = std::stol(value, &used);
      } catch (const std::exception&) {
        used = 0;
      }
      // stol stops at the first character that isn't part of a number, so used is compared with
      // the whole length: "3x" gives used 1 against size 2 and is refused. After an exception used
      // is 0, which no field read from the stream can have as its length.
      if (used != value.size() || v < 0 || v > K) {
        error = file + ", line " + std::to_string(lineNo) + ": \"" + value + "\" is not a topic number from 0 to " +
                std::to_string(K) + ".";
        return false;
      }
      // Checked before the write below, so slot stays within 0 to 4. A sixth value is an error
      // even when it is 0.
      if (slot >= 5) {
        error = file + ", line " + std::to_string(lineNo) + ": more than five topics.";
        return false;
      }
      // The file counts topics from 1 and the engine record from 0. A 0 in the file becomes -1,
      // the same as an unused slot: "bank 3 0" gives 2, -1, -1, -1, -1.
      rec.topics[slot++] = static_cast<int32_t>(v) - 1;
      any |= v > 0;
    }
    // A word with no numbers, or with zeros alone, fixes nothing. It is dropped before the lookup
    // and so causes no warning even if the map lacks it.
    if (!any) continue;
    // The file is read as UTF-8, but word identifiers are computed from the 1251 form.
    const std::string cp = Utf8ToCp1251(word);
    const int32_t at = index.Find(WordId(cp));
    // An unknown word costs just its own line, unlike a bad topic number, which ends the run.
    if (at < 0) {
      std::cerr << "Warning: " << file << ", line " << lineNo << ": the word \"" << word
                << "\" is not in the word map; skipped.\n";
      continue;
    }
    rec.word = at;
    out.push_back(rec);
  }
  return true;
}

}  // namespace

// The engine library is loaded first, so a missing one is reported before the corpus is read.
// While Calc runs, the queue's handler reduces each Phi it receives to the top words, and the
// listing after Calc prints what the last one left.
void RunLdaEngine(const LdaEngineOptions& o) {
  TGibbsEngineBinding engine;
  const int status = o.engine.empty() ? engine.Load() : engine.Load(o.engine);
  if (status != 0) {
    Fail(TGibbsEngineBinding::LoadWarningText(status) + " (" + engine.LoadError() + ")");
    return;
  }
  ModelData data;
  std::string error;
  const auto tLoad = std::chrono::steady_clock::now();
  // hardware_concurrency may return 0 when the count is unknown, hence the lower limit of 1. The
  // same number serves reading and sampling.
  const int threads = o.threads > 0 ? o.threads : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  if (!LoadModelData(o.in, threads, data, error)) {
    Fail(error);
    return;
  }
  const int M = static_cast<int>(data.docs.size());
  const int V = static_cast<int>(data.wordmap.size());
  std::vector<TGibbsFixedTopic> fixed;
  // The fixed words can be read only after the corpus, because they are looked up in its word map.
  if (!o.fixed.empty() && !ReadFixedTopics(o.fixed, data, o.K, fixed, error)) {
    Fail(error);
    return;
  }
  const double loadSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - tLoad).count();
  std::cout << "Documents: " << M << "\nWords in the word map: " << V << "\nTokens: " << data.tokens << "\n";
  if (data.unknownIds > 0)
    std::cout << "Word identifiers not in the word map (left unconverted): " << data.unknownIds << "\n";
  if (!fixed.empty()) std::cout << "Fixed words: " << fixed.size() << "\n";
  std::printf("Loading: %.3f s\n", loadSeconds);
  // Flushed before the long run, so that these figures show at once even when the output is a
  // pipe.
  std::fflush(stdout);

  // The engine gets the documents as parallel arrays of lengths and pointers. The pointers lead
  // into data.docs, so its vectors must not be changed or destroyed before Calc returns.
  std::vector<int32_t> lengths(M);
  std::vector<const int32_t*> ptrs(M);
  for (int d = 0; d < M; ++d) {
    lengths[d] = data.docs[d].wlen;
    ptrs[d] = data.docs[d].words.data();
  }
  std::vector<std::vector<std::pair<double, int>>> topWords;  // per topic, of the last Phi
  int lastIteration = -1;
  const auto tRun = std::chrono::steady_clock::now();
  MessageQueue queue([&](const Message& m) -> intptr_t {
    // The low 8 bits of wParam hold the kind of message and the bits above them the iteration:
    // 0x6402 is kind 2 at iteration 100. Messages of other kinds are ignored.
    if (m.msg != WM_LDADATAREADY || (m.wParam & 0xFF) != 2) return 0;
    lastIteration = static_cast<int>(m.wParam >> 8);
    const auto* rows = reinterpret_cast<double* const*>(m.lParam);
    // Limited to V because the partial sort below must not go past the end of order.
    const int top = std::min(o.top, V);
    topWords.assign(o.K, {});
    std::vector<int> order(V);
    for (int k = 0; k < o.K; ++k) {
      std::iota(order.begin(), order.end(), 0);
      // Equal probabilities are ordered by word index, so the same Phi gives the same list each
      // time.
      std::partial_sort(order.begin(), order.begin() + top, order.end(),
                        [&](int a, int b) { return rows[k][a] > rows[k][b] || (rows[k][a] == rows[k][b] && a < b); });
      for (int i = 0; i < top; ++i) topWords[k].emplace_back(rows[k][order[i]], order[i]);
    }
    // The final Phi gets no progress line; the run's timing is printed after Calc.
    if (lastIteration < o.iters) {
      const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - tRun).count();
      std::printf("Iteration %d: %.3f s\n", lastIteration, s);
      std::fflush(stdout);
    }
    return 0;
  });
  Event stop;
  engine.SetSeed(o.seed);
  // An alpha or beta of 0 or less selects the value suggested for this number of topics.
  const TGibbsPriors suggested = SuggestedGibbsPriors(o.K);
  const double alpha = o.alpha > 0 ? o.alpha : suggested.alpha, beta = o.beta > 0 ? o.beta : suggested.beta;
  const int optionRc = engine.SetOption("optimize_alpha", o.optimizeAlpha);
  // The option is sent even when it is 0, but a refusal counts only if optimisation was asked for.
  // An engine without the option can therefore still do a plain run.
  if (optionRc != 0 && o.optimizeAlpha != 0) {
    Fail("This engine cannot optimise alpha.");
    return;
  }
  // Without granulation (granulate 0) the last two arguments are 0 and 1; with granulate 5 they
  // are 1 and 5. An empty fixed list is passed as a null pointer with count 0.
  const int32_t rc =
      engine.Calc(queue.Target(), &stop, threads, alpha, beta, o.K, o.iters, o.savestep, 100, M, V, lengths.data(),
                  ptrs.data(), static_cast<int>(fixed.size()), fixed.empty() ? nullptr : fixed.data(),
                  o.granulate > 0 ? 1 : 0, std::max(1, o.granulate));
  if (rc == 2) {
    Fail("The engine rejected the parameters.");
    return;
  }
  if (rc == 3) {
    Fail("The engine ran out of memory.");
    return;
  }
  if (rc != 0) {
    Fail("The engine ended with code " + std::to_string(rc) + ".");
    return;
  }
  // Runs over topWords and not over K, because topWords stays empty if no Phi message arrived.
  for (int k = 0; k < static_cast<int>(topWords.size()); ++k) {
    std::cout << "Topic " << (k + 1) << ":";
    for (const auto& [p, w] : topWords[k]) std::cout << " " << WordText(data, data.wordmap[w]);
    std::cout << "\n";
  }
  TGibbsEngineBinding::RunStats st;
  // Both divisors below must be above zero, otherwise the plain iteration line is printed.
  if (engine.GetRunStats(st) && st.iterations > 0 && st.samplingSeconds > 0) {
    std::printf("Iterations: %d\nThreads: %d\nSet-up: %.3f s\n", st.iterations, st.threads, st.setupSeconds);
    if (st.warmSweeps > 0)
      std::printf("Warm start (%d sweeps on a sample of the documents): %.3f s\n", st.warmSweeps, st.startSeconds);
    std::printf("Time per iteration: %.4f s\n", st.samplingSeconds / st.iterations);
    // The cast comes first, so the product is computed in floating point and can't overflow an
    // integer. With 1000000 tokens, 50 iterations and 25 s, the lines show 0.5 s per iteration and
    // 2000000 tokens per second.
    std::printf("Tokens per second: %.0f\n", static_cast<double>(st.tokens) * st.iterations / st.samplingSeconds);
  } else {
    // Without statistics the best known figure is the iteration of the last Phi received, or -1 if
    // there was none.
    std::printf("Iterations: %d\n", lastIteration);
  }
}

}  // namespace vardex::cli
