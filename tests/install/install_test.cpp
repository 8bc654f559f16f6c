// The installed program: the build installed with DESTDIR into a temporary
// folder, the tree moved elsewhere, and the programs run from the moved copy
// on the installed sample corpus. They find their engines, analysers and
// lists from their own location and write only into the user's folders.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "run_program.h"
#include "test_support.h"

namespace vardex {
namespace {

namespace fs = std::filesystem;

// Both streams of a program's output, standard output first.
std::string Output(const test::ProgramResult& r) { return r.out + r.err; }

// What a tree holds: every entry's type, size and modification time, links
// not followed. Two equal snapshots mean nothing was written, added or removed.
using Snapshot = std::map<std::string, std::tuple<unsigned, long long, long long, long long>>;
Snapshot Take(const fs::path& root) {
  Snapshot s;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    struct stat st {};
    if (::lstat(e.path().c_str(), &st) != 0) continue;
    s[fs::relative(e.path(), root).string()] = {st.st_mode, static_cast<long long>(st.st_size),
                                                static_cast<long long>(st.st_mtim.tv_sec),
                                                static_cast<long long>(st.st_mtim.tv_nsec)};
  }
  return s;
}

// The build installed under <work>/stage with prefix /usr, then moved to
// <work>/moved/vardex-copy: the prefix the programs run from.
class InstalledTree : public ::testing::Test {
protected:
  void SetUp() override {
    const fs::path stage = work.path() / "stage";
    test::RunOptions options;
    options.env = {{"DESTDIR", stage.string()}};
    const test::ProgramResult install =
        test::RunProgram(VARDEX_CMAKE_COMMAND, {"--install", VARDEX_BUILD_ROOT, "--prefix", "/usr"}, options);
    ASSERT_EQ(install.exit_code, 0) << Output(install);
    fs::create_directories(work.path() / "moved");
    prefix = work.path() / "moved" / "vardex-copy";
    fs::rename(stage / "usr", prefix);
    fs::remove_all(stage);
    home = work.path() / "home";
    fs::create_directories(home);
    out = work.path() / "out";
  }

  // A program of the moved tree run from the output's parent folder, with
  // none of the variables that would point it elsewhere (and a time limit).
  test::ProgramResult Run(const std::string& program, const std::vector<std::string>& args,
                          const std::vector<std::pair<std::string, std::string>>& env = {}) const {
    test::RunOptions options;
    options.workDir = work.path().string();
    options.unset = {"VARDEX_WORK_DIR", "VARDEX_DATA_DIR", "VARDEX_ANALYSER_DIR"};
    options.env = {{"HOME", home.string()},
                   {"XDG_CONFIG_HOME", (home / ".config").string()},
                   {"VARDEX_LOCALE", "en_US"},
                   {"QT_QPA_PLATFORM", "offscreen"}};
    options.env.insert(options.env.end(), env.begin(), env.end());
    std::vector<std::string> command{"300", (prefix / "bin" / program).string()};
    command.insert(command.end(), args.begin(), args.end());
    return test::RunProgram("timeout", command, options);
  }

  test::TempDir work;
  fs::path prefix, home, out;
};

TEST_F(InstalledTree, HoldsTheProgramFolderCommandsAndSharedFiles) {
  for (const char* name :
       {"vardex", "vardex-cli", "mystem", "porterstem", "libgibbsldacore.so", "libcrc32lib.so", "libkestrel.so"})
    EXPECT_TRUE(fs::is_regular_file(prefix / "lib/vardex" / name)) << name;
  EXPECT_FALSE(fs::exists(prefix / "lib/vardex/vardex-screenshots"));
  for (const char* command : {"vardex", "vardex-cli"}) {
    const fs::path link = prefix / "bin" / command;
    ASSERT_TRUE(fs::is_symlink(link)) << command;
    EXPECT_EQ(fs::read_symlink(link), fs::path("../lib/vardex") / command);
  }
  for (const char* name :
       {"mystem-ru.dict", "stopwords/ru.txt", "stopwords/en.txt", "sample/ru_001.txt", "sample/metadata.csv"})
    EXPECT_TRUE(fs::is_regular_file(prefix / "share/vardex" / name)) << name;
  EXPECT_FALSE(fs::exists(prefix / "share/vardex/analyser"));  // lists of the tests only
  for (const char* name : {"applications/vardex.desktop", "icons/hicolor/scalable/apps/vardex.svg",
                           "metainfo/org.vardex.Vardex.metainfo.xml", "man/man1/vardex-cli.1.gz"})
    EXPECT_TRUE(fs::is_regular_file(prefix / "share" / name)) << name;

  // Nothing installed names the build or source tree (run paths included).
  for (const auto& e : fs::recursive_directory_iterator(prefix)) {
    if (!e.is_regular_file() || e.is_symlink()) continue;
    const std::string bytes = test::ReadFile(e.path());
    EXPECT_EQ(bytes.find(VARDEX_BUILD_ROOT), std::string::npos) << e.path();
    EXPECT_EQ(bytes.find(VARDEX_SOURCE_ROOT), std::string::npos) << e.path();
  }
}

TEST_F(InstalledTree, MovedCopyRunsThePipelineOnTheSampleAndWritesNothingUnderThePrefix) {
  const Snapshot before = Take(prefix);
  const test::ProgramResult r =
      Run("vardex-cli", {"pipeline", "--folder", (prefix / "share/vardex/sample").string(), "--out-dir", out.string(),
                         "--topics", "10", "--iters", "30", "--hdp-iters", "2", "--seed", "1", "--threads", "2"});
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  // Both analysers ran from the program folder, the Russian one with the
  // installed dictionary, and the default stop-word lists were found.
  EXPECT_TRUE(std::regex_search(r.out, std::regex(R"(\n  Topic +1: \S+)"))) << r.out;
  EXPECT_TRUE(std::regex_search(r.out, std::regex(R"(\n  Topic 10: \S+)"))) << r.out;
  bool russianLemmas = false;
  const std::regex topicLine("Topic +\\d+: .*");
  for (std::sregex_iterator it(r.out.begin(), r.out.end(), topicLine), end; it != end; ++it)
    russianLemmas |= it->str().find_first_of("\xD0\xD1") != std::string::npos;
  EXPECT_TRUE(russianLemmas) << r.out;
  EXPECT_TRUE(std::regex_search(r.out, std::regex(R"(stop words listed: [1-9])"))) << r.out;
  EXPECT_EQ(r.err.find("Warning"), std::string::npos) << r.err;
  EXPECT_TRUE(fs::is_regular_file(out / "stopwords.txt"));
  EXPECT_TRUE(fs::is_regular_file(out / "topics.txt"));
  EXPECT_EQ(Take(prefix), before) << "the run wrote under the prefix";
}

TEST_F(InstalledTree, ProgramWritesItsLogIntoTheUserFoldersNotItsOwn) {
  const Snapshot before = Take(prefix);
  const test::ProgramResult r = Run("vardex", {}, {{"VARDEX_QUIT_AFTER_MS", "300"}});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string log = test::ReadFile(home / ".config/Vardex/log.txt");
  EXPECT_NE(log.find("Program started"), std::string::npos) << log;
  EXPECT_NE(log.find("Normal exiting"), std::string::npos) << log;
  EXPECT_EQ(Take(prefix), before) << "the program wrote into its own folder";
}

TEST_F(InstalledTree, ManualPageListsTheSubcommands) {
  const test::ProgramResult r =
      test::RunProgram("gzip", {"-dc", (prefix / "share/man/man1/vardex-cli.1.gz").string()}, "");
  ASSERT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out.rfind(".TH VARDEX-CLI 1 ", 0), 0u) << r.out.substr(0, 200);
  for (const char* command :
       {"vardex\\-cli pipeline", "vardex\\-cli import", "vardex\\-cli corpus info", "\\-\\-out\\-dir"})
    EXPECT_NE(r.out.find(command), std::string::npos) << command;
  EXPECT_EQ(r.out.find("manpage"), std::string::npos);
}

// The desktop entry and the AppStream file as the desktop's tools read them.
TEST(DesktopFiles, ValidateWithTheDesktopTools) {
  const fs::path dir = fs::path(VARDEX_SOURCE_ROOT) / "packaging";
  if (std::string(VARDEX_DESKTOP_FILE_VALIDATE).empty() || std::string(VARDEX_APPSTREAMCLI).empty())
    GTEST_SKIP() << "desktop-file-validate or appstreamcli missing (scripts/install-deps.sh installs them)";
  test::ProgramResult r = test::RunProgram(VARDEX_DESKTOP_FILE_VALIDATE, {(dir / "vardex.desktop").string()}, "");
  EXPECT_EQ(r.exit_code, 0) << Output(r);
  EXPECT_EQ(Output(r), "") << "hints or warnings";
  r = test::RunProgram(VARDEX_APPSTREAMCLI, {"validate", "--no-net", (dir / "org.vardex.Vardex.metainfo.xml").string()},
                       "");
  EXPECT_EQ(r.exit_code, 0) << Output(r);
}

}  // namespace
}  // namespace vardex
