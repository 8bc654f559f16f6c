// vardex-cli hdp end to end: the sweep lines as they are logged, the files,
// and the errors for paths the library cannot use.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "hdp_test_util.h"
#include "test_support.h"

using namespace vardex::test;
namespace fs = std::filesystem;

namespace {

struct CliResult {
  // Stays -1 when the program could not be started or did not exit normally, so a test for 0 fails
  // in both cases.
  int status = -1;
  std::string out;
};

// Runs the command through the shell and collects its output until it ends. The arguments go in
// unquoted, so callers put single quotes around paths.
CliResult RunCli(const std::string& args) {
  CliResult r;
  // The pipe carries standard output only; the redirection adds the error text, which the tests
  // search in the same string.
  const std::string cmd = std::string(VARDEX_BIN_DIR) + "/vardex-cli hdp " + args + " 2>&1";
  std::FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  // Reading to the end before pclose keeps the child from blocking on a full pipe.
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) r.out.append(buf, n);
  const int st = ::pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

}  // namespace

TEST(HdpCli, RunsAndPrintsEverySweep) {
  if (!fs::exists(std::string(VARDEX_BIN_DIR) + "/vardex-cli")) GTEST_SKIP() << "vardex-cli not built";
  TempDir dir;
  // Three documents of 4, 2 and 5 words, 11 in all.
  WriteFile(dir.file("in.ldac"), "2 1:3 2:1 \r\n1 3:2 \r\n2 2:1 4:4 \r\n");
  fs::create_directory(dir.path() / "out");
  CliResult r = RunCli("'" + dir.file("in.ldac") + "' '" + dir.file("out") + "' --max-iter 4 --save-step 2 --seed 3");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("time\titer\tnum.topics"), std::string::npos) << r.out;
  // The tabs on both sides match a whole column, so sweep 1 is not found inside a number such as
  // 10.
  for (int sweep = 1; sweep <= 4; ++sweep)
    EXPECT_NE(r.out.find("\t" + std::to_string(sweep) + "\t"), std::string::npos) << sweep;
  // With a save step of 2, four sweeps give snapshots at 2 and 4, numbered with five digits.
  EXPECT_NE(r.out.find("snapshot iter@00002 written"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Calculations completed after 4 sweeps"), std::string::npos) << r.out;
  EXPECT_TRUE(fs::exists(dir.path() / "out" / "final.ds.csv"));
  EXPECT_TRUE(fs::exists(dir.path() / "out" / "iter@00004.topics"));
}

TEST(HdpCli, ClearErrorsForUnusablePaths) {
  if (!fs::exists(std::string(VARDEX_BIN_DIR) + "/vardex-cli")) GTEST_SKIP() << "vardex-cli not built";
  TempDir dir;
  WriteFile(dir.file("in.ldac"), "1 1:1 \r\n");
  CliResult a = RunCli("'" + dir.file("missing.ldac") + "' '" + dir.path().string() + "'");
  EXPECT_NE(a.status, 0);
  EXPECT_NE(a.out.find("Error: cannot open the input file"), std::string::npos) << a.out;
  // The input is valid here, so the refusal comes from the output folder, which was not created.
  CliResult b = RunCli("'" + dir.file("in.ldac") + "' '" + dir.file("none") + "'");
  EXPECT_NE(b.status, 0);
  EXPECT_NE(b.out.find("does not exist"), std::string::npos) << b.out;
  // A corpus file instead of an LDA-C file: refused before anything is written.
  fs::create_directory(dir.path() / "out");
  WriteFile(dir.file("corpus.vdlda"), std::string("Vardexv3") + std::string(32, '\0'));
  CliResult c = RunCli("'" + dir.file("corpus.vdlda") + "' '" + dir.file("out") + "'");
  EXPECT_NE(c.status, 0);
  EXPECT_NE(c.out.find("Error: cannot use " + dir.file("corpus.vdlda") + " as input: it is not an LDA-C file"),
            std::string::npos)
      << c.out;
  EXPECT_TRUE(fs::is_empty(dir.path() / "out"));
}
