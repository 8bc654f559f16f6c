// vardex-cli artm: the BigARTM tab on the command line.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "corpus/fg_stream_data.h"
#include "models/artm_corpus_fixture.h"
#include "run_cli.h"
#include "test_support.h"

namespace vardex {
namespace {

namespace fs = std::filesystem;

// vardex-cli artm with these arguments; what it prints (both streams) is added to `out`.
int RunArtmCli(std::vector<std::string> args, std::string& out) {
  // The subcommand name goes in front, so a test passes only the arguments that follow it. The
  // vector is taken by value, so the insert leaves the caller's list as it was.
  args.insert(args.begin(), "artm");
  const test::CliResult r = test::RunCli(args);
  // Appended, not assigned: a test that makes several runs with one string has to clear it in
  // between, or a message of an earlier run could satisfy a later check.
  out += r.all();
  return r.exit_code;
}

bool Has(const std::string& out, const std::string& text) { return out.find(text) != std::string::npos; }

TEST(CmdArtm, WritesTheTabsFilesAndPrintsTopWordsAndTokensOfEveryDictionary) {
  test::TempDir dir;
  const std::string corpus = dir.file("c_bigartm.vdlda");
  test::WriteArtmCorpus(corpus, dir.file("c.dwdict"));
  // One word of the corpus and one that is not in it, which gives the "1 of 2" expected below.
  test::WriteFile(dir.file("eth.txt"), "t1w1\nnowhere\n");
  test::WriteFile(dir.file("cmd.txt"), "# subject topics only\nsmooth_theta 0.1\n");
  std::string out;
  // The step of 15 in 30 iterations makes the run report at iteration 15. ASSERT stops the test
  // here, since all the checks below read the output of a finished run.
  ASSERT_EQ(RunArtmCli({corpus, "--topics", "4", "--iters", "30", "--savestep", "15", "--threads", "2", "--seed", "3",
                        "--dicts", dir.file("c.dwdict"), "--ethnonyms", dir.file("eth.txt"), "--command",
                        dir.file("cmd.txt"), "--top", "3"},
                       out),
            0)
      << out;
  EXPECT_TRUE(Has(out, "Number of documents: 48\n")) << out;
  EXPECT_TRUE(Has(out, "Iteration 15: Theta ratio ")) << out;
  EXPECT_TRUE(Has(out, "Status: Calculation completed (")) << out;
  for (int k = 1; k <= 4; ++k) EXPECT_TRUE(Has(out, "Topic " + std::to_string(k) + ": t")) << out;
  // Every topic lists its author first: one author per topic.
  for (int a = 0; a < 4; ++a) EXPECT_TRUE(Has(out, "  Field 3: author" + std::to_string(a))) << out;
  EXPECT_TRUE(Has(out, "  Field 7: city")) << out;
  // The number in the file name is the place of the dictionary in the run, not its field number:
  // field 3 goes to phi1 and field 7 to phi2.
  EXPECT_TRUE(Has(out, "Extra Phi (Field 3): " + dir.file("c_bigartm_phi1.bin") + "\n")) << out;
  EXPECT_TRUE(Has(out, "Extra Phi (Field 7): " + dir.file("c_bigartm_phi2.bin") + "\n")) << out;
  EXPECT_TRUE(Has(out, "Ethnonyms: 1 of 2 in the corpus\n")) << out;
  // No output name was given: the names come from the corpus path, with .vdlda replaced by a
  // suffix for each matrix.
  EXPECT_TRUE(Has(out, "Phi: " + dir.file("c_bigartm_phi.bin") + "\nTheta: " + dir.file("c_bigartm_theta.bin"))) << out;
  for (const char* f : {"c_bigartm_phi.bin", "c_bigartm_theta.bin", "c_bigartm_phi1.bin", "c_bigartm_phi2.bin"}) {
    TFGStreamData fg;
    EXPECT_TRUE(fg.OpenDataFile(dir.file(f), true)) << f;
  }
}

TEST(CmdArtm, ABadCommandLineOrDictionaryFileFailsWithItsReason) {
  test::TempDir dir;
  const std::string corpus = dir.file("c_bigartm.vdlda");
  test::WriteArtmCorpus(corpus, dir.file("c.dwdict"));
  test::WriteFile(dir.file("cmd.txt"), "sparse_phi 0.1\nsparse_phi much\n");
  std::string out;
  EXPECT_EQ(RunArtmCli({corpus, "--topics", "3", "--iters", "5", "--command", dir.file("cmd.txt")}, out), 1) << out;
  EXPECT_TRUE(Has(out, "line 2")) << out;
  EXPECT_FALSE(Has(out, "Status: Calculation completed")) << out;

  std::string bytes = test::ReadFile(dir.file("c.dwdict"));
  // Only the first byte of a good dictionary is changed, so the refusal can come from nothing but
  // that byte.
  bytes[0] = 7;
  test::WriteFile(dir.file("bad.dwdict"), bytes);
  out.clear();
  EXPECT_EQ(RunArtmCli({corpus, "--topics", "3", "--iters", "5", "--dicts", dir.file("bad.dwdict")}, out), 1) << out;
  EXPECT_TRUE(Has(out, "Invalid word dictioonary file.")) << out;
  // Both failed runs used this corpus and so would have written this name: neither may leave a Phi
  // file behind.
  EXPECT_FALSE(fs::exists(dir.file("c_bigartm_phi.bin")));

  out.clear();
  EXPECT_EQ(RunArtmCli({"--help"}, out), 0) << out;
  // The list mixes options with words of the command file, because the help has to document both.
  for (const char* option : {"--topics", "--iters", "--savestep", "--threads", "--dicts", "--ethnonyms", "--command",
                             "--seed", "decorrelate_phi", "background_topics", "ethnonyms smooth"})
    EXPECT_TRUE(Has(out, option)) << option;
}

}  // namespace
}  // namespace vardex
