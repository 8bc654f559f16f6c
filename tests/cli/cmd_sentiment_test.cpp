// vardex-cli sentiment-dict, sentiment words / docs and timeline: a word list
// through the real analysers into a dictionary whose words match a corpus,
// both passes, the topic and document tables and the timeline points.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "corpus_tools/meta_corpus_fixture.h"
#include "results/result_fixtures.h"
#include "run_cli.h"
#include "test_support.h"

namespace vardex {
namespace {

namespace fs = std::filesystem;

// The commands under the Russian regional format (a decimal comma).
test::CliResult RunCli(const std::vector<std::string>& args) { return test::RunCliIn("ru_RU", args); }

// Both tests share this setting: a corpus of four documents and two sorted result files, theta
// with documents per topic and phi with words per topic. The commands write their scores into the
// result files themselves, so the order of calls inside a test matters: a later command sees what
// an earlier one added.
class SentimentCommands : public ::testing::Test {
protected:
  void SetUp() override {
    // porterstem is needed too, since sentiment-dict runs it to turn the listed words into lemmas.
    for (const char* p : {"vardex-cli", "porterstem"})
      if (!fs::exists(fs::path(VARDEX_BIN_DIR) / p)) GTEST_SKIP() << p << " is not built";
    // The corpus: lemmas as porterstem gives them, dates in field 1.
    test::MetaCorpusSpec spec;
    // Documents 1 and 2 have dates in two different months, and the other two have no metadata.
    // Result files count documents from 1, so the first entry here is document 1 there.
    spec.docs = {{"a great victory", {"great", "victori"}, test::Meta({{1, "31.12.2023"}})},
                 {"a terrible defeat", {"terribl", "defeat"}, test::Meta({{1, "01.01.2024"}})},
                 {"a table", {"tabl"}, std::nullopt},
                 {"not great", {"not", "great"}, std::nullopt}};  // in no topic's column
    // Holds every lemma used by the four documents.
    spec.vocabulary = {"great", "victori", "terribl", "defeat", "tabl", "not"};
    test::WriteMetaCorpus(corpus, spec);
    // One inner list is one topic, with its entries as number:probability and a decimal comma.
    // Topic 1 puts document 1 first, topic 2 puts document 2 first, and document 4 stands in
    // neither.
    ASSERT_TRUE(test::WriteSorted(theta, {{"1:0,5", "2:0,25", "3:0,125"}, {"2:0,75", "3:0,5", "1:0,25"}}));
    ASSERT_TRUE(test::WriteSorted(phi, {{"victori:0,5", "tabl:0,25"}, {"defeat:0,75", "great:0,5"}}));
  }

  // Declared first because the path members below are initialised from it.
  test::TempDir dir;
  std::string corpus = dir.file("c.vdlda"), theta = dir.file("vd_theta_sort_4.bin"),
              phi = dir.file("vd_phi_sort_3.bin"), dict = dir.file("d.bin");
};

TEST_F(SentimentCommands, DictionaryPassesTopicTableAndTimeline) {
  // "defeats" and "victory" are not lemmas themselves, so they match the corpus only after
  // stemming to "defeat" and "victori". "neutral" has the score 0 and is the line that does not
  // become a dictionary word, hence 4 words of 5 lines.
  test::WriteFile(dir.file("en.csv"),
                  "word;CNT1;CNT2;CNT3;CNT4\r\ngreat;2;2;0;3\r\nvictory;1;1;0;1\r\n"
                  "terrible;-2;0;2;3\r\ndefeats;-1;0;1;1\r\nneutral;0;0;0;3\r\n");
  test::CliResult r = RunCli({"sentiment-dict", dir.file("en.csv"), dict, "--lang", "en-utf", "--list"});
  ASSERT_EQ(r.exit_code, 0) << r.all();
  EXPECT_NE(r.all().find("victory -> victori"), std::string::npos) << r.all();
  EXPECT_NE(r.all().find("Sentiment dictionary: 4 words of 5 lines (English (UTF)) written to"), std::string::npos)
      << r.all();

  r = RunCli({"sentiment", "words", phi, "--dict", dict});
  ASSERT_EQ(r.exit_code, 0) << r.all();
  // The pass rewrites phi in place and appends the score to each cell. "tabl" is not in the
  // dictionary and gets 0.
  EXPECT_EQ(test::ReadCells(phi)[0], (std::vector<std::string>{"victori:0,5: 1", "tabl:0,25: 0"}));
  // The -1 was given for "defeats" and reaches this cell through the shared lemma.
  EXPECT_EQ(test::ReadCells(phi)[1][0], "defeat:0,75: -1");
  // The second pass is refused.
  r = RunCli({"sentiment", "words", phi, "--dict", dict});
  // A second pass would append to cells that already carry a score, so the command must fail.
  EXPECT_NE(r.exit_code, 0);
  EXPECT_NE(r.all().find("Sentiment analysis already done."), std::string::npos) << r.all();

  const std::string topics = dir.file("topics.csv");
  const std::string documents = dir.file("documents.csv");
  r = RunCli(
      {"sentiment", "docs", theta, "--dict", dict, "--corpus", corpus, "--topics", topics, "--documents", documents});
  ASSERT_EQ(r.exit_code, 0) << r.all();
  // Every document of the corpus: its tokens by sign, the negated ones, polarity and coverage.
  EXPECT_EQ(test::ReadFile(documents),
            "document;positive;negative;negated;tokens;polarity;coverage\r\n"
            "1;2;0;0;2;1,0000;1,0000\r\n"
            "2;0;2;0;2;-1,0000;1,0000\r\n"
            "3;0;0;0;1;0,0000;0,0000\r\n"
            "4;0;1;1;2;-1,0000;0,5000\r\n");
  // Document 3 has no dictionary word and is left out of the mean: (1 - 1 - 1) / 3 = -0,3333.
  EXPECT_NE(r.all().find("Document polarity: 4 documents, 3 with dictionary words (mean polarity -0,3333)"),
            std::string::npos)
      << r.all();
  // Two numbers are appended here, the positive side first and the negative side second. Document
  // 3 gets 0 for both.
  EXPECT_EQ(test::ReadCells(theta)[0], (std::vector<std::string>{"1:0,5: 1: 0", "2:0,25: 0: -1", "3:0,125: 0: 0"}));
  // The topic table: polarity (+3 for document 1, -3 for document 2, nothing
  // in document 3) and coverage weighted by the probabilities, and the
  // effective number of documents, (sum p)^2 / sum p^2.
  EXPECT_NE(r.all().find("bootstrap 95 % intervals of 1000 resamples"), std::string::npos) << r.all();
  const auto table = test::ParseCsv(test::ReadFile(topics));
  // The header and one row for each of the two topics.
  ASSERT_EQ(table.size(), 3u);
  EXPECT_EQ(table[0], (std::vector<std::string>{"topic", "polarity", "low", "high", "coverage", "documents"}));
  // The interval bounds come from resampling, so they are not listed here and are checked by their
  // order and range instead.
  struct Want {
    const char *polarity, *coverage, *documents;
  } want[] = {{"0,2857", "0,8571", "2"},    // (0,5 - 0,25) / 0,875; 0,875^2 / 0,328125 = 2,3
              {"-0,3333", "0,6667", "3"}};  // (0,25 - 0,75) / 1,5; 1,5^2 / 0,875 = 2,6
  for (size_t k = 0; k < 2; ++k) {
    // Row 0 is the header, so topic k + 1 is in row k + 1.
    const auto& row = table[k + 1];
    // Stops the test before the indexes below could run past a short row.
    ASSERT_EQ(row.size(), 6u);
    EXPECT_EQ(row[0], std::to_string(k + 1));
    EXPECT_EQ(row[1], want[k].polarity);
    EXPECT_EQ(row[4], want[k].coverage);
    EXPECT_EQ(row[5], want[k].documents);
    // Turns the decimal comma into a point for std::stod. The text is taken by value, so the row
    // stays as it was. A cell without a comma would make replace throw.
    auto number = [](std::string t) { return std::stod(t.replace(t.find(','), 1, ".")); };
    // The interval must enclose the point value and stay within -1 to 1.
    EXPECT_LE(number(row[2]), number(row[1]));
    EXPECT_GE(number(row[3]), number(row[1]));
    EXPECT_GE(number(row[2]), -1.0);
    EXPECT_LE(number(row[3]), 1.0);
    // The console line repeats the cells of the table, so both must be formatted alike.
    EXPECT_NE(r.all().find("Topic " + row[0] + ": polarity " + row[1] + " (" + row[2] + " to " + row[3] +
                           "), coverage " + row[4] + ", " + row[5] + " documents"),
              std::string::npos)
        << r.all();
  }

  // The timeline of topic 1 by month: December 2023 and January 2024.
  const std::string csv = dir.file("t.csv");
  // theta has been through the docs pass by now, so the timeline has to read cells such as "1:0,5:
  // 1: 0". A count of 100 exceeds the three rows of the topic, which is allowed.
  r = RunCli(
      {"timeline", theta, "--corpus", corpus, "--topic", "1", "--count", "100", "--period", "month", "--csv", csv});
  ASSERT_EQ(r.exit_code, 0) << r.all();
  // A month is named by its first day, so 31.12.2023 becomes 01.12.2023. Document 3 has no date
  // and adds no point.
  EXPECT_EQ(test::ReadFile(csv), "period;value\r\n01.12.2023;0,5\r\n01.01.2024;0,25\r\n");
  // The picture, drawn by the chart program of the GUI build.
  if (fs::exists(fs::path(VARDEX_BIN_DIR) / "vardex-chart")) {
    const std::string png = dir.file("t.png");
    r = RunCli(
        {"timeline", theta, "--corpus", corpus, "--topic", "1", "--count", "100", "--period", "month", "--png", png});
    ASSERT_EQ(r.exit_code, 0) << r.all();
    // The eight bytes of the PNG signature show that a real picture was written.
    EXPECT_EQ(test::ReadFile(png).substr(0, 8), "\x89PNG\r\n\x1a\n");
  }
  // Quarters; a count of one row.
  r = RunCli(
      {"timeline", theta, "--corpus", corpus, "--topic", "2", "--count", "1", "--period", "quarter", "--csv", csv});
  ASSERT_EQ(r.exit_code, 0) << r.all();
  // The count of 1 keeps only the top row of topic 2, document 2 with 0,75. Its date falls in the
  // quarter that starts on 01.01.2024. The earlier content of the same file is replaced.
  EXPECT_EQ(test::ReadFile(csv), "period;value\r\n01.01.2024;0,75\r\n");
  // No dates in field 2: an empty series that says so.
  r = RunCli({"timeline", theta, "--corpus", corpus, "--topic", "1", "--count", "100", "--period", "week",
              "--date-field", "2", "--csv", csv});
  ASSERT_EQ(r.exit_code, 0) << r.all();
  EXPECT_NE(r.all().find("None of the scanned documents of topic 1 has a date in field 2."), std::string::npos)
      << r.all();
  // An empty series is not an error: the exit code is 0 and the file is written with its header
  // alone.
  EXPECT_EQ(test::ReadFile(csv), "period;value\r\n");
}

TEST_F(SentimentCommands, BadInputsSayWhy) {
  test::WriteFile(dir.file("bad.csv"), "word;CNT1\r\ngood;1\r\nbad;minus\r\n");
  test::CliResult r = RunCli({"sentiment-dict", dir.file("bad.csv"), dict, "--lang", "en-utf"});
  EXPECT_NE(r.exit_code, 0);
  EXPECT_NE(r.all().find("Line 3 of bad.csv: the score \"minus\" is not an integer."), std::string::npos) << r.all();
  EXPECT_FALSE(fs::exists(dict));
  r = RunCli({"sentiment-dict", dir.file("bad.csv"), dict, "--lang", "de-utf"});
  EXPECT_NE(r.exit_code, 0);
  EXPECT_NE(r.all().find("unknown language"), std::string::npos) << r.all();
  r = RunCli({"sentiment-dict", dir.file("none.csv"), dict});
  EXPECT_NE(r.all().find("Input file not found."), std::string::npos) << r.all();

  r = RunCli({"sentiment", "docs", theta, "--dict", dir.file("none.bin"), "--corpus", corpus});
  EXPECT_NE(r.exit_code, 0);
  EXPECT_NE(r.all().find("Cannot open the sentiment dictionary"), std::string::npos) << r.all();
  // Topics are counted from 1 and the file has two of them, so 5 is out of range.
  r = RunCli({"timeline", theta, "--corpus", corpus, "--topic", "5", "--count", "10", "--period", "month"});
  EXPECT_NE(r.exit_code, 0);
  EXPECT_NE(r.all().find("Topic 5 does not exist: the file has 2 topics."), std::string::npos) << r.all();
  r = RunCli({"timeline", theta, "--corpus", corpus, "--topic", "1", "--count", "10", "--period", "fortnight"});
  EXPECT_NE(r.exit_code, 0);
  EXPECT_NE(r.all().find("unknown period"), std::string::npos) << r.all();
}

}  // namespace
}  // namespace vardex
