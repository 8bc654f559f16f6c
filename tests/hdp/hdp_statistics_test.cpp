// A seeded run on a corpus drawn from ten well-separated topics finds about
// ten topics that match the generating ones, and its likelihood rises.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <sstream>

#include "hdp_test_util.h"
#include "test_support.h"

using namespace vardex::test;

namespace {

constexpr int kTopics = 10;
constexpr int kWordsPerTopic = 40;

// Topic t owns the words 1 + t*40 ... 40 + t*40 (identifiers from 1, as the
// LDA-C export writes them). Each document draws most of its tokens from
// one topic and the rest from a second one.
std::string GenerateCorpus(int docs, int length, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_int_distribution<int> topic(0, kTopics - 1), word(0, kWordsPerTopic - 1);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::string out;
  for (int d = 0; d < docs; ++d) {
    const int a = topic(gen);
    int b = topic(gen);
    while (b == a) b = topic(gen);
    const double mix = 0.75 + 0.25 * unit(gen);
    std::map<int, int> counts;
    for (int i = 0; i < length; ++i) {
      const int t = unit(gen) < mix ? a : b;
      ++counts[1 + t * kWordsPerTopic + word(gen)];
    }
    out += std::to_string(counts.size()) + " ";
    for (auto [w, n] : counts) out += std::to_string(w) + ":" + std::to_string(n) + " ";
    out += "\r\n";
  }
  return out;
}

std::vector<std::vector<int>> ReadTopics(const std::string& text) {
  std::vector<std::vector<int>> rows;
  for (const std::string& line : SplitCrLf(text)) {
    std::istringstream in(line);
    std::vector<int> row;
    for (int v; in >> v;) row.push_back(v);
    rows.push_back(row);
  }
  return rows;
}

}  // namespace

TEST(HdpStatistics, FindsTheGeneratingTopics) {
  TempDir dir;
  WriteFile(dir.file("in.ldac"), GenerateCorpus(300, 80, 2024));
  HdpRunArgs a;
  a.max_iter = 100;
  a.save_step = 0;
  a.alpha = 5.0;  // enough new-topic mass for early splits of merged topics
  a.seed = 77;
  HdpRunResult r = RunHdp(dir.file("in.ldac"), dir.path().string(), a);
  ASSERT_TRUE(r.finished);

  const auto topics = ReadTopics(ReadFile(dir.path() / "final.topics"));
  const int V = 1 + kTopics * kWordsPerTopic;
  long total = 0;
  for (const auto& row : topics) {
    ASSERT_EQ(static_cast<int>(row.size()), V);
    for (int v : row) total += v;
  }
  ASSERT_EQ(total, 300L * 80);

  // Topics holding at least 2% of the tokens; a found topic matches a
  // generating one when at least 90% of its tokens are that topic's words and
  // it holds at least 60% of that topic's tokens.
  int substantial = 0;
  std::vector<bool> matched(kTopics, false);
  for (size_t k = 0; k < topics.size(); ++k) {
    long nk = 0;
    std::vector<long> perTrue(kTopics, 0);
    for (int w = 1; w < V; ++w) {
      nk += topics[k][w];
      perTrue[(w - 1) / kWordsPerTopic] += topics[k][w];
    }
    if (nk < total / 50) continue;
    ++substantial;
    const int t = static_cast<int>(std::max_element(perTrue.begin(), perTrue.end()) - perTrue.begin());
    const double purity = static_cast<double>(perTrue[t]) / nk;
    const double cover = static_cast<double>(perTrue[t]) / (static_cast<double>(total) / kTopics);
    if (purity >= 0.9 && cover >= 0.6) matched[t] = true;
  }
  EXPECT_GE(substantial, 8);
  EXPECT_LE(substantial, 16);
  EXPECT_GE(std::count(matched.begin(), matched.end(), true), 8);

  // The likelihood rises over the first sweeps.
  const auto lines = SplitCrLf(ReadFile(dir.path() / "train.log"));
  ASSERT_EQ(lines.size(), 101u);
  std::vector<double> L;
  for (size_t i = 1; i < lines.size(); ++i) {
    int e, s, k, n;
    double g, al, l, avg;
    ASSERT_EQ(
        std::sscanf(lines[i].c_str(), "%d\t%d\t%d\t\t%lf\t%lf\t\t%d\t\t%lf\t%lf", &e, &s, &k, &g, &al, &n, &l, &avg),
        8);
    L.push_back(l);
  }
  EXPECT_LT(L[0], L[4]);
  EXPECT_LT(L[4], L[19]);
  EXPECT_LT(L[0], L.back());
}
