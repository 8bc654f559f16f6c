// vardex-cli vocab --collocations: the pairs joined, listed with their count
// and score, the word grid's score column, listed words that join no pair,
// and the thresholds checked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "corpus/binary_doc.h"
#include "corpus/fg_stream_data.h"
#include "run_cli.h"
#include "test_support.h"

namespace vardex {
namespace {

bool Has(const std::string& out, const std::string& text) { return out.find(text) != std::string::npos; }

class CmdVocabCollocations : public ::testing::Test {
protected:
  void SetUp() override {
    corpus = dir.file("c.vdlda");
    TBinaryDoc doc(corpus, true);
    for (int d = 0; d < 30; ++d) {
      const std::string t =
          d % 3 == 0 ? "Red{red} car{car} of{of} the{the} year{year}" : "the{the} red{red} car{car} the{the} the{the}";
      ASSERT_TRUE(doc.AddDocuments(d, "text", t + " w{w" + std::to_string(d) + "}", nullptr, 0));
    }
  }
  test::TempDir dir;
  std::string corpus;
};

TEST_F(CmdVocabCollocations, JoinsListsAndScoresThePairs) {
  const auto r = test::RunCli({"vocab", corpus, "--out", dir.file("v.vdlda"), "--grid", dir.file("g.bin"),
                               "--collocations", "--min-count", "10", "--npmi", "0.5"});
  ASSERT_EQ(r.exit_code, 0) << r.all();
  // "red car" 30 times (npmi 1), "car of" 10 times (0.62); "the red" 20
  // times, but "the" stands everywhere (0.25).
  EXPECT_TRUE(Has(r.out, "Collocations joined: 2 (npmi at least 0.50, met at least 10 times)")) << r.out;
  EXPECT_TRUE(Has(r.out, "  car_of  10  0.6199\n")) << r.out;
  EXPECT_TRUE(Has(r.out, "  red_car  30  1.0000\n")) << r.out;
  EXPECT_FALSE(Has(r.out, "the_red")) << r.out;
  TFGStreamData fg;
  ASSERT_TRUE(fg.OpenDataFile(dir.file("g.bin"), true));
  ASSERT_EQ(fg.ColCount(), 4);
  // "the" (70 times), then "red_car" (30).
  EXPECT_EQ(fg.GetDataVisible(0, 0), "the");
  EXPECT_EQ(fg.GetDataVisible(3, 0), "");
  EXPECT_EQ(fg.GetDataVisible(0, 1), "red_car");
  EXPECT_EQ(fg.GetDataVisible(3, 1), "1.0000");
  fg.CloseDataFile();

  // Listed words join no pair.
  const std::string list = dir.file("stop.txt");
  test::WriteFile(list, "THE\nof\n");
  const auto s = test::RunCli({"vocab", corpus, "--out", dir.file("s.vdlda"), "--grid", dir.file("s.bin"),
                               "--collocations", "--min-count", "10", "--pair-stopwords", list});
  ASSERT_EQ(s.exit_code, 0) << s.all();
  EXPECT_TRUE(Has(s.out, "Collocations joined: 1 (npmi at least 0.50, met at least 10 times)")) << s.out;

  // Off: the word grid keeps its three columns and nothing is listed.
  const auto o = test::RunCli({"vocab", corpus, "--out", dir.file("o.vdlda"), "--grid", dir.file("o.bin")});
  ASSERT_EQ(o.exit_code, 0) << o.all();
  EXPECT_FALSE(Has(o.out, "Collocations")) << o.out;
  ASSERT_TRUE(fg.OpenDataFile(dir.file("o.bin"), true));
  EXPECT_EQ(fg.ColCount(), 3);
}

TEST_F(CmdVocabCollocations, BadThresholdsAndListsAreRefused) {
  const std::vector<std::vector<std::string>> bad = {
      {"--npmi", "1.5"}, {"--min-count", "0"}, {"--pair-stopwords", "missing.txt"}};
  for (const auto& extra : bad) {
    std::vector<std::string> args = {"vocab", corpus, "--out", dir.file("b.vdlda"), "--collocations"};
    args.insert(args.end(), extra.begin(), extra.end());
    const auto r = test::RunCli(args);
    EXPECT_NE(r.exit_code, 0) << test::JoinArgs(args);
    EXPECT_FALSE(std::filesystem::exists(dir.file("b.vdlda"))) << test::JoinArgs(args);
  }
}

}  // namespace
}  // namespace vardex
