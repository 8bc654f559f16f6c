// vardex-cli lda: the Gibbs LDA tab on the command line.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "corpus/fg_stream_data.h"
#include "models/lda_corpus_fixture.h"
#include "run_cli.h"
#include "test_support.h"

namespace vardex {
namespace {

namespace fs = std::filesystem;

// vardex-cli lda with these arguments under a regional format; what it prints
// (both streams) is added to `out`.
int RunCli(std::vector<std::string> args, std::string& out, const std::string& locale = "en_US") {
  // The list is taken by value, so putting the subcommand in front changes only this copy. The
  // table in Failures therefore still prints its arguments without "lda".
  args.insert(args.begin(), "lda");
  const test::CliResult r = test::RunCliIn(locale, args);
  // Text is appended, so a string used for two runs has to be cleared in between. Otherwise output
  // of the first run could satisfy a search meant for the second.
  out += r.all();
  return r.exit_code;
}

bool Has(const std::string& out, const std::string& text) { return out.find(text) != std::string::npos; }

TEST(CmdLda, RunWritesPhiAndThetaBesideTheCorpusAndPrintsPointsAndTopics) {
  test::TempDir dir;
  const std::string corpus = dir.file("c.vdlda");
  test::LdaCorpusSpec spec;
  // This single identifier without a word gives the count 1 in the "left unconverted" line below.
  spec.unknownIds = {0xDEADBEEFu};
  test::WriteLdaCorpus(corpus, spec);
  // A leftover result file from an earlier run: the command has to delete it and say so, and the
  // test checks both.
  test::WriteFile(dir.file("c_phi2.bin"), "old");
  std::string out;
  // With 40 iterations and a save step of 20, progress is due at iterations 20 and 40, the two
  // lines looked for below.
  ASSERT_EQ(RunCli({corpus, "--topics", "4", "--iters", "40", "--savestep", "20", "--alpha", "0.5", "--beta", "0.1",
                    "--threads", "2", "--seed", "9"},
                   out),
            0)
      << out;
  EXPECT_TRUE(Has(out, "Number of documents: 40\n")) << out;
  // This counts distinct words, not tokens: the fixture has 4 topics of 10 words, hence 40, while
  // its 40 documents of 30 words hold 1200 tokens.
  EXPECT_TRUE(Has(out, "Number of words in documents: 40\n")) << out;
  EXPECT_TRUE(Has(out, "Word identifiers not in the word map (left unconverted): 1\n")) << out;
  EXPECT_TRUE(Has(out, "Deleted old result file: " + dir.file("c_phi2.bin") + "\n")) << out;
  EXPECT_TRUE(Has(out, "Status: Documents as bag of words are loaded\nFile name: c.vdlda\n")) << out;
  EXPECT_TRUE(Has(out, "Iteration 20: Theta ratio ")) << out;
  EXPECT_TRUE(Has(out, "Iteration 40: Theta ratio ")) << out;
  EXPECT_TRUE(Has(out, "Status: Calculation completed (")) << out;
  for (int k = 1; k <= 4; ++k) EXPECT_TRUE(Has(out, "Topic " + std::to_string(k) + ": t")) << out;
  // No quality report without --report: all documents trained on.
  EXPECT_FALSE(Has(out, "perplexity")) << out;
  EXPECT_FALSE(Has(out, "Report:")) << out;
  EXPECT_TRUE(Has(out, "Quality: UMass ")) << out;
  TFGStreamData phi, theta;
  ASSERT_TRUE(phi.OpenDataFile(dir.file("c_phi.bin"), true));
  ASSERT_TRUE(theta.OpenDataFile(dir.file("c_theta.bin"), true));
  // Both tables are one larger than the model: 4 topics give 5 columns in Phi, and 40 documents
  // give 41 rows in Theta. Topics are read from column 1 on.
  EXPECT_EQ(phi.ColCount(), 5);
  EXPECT_EQ(theta.RowCount(), 41);
  EXPECT_FALSE(fs::exists(dir.file("c_phi2.bin")));

  // The same seed gives the same files.
  const std::string first = test::ReadFile(dir.file("c_phi.bin"));
  // The first Phi is already in memory at this point, which matters because the second run writes
  // to the same path.
  out.clear();
  ASSERT_EQ(RunCli({corpus, "--topics", "4", "--iters", "40", "--savestep", "20", "--alpha", "0.5", "--beta", "0.1",
                    "--threads", "2", "--seed", "9"},
                   out),
            0);
  EXPECT_EQ(test::ReadFile(dir.file("c_phi.bin")), first);
}

TEST(CmdLda, SweepWithReportUnderADecimalCommaLocale) {
  test::TempDir dir;
  const std::string corpus = dir.file("c.vdlda");
  test::WriteLdaCorpus(corpus);
  std::string out;
  // The sweep gives topics 3, 4 and 5 with beta 0.1 and 0.2, so 3 x 2 = 6 runs. Under ru_RU the
  // beta range is written with decimal commas, while --alpha is given with a point; both must be
  // understood.
  ASSERT_EQ(RunCli({corpus, "--iters", "30", "--savestep", "0", "--threads", "2", "--seed", "4", "--sweep-topics",
                    "3:5:1", "--sweep-beta", "0,1:0,2:0,1", "--alpha", "0.5", "--template", dir.file("res.vdlda"),
                    "--report", dir.file("q.csv")},
                   out, "ru_RU"),
            0)
      << out;
  // File names are built from the stem of the template, the topic count and the priors with three
  // decimals, in the regional format. Six runs write a Phi and a Theta each; this list samples six
  // of those twelve names.
  for (const char* name :
       {"res_theta_3_a0,500_b0,100.bin", "res_phi_3_a0,500_b0,200.bin", "res_theta_4_a0,500_b0,200.bin",
        "res_phi_5_a0,500_b0,100.bin", "res_theta_5_a0,500_b0,200.bin", "res_phi_5_a0,500_b0,200.bin"})
    EXPECT_TRUE(fs::exists(dir.path() / name)) << name;
  std::istringstream csv(test::ReadFile(dir.file("q.csv")));
  std::string line;
  std::getline(csv, line);
  EXPECT_EQ(line, "topics;alpha;beta;iterations;umass;npmi;perplexity;seconds;trained");
  int rows = 0;
  // Topics form the outer loop of the sweep and beta the inner one. Unlike the file names, the
  // report keeps a decimal point whatever the locale.
  const char* expected[] = {"3;0.5;0.1;30;", "3;0.5;0.2;30;", "4;0.5;0.1;30;",
                            "4;0.5;0.2;30;", "5;0.5;0.1;30;", "5;0.5;0.2;30;"};
  while (std::getline(csv, line)) {
    // A seventh row would index past the end of the expected prefixes, so the test stops here
    // instead of continuing.
    ASSERT_LT(rows, 6);
    EXPECT_EQ(line.rfind(expected[rows], 0), 0u) << line;
    // --report holds 10 % of the documents out, and the line says so.
    EXPECT_EQ(line.substr(line.size() - 4), ";90%") << line;
    // umass, npmi and perplexity are numbers.
    std::istringstream fields(line);
    std::string f;
    // The first four fields are covered by the prefix check. For the rest, stod throws on text
    // that is no number, and isfinite rejects "nan" and "inf", which stod accepts. The last field,
    // "90%", passes because stod stops at the percent sign.
    for (int i = 0; std::getline(fields, f, ';'); ++i) {
      if (i < 4) continue;
      EXPECT_TRUE(!f.empty() && std::isfinite(std::stod(f))) << line;
    }
    ++rows;
  }
  // The loop alone would also pass on a report with too few rows.
  EXPECT_EQ(rows, 6);
  EXPECT_TRUE(Has(out, "Report: " + dir.file("q.csv") + " (6 runs)")) << out;
}

// The engine's contract seen through the tab's run: the same seed gives the
// same Phi and Theta files on any thread count, with or without a re-estimated
// asymmetric alpha (which does change the result).
TEST(CmdLda, SameFilesOnAnyThreadCount) {
  test::TempDir dir;
  const std::string corpus = dir.file("c.vdlda");
  test::LdaCorpusSpec spec;
  spec.documents = 400;  // 24,000 tokens: several document blocks
  spec.length = 60;
  spec.topics = 6;
  test::WriteLdaCorpus(corpus, spec);
  // Keeps the Theta of the first pass (alpha not re-estimated) for comparison with the second
  // pass.
  std::string fixedAlpha;
  for (const char* optimise : {"0", "2"}) {
    SCOPED_TRACE(std::string("--optimize-alpha ") + optimise);
    // Declared inside the loop, so each alpha setting gets its own reference files, taken from its
    // run on one thread.
    std::string phi, theta;
    for (const char* threads : {"1", "3", "8"}) {
      SCOPED_TRACE(std::string("--threads ") + threads);
      std::string out;
      ASSERT_EQ(RunCli({corpus, "--topics", "6", "--iters", "16", "--savestep", "0", "--alpha", "0.1", "--beta", "0.01",
                        "--seed", "5", "--threads", threads, "--optimize-alpha", optimise},
                       out),
                0)
          << out;
      // Every run writes the same two paths, so the bytes must be read before the next run starts.
      const std::string p = test::ReadFile(dir.file("c_phi.bin")), t = test::ReadFile(dir.file("c_theta.bin"));
      ASSERT_FALSE(p.empty());
      if (phi.empty()) {
        phi = p;
        theta = t;
      } else {
        // Comparing inside EXPECT_TRUE keeps the binary contents out of the failure message, which
        // EXPECT_EQ would print.
        EXPECT_TRUE(p == phi);  // byte for byte
        EXPECT_TRUE(t == theta);
      }
    }
    // Without the second branch, a command that ignored --optimize-alpha would pass this test too.
    if (fixedAlpha.empty())
      fixedAlpha = theta;
    else
      EXPECT_FALSE(theta == fixedAlpha);
  }
}

TEST(CmdLda, WithoutPriorsTakesTheSuggestedOnesOfK) {
  test::TempDir dir;
  const std::string corpus = dir.file("c.vdlda");
  test::WriteLdaCorpus(corpus);
  // Runs the command with the given priors added and returns the bytes of Theta, since the next
  // call overwrites the file. It uses EXPECT_EQ because the fatal ASSERT macros cannot be used in
  // a function that returns a value.
  auto theta = [&](std::vector<std::string> priors, const char* topics) {
    std::vector<std::string> args = {corpus, "--topics", topics, "--iters", "10", "--savestep", "0", "--seed", "3"};
    args.insert(args.end(), priors.begin(), priors.end());
    std::string out;
    EXPECT_EQ(RunCli(args, out), 0) << out;
    return test::ReadFile(dir.file("c_theta.bin"));
  };
  // Both rows fit alpha = 20 / K and beta = 5 / K: for K = 50 that is 0.4 and 0.1, for K = 100 it
  // is 0.2 and 0.05.
  const struct {
    const char* topics;
    const char* alpha;
    const char* beta;
  } cases[] = {{"50", "0.4", "0.1"}, {"100", "0.2", "0.05"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("--topics ") + c.topics);
    const std::string suggested = theta({}, c.topics);
    ASSERT_FALSE(suggested.empty());
    EXPECT_TRUE(suggested == theta({"--alpha", c.alpha, "--beta", c.beta}, c.topics));
    // Shows that the priors do affect the file; otherwise the equality above would prove nothing.
    EXPECT_FALSE(suggested == theta({"--alpha", "0.5", "--beta", "0.1"}, c.topics));
  }
}

TEST(CmdLda, IsldaFromTheExchangeCsv) {
  test::TempDir dir;
  const std::string corpus = dir.file("c.vdlda");
  test::WriteLdaCorpus(corpus);
  // The first number after the word names its topic, counted from 1, while the fixture's word
  // names count topics from 0. So t2w0 is tied here to topic 3.
  test::WriteFile(dir.file("fix.csv"), "\"Word\";\"Topic 1\";\n\"t2w0\";\"3\";\"0\";\"0\";\"0\";\"0\";\n");
  std::string out;
  ASSERT_EQ(
      RunCli({corpus, "--topics", "4", "--iters", "30", "--threads", "1", "--fixed-csv", dir.file("fix.csv")}, out), 0)
      << out;
  TFGStreamData phi;
  // The column is the topic and the row the word: t2w0 is word 2 * 10 + 0 = 20.
  ASSERT_TRUE(phi.OpenDataFile(dir.file("c_phi.bin"), true));
  // Word t2w0 (row 20) belongs to topic 3 only.
  for (int k : {1, 2, 4}) EXPECT_GT(phi.GetDataAsFloat(3, 20), 10 * phi.GetDataAsFloat(k, 20)) << k;
}

TEST(CmdLda, Failures) {
  test::TempDir dir;
  const std::string good = dir.file("c.vdlda");
  test::WriteLdaCorpus(good);
  test::LdaCorpusSpec old;
  old.withBags = false;
  test::WriteLdaCorpus(dir.file("old.vdlda"), old);
  test::WriteFile(dir.file("bad.csv"), "h\nt0w0 1 0 0 0 0\nt0w1 one 0 0 0 0\n");
  // Each case pairs arguments with a piece of the message they must cause. The two topic ranges
  // fail differently: "4:8" lacks its step and is refused as syntax, while "8:4:1" is well formed
  // but runs backwards and is refused as a parameter.
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{dir.file("old.vdlda")}, "This file has old format; it is not supported."},
      {{good, "--engine", dir.file("none.so")}, "Error on loading GIBBS LDA DLL: file not found."},
      {{good, "--sweep-topics", "4:8"}, "--sweep-topics takes FROM:TO:STEP"},
      {{good, "--sweep-topics", "8:4:1"}, "Status: Invalid parameters"},
      {{good, "--sweep-topics", "4:6:1", "--template", dir.file("no/res.vdlda")},
       "Invalid template file name for multiple results."},
      {{good, "--topics", "0"}, "Status: Invalid parameters"},
      {{good, "--fixed-csv", dir.file("bad.csv")}, "Line 3 of "},
      {{good, "--optimize-alpha", "5", "--engine",
        std::string(VARDEX_TEST_FIXTURE_DIR) + "/libengine_fixture_v2001.so"},
       "This engine cannot optimise alpha."},
  };
  for (const auto& c : cases) {
    std::string out;
    // Non-fatal checks let the remaining cases run after one fails.
    EXPECT_NE(RunCli(c.args, out), 0) << test::JoinArgs(c.args) << "\n" << out;
    EXPECT_TRUE(Has(out, c.message)) << test::JoinArgs(c.args) << "\n" << out;
  }
}

}  // namespace
}  // namespace vardex
