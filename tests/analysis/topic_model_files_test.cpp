// Loading a model for the overview from the result files (written here the
// way the run controllers write them), labels beside the topic file and the
// CSV tables.
#include <gtest/gtest.h>

#include <filesystem>

#include "analysis/topic_labels.h"
#include "analysis/topic_model_files.h"
#include "analysis/topic_overview_export.h"
#include "corpus_tools/corpus_fixture.h"
#include "results/result_fixtures.h"
#include "test_support.h"

namespace vardex {
namespace {
namespace fs = std::filesystem;

// Theta rows of documents without texts.
std::vector<test::ThetaDoc> ThetaRows(const std::vector<std::vector<float>>& rows) {
  std::vector<test::ThetaDoc> docs;
  for (const auto& r : rows) docs.push_back({r, "", "", {}});
  return docs;
}

class TopicModelFiles : public ::testing::Test {
protected:
  // Three documents of 1, 3 and 6 tokens over the words a..d; two topics.
  void SetUp() override {
    test::WriteCorpus(corpus, {{"one", {"a"}}, {"two", {"a", "b", "b"}}, {"three", {"c", "c", "d", "d", "d", "c"}}},
                      {"a", "b", "c", "d"});
    // Topic 1 mostly a, b; topic 2 c, d. Rows of topic 1 sum to 2 (scaled on loading).
    ASSERT_TRUE(
        test::WritePhi(phi, {"a", "b", "\xe4\xee\xec", "d"}, {{1.0f, 0.0f}, {1.0f, 0.1f}, {0.0f, 0.4f}, {0.0f, 0.5f}}));
    ASSERT_TRUE(test::WriteTheta(theta, ThetaRows({{1, 0}, {.5f, .5f}, {0, 1}})));
  }
  test::TempDir dir;
  std::string corpus = dir.file("c.vdlda"), phi = dir.file("c_phi.bin"), theta = dir.file("c_theta.bin");
};

TEST_F(TopicModelFiles, LdaModelWeighsThetaByTheCorpusDocumentLengths) {
  TopicModel m;
  std::string error;
  ASSERT_TRUE(LoadLdaTopicModel(phi, theta, corpus, m, error)) << error;
  EXPECT_EQ(m.K, 2);
  EXPECT_EQ(m.V, 4);
  EXPECT_EQ(m.words, (std::vector<std::string>{"a", "b", "дом", "d"}));  // Windows-1251 in the file
  EXPECT_DOUBLE_EQ(m.Row(0)[0], .5);
  EXPECT_DOUBLE_EQ(m.Row(0)[1], .5);
  EXPECT_NEAR(m.Row(1)[3], .5, 1e-7);
  // Tokens: topic 1 1 + 1.5 = 2.5, topic 2 1.5 + 6 = 7.5 of 10.
  EXPECT_EQ(m.tokens, 10);
  EXPECT_DOUBLE_EQ(m.shares[0], .25);
  EXPECT_DOUBLE_EQ(m.shares[1], .75);
  EXPECT_EQ(m.phiFile, phi);
}

TEST_F(TopicModelFiles, FilesThatDoNotBelongTogetherAreRefused) {
  TopicModel m;
  std::string error;
  // Theta of three topics.
  const std::string theta3 = dir.file("t3.bin");
  ASSERT_TRUE(test::WriteTheta(theta3, ThetaRows({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}})));
  EXPECT_FALSE(LoadLdaTopicModel(phi, theta3, corpus, m, error));
  EXPECT_NE(error.find("2 topics"), std::string::npos) << error;
  // Theta of two documents for a corpus of three.
  const std::string theta2 = dir.file("t2.bin");
  ASSERT_TRUE(test::WriteTheta(theta2, ThetaRows({{1, 0}, {0, 1}})));
  EXPECT_FALSE(LoadLdaTopicModel(phi, theta2, corpus, m, error));
  EXPECT_NE(error.find("3 documents"), std::string::npos) << error;
  // Theta given as Phi (no word column), a missing file, a corpus without bags of words.
  EXPECT_FALSE(LoadLdaTopicModel(theta, theta, corpus, m, error));
  EXPECT_NE(error.find("is not a Phi file"), std::string::npos) << error;
  EXPECT_FALSE(LoadLdaTopicModel(dir.file("none.bin"), theta, corpus, m, error));
  EXPECT_EQ(error, dir.file("none.bin") + " does not exist");
  EXPECT_FALSE(LoadLdaTopicModel(phi, theta, dir.file("none.vdlda"), m, error));
  EXPECT_NE(error.find("cannot open the corpus"), std::string::npos) << error;
  EXPECT_EQ(m.K, 0);  // untouched by the failures
}

TEST_F(TopicModelFiles, HdpFinalSnapshotSmoothedByEtaWithoutWordZero) {
  // Two topics over LDA-C words 0..3 (word 0: identifiers outside the word map).
  const fs::path out = dir.path() / "hdp";
  fs::create_directories(out);
  test::WriteFile(out / "final.info",
                  "eta: 0.500000\r\ngamma: 1.000000\r\nalpha: 1.000000\r\nsize_vocab: 4\r\nnum_topics: 2\r\n");
  test::WriteFile(out / "final.counts", "7\r\n3\r\n");
  test::WriteFile(out / "final.topics", "1 4 2 0\r\n0 0 0 3\r\n");
  test::WriteFile(dir.path() / "in.lex", "cat\r\ndog\r\n\xe4\xee\xec\r\n");
  TopicModel m;
  std::string error;
  ASSERT_TRUE(LoadHdpTopicModel(out.string(), dir.file("in.lex"), m, error)) << error;
  EXPECT_EQ(m.K, 2);
  EXPECT_EQ(m.V, 3);
  EXPECT_EQ(m.words, (std::vector<std::string>{"cat", "dog", "дом"}));
  // (counts + .5) / (sum + 1.5): topic 1 4.5, 2.5, .5 of 7.5.
  EXPECT_DOUBLE_EQ(m.Row(0)[0], .6);
  EXPECT_NEAR(m.Row(0)[2], .5 / 7.5, 1e-15);
  EXPECT_NEAR(m.Row(1)[2], 3.5 / 4.5, 1e-15);
  EXPECT_DOUBLE_EQ(m.shares[0], .7);
  EXPECT_EQ(m.tokens, 10);
  EXPECT_EQ(TopicLabelsFileFor(m.phiFile), (out / "final_labels.txt").string());
  // Without a word list the words are their numbers; a damaged snapshot is refused.
  ASSERT_TRUE(LoadHdpTopicModel(out.string(), "", m, error));
  EXPECT_EQ(m.words, (std::vector<std::string>{"1", "2", "3"}));
  test::WriteFile(out / "final.topics", "1 4 2\r\n0 0 0 3\r\n");
  EXPECT_FALSE(LoadHdpTopicModel(out.string(), "", m, error));
  EXPECT_NE(error.find("final.topics is damaged"), std::string::npos) << error;
}

TEST(TopicLabels, StoredBesideTheTopicFileOneLinePerTopic) {
  EXPECT_EQ(TopicLabelsFileFor("/d/c_phi.bin"), "/d/c_phi_labels.txt");
  EXPECT_EQ(TopicLabelsFileFor("/d/final.topics"), "/d/final_labels.txt");
  EXPECT_EQ(TopicLabelsFileFor("/d/phi"), "/d/phi_labels.txt");

  test::TempDir dir;
  const std::string file = dir.file("c_phi_labels.txt");
  std::string error;
  // A label is one line; the file is written whole or not at all.
  ASSERT_TRUE(WriteTopicLabels(file, {"Спорт", "", " two\r\nlines\t"}, error)) << error;
  EXPECT_EQ(test::ReadFile(file), "Спорт\n\ntwo  lines\n");
  EXPECT_EQ(ReadTopicLabels(file, 3), (std::vector<std::string>{"Спорт", "", "two  lines"}));
  // More topics than lines: empty labels; fewer: the rest ignored.
  EXPECT_EQ(ReadTopicLabels(file, 4), (std::vector<std::string>{"Спорт", "", "two  lines", ""}));
  EXPECT_EQ(ReadTopicLabels(file, 1), (std::vector<std::string>{"Спорт"}));
  EXPECT_EQ(ReadTopicLabels(dir.file("none.txt"), 2), (std::vector<std::string>{"", ""}));
  // Edited elsewhere: CR LF lines, a byte-order mark, or Windows-1251.
  test::WriteFile(file,
                  "\xEF\xBB\xBF"
                  "a\r\nb\r\n");
  EXPECT_EQ(ReadTopicLabels(file, 2), (std::vector<std::string>{"a", "b"}));
  test::WriteFile(file, "\xe4\xee\xec\n");
  EXPECT_EQ(ReadTopicLabels(file, 1), (std::vector<std::string>{"дом"}));
  // A folder that does not exist: an error and no file.
  EXPECT_FALSE(WriteTopicLabels(dir.file("no/such.txt"), {"x"}, error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(fs::exists(dir.file("no")));
  EXPECT_EQ(TopicTitle(3, ""), "Topic 3");
  EXPECT_EQ(TopicTitle(3, "Sport"), "Topic 3: Sport");
}

TEST(TopicLabels, LabelsOlderThanTheTopicsAreFlagged) {
  test::TempDir dir;
  const std::string topics = dir.file("c_phi.bin"), labels = dir.file("c_phi_labels.txt");
  test::WriteFile(topics, "x");
  EXPECT_FALSE(TopicLabelsOlderThan(labels, topics));  // no labels yet
  test::WriteFile(labels, "a\n");
  const auto now = fs::last_write_time(topics);
  fs::last_write_time(labels, now + std::chrono::seconds(5));
  EXPECT_FALSE(TopicLabelsOlderThan(labels, topics));
  fs::last_write_time(labels, now - std::chrono::seconds(5));
  EXPECT_TRUE(TopicLabelsOlderThan(labels, topics));
}

TEST(TopicOverviewExport, TopicsAndRelevanceTables) {
  TopicModel m;
  m.K = 2;
  m.V = 3;
  m.words = {"кот", "b,c", "d"};
  m.phi = {.75, .25, 0, 0, .5, .5};
  m.shares = {.25, .75};
  TopicOverview o = BuildTopicOverview(m, 1);
  test::TempDir dir;
  std::string error;
  ASSERT_TRUE(WriteTopicsCsv(dir.file("topics.csv"), m, o, {"Say \"hi\"", ""}, 1.0, 10, error, {"", "b,c, d"}))
      << error;
  const double half = o.distances[1] / 2;  // two topics lie on the first axis, symmetric about 0
  const std::string x1 = CsvNumber(o.x[0], 6), x2 = CsvNumber(o.x[1], 6);
  EXPECT_NEAR(std::abs(o.x[0]), half, 1e-12);
  EXPECT_EQ(test::ReadFile(dir.file("topics.csv")),
            "topic,share,x,y,label,top_words,suggested_label,frex_words\r\n"
            "1,0.250000," +
                x1 +
                ",0.000000,\"Say \"\"hi\"\"\",\"кот b,c\",\"\",\"кот b,c\"\r\n"
                "2,0.750000," +
                x2 + ",0.000000,\"\",\"b,c d\",\"b,c, d\",\"d b,c\"\r\n");
  // p(w) = .1875, .4375, .375: at lambda 0 topic 1 ranks кот (lift 4) before b,c.
  ASSERT_TRUE(WriteRelevanceCsv(dir.file("rel.csv"), m, o, {}, 0.0, 30, error)) << error;
  const std::string rel = test::ReadFile(dir.file("rel.csv"));
  EXPECT_EQ(rel.substr(0, rel.find("\r\n")), "topic,label,rank,word,relevance,p_word_topic,p_word,lift");
  EXPECT_NE(rel.find("\r\n1,\"\",1,\"кот\",1.38629,0.75,0.1875,4\r\n"), std::string::npos) << rel;
  EXPECT_EQ(std::count(rel.begin(), rel.end(), '\n'), 5);  // header, 2 + 2 words
  // A file that cannot be written: an error and nothing left behind.
  EXPECT_FALSE(WriteTopicsCsv(dir.file("no/topics.csv"), m, o, {}, .6, 10, error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace vardex
