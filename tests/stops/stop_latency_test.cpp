// Prompt stops on a large corpus: every long step that offers a stop is
// started on a generated corpus of about five million tokens, asked to stop
// once it is well under way, and must return within a second, report the
// stop (not completion) and leave no partial output. Each latency is printed.
//
// The corpus is written with the core writers directly (running the real
// import over five million tokens would take minutes); the import's own
// stop is measured on a large folder of text files with the real analyser.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "corpus/binary_doc.h"
#include "corpus/word_and_freq.h"
#include "corpus/word_id.h"
#include "hdp/kestrel.h"
#include "models/artm_batch.h"
#include "models/lda_batch.h"
#include "models/model_result_files.h"
#include "platform/message_queue.h"
#include "platform/progress.h"
#include "prep/import.h"
#include "prep/lemmatizer.h"
#include "prep/vocabulary.h"
#include "results/result_sort.h"
#include "results/result_sorter.h"
#include "results/words_docs_export.h"
#include "test_support.h"

namespace vardex {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kDocs = 50000;
constexpr int kDocLength = 100;  // kDocs x kDocLength = 5 M tokens
constexpr int kVocabulary = 20000;
constexpr int kTopics = 100;  // of the generated Theta
// The promise: a stop ends the step within a second. Under AddressSanitizer
// every step runs several times slower (its allocator, its checks on every
// access), so the same promise is measured against three seconds there; the
// normal build holds the one second.
#if defined(__SANITIZE_ADDRESS__)
#define VARDEX_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VARDEX_SANITIZED 1
#endif
#endif
#ifdef VARDEX_SANITIZED
constexpr auto kLimit = 3000ms;
#else
constexpr auto kLimit = 1000ms;
#endif

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Every step's latency, printed together at the end.
std::vector<std::pair<std::string, double>>& Latencies() {
  static std::vector<std::pair<std::string, double>> l;
  return l;
}

void Record(const std::string& step, Clock::duration latency) {
  Latencies().emplace_back(step, Ms(latency));
  std::printf("[stop latency] %-28s %8.1f ms\n", step.c_str(), Ms(latency));
  std::fflush(stdout);
}

// A request to stop, made from a timer of its own so that the step's thread
// is not involved: at `when` the flag turns and the time is kept.
class StopTimer {
public:
  ~StopTimer() {
    if (m_thread.joinable()) m_thread.join();
  }
  // Fires after `delay`, or earlier through FireNow().
  void Arm(Clock::duration delay, std::function<void()> action) {
    m_action = std::move(action);
    m_thread = std::thread([this, delay] {
      const auto until = Clock::now() + delay;
      while (Clock::now() < until && !m_early.load()) std::this_thread::sleep_for(2ms);
      Fire();
    });
  }
  void FireNow() { m_early = true; }
  bool Fired() const { return m_fired.load(); }
  Clock::time_point When() const { return m_when; }
  void Join() {
    if (m_thread.joinable()) m_thread.join();
  }

private:
  void Fire() {
    m_when = Clock::now();
    if (m_action) m_action();
    m_fired = true;
  }
  std::function<void()> m_action;
  std::thread m_thread;
  std::atomic<bool> m_early{false}, m_fired{false};
  Clock::time_point m_when;
};

std::set<std::string> Listing(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

// The words of the generated corpus: short letter strings, all distinct.
std::string WordText(int i) {
  std::string w = "w";
  do {
    w += static_cast<char>('a' + i % 26);
    i /= 26;
  } while (i > 0);
  return w;
}

// The shared corpus: the documents as word indexes (Zipf-like frequencies),
// a corpus file of texts only (for the vocabulary), the same with its
// bag-of-words section (for the models and the export), an LDA-C file (for
// HDP), a Theta file and its sorted copy (for the sort and the export).
struct Corpus {
  test::TempDir dir;
  std::vector<std::vector<int>> docs;
  std::string texts, bags, ldac, theta, sortedTheta;

  Corpus() {
    std::mt19937 rng(7);
    std::vector<double> weights(kVocabulary);
    for (int v = 0; v < kVocabulary; ++v) weights[static_cast<size_t>(v)] = 1.0 / (v + 10.0);
    std::discrete_distribution<int> word(weights.begin(), weights.end());
    std::uniform_int_distribution<int> theme(0, 49);
    docs.resize(kDocs);
    for (auto& d : docs) {
      // Half of each document's words come from one of fifty themes, so the
      // models have something to find.
      const int t = theme(rng);
      d.resize(kDocLength);
      for (int i = 0; i < kDocLength; ++i)
        d[static_cast<size_t>(i)] = i % 2 ? word(rng) : (t * 97 + word(rng) % 200) % kVocabulary;
    }
    texts = dir.file("texts.vdlda");
    bags = dir.file("bags.vdlda");
    ldac = dir.file("bags.ldac");
    theta = dir.file("model_theta.bin");
    sortedTheta = dir.file("vd_theta_sort_4.bin");
    WriteTexts(texts);
    fs::copy_file(texts, bags);
    WriteBags(bags);
    WriteLdac(ldac);
    WriteTheta();
    SortRequest req;
    req.task = 1;
    req.fileIn = theta;
    req.fileOut = sortedTheta;
    const SortResult r = SortResultFile(req);
    if (!r.ok) throw std::runtime_error("cannot sort the generated Theta: " + r.error);
  }

  void WriteTexts(const std::string& file) const {
    TBinaryDoc w(file, true);
    std::string orig, lem;
    for (int d = 0; d < kDocs; ++d) {
      orig.clear();
      lem.clear();
      for (int v : docs[static_cast<size_t>(d)]) {
        const std::string t = WordText(v);
        orig += t + ' ';
        lem += t + '{' + t + "} ";
      }
      if (!w.AddDocuments(d, orig, lem, nullptr, 0)) throw std::runtime_error("cannot write " + file);
    }
    if (!w.Close()) throw std::runtime_error("cannot close " + file);
  }

  void WriteBags(const std::string& file) const {
    TBinaryDoc r(file, false);
    std::vector<uint32_t> ids;
    std::vector<int32_t> freq(kVocabulary, 0);
    for (int d = 0; d < kDocs; ++d) {
      ids.clear();
      for (int v : docs[static_cast<size_t>(d)]) {
        ids.push_back(WordId(WordText(v)));
        ++freq[static_cast<size_t>(v)];
      }
      if (!r.AddLDADocumentBinary(ids.data(), static_cast<int>(ids.size()), d))
        throw std::runtime_error("cannot add bags to " + file);
    }
    std::vector<TWordAndFreq> wm;
    for (int v = 0; v < kVocabulary; ++v)
      if (freq[static_cast<size_t>(v)] > 0)
        wm.push_back(MakeWordAndFreq(WordId(WordText(v)), freq[static_cast<size_t>(v)], WordText(v), 1.0));
    if (!r.AddLDAWordmapBinary(wm.data(), static_cast<int>(wm.size())))
      throw std::runtime_error("cannot add the word map to " + file);
  }

  void WriteLdac(const std::string& file) const {
    std::ofstream out(file, std::ios::binary);
    std::map<int, int> counts;
    for (const auto& d : docs) {
      counts.clear();
      for (int v : d) ++counts[v];
      out << counts.size();
      for (auto [v, c] : counts) out << ' ' << v << ':' << c;
      out << '\n';
    }
    if (!out) throw std::runtime_error("cannot write " + file);
  }

  void WriteTheta() const {
    std::mt19937 rng(11);
    std::gamma_distribution<double> g(0.1, 1.0);
    std::vector<double> values(static_cast<size_t>(kDocs) * kTopics);
    std::vector<const double*> rows(kDocs);
    for (int d = 0; d < kDocs; ++d) {
      double* row = values.data() + static_cast<size_t>(d) * kTopics;
      double sum = 0;
      for (int k = 0; k < kTopics; ++k) sum += row[k] = g(rng) + 1e-6;
      for (int k = 0; k < kTopics; ++k) row[k] /= sum;
      rows[static_cast<size_t>(d)] = row;
    }
    TMatrixFileWriter w;
    std::string error;
    if (!w.WriteTheta(theta, bags, rows.data(), kDocs, kTopics, error) || !w.Commit(error))
      throw std::runtime_error(error);
  }
};

class StopLatency : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    const auto t0 = Clock::now();
    s_corpus = new Corpus();
    std::printf("[stop latency] generated corpus: %d documents, %d tokens, %d words in %.1f s\n", kDocs,
                kDocs * kDocLength, kVocabulary, Ms(Clock::now() - t0) / 1000.0);
  }
  static void TearDownTestSuite() {
    delete s_corpus;
    s_corpus = nullptr;
    std::printf("[stop latency] summary:");
    for (const auto& [step, ms] : Latencies()) std::printf(" %s %.0f ms;", step.c_str(), ms);
    std::printf("\n");
  }
  static Corpus& C() { return *s_corpus; }
  static Corpus* s_corpus;
};
Corpus* StopLatency::s_corpus = nullptr;

// --- vocabulary -----------------------------------------------------------------------

TEST_F(StopLatency, Vocabulary) {
  test::TempDir work;
  const std::string in = work.file("corpus.vdlda");
  const std::string out = work.file("corpus_vocab.vdlda");
  fs::copy_file(C().texts, in);
  TVocabularyBuilder stage(in, out, 0);
  stage.SetGridFile(work.file("freq_calc.bin"));
  StopTimer timer;
  std::atomic<bool> done{false};
  stage.SetOnProgress([&](int percent, bool isDone, uint32_t) {
    if (isDone)
      done = true;
    else if (percent > 0)
      timer.FireNow();
  });
  const auto before = Listing(work.path());
  timer.Arm(3s, [&] { stage.Cancel(); });
  const bool ok = stage.Execute();
  const auto end = Clock::now();
  timer.Join();
  ASSERT_TRUE(timer.Fired());
  Record("vocabulary", end - timer.When());
  EXPECT_LE(end - timer.When(), kLimit);
  EXPECT_FALSE(ok) << "the run completed before the stop";
  EXPECT_EQ(stage.ErrorText(), kStoppedText);
  EXPECT_TRUE(done);
  EXPECT_EQ(Listing(work.path()), before) << "files left behind";
  TBinaryDoc check(in, false);
  EXPECT_EQ(check.GetLDADocumentsBinaryCount(), 0);
}

// --- Gibbs LDA and ARTM through their headless drivers ---------------------------------------

template <class Base>
class StoppingObserver : public Base {
public:
  explicit StoppingObserver(StopTimer& timer) : m_timer(timer) {}
  void Status(const std::string& text) override {
    // The engine runs from this status on; the stop comes a little later.
    if (text.find("Calculating in progress") != std::string::npos && !m_armed.exchange(true))
      m_timer.Arm(1500ms, [this] { m_stop = true; });
  }
  bool StopRequested() override { return m_stop.load(); }

private:
  StopTimer& m_timer;
  std::atomic<bool> m_armed{false}, m_stop{false};
};

TEST_F(StopLatency, GibbsLda) {
  test::TempDir work;
  const std::string corpus = work.file("lda.vdlda");
  fs::copy_file(C().bags, corpus);
  const auto before = Listing(work.path());
  TLdaBatchOptions o;
  o.corpus = corpus;
  o.topics = 50;
  o.iters = 2000;
  o.savestep = 2000;  // no matrices before the stop
  o.seed = 3;
  o.engineFile = (fs::path(VARDEX_BIN_DIR) / "libgibbsldacore.so").string();
  StopTimer timer;
  StoppingObserver<ILdaBatchObserver> obs(timer);
  const TLdaBatchResult r = RunLdaBatch(o, obs);
  const auto end = Clock::now();
  timer.Join();
  ASSERT_TRUE(timer.Fired()) << r.error;
  Record("Gibbs LDA", end - timer.When());
  EXPECT_LE(end - timer.When(), kLimit);
  EXPECT_TRUE(r.stopped);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.runsCompleted, 0);
  EXPECT_EQ(Listing(work.path()), before) << "files left behind";
}

TEST_F(StopLatency, Artm) {
  test::TempDir work;
  const std::string corpus = work.file("artm.vdlda");
  fs::copy_file(C().bags, corpus);
  const auto before = Listing(work.path());
  TArtmBatchOptions o;
  o.corpus = corpus;
  o.topics = 50;
  o.iters = 2000;
  o.savestep = 2000;
  o.seed = 3;
  StopTimer timer;
  StoppingObserver<IArtmBatchObserver> obs(timer);
  const TArtmBatchResult r = RunArtmBatch(o, obs);
  const auto end = Clock::now();
  timer.Join();
  ASSERT_TRUE(timer.Fired()) << r.error;
  Record("ARTM", end - timer.When());
  EXPECT_LE(end - timer.When(), kLimit);
  EXPECT_TRUE(r.stopped);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.runsCompleted, 0);
  EXPECT_EQ(Listing(work.path()), before) << "files left behind";
}

// --- HDP ----------------------------------------------------------------------------------

TEST_F(StopLatency, Hdp) {
  test::TempDir out;
  StopTimer timer;
  MessageQueue queue([&](const Message& m) -> intptr_t {
    // The first snapshot is the first progress notice: stop in the next sweep.
    if (m.msg == WM_HDPCALC && m.lParam == 0) timer.FireNow();
    return 0;
  });
  hdpSetNextSeed(5);
  ASSERT_EQ(hdpStartInference(C().ldac.c_str(), out.path().c_str(), 1000, -1, 1, 0.01, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 0,
                              queue.Target()),
            0);
  timer.Arm(20s, [] { hdpStopInference(); });
  std::optional<Message> finish;
  while (!finish) {
    auto m = queue.Wait(100ms);
    if (m && m->msg == WM_HDPCALC && m->lParam != 0) finish = m;
  }
  const auto end = Clock::now();
  timer.Join();
  hdpFreeInference();
  Record("HDP", end - timer.When());
  EXPECT_LE(end - timer.When(), kLimit);
  EXPECT_EQ(finish->lParam, 2) << "the run was not reported as stopped";
  // The stopped run ends with its complete final snapshot and no temporary files.
  const auto names = Listing(out.path());
  EXPECT_TRUE(names.count("final.bin") || names.count("final.topics")) << ::testing::PrintToString(names);
  for (const auto& n : names) EXPECT_EQ(n.find(".tmp"), std::string::npos) << n;
}

// --- sorting --------------------------------------------------------------------------------

TEST_F(StopLatency, SortInProcess) {
  test::TempDir work;
  SortRequest req;
  req.task = 1;
  req.fileIn = C().theta;
  req.fileOut = work.file("vd_theta_sort_4.bin");
  std::atomic<bool> stop{false};
  StopTimer timer;
  timer.Arm(5s, [&] { stop = true; });
  const SortResult r = SortResultFile(
      req,
      [&](int percent) {
        if (percent >= 5) timer.FireNow();
      },
      &stop);
  const auto end = Clock::now();
  timer.Join();
  Record("result sort (in process)", end - timer.When());
  EXPECT_LE(end - timer.When(), kLimit);
  EXPECT_TRUE(r.stopped);
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(Listing(work.path()).empty()) << "files left behind";
}

TEST_F(StopLatency, SortProgram) {
  test::TempDir work;
  const std::string out = work.file("vd_theta_sort_4.bin");
  TResultSorter sort;
  sort.SetProgram(fs::path(VARDEX_BIN_DIR) / "fastcpusort");
  sort.SetParameters(0, 1, C().theta, out, 0);
  StopTimer timer;
  std::atomic<bool> ended{false};
  sort.OnProgress = [&](TResultSorter*, int percent) {
    if (percent >= 5) timer.FireNow();
  };
  sort.OnTerminate = [&](TResultSorter*) { ended = true; };
  ASSERT_TRUE(sort.Resume());
  timer.Arm(5s, [&] { sort.Stop(); });
  // The progress arrives through the pipe that stands for the hidden window.
  while (!sort.Finished()) {
    sort.DrainProgress();
    std::this_thread::sleep_for(5ms);
  }
  const auto end = Clock::now();
  sort.WaitFor();
  timer.Join();
  Record("fastcpusort", end - timer.When());
  EXPECT_LE(end - timer.When(), kLimit);
  EXPECT_TRUE(sort.WasStopped());
  EXPECT_FALSE(sort.FailureText().empty());
  EXPECT_TRUE(Listing(work.path()).empty()) << "files left behind";
}

// --- the word-document export worker ----------------------------------------------------------

TEST_F(StopLatency, ExportWorker) {
  test::TempDir work;
  const std::string topics = work.file("topics.txt"), words = work.file("words.txt");
  {
    std::ofstream t(topics), w(words);
    for (int k = 1; k <= kTopics; ++k) t << k << '\n';
    for (int v = 0; v < kVocabulary; ++v) w << WordText(v) << '\n';
  }
  const auto before = Listing(work.path());
  TWordsDocsExport worker(work.file("words_docs.csv"), C().sortedTheta, C().bags, topics, words, kDocs, 0);
  StopTimer timer;
  worker.OnProgress = [&](TWordsDocsExport*, int) { timer.FireNow(); };
  timer.Arm(3s, [&] { worker.Stop(); });
  const bool ok = worker.Execute();
  const auto end = Clock::now();
  timer.Join();
  Record("export worker", end - timer.When());
  EXPECT_LE(end - timer.When(), kLimit);
  EXPECT_FALSE(ok) << "the export completed before the stop";
  EXPECT_TRUE(worker.Stopped());
  EXPECT_EQ(worker.Error(), kStoppedText);
  EXPECT_EQ(Listing(work.path()), before) << "files left behind";
}

// --- import ----------------------------------------------------------------------------------

TEST_F(StopLatency, Import) {
  // A large folder: two big files first (an analyser run on each takes
  // seconds), then many ordinary ones, about five million words in all.
  test::TempDir work;
  const fs::path folder = work.path() / "texts";
  fs::create_directories(folder);
  std::mt19937 rng(3);
  std::uniform_int_distribution<int> pick(0, 1999);
  auto text = [&](int words) {
    std::string s;
    s.reserve(static_cast<size_t>(words) * 7);
    for (int i = 0; i < words; ++i) {
      s += WordText(pick(rng));
      s += i % 15 == 14 ? ".\n" : " ";
    }
    return s;
  };
  for (int b = 0; b < 2; ++b) test::WriteFile(folder / ("big" + std::to_string(b) + ".txt"), text(2000000));
  for (int i = 0; i < 2000; ++i) test::WriteFile(folder / ("doc" + std::to_string(10000 + i) + ".txt"), text(500));
  const std::string out = work.file("imported.vdlda");
  const auto before = Listing(work.path());

  SetAnalyserDir(VARDEX_BIN_DIR);
  TCallQueue queue;
  auto writer = std::make_unique<TImportCorpusWriter>(out);
  auto worker = TImportWorker::Create(folder.string(), "-c -wl", "", kCodePageAnsi, kStemEnglish);
  worker->Synchronize = queue.AsSyncCall();
  StopTimer timer;
  bool doneSeen = false;
  int delivered = 0;
  worker->OnMystemAnsiReady = [&](void*, int docid, TBorrowedMemoryStream& orig, TBorrowedMemoryStream& lem,
                                  const TDocMetaData* md) {
    writer->OnMystemAnsiReady(docid, orig.View(), lem.View(), md);
    ++delivered;
  };
  worker->OnProgress = [&](void*, int, bool done) {
    if (!done) {
      timer.FireNow();
      return;
    }
    doneSeen = true;
    // A stopped import keeps nothing, as the program's step does.
    if (worker->Stopped())
      writer->Discard();
    else
      writer->Finish();
  };
  timer.Arm(3s, [&] { worker->Cancel(); });
  worker->Start();
  queue.RunUntil([&] { return doneSeen; });
  const auto end = Clock::now();
  EXPECT_TRUE(worker->WaitFinished(10s));
  timer.Join();
  SetAnalyserDir({});
  Record("import", end - timer.When());
  EXPECT_LE(end - timer.When(), kLimit);
  EXPECT_TRUE(worker->Stopped());
  EXPECT_LT(worker->Stats().documents, 2002);
  EXPECT_EQ(Listing(work.path()), before) << "files left behind";
  EXPECT_EQ(TAnalyserSlots::InUse(), 0);
}

}  // namespace
}  // namespace vardex
