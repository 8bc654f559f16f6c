// vardex-cli infer: a fitted model applied to a corpus. It reproduces the
// run's own Theta on the training documents, writes a Theta of the run's
// layout, gives the same file on any thread count, skips and counts words the
// model does not know, and says what is missing.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "corpus/fg_stream_data.h"
#include "corpus/word_id.h"
#include "models/lda_corpus_fixture.h"
#include "run_cli.h"
#include "test_support.h"

namespace vardex {
namespace {

namespace fs = std::filesystem;

bool Has(const std::string& out, const std::string& text) { return out.find(text) != std::string::npos; }

// The topic columns of a Theta file: rows 1 .. M (documents), K values each.
std::vector<std::vector<double>> ReadTheta(const std::string& file) {
  TFGStreamData fg;
  // EXPECT and not ASSERT, since ASSERT returns without a value and this function has to return
  // one.
  EXPECT_TRUE(fg.OpenDataFile(file, true)) << file;
  // The topics follow 23 leading columns, so a file of 27 columns has 4 topics.
  const int K = fg.ColCount() - 23;
  // The row count is lowered by one for row 0, which is not a document of its own. Clamping at
  // zero matters because an empty file would give -1, and that turns into a huge size once
  // converted to size_t.
  std::vector<std::vector<double>> rows(static_cast<size_t>(std::max(0, fg.RowCount() - 1)),
                                        std::vector<double>(static_cast<size_t>(std::max(K, 0))));
  // Document d is in row d + 1, so the result is indexed from 0 while the file's documents start
  // at row 1.
  for (int d = 0; d + 1 < fg.RowCount(); ++d)
    for (int k = 0; k < K; ++k) rows[static_cast<size_t>(d)][static_cast<size_t>(k)] = fg.GetDataAsFloat(23 + k, d + 1);
  return rows;
}

// How close two Thetas are. meanTv is the mean total-variation distance of the documents, 0 for
// equal rows and 1 for rows with no topic in common; topShare is the part of the documents whose
// largest topic is the same in both.
struct Agreement {
  double meanTv = 0;
  double topShare = 0;
};
// Compares row by row and topic by topic, so both Thetas have to come from one Phi: topics
// numbered in another order would count as differences.
Agreement Compare(const std::vector<std::vector<double>>& a, const std::vector<std::vector<double>>& b) {
  Agreement r;
  // A difference in length is reported, and the loop then stops at the shorter of the two so that
  // it stays within both.
  EXPECT_EQ(a.size(), b.size());
  int same = 0;
  for (size_t d = 0; d < a.size() && d < b.size(); ++d) {
    double tv = 0;
    size_t ta = 0, tb = 0;
    // The width of a's row is used for both, so b needs at least as many topics.
    for (size_t k = 0; k < a[d].size(); ++k) {
      tv += std::fabs(a[d][k] - b[d][k]);
      // The strict comparison keeps the lower topic when two are equal: a row of 0.5 and 0.5 has
      // topic 0 on top.
      if (a[d][k] > a[d][ta]) ta = k;
      if (b[d][k] > b[d][tb]) tb = k;
    }
    // Mass that moves is counted twice, once where it leaves and once where it arrives, hence the
    // half. Rows 0.7, 0.3 and 0.5, 0.5 differ by 0.4 in sum, a distance of 0.2.
    r.meanTv += tv / 2;
    same += ta == tb;
  }
  // The divisor is at least 1, so two empty Thetas give 0 and not a division by zero.
  r.meanTv /= static_cast<double>(std::max<size_t>(a.size(), 1));
  r.topShare = static_cast<double>(same) / static_cast<double>(std::max<size_t>(a.size(), 1));
  return r;
}

class CmdInfer : public ::testing::Test {
protected:
  // Only the corpus is written here. phi and theta are just names until a test fits a model, with
  // RunLda or with a run of its own.
  void SetUp() override {
    corpus = dir.file("c.vdlda");
    test::LdaCorpusSpec spec;
    // 80 documents of 40 words make the 3200 tokens the command is expected to count.
    spec.documents = 80;
    spec.length = 40;
    spec.mix = 0.6;  // documents of two topics in all proportions
    test::WriteLdaCorpus(corpus, spec);
    phi = dir.file("c_phi.bin");
    theta = dir.file("c_theta.bin");
  }
  // A failed ASSERT in here returns from this method only, so the calling test still goes on to
  // its own checks.
  void RunLda() {
    const test::CliResult r = test::RunCli({"lda", corpus, "--topics", "4", "--iters", "150", "--savestep", "0",
                                            "--alpha", "0.3", "--threads", "2", "--seed", "3"});
    ASSERT_EQ(r.exit_code, 0) << r.all();
  }
  test::TempDir dir;
  std::string corpus, phi, theta;
};

TEST_F(CmdInfer, ReproducesTheRunsThetaOnItsTrainingDocumentsInTheSameLayout) {
  RunLda();
  const std::string description = test::ReadFile(dir.file("c_phi_model.txt"));
  // The search starts with a line feed, so the engine has to begin a line and the other entries
  // follow in this order. The beta was not given to the run: the description records the value in
  // use, not just the options passed.
  EXPECT_TRUE(Has(description, "\nengine gibbs\ntopics 4\nalpha 0.3\nbeta 0.1\niterations 150\nseed 3\n"))
      << description;
  const std::string out = dir.file("inferred.bin");
  // No alpha is passed: the command finds the description through the name of the Phi file and
  // takes it from there.
  const test::CliResult r = test::RunCli({"infer", phi, corpus, "--out", out});
  ASSERT_EQ(r.exit_code, 0) << r.all();
  EXPECT_TRUE(Has(r.out, "Model description: " + dir.file("c_phi_model.txt") + "\n")) << r.out;
  // The sweeps, the burn-in and the seed are what the command uses when it is given none. The seed
  // is its own, not the 3 of the run.
  EXPECT_TRUE(Has(r.out, "Fold-in: Gibbs sampling with Phi fixed, alpha 0.3, 100 sweeps, 20 of them burn-in, seed 1\n"))
      << r.out;
  EXPECT_TRUE(Has(r.out, "Documents: 80\nTokens: 3200\n")) << r.out;
  EXPECT_TRUE(Has(r.out, "Tokens skipped (words outside the model's vocabulary): 0 (0.00%), 0 distinct words\n"))
      << r.out;

  // Both Thetas come from sampling, so they are compared with a tolerance and not for equality. No
  // matching of topics is needed, as the fold-in keeps the run's Phi.
  const Agreement a = Compare(ReadTheta(theta), ReadTheta(out));
  EXPECT_LT(a.meanTv, 0.03) << "mean total-variation distance";
  // At least 76 of the 80 documents. Some room is needed, since in a document with two nearly
  // equal topics a little noise can change which one is larger.
  EXPECT_GE(a.topShare, 0.95) << "documents with the same top topic";

  // The layout of the run's Theta: the same columns, rows and text cells;
  // row 0 repeats the last document.
  TFGStreamData run, inferred;
  // ASSERT for the files and their sizes, since the loops below read cells of both by the column
  // and row numbers of the run.
  ASSERT_TRUE(run.OpenDataFile(theta, true));
  ASSERT_TRUE(inferred.OpenDataFile(out, true));
  ASSERT_EQ(inferred.ColCount(), run.ColCount());
  ASSERT_EQ(inferred.RowCount(), run.RowCount());
  for (int c = 0; c < run.ColCount(); ++c) {
    EXPECT_EQ(inferred.ColumnGetName(c), run.ColumnGetName(c));
    EXPECT_EQ(inferred.ColumnGetType(c), run.ColumnGetType(c));
  }
  // The first document, one in the middle and the last, over the 23 columns before the topics.
  for (int row : {1, 40, 80})
    for (int c = 0; c < 23; ++c) EXPECT_EQ(inferred.GetDataAsText(c, row), run.GetDataAsText(c, row));
  for (int k = 0; k < 4; ++k) EXPECT_EQ(inferred.GetDataAsFloat(23 + k, 0), inferred.GetDataAsFloat(23 + k, 80));

  // The sorter and the result exports take it as they take a run's Theta.
  const test::CliResult sorted = test::RunCli({"sort", "--task", "1", out, dir.file("sorted.bin")});
  EXPECT_EQ(sorted.exit_code, 0) << sorted.all();
  const test::CliResult exported =
      test::RunCli({"export-results", "--mode", "5", out, dir.file("docs.csv"), "--corpus", corpus});
  EXPECT_EQ(exported.exit_code, 0) << exported.all();
}

TEST_F(CmdInfer, SameThetaOnAnyThreadCountAndAnotherSeedDiffers) {
  RunLda();
  std::vector<std::string> files;
  for (const char* threads : {"1", "4"}) {
    files.push_back(dir.file(std::string("t") + threads + ".bin"));
    const test::CliResult r = test::RunCli({"infer", phi, corpus, "--out", files.back(), "--threads", threads});
    ASSERT_EQ(r.exit_code, 0) << r.all();
  }
  // Equal byte for byte, so a document's random draws must not depend on which thread handles it
  // or on what was sampled before it there.
  EXPECT_EQ(test::ReadFile(files[0]), test::ReadFile(files[1]));
  // The runs above used the default seed of 1. A different file here shows that the seed takes
  // part, and that the equality above is not that of a constant result.
  const test::CliResult r = test::RunCli({"infer", phi, corpus, "--out", dir.file("s2.bin"), "--seed", "2"});
  ASSERT_EQ(r.exit_code, 0) << r.all();
  EXPECT_NE(test::ReadFile(files[0]), test::ReadFile(dir.file("s2.bin")));
}

TEST_F(CmdInfer, SkipsAndCountsWordsTheModelDoesNotKnow) {
  RunLda();
  // New texts: the same topic words, one word the model never saw (in the
  // word map) and one identifier without a word-map entry.
  const std::string other = dir.file("new.vdlda");
  test::LdaCorpusSpec spec;
  spec.documents = 10;
  spec.seed = 11;
  // Three tokens but two distinct words. With the 300 known tokens they make the 303 expected
  // below, and 3 / 303 is the 0.99%.
  spec.unknownIds = {WordId("novelty"), WordId("novelty"), 0xDEADBEEFu};
  spec.extraWords = {{"novelty", WordId("novelty")}};
  test::WriteLdaCorpus(other, spec);
  const test::CliResult r = test::RunCli({"infer", phi, other, "--out", dir.file("new_theta.bin")});
  ASSERT_EQ(r.exit_code, 0) << r.all();
  EXPECT_TRUE(Has(r.out, "Documents: 10\nTokens: 303\n")) << r.out;
  EXPECT_TRUE(Has(r.out, "Tokens skipped (words outside the model's vocabulary): 3 (0.99%), 2 distinct words\n"))
      << r.out;
  // The more frequent word comes first. The identifier without a word is printed as its number:
  // 0xDEADBEEF is 3735928559 in decimal.
  EXPECT_TRUE(Has(r.out, "Most frequent skipped words: novelty (2) #3735928559 (1)\n")) << r.out;
  EXPECT_TRUE(Has(r.out, "Documents without a word of the model: 0\n")) << r.out;
  // Document 3 (topic 3 of the fixture) is still placed in its topic as the
  // model's own documents of that topic are.
  const auto inferred = ReadTheta(dir.file("new_theta.bin"));
  const auto trained = ReadTheta(theta);
  // Gives the index of the largest value, the first one on a tie.
  auto top = [](const std::vector<double>& row) { return std::max_element(row.begin(), row.end()) - row.begin(); };
  EXPECT_EQ(top(inferred[3]), top(trained[3]));

  // Texts of which the model knows no word: the prior, alpha / sum alpha.
  const std::string foreign = dir.file("foreign.vdlda");
  test::LdaCorpusSpec none;
  none.documents = 3;
  none.unknownIds = {0x12345u};
  none.wordsPerTopic = 2;
  // A length of 0 gives the documents no topic words at all, so nothing in them can pull Theta
  // away from the prior.
  none.length = 0;
  test::WriteLdaCorpus(foreign, none);
  const test::CliResult f = test::RunCli({"infer", phi, foreign, "--out", dir.file("foreign_theta.bin")});
  ASSERT_EQ(f.exit_code, 0) << f.all();
  EXPECT_TRUE(Has(f.out, "Documents without a word of the model: 3\n")) << f.out;
  // With one alpha for all four topics the prior is 0.3 / (4 x 0.3) = 0.25 each. The tolerance
  // allows for rounding in the stored values.
  for (const auto& row : ReadTheta(dir.file("foreign_theta.bin")))
    for (double v : row) EXPECT_NEAR(v, 0.25, 1e-6);
}

TEST_F(CmdInfer, AModelWithoutItsDescriptionNeedsAlpha) {
  RunLda();
  // Removed only after the run, so the Phi and Theta are the same as in the other tests and just
  // the recorded settings are gone.
  fs::remove(dir.file("c_phi_model.txt"));
  const std::string out = dir.file("inferred.bin");
  test::CliResult r = test::RunCli({"infer", phi, corpus, "--out", out});
  EXPECT_NE(r.exit_code, 0);
  EXPECT_TRUE(Has(r.err, "The model has no description beside its Phi file (" + dir.file("c_phi_model.txt") +
                             ", written by the runs of this version): give the alpha of its run (--alpha)"))
      << r.err;
  // The missing alpha has to be noticed before the output file is created.
  EXPECT_FALSE(fs::exists(out));
  r = test::RunCli({"infer", phi, corpus, "--out", out, "--alpha", "0.3"});
  ASSERT_EQ(r.exit_code, 0) << r.all();
  EXPECT_TRUE(Has(r.out, "Model description: none beside the Phi file; alpha from --alpha\n")) << r.out;
  // The same limit as with the description: for this engine, alpha is all the fold-in needs from
  // it.
  EXPECT_LT(Compare(ReadTheta(theta), ReadTheta(out)).meanTv, 0.03);
}

TEST_F(CmdInfer, AnArtmModelIsAppliedByItsEngineWithPhiFixed) {
  // The regulariser acts on Theta, so it also matters when the model is applied. The run copies
  // the line into its description, where the fold-in can find it.
  test::WriteFile(dir.file("cmd.txt"), "smooth_theta 0.1\n");
  const test::CliResult run = test::RunCli({"artm", corpus, "--topics", "4", "--iters", "40", "--savestep", "0",
                                            "--threads", "2", "--seed", "5", "--command", dir.file("cmd.txt")});
  ASSERT_EQ(run.exit_code, 0) << run.all();
  const std::string description = test::ReadFile(dir.file("c_phi_model.txt"));
  // The description has the same name as after a Gibbs run. Its engine line tells infer which way
  // of fitting to use.
  EXPECT_TRUE(Has(description, "\nengine artm\ntopics 4\n")) << description;
  EXPECT_TRUE(Has(description, "\ncommand smooth_theta 0.1\n")) << description;
  const std::string out = dir.file("inferred.bin");
  const test::CliResult r = test::RunCli({"infer", phi, corpus, "--out", out, "--iters", "60"});
  ASSERT_EQ(r.exit_code, 0) << r.all();
  EXPECT_TRUE(Has(r.out, "(4 topics, 40 words, ARTM)\n")) << r.out;
  // For this engine --iters counts passes of EM, and there is no burn-in or seed to report.
  EXPECT_TRUE(Has(r.out, "Fold-in: EM with Phi fixed, 60 passes\n")) << r.out;
  const Agreement a = Compare(ReadTheta(theta), ReadTheta(out));
  // Tighter than the 0.03 for Gibbs sampling: EM with Phi fixed draws nothing at random, so what
  // remains is how far each side has converged.
  EXPECT_LT(a.meanTv, 0.01);
  EXPECT_GE(a.topShare, 0.95);
}

TEST_F(CmdInfer, RefusesWhatIsNotAModelOrACorpus) {
  RunLda();
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  // The description belongs to bad.bin by its name, as c_phi_model.txt does to c_phi.bin. It says
  // 7 topics, while the copied Phi has 4.
  test::WriteFile(dir.file("bad_model.txt"), "engine gibbs\ntopics 7\nalpha 0.1\n");
  fs::copy_file(phi, dir.file("bad.bin"));
  test::WriteFile(dir.file("odd_model.txt"), "engine gibbs\ntopics 4\nalpha zero\n");
  fs::copy_file(phi, dir.file("odd.bin"));
  const std::string nobags = dir.file("nobags.vdlda");
  test::LdaCorpusSpec spec;
  spec.withBags = false;
  test::WriteLdaCorpus(nobags, spec);
  // Each case has one thing wrong and the rest in order, so its message can come only from that
  // check. The Theta is a readable column data file and is refused for its contents; the last case
  // would overwrite the model it reads.
  const Case cases[] = {
      {{"infer", corpus, corpus, "--out", dir.file("x.bin")}, corpus + " is not a column data file"},
      {{"infer", theta, corpus, "--out", dir.file("x.bin")}, "is not a Phi file"},
      {{"infer", phi, nobags, "--out", dir.file("x.bin")},
       "has no bag-of-words section: run the vocabulary step on it first"},
      {{"infer", dir.file("bad.bin"), corpus, "--out", dir.file("x.bin")},
       "describes a model of 7 topics, the Phi file has 4: they are not of one run"},
      {{"infer", dir.file("odd.bin"), corpus, "--out", dir.file("x.bin")},
       "odd_model.txt, line 3: cannot read \"alpha zero\""},
      {{"infer", phi, corpus}, "--out is required"},
      {{"infer", phi, corpus, "--out", phi}, "would replace " + phi + ": give another name"},
  };
  for (const Case& c : cases) {
    const test::CliResult r = test::RunCli(c.args);
    EXPECT_NE(r.exit_code, 0) << test::JoinArgs(c.args);
    EXPECT_TRUE(Has(r.err, c.error)) << test::JoinArgs(c.args) << "\n" << r.err;
  }
  // One check serves every case that names x.bin, since none of them may have created it.
  EXPECT_FALSE(fs::exists(dir.file("x.bin")));
}

}  // namespace
}  // namespace vardex
