// vardex-cli vocab --collocations: the pairs joined, listed with their count
// and score, the word grid's score column, listed words that join no pair,
// and the thresholds checked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "corpus/binary_doc.h"
#include "corpus/fg_stream_data.h"
#include "corpus/word_id.h"
#include "run_cli.h"
#include "test_support.h"

namespace vardex {
namespace {

// A plain substring search. Expected texts that hold leading spaces and a closing newline pin down
// the end of a listed line, not just the word in it.
bool Has(const std::string& out, const std::string& text) { return out.find(text) != std::string::npos; }

// The corpus is built so that the pair scores can be worked out by hand: 30 documents of 6 tokens,
// 180 in all. The tests prepare it with vocab, then check the listing and grid, carry its pairs
// over to new texts, or go on to lda and infer with the result.
class CmdVocabCollocations : public ::testing::Test {
protected:
  void SetUp() override {
    corpus = dir.file("c.vdlda");
    TBinaryDoc doc(corpus, true);
    // Every third document, 10 in all, has the long text, and the other 20 have the short one.
    // "red car" is in all 30 and "car of" in 10. "the" occurs 10 * 1 + 20 * 3 = 70 times.
    for (int d = 0; d < 30; ++d) {
      const std::string t =
          d % 3 == 0 ? "Red{red} car{car} of{of} the{the} year{year}" : "the{the} red{red} car{car} the{the} the{the}";
      // The extra word w0 to w29 differs in each document, so it occurs once and no pair with it
      // can reach a count of 10.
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
  // "red car" 30 times (npmi 1) and "car of" 10 times (0.62) are chosen, but
  // "car" of "car of" always goes to "red car" first; "the red" 20 times, but
  // "the" stands everywhere (0.25).
  EXPECT_TRUE(Has(r.out, "Collocations joined: 1 (npmi at least 0.50, met at least 10 times)")) << r.out;
  EXPECT_FALSE(Has(r.out, "car_of")) << r.out;
  // The score is ln(p(xy) / (p(x) p(y))) / -ln p(xy). For "red car" all three shares are 30/180 =
  // 1/6, so it is ln 6 / ln 6 = 1.
  EXPECT_TRUE(Has(r.out, "  red_car  30  1.0000  red car\n")) << r.out;
  EXPECT_FALSE(Has(r.out, "the_red")) << r.out;
  TFGStreamData fg;
  ASSERT_TRUE(fg.OpenDataFile(dir.file("g.bin"), true));
  // The fourth column, index 3, is the score column, which exists only when pairs are in play.
  ASSERT_EQ(fg.ColCount(), 4);
  // "the" (70 times), then "red_car" (30).
  EXPECT_EQ(fg.GetDataVisible(0, 0), "the");
  // A single word has no score, so its cell is empty and not 0.
  EXPECT_EQ(fg.GetDataVisible(3, 0), "");
  EXPECT_EQ(fg.GetDataVisible(0, 1), "red_car");
  EXPECT_EQ(fg.GetDataVisible(3, 1), "1.0000");
  // The same object opens another grid further down, so this one is closed first.
  fg.CloseDataFile();

  // Listed words join no pair (in any letter case): without "red car",
  // "car of" stands.
  const std::string list = dir.file("stop.txt");
  // "RED" in capitals must stop the lemma "red".
  test::WriteFile(list, "RED\nthe\n");
  // No --npmi is given here, yet the report still says 0.50: that is the default.
  const auto s = test::RunCli({"vocab", corpus, "--out", dir.file("s.vdlda"), "--grid", dir.file("s.bin"),
                               "--collocations", "--min-count", "10", "--pair-stopwords", list});
  ASSERT_EQ(s.exit_code, 0) << s.all();
  EXPECT_TRUE(Has(s.out, "Collocations joined: 1 (npmi at least 0.50, met at least 10 times)")) << s.out;
  // With shares of 1/18 for the pair, 1/6 for "car" and 1/18 for "of", the score is ln 6 / ln 18 =
  // 0.6199.
  EXPECT_TRUE(Has(s.out, "  car_of  10  0.6199  car of\n")) << s.out;

  // Off: the word grid keeps its three columns and nothing is listed.
  const auto o = test::RunCli({"vocab", corpus, "--out", dir.file("o.vdlda"), "--grid", dir.file("o.bin")});
  ASSERT_EQ(o.exit_code, 0) << o.all();
  EXPECT_FALSE(Has(o.out, "Collocations")) << o.out;
  ASSERT_TRUE(fg.OpenDataFile(dir.file("o.bin"), true));
  EXPECT_EQ(fg.ColCount(), 3);
}

TEST_F(CmdVocabCollocations, NewTextsJoinThePairsOfTheModelsCorpus) {
  // This run makes v.vdlda, whose one joined pair is the source for the new text.
  ASSERT_EQ(test::RunCli({"vocab", corpus, "--out", dir.file("v.vdlda"), "--grid", dir.file("g.bin"), "--collocations",
                          "--min-count", "10"})
                .exit_code,
            0);
  // A new text with each pair once: joined although once is not 10 times.
  const std::string fresh = dir.file("new.vdlda");
  {
    // The block ends the life of the writing object before the command opens the file.
    TBinaryDoc doc(fresh, true);
    ASSERT_TRUE(doc.AddDocuments(0, "text", "a{a} red{red} car{car} of{of} the{the} year{year}", nullptr, 0));
  }
  const auto r = test::RunCli(
      {"vocab", fresh, "--out", dir.file("nv.vdlda"), "--grid", dir.file("ng.bin"), "--pairs-of", dir.file("v.vdlda")});
  ASSERT_EQ(r.exit_code, 0) << r.all();
  EXPECT_TRUE(Has(r.out, "Word pairs of " + dir.file("v.vdlda") + " joined: 1\n")) << r.out;
  TBinaryDoc doc(dir.file("nv.vdlda"), false);
  int id = 0, size = 0;
  // Gives the document's size, which the buffer for the next call is made from.
  ASSERT_TRUE(doc.GetLDADocumentBinaryFirst(id, size));
  std::vector<uint32_t> bag(static_cast<size_t>(size));
  ASSERT_TRUE(doc.GetLDADocumentBinary(bag.data(), size));
  // Six tokens become five, in their old order. The joined word is known by the identifier of
  // "red_car", with the underscore.
  EXPECT_EQ(bag, (std::vector<uint32_t>{WordId("a"), WordId("red_car"), WordId("of"), WordId("the"), WordId("year")}))
      << "car_of is no word of the model's corpus";
  // The grid has the column, without scores (they were made on the other corpus).
  TFGStreamData fg;
  ASSERT_TRUE(fg.OpenDataFile(dir.file("ng.bin"), true));
  ASSERT_EQ(fg.ColCount(), 4);
  for (int row = 0; row < fg.RowCount(); ++row) EXPECT_EQ(fg.GetDataVisible(3, row), "");
  // A corpus without a word map has no pairs to give.
  const auto bad = test::RunCli({"vocab", fresh, "--out", dir.file("b.vdlda"), "--pairs-of", corpus});
  EXPECT_NE(bad.exit_code, 0);
  EXPECT_TRUE(Has(bad.all(), "has no word map")) << bad.all();
}

TEST_F(CmdVocabCollocations, InferSaysWhenTheNewTextsLackTheModelsPairs) {
  const std::string model = dir.file("v.vdlda");
  ASSERT_EQ(test::RunCli(
                {"vocab", corpus, "--out", model, "--grid", dir.file("g.bin"), "--collocations", "--min-count", "10"})
                .exit_code,
            0);
  // The model's files are named after the corpus, so v.vdlda leads to the v_phi.bin used below.
  const auto lda = test::RunCli({"lda", model, "--topics", "2", "--iters", "20", "--savestep", "0", "--threads", "1"});
  ASSERT_EQ(lda.exit_code, 0) << lda.all();
  const std::string phi = dir.file("v_phi.bin");
  const std::string fresh = dir.file("new.vdlda");
  {
    TBinaryDoc doc(fresh, true);
    // "red car" stands here twice, which gives the 2 tokens expected when the pairs are joined.
    ASSERT_TRUE(
        doc.AddDocuments(0, "text", "the{the} red{red} car{car} of{of} the{the} red{red} car{car}", nullptr, 0));
  }
  // prep holds the additional arguments for vocab, pairs the line expected from infer, and note
  // whether the warning has to appear.
  struct Case {
    std::vector<std::string> prep;
    std::string pairs;
    bool note;
  };
  // The same text is prepared without and with the model's pairs. In the first case "red" and
  // "car" stay apart, so no token matches the model's pair and the note is due.
  const std::vector<Case> cases = {
      {{}, "Word pairs of the model: 1, 0 tokens of them in the corpus\n", true},
      {{"--pairs-of", model}, "Word pairs of the model: 1, 2 tokens of them in the corpus\n", false}};
  int n = 0;
  for (const Case& c : cases) {
    // The counter keeps the prepared corpora and results of the two cases apart.
    const std::string prepared = dir.file("p" + std::to_string(++n) + ".vdlda");
    std::vector<std::string> args = {"vocab", fresh, "--out", prepared, "--grid", dir.file("pg.bin")};
    args.insert(args.end(), c.prep.begin(), c.prep.end());
    ASSERT_EQ(test::RunCli(args).exit_code, 0) << test::JoinArgs(args);
    const auto r = test::RunCli({"infer", phi, prepared, "--out", dir.file("t" + std::to_string(n) + ".bin")});
    ASSERT_EQ(r.exit_code, 0) << r.all();
    EXPECT_TRUE(Has(r.out, c.pairs)) << r.out;
    // The note goes to the error stream and the counts to standard output. Comparing with c.note
    // also checks that the note stays away when pairs are found.
    EXPECT_EQ(Has(r.err, "Note: the corpus holds none of the model's word pairs"), c.note) << r.err;
  }
}

TEST_F(CmdVocabCollocations, BadThresholdsAndListsAreRefused) {
  // The normalised score cannot exceed 1, so a threshold of 1.5 could never be met. A pair count
  // must be at least 1, and the list file has to exist.
  const std::vector<std::vector<std::string>> bad = {
      {"--npmi", "1.5"}, {"--min-count", "0"}, {"--pair-stopwords", "missing.txt"}};
  for (const auto& extra : bad) {
    std::vector<std::string> args = {"vocab", corpus, "--out", dir.file("b.vdlda"), "--collocations"};
    args.insert(args.end(), extra.begin(), extra.end());
    const auto r = test::RunCli(args);
    EXPECT_NE(r.exit_code, 0) << test::JoinArgs(args);
    // A refused command leaves no output. All three cases use the same name, so a file written by
    // one would show up here.
    EXPECT_FALSE(std::filesystem::exists(dir.file("b.vdlda"))) << test::JoinArgs(args);
  }
}

}  // namespace
}  // namespace vardex
