// Reading an HDP run back: the last sweep line of train.log and the topics of
// the final snapshot named by the LDA-C export's word list.
#include <gtest/gtest.h>

#include <filesystem>

#include "models/hdp_results.h"
#include "test_support.h"

namespace vardex {
namespace {

TEST(HdpResults, LastCompleteSweepLineOfTheLog) {
  test::TempDir dir;
  const std::string log = dir.file("train.log");
  HdpLogLine line;
  EXPECT_FALSE(ReadLastHdpLogLine(log, line));  // no log yet
  const std::string header = "time\titer\tnum.topics\tgamma\talpha\t\tword.count\tlikelihood\tavg.likelihood\r\n";
  test::WriteFile(log, header);
  EXPECT_FALSE(ReadLastHdpLogLine(log, line));  // the header is no sweep
  test::WriteFile(log, header + "0\t1\t7\t\t1.00000\t1.00000\t\t120\t\t-812.250\t-6.76875\r\n" +
                           "3\t2\t9\t\t1.50000\t0.50000\t\t120\t\t-790.125\t-6.58438\r\n" + "4\t3\t1");
  ASSERT_TRUE(ReadLastHdpLogLine(log, line));  // the line still being written is left out
  EXPECT_EQ(line.sweep, 2);
  EXPECT_EQ(line.topics, 9);
  EXPECT_EQ(line.elapsed, 3);
  EXPECT_DOUBLE_EQ(line.likelihood, -790.125);
  EXPECT_DOUBLE_EQ(line.gamma, 1.5);
  EXPECT_EQ(line.wordCount, 120);
  EXPECT_FALSE(ParseHdpLogLine("reading stopped at byte 0 of the input: not a number", line));
}

class HdpTopics : public ::testing::Test {
protected:
  void SetUp() override {
    // Three topics over a vocabulary of 6 (word 0 is the LDA-C index of no word).
    test::WriteFile(dir.path() / "final.info",
                    "eta: 0.010000\r\ngamma: 1.000000\r\nalpha: 1.000000\r\n"
                    "size_vocab: 6\r\nnum_topics: 3\r\n");
    test::WriteFile(dir.path() / "final.counts", "9\r\n5\r\n0\r\n");
    test::WriteFile(dir.path() / "final.topics", "0 4 0 5 0 0\r\n3 1 1 1 0 2\r\n0 0 0 0 0 0\r\n");
    test::WriteFile(dir.path() / "in.lex", "alpha\r\nbeta\r\ngamma\r\ndelta\r\n");
  }
  test::TempDir dir;
};

TEST_F(HdpTopics, MostFrequentWordsOfEveryTopicByTheWordList) {
  EXPECT_EQ(HdpWordListFor((dir.path() / "in.ldac").string()), (dir.path() / "in.lex").string());
  const HdpTopicSummary s = LoadHdpFinalTopics(dir.path().string(), (dir.path() / "in.lex").string(), 2);
  ASSERT_TRUE(s.ok) << s.error;
  EXPECT_TRUE(s.namedByWordList);
  EXPECT_EQ(s.vocabulary, 6);
  ASSERT_EQ(s.topics.size(), 3u);
  EXPECT_EQ(s.topics[0].tokens, 9);
  EXPECT_EQ(s.topics[0].wordIds, (std::vector<int32_t>{3, 1}));
  EXPECT_EQ(s.topics[0].words, (std::vector<std::string>{"gamma", "alpha"}));
  EXPECT_EQ(s.topics[0].wordCounts, (std::vector<long long>{5, 4}));
  // Word 0 is no word; ties go to the lower word number; word 5 is past the list: its number.
  EXPECT_EQ(s.topics[1].wordIds, (std::vector<int32_t>{5, 1}));
  EXPECT_EQ(s.topics[1].words, (std::vector<std::string>{"5", "alpha"}));
  EXPECT_TRUE(s.topics[2].words.empty());  // a topic without tokens has no words
}

TEST_F(HdpTopics, WithoutAWordListTheWordsAreTheirNumbers) {
  const HdpTopicSummary s = LoadHdpFinalTopics(dir.path().string(), (dir.path() / "none.lex").string());
  ASSERT_TRUE(s.ok) << s.error;
  EXPECT_FALSE(s.namedByWordList);
  EXPECT_EQ(s.topics[0].words, (std::vector<std::string>{"3", "1"}));
}

TEST_F(HdpTopics, AMissingOrDamagedSnapshotIsAnError) {
  test::TempDir empty;
  EXPECT_FALSE(LoadHdpFinalTopics(empty.path().string(), {}).ok);
  test::WriteFile(dir.path() / "final.topics", "0 4 x\r\n");
  const HdpTopicSummary s = LoadHdpFinalTopics(dir.path().string(), {});
  EXPECT_FALSE(s.ok);
  EXPECT_NE(s.error.find("final.topics"), std::string::npos) << s.error;
}

// Sizes in final.info are outside input: neither their product nor a matrix
// larger than the file may follow from them.
TEST_F(HdpTopics, AFullModelClaimingMoreThanItsFileHoldsIsRefused) {
  ASSERT_TRUE(LoadHdpFinalModel(dir.path().string()).ok);
  const struct {
    const char* info;
    const char* fault;
  } cases[] = {
      {"eta: 1\nsize_vocab: 2147483647\nnum_topics: 1\n", "final.topics"},         // 16 GB over a few bytes
      {"eta: 1\nsize_vocab: 9223372036854775807\nnum_topics: 3\n", "final.info"},  // a product past 64 bits
      {"eta: 1\nsize_vocab: 4\nnum_topics: 9223372036854775807\n", "final.info"},
  };
  for (const auto& c : cases) {
    test::WriteFile(dir.path() / "final.info", c.info);
    test::WriteFile(dir.path() / "final.counts", "1\n");
    test::WriteFile(dir.path() / "final.topics", "1\n");
    const HdpFinalModel m = LoadHdpFinalModel(dir.path().string());
    EXPECT_FALSE(m.ok) << c.info;
    EXPECT_TRUE(m.wordCounts.empty());
    EXPECT_NE(m.error.find(c.fault), std::string::npos) << m.error;
  }
}

}  // namespace
}  // namespace vardex
