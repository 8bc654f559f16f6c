// vardex-cli overview and topics: the overview files of a Gibbs LDA run, the
// labels named on the command line and shown in both listings, and refused
// input.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "models/lda_corpus_fixture.h"
#include "test_support.h"

namespace vardex {
namespace {

namespace fs = std::filesystem;

int RunCli(const std::string& args, std::string& out) {
  const std::string cmd = "VARDEX_LOCALE=en_US " + std::string(VARDEX_BIN_DIR) + "/vardex-cli " + args + " 2>&1";
  out.clear();
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return -1;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof(buf), p)) > 0) out.append(buf, n);
  const int status = pclose(p);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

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
    std::string out;
    ASSERT_EQ(RunCli("lda " + corpus + " --topics 4 --iters 60 --savestep 0 --threads 1 --seed 3", out), 0) << out;
    phi = dir.file("c_phi.bin");
    theta = dir.file("c_theta.bin");
  }
  test::TempDir dir;
  std::string corpus, phi, theta;
};

TEST_F(CmdOverview, WritesTopicsCsvAndMapPngWithTheLabelsNamedByTopics) {
  std::string out;
  ASSERT_EQ(RunCli("topics " + phi + " --label 2=Sport --label \"4=Say \\\"hi\\\"\"", out), 0) << out;
  EXPECT_TRUE(Has(out, "Topic 2: Sport -- t")) << out;
  EXPECT_TRUE(Has(out, "Topic 1 -- t")) << out;
  EXPECT_EQ(test::ReadFile(dir.file("c_phi_labels.txt")), "\nSport\n\nSay \"hi\"\n");

  const std::string outDir = dir.file("ov");
  ASSERT_EQ(RunCli("overview " + phi + " " + theta + " " + corpus + " --out-dir " + outDir + " --lambda 1", out), 0)
      << out;
  EXPECT_TRUE(Has(out, "Wrote " + outDir + "/topics.csv\n")) << out;
  EXPECT_TRUE(Has(out, "Wrote " + outDir + "/map.png\n")) << out;
  EXPECT_TRUE(Has(out, "[Sport] t")) << out;

  const std::string csv = test::ReadFile(outDir + "/topics.csv");
  ASSERT_EQ(csv.rfind("topic,share,x,y,label,top_words\r\n", 0), 0u) << csv;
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
    for (size_t i = 0; (i = words.find('t', i)) != std::string::npos; ++i) EXPECT_EQ(words[i + 1], topicWordPrefix) << line;
  }
  const std::string png = test::ReadFile(outDir + "/map.png");
  EXPECT_EQ(PngSize(png), std::make_pair(1000, 800));
  // Nothing but the two files (no temporary left behind).
  int files = 0;
  for (const auto& e : fs::directory_iterator(outDir)) files += e.is_regular_file();
  EXPECT_EQ(files, 2);

  // --clear-labels empties the names again.
  ASSERT_EQ(RunCli("topics " + phi + " --clear-labels", out), 0) << out;
  EXPECT_TRUE(Has(out, "Topic 2 -- t")) << out;
  EXPECT_EQ(test::ReadFile(dir.file("c_phi_labels.txt")), "\n\n\n\n");
}

TEST_F(CmdOverview, RefusesInputThatDoesNotFit) {
  struct Case {
    std::string args, message;
  };
  const std::string outDir = dir.file("ov");
  const Case cases[] = {
      {"overview " + phi + " " + theta + " --out-dir " + outDir, "overview needs PHI.bin THETA.bin CORPUS.vdlda"},
      {"overview " + phi + " " + dir.file("none.bin") + " " + corpus + " --out-dir " + outDir, "none.bin"},
      // Phi where Theta belongs: the files do not belong together.
      {"overview " + phi + " " + phi + " " + corpus + " --out-dir " + outDir, "Error: "},
      {"overview " + phi + " " + theta + " " + corpus + " --out-dir " + outDir + " --lambda 1.5", "lambda"},
      {"topics " + phi + " --label 5=Beyond", "--label needs TOPIC=TEXT with a topic from 1 to 4"},
      {"topics " + phi + " --label Sport", "--label needs TOPIC=TEXT"},
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_NE(RunCli(c.args, out), 0) << c.args << "\n" << out;
    EXPECT_TRUE(Has(out, c.message)) << c.args << "\n" << out;
  }
  EXPECT_FALSE(fs::exists(outDir + "/topics.csv"));
  EXPECT_FALSE(fs::exists(dir.file("c_phi_labels.txt")));
}

}  // namespace
}  // namespace vardex
