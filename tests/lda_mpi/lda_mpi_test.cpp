// vardex-lda-mpi: the matrices of `vardex-cli lda` on any number of
// processes and threads, a prompt stop, and a failed run when a process dies.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "models/lda_corpus_fixture.h"
#include "run_cli.h"
#include "run_program.h"
#include "shell/project_file.h"
#include "test_support.h"

namespace vardex {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// mpirun on PATH, or empty.
std::string Mpirun() {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "";
  for (size_t a = 0; a <= dirs.size();) {
    const size_t b = std::min(dirs.find(':', a), dirs.size());
    const fs::path p = fs::path(dirs.substr(a, b - a)) / "mpirun";
    if (b > a && ::access(p.c_str(), X_OK) == 0) return p.string();
    a = b + 1;
  }
  return {};
}

#define REQUIRE_MPIRUN()                                                   \
  if (Mpirun().empty())                                                    \
  GTEST_SKIP() << "mpirun is not installed (Debian package openmpi-bin): " \
                  "vardex-lda-mpi cannot be started"

// The arguments of mpirun for P processes of vardex-lda-mpi (CI runs as root,
// on fewer cores than processes).
std::vector<std::string> MpiArgs(int P, const std::vector<std::string>& args) {
  std::vector<std::string> a = {"--allow-run-as-root", "--oversubscribe", "-np", std::to_string(P),
                                std::string(VARDEX_BIN_DIR) + "/vardex-lda-mpi"};
  a.insert(a.end(), args.begin(), args.end());
  return a;
}

struct Matrices {
  std::string phi, theta;
};

Matrices ReadMatrices(const std::string& corpus) {
  const std::string base = corpus.substr(0, corpus.size() - 6);
  return {test::ReadFile(base + "_phi.bin"), test::ReadFile(base + "_theta.bin")};
}

// The corpus: `docs` documents of 30 tokens of 4 topics and a word the word map lacks.
std::string WriteCorpus(const test::TempDir& dir, const std::string& name, int docs) {
  const std::string corpus = dir.file(name);
  test::LdaCorpusSpec spec;
  spec.documents = docs;
  spec.wordsPerTopic = 25;
  spec.unknownIds = {0xDEADBEEFu, 7u};
  test::WriteLdaCorpus(corpus, spec);
  return corpus;
}

// Byte-identical Phi and Theta for lda on 1 and 8 threads and for P = 1 .. 4
// processes on 1 and 2 threads: exact draws (K = 4) and MH chains whose
// proposal tables travel with their word blocks (K = 12, with alpha
// re-estimated and intermediate files).
TEST(LdaMpi, MatricesAreTheSameForAnyNumberOfProcessesAndThreads) {
  REQUIRE_MPIRUN();
  test::TempDir dir;
  const std::string corpus = WriteCorpus(dir, "c.vdlda", 300);  // 9,000 tokens: 5 blocks
  struct Case {
    std::vector<std::string> args;
    std::vector<int> threads;
  };
  const std::vector<Case> cases = {
      {{"--topics", "4", "--iters", "12", "--savestep", "0", "--seed", "3"}, {1}},
      {{"--topics", "12", "--iters", "20", "--savestep", "10", "--seed", "11", "--optimize-alpha", "5", "--alpha",
        "0.3", "--beta", "0.05"},
       {1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(test::JoinArgs(c.args));
    Matrices ref;
    for (const char* threads : {"1", "8"}) {
      std::vector<std::string> args = {"lda", corpus, "--threads", threads};
      args.insert(args.end(), c.args.begin(), c.args.end());
      const test::CliResult r = test::RunCli(args);
      ASSERT_EQ(r.exit_code, 0) << r.all();
      const Matrices m = ReadMatrices(corpus);
      if (ref.phi.empty()) {
        ref = m;
        ASSERT_FALSE(ref.phi.empty());
        ASSERT_FALSE(ref.theta.empty());
      } else {
        EXPECT_TRUE(m.phi == ref.phi && m.theta == ref.theta) << "lda on " << threads << " threads";
      }
    }
    for (int P = 1; P <= 4; ++P)
      for (int threads : c.threads) {
        std::vector<std::string> args = {corpus, "--threads", std::to_string(threads)};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const std::string projectFile = dir.file("run" + std::to_string(P) + std::to_string(threads) + ".vdproj");
        if (P == 3) args.insert(args.end(), {"--project", projectFile});
        const test::ProgramResult r = test::RunProgram(Mpirun(), MpiArgs(P, args), std::string());
        ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
        if (P == 3) {
          // The project the GUI opens: the corpus and this run's files.
          TProject project;
          ASSERT_TRUE(ReadProjectFile(projectFile, project)) << r.out << r.err;
          EXPECT_EQ(fs::path(project.corpus), fs::absolute(corpus));
          EXPECT_EQ(fs::path(project.phi), fs::absolute(dir.file("c_phi.bin")));
          EXPECT_EQ(fs::path(project.theta), fs::absolute(dir.file("c_theta.bin")));
        }
        EXPECT_NE(r.out.find("Processes: " + std::to_string(P) + ", blocks: 5\n"), std::string::npos) << r.out;
        const Matrices m = ReadMatrices(corpus);
        EXPECT_TRUE(m.phi == ref.phi) << "Phi differs on " << P << " processes, " << threads << " threads";
        EXPECT_TRUE(m.theta == ref.theta) << "Theta differs on " << P << " processes, " << threads << " threads";
      }
  }
}

// Theta's rows reach the first process in pieces of 4,096 documents: a
// process with more documents than that sends several.
TEST(LdaMpi, ThetaOfManyDocumentsArrivesWhole) {
  REQUIRE_MPIRUN();
  test::TempDir dir;
  const std::string corpus = WriteCorpus(dir, "c.vdlda", 9000);
  const std::vector<std::string> args = {"--topics", "4", "--iters", "2", "--savestep", "0", "--seed", "2"};
  std::vector<std::string> lda = {"lda", corpus, "--threads", "1"};
  lda.insert(lda.end(), args.begin(), args.end());
  const test::CliResult r = test::RunCli(lda);
  ASSERT_EQ(r.exit_code, 0) << r.all();
  const Matrices ref = ReadMatrices(corpus);
  std::vector<std::string> mpi = {corpus};
  mpi.insert(mpi.end(), args.begin(), args.end());
  const test::ProgramResult m = test::RunProgram(Mpirun(), MpiArgs(2, mpi), std::string());
  ASSERT_EQ(m.exit_code, 0) << m.out << m.err;
  const size_t at = m.out.find("Process 1: ");
  ASSERT_NE(at, std::string::npos) << m.out;
  EXPECT_GT(std::stoi(m.out.substr(at + 11)), 4096) << m.out;
  const Matrices got = ReadMatrices(corpus);
  EXPECT_TRUE(got.theta == ref.theta);
  EXPECT_TRUE(got.phi == ref.phi);
}

// More processes than blocks, and a corpus that is not there, fail with a message.
TEST(LdaMpi, RefusedRunsSayWhy) {
  REQUIRE_MPIRUN();
  test::TempDir dir;
  const std::string corpus = WriteCorpus(dir, "small.vdlda", 40);  // 1,200 tokens: 2 blocks
  const test::ProgramResult r = test::RunProgram(Mpirun(), MpiArgs(3, {corpus, "--iters", "2"}), std::string());
  EXPECT_NE(r.exit_code, 0);
  EXPECT_NE(r.err.find("The corpus is cut into 2 blocks: run on at most 2 processes (not 3)."), std::string::npos)
      << r.out << r.err;
  EXPECT_FALSE(fs::exists(dir.file("small_phi.bin")));
  test::WriteFile(dir.file("old.vdlda"), "not a corpus");
  const test::ProgramResult bad = test::RunProgram(Mpirun(), MpiArgs(2, {dir.file("old.vdlda")}), std::string());
  EXPECT_NE(bad.exit_code, 0);
  EXPECT_NE(bad.err.find("Error: "), std::string::npos) << bad.err;
}

// mpirun started in the background, its output in files.
struct Job {
  pid_t pid = -1;
  fs::path out, err;
};

Job Start(const test::TempDir& dir, const std::vector<std::string>& args) {
  Job j;
  j.out = dir.file("mpirun.out");
  j.err = dir.file("mpirun.err");
  std::vector<std::string> store{Mpirun()};
  store.insert(store.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : store) argv.push_back(a.data());
  argv.push_back(nullptr);
  j.pid = ::fork();
  if (j.pid == 0) {
    const int o = ::open(j.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int e = ::open(j.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(o, 1);
    ::dup2(e, 2);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  return j;
}

// Waits for the job to end within `limit`; its exit code (-1 on a signal or
// when it did not end in time, and then it is killed).
int Wait(const Job& j, Clock::duration limit, Clock::duration* took) {
  const auto t0 = Clock::now();
  int status = 0;
  for (;;) {
    const pid_t r = ::waitpid(j.pid, &status, WNOHANG);
    if (r == j.pid) break;
    if (Clock::now() - t0 > limit) {
      ::kill(j.pid, SIGKILL);
      ::waitpid(j.pid, &status, 0);
      *took = Clock::now() - t0;
      return -2;
    }
    std::this_thread::sleep_for(5ms);
  }
  *took = Clock::now() - t0;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Waits until the first process has read the corpus and the sampling runs.
bool WaitSampling(const Job& j) {
  for (auto t0 = Clock::now(); Clock::now() - t0 < 60s; std::this_thread::sleep_for(10ms))
    if (test::ReadFile(j.out).find("Processes: ") != std::string::npos) return true;
  return false;
}

// The processes of the job (children of mpirun) and their ranks.
std::vector<std::pair<pid_t, int>> Ranks(pid_t mpirun) {
  std::vector<std::pair<pid_t, int>> out;
  for (const auto& e : fs::directory_iterator("/proc")) {
    const std::string name = e.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(e.path() / "stat");
    std::string line;
    std::getline(stat, line);
    const size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    int ppid = 0;
    char state = 0;
    std::istringstream rest(line.substr(close + 2));
    rest >> state >> ppid;
    if (ppid != mpirun) continue;
    const std::string env = test::ReadFile(e.path() / "environ");
    const std::string key = std::string("OMPI_COMM_WORLD_RANK=");
    const size_t at = env.find(key);
    if (at != std::string::npos) out.emplace_back(std::stoi(name), std::stoi(env.substr(at + key.size())));
  }
  return out;
}

// A process that has not ended (an ended one may stay a zombie of init).
bool Alive(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  const size_t close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

// No matrix and no half-written file beside the corpus.
void ExpectNoOutput(const test::TempDir& dir) {
  for (const auto& e : fs::directory_iterator(dir.file("")))
    EXPECT_EQ(e.path().filename().string().find("big_"), std::string::npos) << e.path();
  for (const auto& e : fs::directory_iterator(dir.file("")))
    EXPECT_EQ(e.path().filename().string().find(".part"), std::string::npos) << e.path();
}

// SIGINT or SIGTERM to mpirun ends every process within a second, as a failed
// run, with no matrix written.
TEST(LdaMpi, StopEndsEveryProcessWithinASecond) {
  REQUIRE_MPIRUN();
  for (int sig : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(sig == SIGINT ? "SIGINT" : "SIGTERM");
    test::TempDir dir;
    const std::string corpus = WriteCorpus(dir, "big.vdlda", 3000);
    const Job j = Start(dir, MpiArgs(3, {corpus, "--topics", "20", "--iters", "100000", "--savestep", "0"}));
    ASSERT_TRUE(WaitSampling(j)) << test::ReadFile(j.err);
    std::this_thread::sleep_for(300ms);
    const auto ranks = Ranks(j.pid);
    EXPECT_EQ(ranks.size(), 3u);
    const auto t0 = Clock::now();
    ::kill(j.pid, sig);
    // Every process ends within a second (mpirun itself may take a little longer to tear down).
    auto running = [&] {
      for (const auto& [pid, rank] : ranks)
        if (Alive(pid)) return true;
      return false;
    };
    while (running() && Clock::now() - t0 < 10s) std::this_thread::sleep_for(2ms);
    const auto ended = Clock::now() - t0;
    EXPECT_LT(ended, 1000ms) << std::chrono::duration<double>(ended).count() << " s";
    std::cout << (sig == SIGINT ? "SIGINT" : "SIGTERM") << ": every process ended after "
              << std::chrono::duration<double, std::milli>(ended).count() << " ms\n";
    for (const auto& [pid, rank] : ranks) EXPECT_FALSE(Alive(pid)) << "rank " << rank << " still runs";
    Clock::duration took{};
    const int rc = Wait(j, 10s, &took);
    EXPECT_NE(rc, 0);
    EXPECT_NE(rc, -2) << "mpirun did not end";
    std::cout << "  mpirun ended after " << std::chrono::duration<double, std::milli>(ended + took).count() << " ms\n";
    ExpectNoOutput(dir);
  }
}

// A process that dies fails the run; mpirun names it and ends the others.
TEST(LdaMpi, ADeadProcessFailsTheRunNamingIt) {
  REQUIRE_MPIRUN();
  test::TempDir dir;
  const std::string corpus = WriteCorpus(dir, "big.vdlda", 3000);
  const Job j = Start(dir, MpiArgs(3, {corpus, "--topics", "20", "--iters", "100000", "--savestep", "0"}));
  ASSERT_TRUE(WaitSampling(j)) << test::ReadFile(j.err);
  std::this_thread::sleep_for(300ms);
  const auto ranks = Ranks(j.pid);
  ASSERT_EQ(ranks.size(), 3u);
  for (const auto& [pid, rank] : ranks)
    if (rank == 2) ::kill(pid, SIGKILL);
  Clock::duration took{};
  const int rc = Wait(j, 30s, &took);
  EXPECT_NE(rc, 0);
  EXPECT_NE(rc, -2) << "mpirun did not end";
  const std::string said = test::ReadFile(j.out) + test::ReadFile(j.err);
  EXPECT_NE(said.find("rank 2"), std::string::npos) << said;
  for (const auto& [pid, rank] : ranks) EXPECT_FALSE(Alive(pid)) << "rank " << rank << " still runs";
  ExpectNoOutput(dir);
}

}  // namespace
}  // namespace vardex
