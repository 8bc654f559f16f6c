// The start folder of the file dialogs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "shell/last_folder.h"
#include "test_support.h"

namespace vardex {
namespace {
namespace fs = std::filesystem;

TEST(LastFolder, StartsAtHomeAndFollowsTheLastChoice) {
  test::TempDir dir;
  const std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
  setenv("HOME", dir.path().c_str(), 1);
  SetLastFolder("");
  EXPECT_EQ(LastFolder(), dir.path().string());  // nothing chosen yet: the home folder

  fs::create_directories(dir.path() / "a" / "b");
  // A file (existing or about to be written) gives its folder; a folder is taken as it is.
  RememberLastFolder((dir.path() / "a" / "new.vdlda").string());
  EXPECT_EQ(LastFolder(), (dir.path() / "a").string());
  RememberLastFolder((dir.path() / "a" / "b").string() + "/");
  EXPECT_EQ(LastFolder(), (dir.path() / "a" / "b").string());
  EXPECT_EQ(StoredLastFolder(), (dir.path() / "a" / "b").string());
  RememberLastFolder("");  // changes nothing
  EXPECT_EQ(LastFolder(), (dir.path() / "a" / "b").string());

  // A folder that has gone since falls back to the home folder; the stored
  // value (what the settings save) stays as it was set.
  SetLastFolder((dir.path() / "gone").string());
  EXPECT_EQ(LastFolder(), dir.path().string());
  EXPECT_EQ(StoredLastFolder(), (dir.path() / "gone").string());

  SetLastFolder("");
  if (savedHome.empty())
    unsetenv("HOME");
  else
    setenv("HOME", savedHome.c_str(), 1);
}

}  // namespace
}  // namespace vardex
