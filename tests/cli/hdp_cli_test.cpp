// vardex-cli hdp end to end: the sweep lines as they are logged, the files,
// and the errors for paths the library cannot use.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "run_cli.h"
#include "test_support.h"

using namespace vardex::test;
namespace fs = std::filesystem;

namespace {

// vardex-cli hdp with these arguments.
CliResult RunHdpCli(std::vector<std::string> args) {
  // The arguments are taken by value, so adding the command name in front does not change the
  // caller's list.
  args.insert(args.begin(), "hdp");
  return RunCli(args);
}

}  // namespace

TEST(HdpCli, RunsAndPrintsEverySweep) {
  if (!fs::exists(std::string(VARDEX_BIN_DIR) + "/vardex-cli")) GTEST_SKIP() << "vardex-cli not built";
  TempDir dir;
  // An LDA-C line starts with the number of its pairs, followed by word:count pairs. The trailing
  // space and the carriage return have to be accepted.
  WriteFile(dir.file("in.ldac"), "2 1:3 2:1 \r\n1 3:2 \r\n2 2:1 4:4 \r\n");
  // The command does not create the output directory; the next test shows the error for a missing
  // one.
  fs::create_directory(dir.path() / "out");
  CliResult r = RunHdpCli({dir.file("in.ldac"), dir.file("out"), "--max-iter", "4", "--save-step", "2", "--seed", "3"});
  EXPECT_EQ(r.exit_code, 0) << r.all();
  EXPECT_NE(r.all().find("time\titer\tnum.topics"), std::string::npos) << r.all();
  // Sweeps are counted from 1. The tabs on both sides make sure the number is a whole column.
  for (int sweep = 1; sweep <= 4; ++sweep)
    EXPECT_NE(r.all().find("\t" + std::to_string(sweep) + "\t"), std::string::npos) << sweep;
  // With a save step of 2, four sweeps give snapshots at 2 and 4, with the number padded to five
  // digits.
  EXPECT_NE(r.all().find("snapshot iter@00002 written"), std::string::npos) << r.all();
  EXPECT_NE(r.all().find("Calculations completed after 4 sweeps"), std::string::npos) << r.all();
  EXPECT_TRUE(fs::exists(dir.path() / "out" / "final.ds.csv"));
  EXPECT_TRUE(fs::exists(dir.path() / "out" / "iter@00004.topics"));
}

TEST(HdpCli, ClearErrorsForUnusablePaths) {
  if (!fs::exists(std::string(VARDEX_BIN_DIR) + "/vardex-cli")) GTEST_SKIP() << "vardex-cli not built";
  TempDir dir;
  WriteFile(dir.file("in.ldac"), "1 1:1 \r\n");
  // The directory exists here, so the missing input is the sole reason to fail. The next call
  // turns this around: a good input and no directory.
  CliResult a = RunHdpCli({dir.file("missing.ldac"), dir.path().string()});
  EXPECT_NE(a.exit_code, 0);
  EXPECT_NE(a.all().find("Error: cannot open the input file"), std::string::npos) << a.all();
  CliResult b = RunHdpCli({dir.file("in.ldac"), dir.file("none")});
  EXPECT_NE(b.exit_code, 0);
  EXPECT_NE(b.all().find("does not exist"), std::string::npos) << b.all();
  // A corpus file instead of an LDA-C file: refused before anything is written.
  fs::create_directory(dir.path() / "out");
  // The eight characters that open a corpus file, then 32 zero bytes. The string is built with an
  // explicit length, as a literal would end at the first zero.
  WriteFile(dir.file("corpus.vdlda"), std::string("Vardexv3") + std::string(32, '\0'));
  CliResult c = RunHdpCli({dir.file("corpus.vdlda"), dir.file("out")});
  EXPECT_NE(c.exit_code, 0);
  EXPECT_NE(c.all().find("Error: cannot use " + dir.file("corpus.vdlda") + " as input: it is not an LDA-C file"),
            std::string::npos)
      << c.all();
  // The input must be checked before any output file is opened, otherwise a refused run would
  // leave files here.
  EXPECT_TRUE(fs::is_empty(dir.path() / "out"));
}
