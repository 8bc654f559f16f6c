// The ARTM engine through its exported entries: planted topics and the
// author -> topic link recovered, identical results at any thread count, the
// messages it sends, stop, and the command language's errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <numeric>
#include <random>
#include <set>
#include <thread>

#include "bigartmdll.h"
#include "platform/event.h"
#include "platform/message_queue.h"

namespace {

using Matrix = std::vector<std::vector<double>>;

// A corpus as the model data load gives it: word indices, then "-1, tokens" per dictionary.
struct Corpus {
  int V = 0;
  std::vector<std::vector<int32_t>> docs;
  std::vector<int> topicOf;   // planted main topic of each document
  std::vector<int> authorOf;  // author token of each document (-1: none)
  std::vector<int32_t> lengths;
  std::vector<const int32_t*> ptrs;
  void Finish() {
    lengths.clear();
    ptrs.clear();
    for (auto& d : docs) {
      lengths.push_back(static_cast<int32_t>(d.size()));
      ptrs.push_back(d.data());
    }
  }
  int M() const { return static_cast<int>(docs.size()); }
};

// K topics, each with 90% of its mass on its own block of V/K words. Author a
// writes about topic a % K only; every document gets its author as the one
// token of dictionary 1 and its city (0 .. 2, unrelated to topics) in dictionary 2.
Corpus Planted(int K, int V, int M, int authors, unsigned seed, bool metadata) {
  Corpus c;
  c.V = V;
  std::mt19937 rng(seed);
  const int block = V / K;
  std::uniform_int_distribution<int> own(0, block - 1), any(0, V - 1), author(0, authors - 1), city(0, 2);
  std::uniform_real_distribution<double> u(0, 1);
  for (int d = 0; d < M; ++d) {
    const int a = author(rng);
    const int k = a % K;
    std::vector<int32_t> words;
    for (int i = 0; i < 60; ++i) words.push_back(u(rng) < 0.9 ? k * block + own(rng) : any(rng));
    if (metadata) {
      words.push_back(-1);
      words.push_back(a);
      words.push_back(-1);
      words.push_back(city(rng));
    }
    c.docs.push_back(std::move(words));
    c.topicOf.push_back(k);
    c.authorOf.push_back(a);
  }
  c.Finish();
  return c;
}

struct Received {
  std::vector<int> order;      // kinds in the order they came
  std::map<int, Matrix> last;  // kind -> last matrix
  std::map<int, std::vector<int>> iterations;
};

class Collector {
public:
  Collector(int M, int K, std::vector<int> sizes) : m_M(M), m_K(K), m_sizes(std::move(sizes)) {
    m_queue.SetSendHandler([this](const vardex::Message& m) -> intptr_t {
      if (m.msg != WM_LDADATAREADY) return 0;
      const int kind = static_cast<int>(m.wParam & 0xFF);
      const int iteration = static_cast<int>(m.wParam >> 8);
      const auto* rows = reinterpret_cast<const double* const*>(m.lParam);
      const int nrows = kind == 1 ? m_M : m_K;
      const int len = kind == 1 ? m_K : m_sizes.at(static_cast<size_t>(kind - 2));
      Matrix x(static_cast<size_t>(nrows));
      for (int r = 0; r < nrows; ++r) x[static_cast<size_t>(r)].assign(rows[r], rows[r] + len);
      got.order.push_back(kind);
      got.last[kind] = std::move(x);
      got.iterations[kind].push_back(iteration);
      if (onSend) onSend(kind, iteration);
      return 0;
    });
  }
  VdNotifyTarget* Target() { return m_queue.Target(); }
  Received got;
  std::function<void(int kind, int iteration)> onSend;

private:
  int m_M, m_K;
  std::vector<int> m_sizes;  // V, then each dictionary's size
  vardex::MessageQueue m_queue;
};

std::u16string U16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

std::string LastError() {
  char buf[1024];
  bigartmGetLastError(buf, sizeof buf);
  return buf;
}

struct Outcome {
  int32_t rc;
  Received got;
};

Outcome Calc(const Corpus& c, int K, int iters, int savestep, const std::string& command,
             std::vector<std::string> names = {}, std::vector<int32_t> ethnonyms = {},
             std::vector<int> dictSizes = {}) {
  // Rows of each dictionary's Phi: one more than its largest index.
  if (dictSizes.empty()) {
    dictSizes.assign(names.size(), 0);
    for (const auto& d : c.docs) {
      size_t block = 0;
      for (int32_t v : d) {
        if (v == -1)
          ++block;
        else if (block > 0 && block <= names.size())
          dictSizes[block - 1] = std::max(dictSizes[block - 1], v + 1);
      }
    }
  }
  std::vector<int> sizes{c.V};
  sizes.insert(sizes.end(), dictSizes.begin(), dictSizes.end());
  Collector col(c.M(), K, sizes);
  std::vector<std::u16string> n16;
  for (auto& n : names) n16.push_back(U16(n));
  std::vector<const char16_t*> nptr;
  for (auto& n : n16) nptr.push_back(n.c_str());
  const std::u16string cmd = U16(command);
  vardex::Event stop;
  const int32_t rc = bigartmCalc(col.Target(), &stop, cmd.c_str(), c.M(), c.V, K, iters, savestep, c.lengths.data(),
                                 c.ptrs.data(), static_cast<int32_t>(names.size()), nptr.data(),
                                 static_cast<int32_t>(ethnonyms.size()), ethnonyms.data());
  return {rc, col.got};
}

int ArgMax(const std::vector<double>& v) { return static_cast<int>(std::max_element(v.begin(), v.end()) - v.begin()); }

// For every learned topic, the planted topic owning most of its mass.
std::vector<int> MatchTopics(const Matrix& phi, int K, int V) {
  const int block = V / K;
  std::vector<int> match;
  for (const auto& row : phi) {
    std::vector<double> mass(static_cast<size_t>(K), 0.0);
    for (int w = 0; w < V; ++w) mass[static_cast<size_t>(std::min(w / block, K - 1))] += row[static_cast<size_t>(w)];
    match.push_back(ArgMax(mass));
  }
  return match;
}

TEST(ArtmEngine, RecoversPlantedTopicsAndTheAuthorTopicLink) {
  const int K = 5, V = 100, authors = 15;
  Corpus c = Planted(K, V, 600, authors, 7, true);
  Outcome r = Calc(c, K, 40, 0, "seed 3\nthreads 2\n", {"Field 1", "Field 4"}, {}, {authors, 3});
  ASSERT_EQ(r.rc, BIGARTM_OK) << LastError();
  const Matrix& phi = r.got.last.at(2);
  ASSERT_EQ(phi.size(), static_cast<size_t>(K));
  // Each learned topic puts most of its mass on one planted block, and every block is found.
  const std::vector<int> match = MatchTopics(phi, K, V);
  EXPECT_EQ(std::set<int>(match.begin(), match.end()).size(), static_cast<size_t>(K));
  for (int t = 0; t < K; ++t) {
    double own = 0;
    for (int w = match[static_cast<size_t>(t)] * (V / K); w < (match[static_cast<size_t>(t)] + 1) * (V / K); ++w)
      own += phi[static_cast<size_t>(t)][static_cast<size_t>(w)];
    EXPECT_GT(own, 0.8) << "topic " << t;
  }
  // The author dictionary's Phi puts each author's mass on the topic of its planted one.
  const Matrix& authorPhi = r.got.last.at(3);
  ASSERT_EQ(authorPhi.size(), static_cast<size_t>(K));
  for (int a = 0; a < authors; ++a) {
    std::vector<double> col;
    for (int t = 0; t < K; ++t) col.push_back(authorPhi[static_cast<size_t>(t)][static_cast<size_t>(a)]);
    const int best = ArgMax(col);
    EXPECT_EQ(match[static_cast<size_t>(best)], a % K) << "author " << a;
    EXPECT_GT(col[static_cast<size_t>(best)] / std::accumulate(col.begin(), col.end(), 0.0), 0.9) << "author " << a;
  }
  // Theta: each document's largest topic is its planted one.
  const Matrix& theta = r.got.last.at(1);
  int right = 0;
  for (int d = 0; d < c.M(); ++d)
    right += match[static_cast<size_t>(ArgMax(theta[static_cast<size_t>(d)]))] == c.topicOf[static_cast<size_t>(d)];
  EXPECT_GT(right, c.M() * 95 / 100);
  // Rows are distributions.
  for (const auto* m : {&phi, &authorPhi})
    for (const auto& row : *m) EXPECT_NEAR(std::accumulate(row.begin(), row.end(), 0.0), 1.0, 1e-4);
  for (const auto& row : theta) EXPECT_NEAR(std::accumulate(row.begin(), row.end(), 0.0), 1.0, 1e-4);
}

TEST(ArtmEngine, BitIdenticalAtEveryThreadCount) {
  // K = 30 and 900 documents: several blocks of documents and of rows.
  Corpus c = Planted(30, 300, 900, 20, 11, true);
  const std::string command =
      "seed 9\nbackground_topics 1\ndocument_passes 2\nsparse_phi 0.05 topics=subject modality=words\n"
      "smooth_phi 0.5 topics=background\nsparse_theta 0.02 topics=subject\nsmooth_theta 0.1 topics=background\n"
      "decorrelate_phi 50 topics=subject\nweight dict1 2\nweight \"Field 4\" 0.5\nethnonyms smooth 2 topics=1-3\n";
  std::vector<Received> runs;
  for (int threads : {1, 2, 3, 8}) {
    Outcome r = Calc(c, 30, 12, 5, command + "threads " + std::to_string(threads) + "\n", {"Field 1", "Field 4"},
                     {5, 17, 200}, {20, 3});
    ASSERT_EQ(r.rc, BIGARTM_OK) << LastError();
    runs.push_back(std::move(r.got));
  }
  for (size_t i = 1; i < runs.size(); ++i) {
    ASSERT_EQ(runs[i].order, runs[0].order);
    for (const auto& [kind, m] : runs[0].last) {
      const Matrix& other = runs[i].last.at(kind);
      ASSERT_EQ(other.size(), m.size());
      for (size_t r = 0; r < m.size(); ++r)
        ASSERT_EQ(0, std::memcmp(other[r].data(), m[r].data(), m[r].size() * sizeof(double)))
            << "kind " << kind << " row " << r << " differs between 1 and "
            << (i == 1   ? 2
                : i == 2 ? 3
                         : 8)
            << " threads";
    }
  }
  // A different seed gives a different start (and result).
  Outcome other = Calc(c, 30, 12, 5, "seed 10\nthreads 2\n", {"Field 1", "Field 4"});
  ASSERT_EQ(other.rc, BIGARTM_OK);
  EXPECT_NE(other.got.last.at(2), runs[0].last.at(2));
}

TEST(ArtmEngine, RegularizersDoWhatTheySay) {
  Corpus c = Planted(4, 80, 300, 8, 6, false);
  auto zeros = [](const std::vector<double>& row) { return std::count(row.begin(), row.end(), 0.0); };
  auto overlap = [](const Matrix& phi, int K) {  // summed min(phi_t, phi_s) over the topic pairs
    double o = 0;
    for (int t = 0; t < K; ++t)
      for (int u = t + 1; u < K; ++u)
        for (size_t w = 0; w < phi[0].size(); ++w)
          o += std::min(phi[static_cast<size_t>(t)][w], phi[static_cast<size_t>(u)][w]);
    return o;
  };
  Outcome plain = Calc(c, 4, 20, 0, "seed 2\nbackground_topics 1");
  Outcome sparse = Calc(c, 4, 20, 0, "seed 2\nbackground_topics 1\nsparse_phi 0.5 topics=subject");
  Outcome smooth = Calc(c, 4, 20, 0, "seed 2\nbackground_topics 1\nsmooth_phi 50 topics=background");
  Outcome decor = Calc(c, 4, 20, 0, "seed 2\nbackground_topics 1\ndecorrelate_phi 2000 topics=subject");
  Outcome thetaSparse = Calc(c, 4, 20, 0, "seed 2\nsparse_theta 2");
  for (const Outcome* o : {&plain, &sparse, &smooth, &decor, &thetaSparse}) ASSERT_EQ(o->rc, BIGARTM_OK) << LastError();
  const Matrix& p = plain.got.last.at(2);
  // Sparsing zeroes many subject words, and only in subject topics.
  EXPECT_EQ(zeros(p[0]) + zeros(p[1]) + zeros(p[2]), 0);
  EXPECT_GT(zeros(sparse.got.last.at(2)[0]) + zeros(sparse.got.last.at(2)[1]) + zeros(sparse.got.last.at(2)[2]), 100);
  EXPECT_EQ(zeros(sparse.got.last.at(2)[3]), 0);
  // Smoothing flattens the background topic towards uniform.
  auto spread = [](const std::vector<double>& row) {
    return *std::max_element(row.begin(), row.end()) - *std::min_element(row.begin(), row.end());
  };
  EXPECT_LT(spread(smooth.got.last.at(2)[3]), spread(p[3]) / 2);
  // Decorrelation pulls the subject topics apart.
  Matrix subjectPlain(p.begin(), p.begin() + 3),
      subjectDecor(decor.got.last.at(2).begin(), decor.got.last.at(2).begin() + 3);
  EXPECT_LT(overlap(subjectDecor, 3), overlap(subjectPlain, 3));
  // Sparsing Theta leaves documents with fewer topics.
  auto thetaZeros = [&](const Matrix& theta) {
    long n = 0;
    for (const auto& row : theta) n += zeros(row);
    return n;
  };
  EXPECT_GT(thetaZeros(thetaSparse.got.last.at(1)), thetaZeros(plain.got.last.at(1)) + c.M());
}

TEST(ArtmEngine, SendsEverySavestepAndAtTheEnd) {
  Corpus c = Planted(3, 30, 50, 4, 2, true);
  Outcome r = Calc(c, 3, 7, 3, "", {"Field 1", "Field 4"});
  ASSERT_EQ(r.rc, BIGARTM_OK);
  EXPECT_EQ(r.got.order, (std::vector<int>{1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4}));
  EXPECT_EQ(r.got.iterations[1], (std::vector<int>{3, 6, 7}));
  EXPECT_EQ(r.got.iterations[4], (std::vector<int>{3, 6, 7}));
  // Dictionary sizes follow from the largest index: authors 0..3, cities 0..2.
  EXPECT_EQ(r.got.last.at(3)[0].size(), 4u);
  EXPECT_EQ(r.got.last.at(4)[0].size(), 3u);
  // No iterations: the start is sent once, as iteration 0.
  Outcome zero = Calc(c, 3, 0, 3, "", {"Field 1", "Field 4"});
  ASSERT_EQ(zero.rc, BIGARTM_OK);
  EXPECT_EQ(zero.got.iterations[2], (std::vector<int>{0}));
}

TEST(ArtmEngine, BlocksWithoutTokensAndOutsideTheDictionaries) {
  // Document 0: a lone -1 for dictionary 1 and a token of dictionary 2; document 1:
  // a token index of a third block the run has no dictionary for; document 2: words only.
  Corpus c;
  c.V = 4;
  c.docs = {{0, 1, -1, -1, 2}, {2, 3, -1, 0, -1, 0, -1, 7}, {0, 3}};
  c.Finish();
  Outcome r = Calc(c, 2, 5, 0, "seed 1", {"Field 2", "Field 3"});
  ASSERT_EQ(r.rc, BIGARTM_OK) << LastError();
  EXPECT_EQ(r.got.order, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(r.got.last.at(3)[0].size(), 1u);  // dictionary 1: index 0 only
  EXPECT_EQ(r.got.last.at(4)[0].size(), 3u);  // dictionary 2: largest index 2
  // Without dictionaries the blocks are not modelled and only Theta and Phi come.
  Outcome plain = Calc(c, 2, 5, 0, "seed 1");
  ASSERT_EQ(plain.rc, BIGARTM_OK);
  EXPECT_EQ(plain.got.order, (std::vector<int>{1, 2}));
  // A dictionary no document has tokens of sends nothing.
  Corpus e;
  e.V = 3;
  e.docs = {{0, 1, -1}, {2, -1}};
  e.Finish();
  Outcome empty = Calc(e, 2, 2, 0, "", {"Field 5"});
  ASSERT_EQ(empty.rc, BIGARTM_OK);
  EXPECT_EQ(empty.got.order, (std::vector<int>{1, 2}));
}

TEST(ArtmEngine, EthnonymNotInTheCorpusChangesNothing) {
  Corpus c = Planted(4, 80, 200, 8, 5, false);
  const std::string cmd = "seed 4\nethnonyms smooth 30 topics=1\n";
  Outcome none = Calc(c, 4, 10, 0, cmd);
  Outcome missing = Calc(c, 4, 10, 0, cmd, {}, {0});  // the program passes 0 for a word not in the corpus
  Outcome word0 = Calc(c, 4, 10, 0, cmd + "ethnonyms zero word\n", {}, {0});
  Outcome listed = Calc(c, 4, 10, 0, cmd, {}, {0, 7});
  ASSERT_EQ(none.rc, BIGARTM_OK);
  ASSERT_EQ(missing.rc, BIGARTM_OK);
  ASSERT_EQ(word0.rc, BIGARTM_OK);
  ASSERT_EQ(listed.rc, BIGARTM_OK);
  EXPECT_EQ(missing.got.last.at(2), none.got.last.at(2));
  EXPECT_NE(word0.got.last.at(2), none.got.last.at(2));
  // Word 7, smoothed into topic 1, weighs more there than without the list.
  EXPECT_GT(listed.got.last.at(2)[0][7], none.got.last.at(2)[0][7]);
}

TEST(ArtmEngine, StopEndsTheRunWithinASecond) {
  Corpus c = Planted(20, 2000, 3000, 10, 3, false);
  Collector col(c.M(), 20, {c.V});
  vardex::Event stop;
  std::atomic<int> sends{0};
  col.onSend = [&](int, int) { ++sends; };
  std::chrono::steady_clock::time_point signalled;
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    signalled = std::chrono::steady_clock::now();
    stop.Set();
  });
  const std::u16string cmd = U16("threads 2");
  const int32_t rc = bigartmCalc(col.Target(), &stop, cmd.c_str(), c.M(), c.V, 20, 1000000, 0, c.lengths.data(),
                                 c.ptrs.data(), 0, nullptr, 0, nullptr);
  const auto returned = std::chrono::steady_clock::now();
  stopper.join();
  EXPECT_EQ(rc, BIGARTM_STOPPED);
  EXPECT_LT(std::chrono::duration<double>(returned - signalled).count(), 1.0);
  EXPECT_EQ(sends.load(), 0);  // a stopped run sends nothing more
  EXPECT_FALSE(stop.IsSet());  // the auto-reset signal was taken
  EXPECT_EQ(LastError(), "");
}

TEST(ArtmEngine, MalformedCommandLinesEndTheRunWithAMessage) {
  Corpus c = Planted(3, 30, 20, 3, 1, true);
  const std::vector<std::string> names{"Field 3", "Field 7"};
  struct Case {
    const char* text;
    const char* says;
  } cases[] = {
      {"seed 1\nfoo 2", "line 2: unknown setting \"foo\""},
      {"smooth_phi", "line 1: too few values"},
      {"smooth_phi abc", "\"abc\" is not a number"},
      {"smooth_phi 0.1 topics=9", "topic 9 is outside 1 ... 3"},
      {"smooth_phi 0.1 topics=3-1", "runs backwards"},
      {"smooth_phi 0.1 modality=dict3", "there is no dictionary 3"},
      {"smooth_phi 0.1 modality=\"Field 9\"", "\"Field 9\" is neither"},
      {"smooth_phi 0.1 colour=red", "unknown option \"colour\""},
      {"smooth_phi 0.1 topics=1 topics=2", "given twice"},
      {"seed 1\n\nseed 2", "line 3: \"seed\" was already set in line 1"},
      {"threads 0", "outside 1 ... 64"},
      {"background_topics 4", "outside 0 ... 3"},
      {"weight words -1", "cannot be negative"},
      {"weight words 1\nweight all 2", "line 2: the weight of words was already set"},
      {"decorrelate_phi -1", "tau >= 0"},
      {"ethnonyms spread 1", "ethnonyms takes smooth, sparse, off or zero"},
      {"ethnonyms zero maybe", "\"ignore\" or \"word\""},
      {"seed 1 2", "usage: seed N"},
      {"weight \"Field 3 2", "not closed"},
  };
  for (const Case& k : cases) {
    Collector col(c.M(), 3, {c.V, 3, 3});
    const std::u16string cmd = U16(k.text);
    std::vector<std::u16string> n16{U16(names[0]), U16(names[1])};
    const char16_t* nptr[] = {n16[0].c_str(), n16[1].c_str()};
    const int32_t rc = bigartmCalc(col.Target(), nullptr, cmd.c_str(), c.M(), c.V, 3, 5, 1, c.lengths.data(),
                                   c.ptrs.data(), 2, nptr, 0, nullptr);
    EXPECT_EQ(rc, BIGARTM_BAD_COMMAND) << k.text;
    EXPECT_NE(LastError().find(k.says), std::string::npos) << k.text << " -> " << LastError();
    EXPECT_TRUE(col.got.order.empty()) << k.text;
  }
  // Comments, blank lines, CR LF ends, names, commas as decimal separator and case are fine.
  Outcome ok2 = Calc(c, 3, 2, 0,
                     "# settings\r\n\r\nSEED 5\r\nsmooth_phi 0,5 topics=1,3 modality=\"Field 7\",words\r\n"
                     "weight \"Field 3\" 1,5\r\nsparse_theta 0.01 topics=subject\r\n",
                     names);
  EXPECT_EQ(ok2.rc, BIGARTM_OK) << LastError();
  EXPECT_EQ(LastError(), "");
}

TEST(ArtmEngine, RejectsInvalidArguments) {
  Corpus c = Planted(3, 30, 20, 3, 1, false);
  Collector col(c.M(), 3, {c.V});
  EXPECT_EQ(bigartmCalc(col.Target(), nullptr, nullptr, c.M(), c.V, 0, 5, 1, c.lengths.data(), c.ptrs.data(), 0,
                        nullptr, 0, nullptr),
            BIGARTM_BAD_ARGUMENTS);
  EXPECT_NE(LastError().find("K 0"), std::string::npos);
  EXPECT_EQ(bigartmCalc(col.Target(), nullptr, nullptr, c.M(), c.V, 3, 5, 1, nullptr, nullptr, 0, nullptr, 0, nullptr),
            BIGARTM_BAD_ARGUMENTS);
  EXPECT_TRUE(col.got.order.empty());
}

TEST(ArtmEngine, CppEntryTakesSizesSeedAndMissingEthnonyms) {
  Corpus c = Planted(3, 30, 40, 4, 8, true);
  std::vector<int> sizes{c.V, 10, 3};
  Collector col(c.M(), 3, sizes);
  bigartm::RunInput in;
  in.M = c.M();
  in.V = c.V;
  in.lengths = c.lengths.data();
  in.docs = c.ptrs.data();
  in.dictNames = {"Field 1", "Field 4"};
  in.dictSizes = {10, 3};  // the dictionary file's sizes: rows beyond the largest index stay zero
  in.ethnonyms = {-1, 2};
  in.seed = 12;
  in.threads = 1;
  std::string error;
  ASSERT_EQ(bigartm::Run(col.Target(), nullptr, "ethnonyms smooth 1", 3, 4, 0, in, &error), BIGARTM_OK) << error;
  const Matrix& authors = col.got.last.at(3);
  ASSERT_EQ(authors[0].size(), 10u);
  for (int t = 0; t < 3; ++t)
    for (int a = 4; a < 10; ++a) EXPECT_EQ(authors[static_cast<size_t>(t)][static_cast<size_t>(a)], 0.0);
  EXPECT_EQ(bigartm::Run(col.Target(), nullptr, "nonsense", 3, 4, 0, in, &error), BIGARTM_BAD_COMMAND);
  EXPECT_NE(error.find("line 1"), std::string::npos);

  // The same run on documents as the model data load keeps them.
  struct LoadedDocument {
    std::vector<int32_t> words;
    std::string rawstr;
    int32_t wlen = 0;
  };
  std::vector<LoadedDocument> loaded;
  for (const auto& d : c.docs) loaded.push_back({d, {}, static_cast<int32_t>(d.size())});
  Collector again(c.M(), 3, sizes);
  bigartm::RunInput extras;
  extras.dictNames = in.dictNames;
  extras.dictSizes = in.dictSizes;
  extras.ethnonyms = in.ethnonyms;
  extras.seed = 12;
  extras.threads = 2;
  ASSERT_EQ(bigartm::RunDocuments(again.Target(), nullptr, "ethnonyms smooth 1", 3, 4, 0, c.V, loaded, extras),
            BIGARTM_OK);
  EXPECT_EQ(again.got.last, col.got.last);
}

}  // namespace
