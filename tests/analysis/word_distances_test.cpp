// Word distances of a topic against a reference computed here from the
// definition (every pair of positions compared), the edge cases of the
// window, the result files, and the share of Phi entries above the uniform
// level.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "analysis/word_distances.h"
#include "column_data_damage.h"
#include "corpus/binary_doc.h"
#include "corpus/fg_stream_data.h"
#include "corpus/word_id.h"
#include "platform/format_settings.h"
#include "results/result_export.h"
#include "results/result_fixtures.h"
#include "test_support.h"

namespace vardex {
namespace {

// A lemmatized text of the given lemmas: "form{lemma}" each, as the analyser writes it.
std::string Lemmatized(const std::vector<std::string>& lemmas) {
  std::string s;
  for (const auto& l : lemmas) s += "w{" + l + "} ";
  return s;
}

class WordDistances : public ::testing::Test {
protected:
  void SetUp() override { SetSystemFormatSettings(FormatSettingsForLocale("en_US")); }

  // Documents 0..n-1 of the corpus; sorted Theta lists them in `order`
  // (1-based numbers) for topic 1; sorted Phi lists `words` for topic 1.
  void Write(const std::vector<std::vector<std::string>>& docs, const std::vector<int>& order,
             const std::vector<std::string>& words) {
    {
      TBinaryDoc w(corpus, true);
      for (size_t i = 0; i < docs.size(); ++i)
        w.AddDocuments(static_cast<int>(i), "text", Lemmatized(docs[i]), nullptr, 0);
    }
    std::vector<std::string> theta, phi;
    for (int d : order) theta.push_back(std::to_string(d) + ":0.5");
    for (size_t i = 0; i < words.size(); ++i) phi.push_back(words[i] + ":0." + std::to_string(9 - i % 9));
    ASSERT_TRUE(test::WriteSorted(thetaFile, {theta}));
    ASSERT_TRUE(test::WriteSorted(phiFile, {phi}));
  }
  AvgDistResult Calc(int W, int D, int window, int topic = 1) {
    AvgDistParams p;
    p.words = W;
    p.docs = D;
    p.window = window;
    p.topic = topic;
    return CalcAverageDist(corpus, phiFile, thetaFile, p, dir.path().string());
  }
  float M(const AvgDistResult& r, int a, int b) {
    return r.matrix[static_cast<size_t>(a) * r.wordList.size() + static_cast<size_t>(b)];
  }

  test::TempDir dir;
  std::string corpus = dir.file("c.vdlda");
  std::string phiFile = dir.file("vd_phi_sort_3.bin");
  std::string thetaFile = dir.file("vd_theta_sort_4.bin");
};

TEST(LemmaSequence, FirstLemmaOfEveryBracePair) {
  const auto seq = LemmaSequence("Mama{mama} myla{myt|mylo} ramu{rama?} x{} y{?z} {end");
  EXPECT_EQ(seq, (std::vector<uint32_t>{WordId("mama"), WordId("myt"), WordId("rama"), WordId("end")}));
}

TEST_F(WordDistances, WindowEdgeCases) {
  // a, b next to each other in document 1 and three apart in document 2:
  // (1 + 3) / 2 = 2 with w >= 3, 1 with w = 2 (only document 1 counts).
  // c occurs twice around a single d in document 3: both distances (1 and 2) count.
  // e and f only ever stand 5 apart.
  Write({{"a", "b", "x"}, {"a", "x", "x", "b"}, {"c", "d", "x", "c"}, {"e", "x", "x", "x", "x", "f"}}, {1, 2, 3, 4},
        {"a", "b", "c", "d", "e", "f"});
  AvgDistResult r = Calc(6, 10, 3);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.documents, 4);
  EXPECT_EQ(M(r, 0, 1), 2.0f);
  EXPECT_EQ(M(r, 1, 0), 2.0f);
  EXPECT_EQ(M(r, 2, 3), 1.5f);
  EXPECT_EQ(M(r, 4, 5), 1000.0f);
  EXPECT_EQ(M(r, 0, 0), 0.0f);
  EXPECT_EQ(M(r, 0, 2), 1000.0f);
  // Averages over the values strictly between 0 and 1000: e has none.
  EXPECT_EQ(r.avgDist[0], 2.0f);
  EXPECT_EQ(r.avgDist[4], 0.0f);

  r = Calc(6, 10, 2);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(M(r, 0, 1), 1.0f);
}

TEST_F(WordDistances, DocumentsEndAtTheFirstEmptyCellAndEmptySlots) {
  Write({{"a", "b"}, {"a", "b"}}, {2}, {"a", "b"});
  // D above the rows of sorted Theta; W above the rows of sorted Phi: the
  // words end with the topic's list (no slots for words that do not exist).
  AvgDistResult r = Calc(3, 50, 10);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.documents, 1);
  EXPECT_EQ(r.words, 2);
  ASSERT_EQ(r.wordList.size(), 2u);
  EXPECT_EQ(r.matrix.size(), 4u);
  EXPECT_EQ(M(r, 0, 1), 1.0f);
  // A topic beyond the columns, or below 1, is refused, naming the parameter.
  for (int topic : {7, 0, -1}) {
    r = Calc(3, 5, 10, topic);
    EXPECT_FALSE(r.ok) << topic;
    EXPECT_EQ(r.badParameter, "topic");
    EXPECT_EQ(r.error, "Topic " + std::to_string(topic) + " does not exist: the sorted files have 1 topics.");
  }
  // Negative counts and windows are refused.
  EXPECT_EQ(Calc(3, -5, 10).badParameter, "docs");
  EXPECT_EQ(Calc(3, 5, -1).badParameter, "window");
}

TEST_F(WordDistances, ResultFiles) {
  Write({{"a", "b", "c"}}, {1}, {"a", "b", "c"});
  const AvgDistResult r = Calc(3, 1, 10);
  ASSERT_TRUE(r.ok) << r.error;
  TFGStreamData v, m;
  ASSERT_TRUE(v.OpenDataFile(dir.file("wordsdocsdist.bin"), true));
  ASSERT_TRUE(m.OpenDataFile(dir.file("wordsdist.bin"), true));
  ASSERT_EQ(v.ColCount(), 3);
  ASSERT_EQ(v.RowCount(), 3);
  EXPECT_EQ(v.ColumnGetName(0), "Col_Word");
  EXPECT_EQ(v.ColumnGetCapt(2), "Avg Dist");
  EXPECT_EQ(v.ColumnGetName(1), "Col_Prob");
  EXPECT_EQ(v.GetDataAsText(0, 1), "b");
  EXPECT_EQ(v.GetDataAsFloat(1, 0), 0.9f);
  EXPECT_EQ(v.GetDataAsFloat(2, 0), 1.5f);  // a: 1 to b, 2 to c
  ASSERT_EQ(m.ColCount(), 4);
  EXPECT_EQ(m.ColumnGetName(0), "Words");
  EXPECT_EQ(m.ColumnGetName(3), "Col_Word2");
  EXPECT_EQ(m.ColumnGetCapt(3), "2");
  EXPECT_EQ(m.GetDataAsText(0, 2), "c");
  EXPECT_EQ(m.GetDataAsFloat(1 + 2, 0), 2.0f);  // M[2][0]
  EXPECT_EQ(m.GetDataAsFloat(1 + 1, 2), 1.0f);  // M[1][2]
}

TEST_F(WordDistances, MatchesTheDefinitionOnRandomTexts) {
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> word(0, 14), len(0, 60);
  std::vector<std::vector<std::string>> docs(30);
  for (auto& d : docs) {
    const int n = len(rng);
    for (int i = 0; i < n; ++i) d.push_back(std::string("l").append(std::to_string(word(rng))));
  }
  std::vector<int> order;
  for (int i = 30; i >= 1; i -= 2) order.push_back(i);
  std::vector<std::string> words;
  for (int i = 0; i < 12; ++i) words.push_back(std::string("l").append(std::to_string(i)));
  Write(docs, order, words);
  const int D = 12, w = 4;
  const AvgDistResult r = Calc(12, D, w);
  ASSERT_TRUE(r.ok) << r.error;
  for (int a = 0; a < 12; ++a) {
    for (int b = a + 1; b < 12; ++b) {
      float total = 0;
      int counting = 0;
      for (int i = 0; i < D; ++i) {
        const auto& d = docs[static_cast<size_t>(order[static_cast<size_t>(i)] - 1)];
        long long sum = 0, count = 0;
        for (size_t pa = 0; pa < d.size(); ++pa)
          for (size_t pb = 0; pb < d.size(); ++pb)
            if (d[pa] == words[static_cast<size_t>(a)] && d[pb] == words[static_cast<size_t>(b)] &&
                std::abs(static_cast<long long>(pa) - static_cast<long long>(pb)) <= w) {
              sum += std::abs(static_cast<long long>(pa) - static_cast<long long>(pb));
              ++count;
            }
        if (count) {
          total += static_cast<float>(static_cast<double>(sum) / count);
          ++counting;
        }
      }
      const float expected = counting ? static_cast<float>(static_cast<double>(total) / counting) : 1000.0f;
      EXPECT_EQ(M(r, a, b), expected) << a << "," << b;
    }
  }
}

TEST_F(WordDistances, BadInputFailsWithAMessage) {
  Write({{"a"}}, {5}, {"a"});  // document 5 is not in the corpus
  AvgDistResult r = Calc(1, 1, 10);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("Document 5"), std::string::npos) << r.error;
  EXPECT_FALSE(std::filesystem::exists(dir.file("wordsdist.bin")));
  // A probability after the sentiment pass (": score" appended) still reads.
  ASSERT_TRUE(test::WriteSorted(thetaFile, {{"1:0.5"}}));
  ASSERT_TRUE(test::WriteSorted(phiFile, {{"a:0.25: 3"}}));
  r = Calc(1, 1, 10);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.probs[0], 0.25f);
  ASSERT_TRUE(test::WriteSorted(phiFile, {{"a:x"}}));
  EXPECT_FALSE(Calc(1, 1, 10).ok);
}

TEST(PhiShare, AboveTheUniformLevel) {
  SetSystemFormatSettings(FormatSettingsForLocale("en_US"));
  test::TempDir dir;
  // K = 1, V = 4: 0.7, 0.1, 0.1, 0.1 -> one of four above 0.25.
  ASSERT_TRUE(test::WritePhi(dir.file("p.bin"), {"a", "b", "c", "d"}, {{0.7f}, {0.1f}, {0.1f}, {0.1f}}));
  PhiShareResult r = PhiShareAboveUniform(dir.file("p.bin"));
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.text, "25");
  // Uniform topics: nothing lies above.
  ASSERT_TRUE(test::WritePhi(dir.file("u.bin"), {"a", "b", "c", "d"},
                             {{0.25f, 0.25f}, {0.25f, 0.25f}, {0.25f, 0.25f}, {0.25f, 0.25f}}));
  r = PhiShareAboveUniform(dir.file("u.bin"));
  EXPECT_EQ(r.text, "0");
  // V = 3, u = 0.333...: 0.333334 shows as 0.33333 (not above), 0.333336
  // as 0.33334 (above); 0.5 above; the share is 2 / 6.
  ASSERT_TRUE(test::WritePhi(dir.file("r.bin"), {"a", "b", "c"}, {{0.333334f, 0.5f}, {0.333336f, 0.0f}, {0.0f, 0.0f}}));
  r = PhiShareAboveUniform(dir.file("r.bin"));
  EXPECT_EQ(r.above, 2);
  EXPECT_EQ(r.total, 6);
  EXPECT_EQ(r.text, FormatGeneral15(2.0 / 6.0 * 100));
  // No Phi file: a message.
  r = PhiShareAboveUniform(dir.file("none.bin"));
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, dir.file("none.bin") + " does not exist");
  // A file of another kind, or one cut short, is refused naming what it is.
  ASSERT_TRUE(test::WriteSorted(dir.file("s.bin"), {{"a:0.5"}, {"b:0.5"}}));
  r = PhiShareAboveUniform(dir.file("s.bin"));
  EXPECT_EQ(r.error,
            dir.file("s.bin") +
                " is not a Phi file: it holds a sorted Phi file (2 text columns of 1 row, cells word:probability)");
  for (const std::string& bad : test::CutShortCopies(dir.file("r.bin"))) {
    r = PhiShareAboveUniform(bad);
    EXPECT_NE(r.error.find(bad + " is damaged: its header claims "), std::string::npos) << r.error;
  }
}

}  // namespace
}  // namespace vardex
