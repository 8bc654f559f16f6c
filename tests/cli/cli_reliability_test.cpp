// The command line against what a demanding reviewer throws at it: fake
// analysers that print nothing, garbage, crash now and then, write without
// end or never read; absurd numbers; outputs that are inputs; two runs into
// one place; working files a killed run left behind.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "corpus/binary_doc.h"
#include "corpus/fg_stream_data.h"
#include "models/lda_corpus_fixture.h"
#include "platform/paths.h"
#include "platform/run_lock.h"
#include "prep/standin_env.h"
#include "results/result_fixtures.h"
#include "run_cli.h"

namespace vardex {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class CliAnalyserFakes : public ::testing::Test {
protected:
  void SetUp() override {
    if (!test::CliBuilt()) GTEST_SKIP() << "vardex-cli not built";
    fs::create_directories(dir_.path() / "docs");
    for (int i = 0; i < 6; ++i)
      test::WriteFile(dir_.path() / "docs" / (std::to_string(i) + ".txt"), "document number " + std::to_string(i));
  }
  test::CliResult Import(const std::string& mode, const std::vector<std::string>& extra = {},
                         const std::string& timeLimit = "5") {
    test::CliOptions o;
    o.env.emplace_back("STANDIN_MODE", mode);
    o.env.emplace_back("STANDIN_STATE", an_.State());
    std::vector<std::string> args{"import",
                                  "--folder",
                                  (dir_.path() / "docs").string(),
                                  "--out",
                                  Out(),
                                  "--analyser-dir",
                                  AnalyserDir().string(),
                                  "--slots",
                                  "1",
                                  "--time-limit",
                                  timeLimit};
    args.insert(args.end(), extra.begin(), extra.end());
    return test::RunCli(args, o);
  }
  std::string Out() const { return (dir_.path() / "c.vdlda").string(); }

  test::StandinAnalysers an_;
  test::TempDir dir_;
};

// An analyser whose answers hold no lemma gives no usable document: the
// step fails, says why on standard error, and writes no corpus.
TEST_F(CliAnalyserFakes, NothingUsableFailsTheStep) {
  for (const char* mode : {"noread", "garbage"}) {
    const test::CliResult r = Import(mode);
    EXPECT_EQ(r.exit_code, 1) << mode << "\n" << r.all();
    EXPECT_NE(r.err.find("Error: No usable document was written (6 of 6 documents written lost their lemmas"),
              std::string::npos)
        << mode << "\n"
        << r.all();
    EXPECT_FALSE(fs::exists(Out())) << mode;
    EXPECT_EQ(r.out.find("Result file:"), std::string::npos) << mode << "\n" << r.out;  // none was written
  }
}

// One that crashes on every third document: the corpus keeps the others, and
// the loss is an error on standard error with the counts.
TEST_F(CliAnalyserFakes, LostDocumentsEndWithAFailureStatus) {
  const test::CliResult r = Import("crash-every=3");
  EXPECT_EQ(r.exit_code, 1) << r.all();
  EXPECT_NE(r.out.find("Documents written: 4\n"), std::string::npos) << r.all();
  EXPECT_NE(r.out.find("Result file: " + Out() + "\n"), std::string::npos) << r.all();
  EXPECT_NE(r.err.find("Error: The import lost documents: 2 of 6 documents are missing (2 whose analyser crashed"),
            std::string::npos)
      << r.all();
  ASSERT_TRUE(fs::exists(Out()));
  TBinaryDoc doc(Out(), false);
  EXPECT_EQ(doc.GetDocumentCount(), 4);
}

// One that writes without end is ended at the answer limit: a run of a few
// seconds, not gigabytes.
TEST_F(CliAnalyserFakes, AnEndlessAnswerIsCut) {
  const auto t0 = std::chrono::steady_clock::now();
  const test::CliResult r = Import("endless", {"--answer-limit", "8"});
  EXPECT_LT(std::chrono::steady_clock::now() - t0, 30s);
  EXPECT_EQ(r.exit_code, 1) << r.all();
  EXPECT_NE(r.err.find("6 of 6 documents are missing"), std::string::npos) << r.all();
  EXPECT_FALSE(fs::exists(Out()));
}

// The end of the answer is what counts: an answer followed by a failure
// status keeps its document, and the import succeeds.
TEST_F(CliAnalyserFakes, AnAnswerThenAFailureStatusIsKept) {
  test::WriteFile(dir_.path() / "docs" / "0.txt", "a whole answer @exit=5@");
  const test::CliResult r = Import("");
  EXPECT_EQ(r.exit_code, 0) << r.all();
  EXPECT_NE(r.out.find("Documents written: 6\n"), std::string::npos) << r.all();
  EXPECT_NE(r.out.find("1 documents kept whose analyser ended with a status other than 0"), std::string::npos)
      << r.all();
}

// The time limit ends the analyser's whole process group: the child it
// started does not outlive it.
TEST_F(CliAnalyserFakes, TheTimeLimitEndsTheAnalysersChildrenToo) {
  test::WriteFile(dir_.path() / "docs" / "0.txt", "spawn @spawn@");
  const test::CliResult r = Import("", {}, "1");
  EXPECT_EQ(r.exit_code, 1) << r.all();
  const int child = std::atoi(test::ReadFile(an_.StateFile("child")).c_str());
  ASSERT_GT(child, 0) << r.all();
  bool gone = false;
  for (int i = 0; i < 300 && !gone; ++i) {
    gone = ::kill(child, 0) != 0;
    if (!gone) std::this_thread::sleep_for(10ms);
  }
  EXPECT_TRUE(gone) << "the analyser's child " << child << " still runs";
}

// --- numbers ---------------------------------------------------------------------------

class CliNumbers : public ::testing::Test {
protected:
  void SetUp() override {
    if (!test::CliBuilt()) GTEST_SKIP() << "vardex-cli not built";
    ASSERT_TRUE(test::WritePhi(phi, {"a", "b", "c"}, {{0.5f, 0.1f}, {0.3f, 0.2f}, {0.2f, 0.7f}}));
    ASSERT_TRUE(test::WriteSorted(sorted, {{"1:0.5", "2:0.25"}, {"2:0.5", "1:0.25"}}));
  }
  test::TempDir dir;
  std::string phi = dir.file("c_phi.bin");
  std::string sorted = dir.file("vd_theta_sort_4.bin");
};

// One check per option, before anything is read or written, with one
// message that names the option; values beyond any type are cut in it.
TEST_F(CliNumbers, EveryRangeIsCheckedUpFrontNamingTheOption) {
  const std::string huge(300, '9');
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"lda-engine", phi, "--threads", "-1"}, "--threads: -1 is not a whole number from 0 to 1000000"},
      {{"lda", phi, "--savestep", "-1"}, "--savestep: -1 is not a whole number from 0 to 100000000"},
      {{"lda", phi, "--alpha", "nan"}, "--alpha: nan is not a number above 0 to 1000000000"},
      {{"hdp", phi, dir.path().string(), "--eta", "-1"}, "--eta: -1 is not a number above 0 to 1000000000"},
      {{"hdp", phi, dir.path().string(), "--max-time", "-7"}, "--max-time: -7 is not a whole number from -1"},
      {{"view", phi, "--from", "99999999999"}, "--from: 99999999999 is not a whole number from 0 to 2147483647"},
      {{"export-results", "--mode", "3", sorted, dir.file("o.csv"), "--rows", "-5"}, "--rows: -5 is not a whole"},
      {{"export-results", "--mode", "3", sorted, dir.file("o.csv"), "--rows", huge},
       "--rows: 99999999999999999999... (300 characters) is not a whole number"},
      {{"timeline", sorted, "--corpus", phi, "--count", "-5"}, "--count: -5 is not a whole number"},
      {{"word-distances", phi, "--phi-sorted", sorted, "--theta-sorted", sorted, "--topic", "0", "--words", "3",
        "--docs", "3", "--out-dir", dir.path().string()},
       "--topic: 0 is not a whole number from 1 to 100000"},
      {{"import", "--folder", dir.path().string(), "--out", dir.file("x.vdlda"), "--time-limit", "1e308"},
       "--time-limit: 1e308 is not a number above 0 to 10000000"},
      {{"select-words", phi, "--low", "abc", "--up", "5"}, "--low: 'abc' is not a valid floating point value"},
      {{"select-words", phi, "--low", "1", "--up", huge + "x"},
       "--up: '99999999999999999999... (301 characters)' is not a valid floating point value"},
  };
  for (const auto& c : cases) {
    const test::CliResult r = test::RunCli(c.args);
    EXPECT_NE(r.exit_code, 0) << test::JoinArgs(c.args);
    EXPECT_NE(r.all().find(c.message), std::string::npos) << test::JoinArgs(c.args) << "\n" << r.all();
    EXPECT_EQ(r.all().find("0.000000 to 1797"), std::string::npos) << r.all();
  }
  EXPECT_FALSE(fs::exists(dir.file("o.csv")));
}

// Ranges that depend on the files are checked against them: a topic the
// sorted files lack is refused naming the option; a count beyond the rows is
// cut to them.
TEST_F(CliNumbers, FileDependentRangesNameTheOptionAndCountsAreCut) {
  test::CliResult r = test::RunCli({"timeline", sorted, "--corpus", phi, "--topic", "9"});
  EXPECT_NE(r.exit_code, 0);
  EXPECT_NE(r.err.find("--topic: Topic 9 does not exist: the file has 2 topics."), std::string::npos) << r.all();
  r = test::RunCli({"export-results", "--mode", "3", sorted, dir.file("o.csv"), "--rows", "2000000000"});
  EXPECT_EQ(r.exit_code, 0) << r.all();
  EXPECT_NE(r.out.find("Exported 2 rows"), std::string::npos) << r.all();
}

// A thread count no machine has runs as many as it can, and never aborts.
TEST_F(CliNumbers, AbsurdThreadCountsNeverAbort) {
  const std::string corpus = dir.file("c.vdlda");
  test::LdaCorpusSpec spec;
  test::WriteLdaCorpus(corpus, spec);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"lda-engine", corpus, "--iters", "3", "--threads", "100000"},
        std::vector<std::string>{"lda", corpus, "--iters", "3", "--threads", "100000"}}) {
    const test::CliResult r = test::RunCli(args);
    EXPECT_EQ(r.exit_code, 0) << test::JoinArgs(args) << "\n" << r.all();
  }
}

// --- outputs -----------------------------------------------------------------------------

// An output that is an input is refused by every command that writes one,
// through links too, and the input stays as it was.
TEST(CliOutputs, AnOutputThatIsAnInputIsRefused) {
  if (!test::CliBuilt()) GTEST_SKIP() << "vardex-cli not built";
  test::TempDir dir;
  const std::string phi = dir.file("c_phi.bin");
  ASSERT_TRUE(test::WritePhi(phi, {"a", "b"}, {{0.5f}, {0.5f}}));
  fs::create_symlink(phi, dir.file("link.bin"));
  fs::create_hard_link(phi, dir.file("hard.bin"));
  const std::string before = test::ReadFile(phi);
  for (const std::string& out : {phi, dir.file("link.bin"), dir.file("hard.bin"), dir.file("./c_phi.bin")}) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{"export-results", "--mode", "0", phi, out},
                                                 std::vector<std::string>{"table", "export", phi, out},
                                                 std::vector<std::string>{"sort", "--task", "0", phi, out},
                                                 std::vector<std::string>{"sentiment-dict", phi, out},
                                                 std::vector<std::string>{"stopwords", phi, out, "--list", phi}}) {
      const test::CliResult r = test::RunCli(args);
      EXPECT_NE(r.exit_code, 0) << test::JoinArgs(args);
      EXPECT_NE(r.err.find("Error: the output file " + out + " is the input file " + phi), std::string::npos)
          << test::JoinArgs(args) << "\n"
          << r.all();
    }
  }
  EXPECT_EQ(test::ReadFile(phi), before);
}

// Two runs into one folder: the second is refused, naming the first.
TEST(CliOutputs, ASecondRunIntoAFolderInUseIsRefused) {
  if (!test::CliBuilt()) GTEST_SKIP() << "vardex-cli not built";
  test::TempDir dir;
  TRunLock held;
  std::string error;
  ASSERT_TRUE(held.Acquire(dir.path().string(), error)) << error;
  const test::CliResult r = test::RunCli({"compare", "a.csv", "b.csv", "--out-dir", dir.path().string()});
  EXPECT_NE(r.exit_code, 0);
  EXPECT_NE(r.err.find(dir.path().string() + " is in use by another run (process " + std::to_string(::getpid()) + ")"),
            std::string::npos)
      << r.all();
  held.Release();
  EXPECT_FALSE(fs::exists(dir.path() / ".vardex-lock"));
}

// Working files a killed run left beside a result go with the next run into
// the same place; those of a run still alive stay.
TEST(CliOutputs, TheNextRunClearsWhatAKilledRunLeft) {
  if (!test::CliBuilt()) GTEST_SKIP() << "vardex-cli not built";
  test::TempDir dir;
  const std::string phi = dir.file("c_phi.bin");
  ASSERT_TRUE(test::WritePhi(phi, {"a", "b"}, {{0.5f}, {0.5f}}));
  // A process id that is surely gone: a child that has ended.
  const pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ::waitpid(gone, nullptr, 0);
  const std::string stale = dir.file(".s.bin.part" + std::to_string(gone) + "-0");
  const std::string alive = dir.file(".s.bin.part" + std::to_string(::getpid()) + "-7");
  test::WriteFile(stale, "");
  test::WriteFile(alive, "");
  const test::CliResult r = test::RunCli({"sort", "--task", "0", phi, dir.file("s.bin")});
  ASSERT_EQ(r.exit_code, 0) << r.all();
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(fs::exists(alive));
}

}  // namespace
}  // namespace vardex
