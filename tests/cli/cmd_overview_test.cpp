// vardex-cli overview and topics: the overview files of a Gibbs LDA run, the
// labels named on the command line and shown in both listings, and refused
// input.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "models/lda_corpus_fixture.h"
#include "run_cli.h"
#include "test_support.h"

namespace vardex {
namespace {

namespace fs = std::filesystem;

bool Has(const std::string& out, const std::string& text) { return out.find(text) != std::string::npos; }

// Width and height from a PNG's header chunk.
std::pair<int, int> PngSize(const std::string& png) {
  if (png.size() < 24 || png.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return {0, 0};
  auto be = [&](size_t at) {
    int v = 0;
    for (size_t i = 0; i < 4; ++i) v = v * 256 + static_cast<unsigned char>(png[at + i]);
    return v;
  };
  return {be(16), be(20)};
}

class CmdOverview : public ::testing::Test {
protected:
  void SetUp() override {
    corpus = dir.file("c.vdlda");
    test::WriteLdaCorpus(corpus);  // 4 topics of 10 words each, 40 documents of 30 words
    const test::CliResult r = test::RunCli(
        {"lda", corpus, "--topics", "4", "--iters", "60", "--savestep", "0", "--threads", "1", "--seed", "3"});
    ASSERT_EQ(r.exit_code, 0) << r.all();
    phi = dir.file("c_phi.bin");
    theta = dir.file("c_theta.bin");
  }
  test::TempDir dir;
  std::string corpus, phi, theta;
};

TEST_F(CmdOverview, WritesTopicsCsvAndMapPngWithTheLabelsNamedByTopics) {
  test::CliResult r = test::RunCli({"topics", phi, "--label", "2=Sport", "--label", "4=Say \"hi\""});
  ASSERT_EQ(r.exit_code, 0) << r.all();
  EXPECT_TRUE(Has(r.all(), "Topic 2: Sport -- t")) << r.all();
  EXPECT_TRUE(Has(r.all(), "Topic 1 -- t")) << r.all();
  EXPECT_EQ(test::ReadFile(dir.file("c_phi_labels.txt")), "\nSport\n\nSay \"hi\"\n");

  const std::string outDir = dir.file("ov");
  r = test::RunCli({"overview", phi, theta, corpus, "--out-dir", outDir, "--lambda", "1"});
  ASSERT_EQ(r.exit_code, 0) << r.all();
  EXPECT_TRUE(Has(r.all(), "Wrote " + outDir + "/topics.csv\n")) << r.all();
  EXPECT_TRUE(Has(r.all(), "Wrote " + outDir + "/map.png\n")) << r.all();
  EXPECT_TRUE(Has(r.all(), "[Sport] t")) << r.all();

  const std::string csv = test::ReadFile(outDir + "/topics.csv");
  ASSERT_EQ(csv.rfind("topic,share,x,y,label,top_words,suggested_label,frex_words\r\n", 0), 0u) << csv;
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 5);
  EXPECT_TRUE(Has(csv, ",\"Sport\",\"t")) << csv;
  EXPECT_TRUE(Has(csv, ",\"Say \"\"hi\"\"\",\"t")) << csv;
  // Every topic of the fixture holds one tenth of the documents of equal
  // length, so a quarter of the tokens; its ten most probable words are its
  // own ten words.
  size_t pos = csv.find('\n') + 1;
  for (int k = 1; k <= 4; ++k) {
    const std::string line = csv.substr(pos, csv.find('\n', pos) - pos);
    pos += line.size() + 1;
    ASSERT_EQ(line.rfind(std::to_string(k) + ",0.2", 0), 0u) << line;
    const std::string words = line.substr(line.rfind(",\"") + 2);
    const char topicWordPrefix = words[1];  // "t<k>w<i>": the generated topic of the words
    for (size_t i = 0; (i = words.find('t', i)) != std::string::npos; ++i)
      EXPECT_EQ(words[i + 1], topicWordPrefix) << line;
  }
  const std::string png = test::ReadFile(outDir + "/map.png");
  EXPECT_EQ(PngSize(png), std::make_pair(1000, 800));
  // Nothing but the two files (no temporary left behind).
  int files = 0;
  for (const auto& e : fs::directory_iterator(outDir)) files += e.is_regular_file();
  EXPECT_EQ(files, 2);

  // --clear-labels empties the names again.
  r = test::RunCli({"topics", phi, "--clear-labels"});
  ASSERT_EQ(r.exit_code, 0) << r.all();
  EXPECT_TRUE(Has(r.all(), "Topic 2 -- t")) << r.all();
  EXPECT_EQ(test::ReadFile(dir.file("c_phi_labels.txt")), "\n\n\n\n");
}

TEST_F(CmdOverview, TopicsListsFrexWordsAndSuggestsLabelsThatAreWrittenOnlyWhenAccepted) {
  test::CliResult r = test::RunCli({"topics", phi, "--frex", "--suggest-labels", "--label", "2=Sport"});
  ASSERT_EQ(r.exit_code, 0) << r.all();
  // Every topic: its line, its FREX line of its own words, its suggestion
  // (two of its words, side by side or as a pair).
  std::istringstream lines(r.out);
  std::vector<std::string> suggested;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("  FREX -- t", 0) == 0) {
      const char topic = line[11];
      for (size_t i = 10; (i = line.find(" t", i)) != std::string::npos; ++i) EXPECT_EQ(line[i + 2], topic) << line;
    } else if (line.rfind("  Suggested label: ", 0) == 0) {
      const size_t kind = line.rfind(" (");
      EXPECT_TRUE(line.substr(kind) == " (words)" || line.substr(kind) == " (word pair)") << line;
      suggested.push_back(line.substr(19, kind - 19));
      EXPECT_EQ(suggested.back()[0], 't') << line;
    }
  }
  ASSERT_EQ(suggested.size(), 4u) << r.out;
  EXPECT_EQ(test::ReadFile(dir.file("c_phi_labels.txt")), "\nSport\n\n\n");  // suggestions are not written

  // Accepted: written for the topics without a label; Sport stays.
  r = test::RunCli({"topics", phi, "--accept-suggestions"});
  ASSERT_EQ(r.exit_code, 0) << r.all();
  EXPECT_EQ(test::ReadFile(dir.file("c_phi_labels.txt")),
            suggested[0] + "\nSport\n" + suggested[2] + "\n" + suggested[3] + "\n");
  EXPECT_TRUE(Has(r.out, "Topic 1: " + suggested[0] + " -- t")) << r.out;
}

TEST_F(CmdOverview, RefusesInputThatDoesNotFit) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::string outDir = dir.file("ov");
  const Case cases[] = {
      {{"overview", phi, theta, "--out-dir", outDir}, "overview needs PHI.bin THETA.bin CORPUS.vdlda"},
      {{"overview", phi, dir.file("none.bin"), corpus, "--out-dir", outDir}, "none.bin"},
      // Phi where Theta belongs: the files do not belong together.
      {{"overview", phi, phi, corpus, "--out-dir", outDir}, "Error: "},
      {{"overview", phi, theta, corpus, "--out-dir", outDir, "--lambda", "1.5"}, "lambda"},
      {{"topics", phi, "--label", "5=Beyond"}, "--label needs TOPIC=TEXT with a topic from 1 to 4"},
      {{"topics", phi, "--label", "Sport"}, "--label needs TOPIC=TEXT"},
  };
  for (const Case& c : cases) {
    const test::CliResult r = test::RunCli(c.args);
    EXPECT_NE(r.exit_code, 0) << test::JoinArgs(c.args) << "\n" << r.all();
    EXPECT_TRUE(Has(r.all(), c.message)) << test::JoinArgs(c.args) << "\n" << r.all();
  }
  EXPECT_FALSE(fs::exists(outDir + "/topics.csv"));
  EXPECT_FALSE(fs::exists(dir.file("c_phi_labels.txt")));
}

}  // namespace
}  // namespace vardex
