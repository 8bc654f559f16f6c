#include <gtest/gtest.h>

#include <filesystem>

#include "platform/atomic_output.h"
#include "test_support.h"

namespace vardex {
namespace fs = std::filesystem;

size_t FilesIn(const fs::path& dir) {
  size_t n = 0;
  for (const auto& e : fs::directory_iterator(dir)) n += e.is_regular_file() ? 1 : 0;
  return n;
}

TEST(AtomicOutput, TheOldFileStaysUntilTheNewOneReplacesItWhole) {
  test::TempDir dir;
  const std::string file = dir.file("out.csv");
  test::WriteFile(file, "old");
  {
    TAtomicOutput out(file);
    // A hidden name in the same folder, never the final one.
    EXPECT_EQ(fs::path(out.TempName()).parent_path(), dir.path());
    EXPECT_EQ(fs::path(out.TempName()).filename().string().rfind(".out.csv.part", 0), 0u);
    test::WriteFile(out.TempName(), "new, half");
    EXPECT_EQ(test::ReadFile(file), "old");
    // Not committed: the temporary file goes, the old file stays.
  }
  EXPECT_EQ(test::ReadFile(file), "old");
  EXPECT_EQ(FilesIn(dir.path()), 1u);

  TAtomicOutput out(file);
  test::WriteFile(out.TempName(), "new");
  ASSERT_TRUE(out.Commit());
  EXPECT_EQ(test::ReadFile(file), "new");
  EXPECT_EQ(FilesIn(dir.path()), 1u);
}

TEST(AtomicOutput, ASetStopsAtTheFirstFailureAndDiscardsTheRest) {
  test::TempDir dir;
  TAtomicOutput a(dir.file("a")), missing(dir.file("b")), last(dir.file("c"));
  test::WriteFile(a.TempName(), "a");
  test::WriteFile(last.TempName(), "c");  // `missing` never got its temporary file
  std::string error;
  EXPECT_FALSE(CommitInOrder({&a, &missing, &last}, &error));
  EXPECT_NE(error.find(dir.file("b")), std::string::npos) << error;
  EXPECT_TRUE(fs::exists(dir.file("a")));
  EXPECT_FALSE(fs::exists(dir.file("b")));
  EXPECT_FALSE(fs::exists(dir.file("c")));  // the file a reader checks first never appears
  EXPECT_FALSE(fs::exists(last.TempName()));
}

}  // namespace vardex
