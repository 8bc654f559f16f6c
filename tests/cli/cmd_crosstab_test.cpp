// vardex-cli crosstab and sentiment check: the topic table by month and
// region with the polarity of a dictionary built by the real analyser, the
// same answer under three locales, the heat map, bad inputs; a labelled CSV
// imported and checked.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "corpus_tools/meta_corpus_fixture.h"
#include "platform/codepage.h"
#include "results/result_fixtures.h"
#include "run_cli.h"
#include "test_support.h"

namespace vardex {
namespace {

namespace fs = std::filesystem;

// Three tiny documents, a sorted Theta over them and a sentiment dictionary, made anew for each
// test. The figures expected in the tests are worked out by hand from these values, so a change
// here changes them too.
class CrosstabCommand : public ::testing::Test {
protected:
  void SetUp() override {
    // GTEST_SKIP leaves SetUp at once and the test body is then not run, so a partial build gives
    // a skipped test and not a failed one.
    for (const char* p : {"vardex-cli", "porterstem"})
      if (!fs::exists(fs::path(VARDEX_BIN_DIR) / p)) GTEST_SKIP() << p << " is not built";
    // Lemmas as porterstem gives them; dates in field 1, regions in field 2.
    test::MetaCorpusSpec spec;
    // One date falls in December 2023 and two in January 2024, while the first two documents share
    // a region. Each topic therefore has three filled cells out of the four possible: one region
    // in December and both in January.
    spec.docs = {
        {"a great victory", {"great", "victori"}, test::Meta({{1, "31.12.2023"}, {2, Utf8ToCp1251("Казань")}})},
        {"a terrible defeat", {"terribl", "defeat"}, test::Meta({{1, "01.01.2024"}, {2, Utf8ToCp1251("Казань")}})},
        {"a table", {"tabl"}, test::Meta({{1, "20.01.2024"}, {2, "Omsk"}})},
    };
    spec.vocabulary = {"great", "victori", "terribl", "defeat", "tabl"};
    test::WriteMetaCorpus(corpus, spec);
    // Written under the Russian format, read under every one.
    ASSERT_TRUE(test::WriteSorted(theta, {{"1:0,5", "2:0,25", "3:0,125"}, {"2:0,75", "3:0,5", "1:0,25"}}));
    // Neither "defeat" nor "table" is in the dictionary. Document 2 is thus covered by half (1
    // word of 2) and document 3 not at all, which gives the coverages 0.5 and 0 in the expected
    // table.
    test::WriteFile(dir.file("en.csv"),
                    "word;CNT1;CNT2;CNT3;CNT4\r\ngreat;2;2;0;3\r\nvictory;1;1;0;1\r\nterrible;-2;0;2;3\r\n");
    // The dictionary is built by the program itself, so that its entries match the lemmas of the
    // corpus: "victory" has to be found as "victori".
    const test::CliResult r = test::RunCli({"sentiment-dict", dir.file("en.csv"), dict, "--lang", "en-utf"});
    // A fatal failure in SetUp keeps the test body from running, so no test works with a
    // dictionary that was not built.
    ASSERT_EQ(r.exit_code, 0) << r.all();
  }

  // Members are initialised in the order of their declaration: dir has to stay above the paths,
  // whose initialisers call dir.file.
  test::TempDir dir;
  std::string corpus = dir.file("c.vdlda"), theta = dir.file("vd_theta_sort_4.bin"), dict = dir.file("d.bin");
};

// The Theta gives topic 1 the masses 0.5, 0.25 and 0.125 in documents 1, 2 and 3, and topic 2 the
// masses 0.25, 0.75 and 0.5. A share is the cell's mass over that of both topics in the same month
// and region: for topic 1 in December 0.5 / (0.5 + 0.25) = 0.666667, for topic 1 in January in
// Omsk 0.125 / (0.125 + 0.5) = 0.2.
TEST_F(CrosstabCommand, TopicsByMonthAndRegionTheSameUnderEveryLocale) {
  const std::string out = dir.file("t.csv");
  std::string first, firstOut;
  // The Russian locale writes a decimal comma, the other two a point. A number read or printed
  // through the locale would show as a difference between the rounds.
  for (const char* locale : {"C.UTF-8", "en_US.UTF-8", "ru_RU.UTF-8"}) {
    const test::CliResult r = test::RunCliIn(locale, {"crosstab", theta, "--corpus", corpus, "--period", "month",
                                                      "--field", "2", "--sentiment", dict, "--out", out});
    ASSERT_EQ(r.exit_code, 0) << locale << ": " << r.all();
    const std::string text = test::ReadFile(out);
    // The first locale's answer becomes the reference. Its own comparison below holds trivially;
    // the later rounds are the ones that test something.
    if (first.empty()) {
      first = text;
      firstOut = r.out;
    }
    EXPECT_EQ(text, first) << locale;
    EXPECT_EQ(r.out, firstOut) << locale;
  }
  // The six cells are the three filled ones of each of the two topics.
  EXPECT_NE(firstOut.find("Crosstab: 2 topics, 3 documents of each, 3 documents; 3 dated (field 1, dd.MM.yyyy) in "
                          "2 months; 2 values of field 2 (3 documents with one); 6 cells"),
            std::string::npos)
      << firstOut;
  // Document 1: great + victory, polarity 1; document 2: terrible, -1; document 3 none.
  EXPECT_EQ(first,
            "topic,period,value,mass,documents,polarity,coverage,share\r\n"
            "1,2023-12-01,\"Казань\",0.5,1,1,1,0.666667\r\n"
            "1,2024-01-01,\"Omsk\",0.125,1,0,0,0.2\r\n"
            "1,2024-01-01,\"Казань\",0.25,1,-1,0.5,0.25\r\n"
            "2,2023-12-01,\"Казань\",0.25,1,1,1,0.333333\r\n"
            "2,2024-01-01,\"Omsk\",0.5,1,0,0,0.8\r\n"
            "2,2024-01-01,\"Казань\",0.75,1,-1,0.5,0.75\r\n");
}

TEST_F(CrosstabCommand, HeatMapAndBadInputs) {
  const std::string out = dir.file("t.csv"), png = dir.file("t.png");
  test::CliResult r = test::RunCli({"crosstab", theta, "--corpus", corpus, "--field", "2", "--sentiment", dict, "--out",
                                    out, "--png", png, "--heat-map", "values", "--colour", "polarity"});
  // A program built without Qt cannot draw the map and says so. Only the checks of the picture are
  // left out then; the bad inputs below are still tried.
  if (r.all().find("built without Qt") == std::string::npos) {
    ASSERT_EQ(r.exit_code, 0) << r.all();
    EXPECT_NE(r.out.find("Heat map (2 topics x 2 values, colour polarity) written to"), std::string::npos) << r.out;
    // These eight bytes are the signature every PNG file starts with, so the file is a picture and
    // not just a name on disk.
    EXPECT_EQ(test::ReadFile(png).substr(0, 8), "\x89PNG\r\n\x1a\n");
  }
  // Each case is added to a command line that is otherwise good. The message is searched for as a
  // part of the output, so some cases ask only that the option at fault is named.
  const struct {
    std::vector<std::string> args;
    const char* message;
  } bad[] = {
      {{"--period", "fortnight"}, "--period"},
      {{"--colour", "polarity", "--png", png}, "--colour polarity needs a sentiment dictionary (--sentiment)"},
      {{"--png", png, "--heat-map", "values"}, "a heat map across field values needs --field"},
      {{"--field", "21"}, "--field"},
      {{"--sentiment", dir.file("none.bin")}, "Cannot open the sentiment dictionary"},
  };
  for (const auto& b : bad) {
    // The output has a name of its own, since t.csv already exists from the run above and could
    // not show that a refused command wrote nothing.
    std::vector<std::string> args = {"crosstab", theta, "--corpus", corpus, "--out", dir.file("bad.csv")};
    args.insert(args.end(), b.args.begin(), b.args.end());
    r = test::RunCli(args);
    EXPECT_NE(r.exit_code, 0) << test::JoinArgs(args);
    EXPECT_NE(r.all().find(b.message), std::string::npos) << r.all();
    EXPECT_FALSE(fs::exists(dir.file("bad.csv"))) << test::JoinArgs(args);
  }
  // A good table is already at this path from the first run, so only the exit code tells that the
  // missing corpus was noticed.
  r = test::RunCli({"crosstab", theta, "--corpus", dir.file("none.vdlda"), "--out", out});
  EXPECT_NE(r.exit_code, 0);
  // Without a period and a field: one row per topic.
  r = test::RunCli({"crosstab", theta, "--corpus", corpus, "--period", "none", "--out", out});
  ASSERT_EQ(r.exit_code, 0) << r.all();
  // The masses are plain sums, 0.5 + 0.25 + 0.125 = 0.875 and 0.25 + 0.75 + 0.5 = 1.5, and the
  // share is taken of their total: 0.875 / 2.375 = 0.368421. Without --sentiment the polarity and
  // coverage cells stay empty, which is not the same as the 0 of a document without dictionary
  // words.
  EXPECT_EQ(test::ReadFile(out),
            "topic,period,value,mass,documents,polarity,coverage,share\r\n"
            "1,,\"\",0.875,3,,,0.368421\r\n2,,\"\",1.5,3,,,0.631579\r\n");
}

TEST_F(CrosstabCommand, SentimentCheckOnAnImportedLabelledCsv) {
  // The check set's form: a header, then text;feeling.
  test::WriteFile(dir.file("check.csv"),
                  "text;feeling\r\nA great victory!;positive\r\nNot a great victory.;negative\r\n"
                  "A terrible table.;negative\r\nA table;neutral\r\nIt isn't terrible;positive\r\n");
  const std::string labelled = dir.file("check.vdlda");
  // The texts go through the real analyser, so their lemmas take the form the dictionary was built
  // in.
  test::CliResult r = test::RunCli(
      {"import", "--csv", dir.file("check.csv"), "--out", labelled, "--lang", "en", "--analyser-dir", VARDEX_BIN_DIR});
  ASSERT_EQ(r.exit_code, 0) << r.all();
  r = test::RunCli({"sentiment", "check", labelled, "--dict", dict, "--misses"});
  ASSERT_EQ(r.exit_code, 0) << r.all();
  EXPECT_NE(r.out.find("Sentiment check: 5 labelled documents (2 positive, 2 negative, 1 neutral)"), std::string::npos)
      << r.out;
  // By the words alone, the texts score plus, plus, minus, zero and minus. The labels are
  // positive, negative, negative, neutral and positive, so the second and the fifth are wrong: 3
  // of 5.
  EXPECT_NE(r.out.find("Accuracy of the sign, dictionary only: 0.6000 (3 of 5)"), std::string::npos) << r.out;
  // "Not" and "isn't" turn the sign of just those two texts, which makes all five right.
  EXPECT_NE(r.out.find("Accuracy of the sign, with negation and intensifiers: 1.0000 (5 of 5)"), std::string::npos)
      << r.out;
  // Window 0: no negation at all.
  r = test::RunCli({"sentiment", "check", labelled, "--dict", dict, "--negation-window", "0", "--misses"});
  ASSERT_EQ(r.exit_code, 0) << r.all();
  // With a window of 0 the second figure falls back to that of the dictionary alone, because both
  // texts that needed the negation are missed again.
  EXPECT_NE(r.out.find("with negation and intensifiers: 0.6000 (3 of 5)"), std::string::npos) << r.out;
  // "Great" and "victory" are both positive, so without the negation the text gets the full
  // polarity of 1 against its negative label. The line is printed because of --misses.
  EXPECT_NE(r.out.find("Missed: document 2, negative, polarity 1.0000"), std::string::npos) << r.out;
  // The import did not put the labels in field 2. With nothing to compare against, the command has
  // to fail and not report an accuracy over no documents.
  r = test::RunCli({"sentiment", "check", labelled, "--dict", dict, "--label-field", "2"});
  EXPECT_NE(r.exit_code, 0);
  EXPECT_NE(r.all().find("has a label (positive, negative or neutral) in field 2"), std::string::npos) << r.all();
}

}  // namespace
}  // namespace vardex
