// The lookup of the program's shared files from its own location.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/paths.h"
#include "test_support.h"

namespace vardex {
namespace {

namespace fs = std::filesystem;

// Sets (or, given nullptr, removes) an environment variable for one test and
// restores it afterwards.
class ScopedEnv {
public:
  ScopedEnv(const char* name, const char* value) : m_name(name) {
    if (const char* old = std::getenv(name)) m_old = old, m_had = true;
    value ? ::setenv(name, value, 1) : ::unsetenv(name);
  }
  ~ScopedEnv() { m_had ? ::setenv(m_name, m_old.c_str(), 1) : ::unsetenv(m_name); }

private:
  const char* m_name;
  std::string m_old;
  bool m_had = false;
};

// The build tree offers the sources' data/ as share/vardex beside bin/ and
// tests/, so a program run from it finds the lists without any variable.
TEST(DataFiles, BuildTreeIsFoundFromTheProgramsOwnLocation) {
  ScopedEnv env("VARDEX_DATA_DIR", nullptr);
  const fs::path stopwords = FindDataFile("stopwords");
  ASSERT_FALSE(stopwords.empty());
  EXPECT_TRUE(fs::equivalent(stopwords, fs::path(VARDEX_TEST_DATA_DIR) / "stopwords")) << stopwords;
  EXPECT_TRUE(fs::is_regular_file(FindDataFile("sample/metadata.csv")));
  EXPECT_TRUE(FindDataFile("no-such-list.txt").empty());
  EXPECT_FALSE(RunsInstalled());
}

// $VARDEX_DATA_DIR comes first, but a file it lacks is still found further on.
TEST(DataFiles, DataDirVariableComesFirstPerFile) {
  test::TempDir dir;
  fs::create_directories(dir.path() / "stopwords");
  test::WriteFile(dir.path() / "stopwords" / "ru.txt", "и\n");
  ScopedEnv env("VARDEX_DATA_DIR", dir.path().c_str());
  EXPECT_EQ(DataDirs().front(), dir.path());
  EXPECT_EQ(FindDataFile("stopwords"), dir.path() / "stopwords");
  const fs::path sample = FindDataFile("sample");
  ASSERT_FALSE(sample.empty());
  EXPECT_TRUE(fs::equivalent(sample, fs::path(VARDEX_TEST_DATA_DIR) / "sample"));
}

}  // namespace
}  // namespace vardex
