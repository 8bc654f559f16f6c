// Field values analysed in batches through one process give exactly what one
// analyser process per value gives.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "prep/lemmatize_batch.h"
#include "prep/lemmatizer.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace vardex {
namespace {

std::vector<std::string> TrickyValues() {
  std::vector<std::string> v;
  for (const char* s : {"Москва",
                        "Иван Петров, Иван",
                        "мама мыла раму",
                        "ёлка Ёжик",
                        "Hello World",
                        "Running dogs",
                        "abcабв",
                        "123",
                        "—",
                        "многоточие...",
                        "a{b}c",
                        "x{",
                        "}y",
                        "Test{test}",
                        "line1\nline2",
                        "tab\tsep",
                        "  spaced  ",
                        "",
                        "Казань",
                        "Москва"})
    v.push_back(Utf8ToCp1251(s));
  v.push_back(
      "a\x1E"
      "b");  // holds the separator: analysed alone
  v.push_back(
      "before\x1A"
      "after");                            // the end marker: the analyser reads up to it
  v.push_back(std::string(1500, '\xE0'));  // one word longer than the analysers' word limit
  v.push_back("\xC0\xC1\xC2");             // cp1251 capitals
  return v;
}

void ExpectSameAsAlone(int stemid, const LemmatizeBatchLimits& limits, int maxProcesses) {
  const auto values = TrickyValues();
  std::vector<std::string> batched;
  std::string error;
  int processes = 0;
  ASSERT_TRUE(LemmatizeTexts(stemid, values, batched, &error, limits, &processes)) << error;
  ASSERT_EQ(batched.size(), values.size());
  for (size_t i = 0; i < values.size(); ++i)
    EXPECT_EQ(batched[i], LemmatizeText(stemid, 1, "", values[i])) << "value " << i;
  EXPECT_LE(processes, maxProcesses);
  EXPECT_GE(processes, 1);
}

class LemmatizeBatch : public ::testing::Test {
protected:
  void SetUp() override {
    if (!fs::exists(fs::path(VARDEX_BIN_DIR) / "mystem") || !fs::exists(fs::path(VARDEX_BIN_DIR) / "porterstem"))
      GTEST_SKIP() << "the analysers are not built";
    SetAnalyserDir(VARDEX_BIN_DIR);
  }
  void TearDown() override { SetAnalyserDir({}); }
};

TEST_F(LemmatizeBatch, EqualsOneProcessPerValueWithBothAnalysers) {
  // One batch, plus the two values that must go alone.
  ExpectSameAsAlone(kStemRussian, {}, 4);
  ExpectSameAsAlone(kStemEnglish, {}, 4);
  // Small batches: by count and by bytes.
  ExpectSameAsAlone(kStemRussian, {size_t{1} << 20, 3}, 12);
  ExpectSameAsAlone(kStemEnglish, {40, 1000}, 24);
}

TEST_F(LemmatizeBatch, AnAnalyserThatDropsTheSeparatorFallsBackToOneRunPerValue) {
  // A stand-in that copies its input without the separator bytes.
  test::TempDir dir;
  const fs::path exe = dir.path() / "mystem";
  test::WriteFile(exe, "#!/bin/sh\nexec tr -d '\\036'\n");
  ::chmod(exe.c_str(), 0755);
  SetAnalyserDir(dir.path());
  const std::vector<std::string> values{"one", "two", "three"};
  std::vector<std::string> out;
  std::string error;
  int processes = 0;
  ASSERT_TRUE(LemmatizeTexts(kStemRussian, values, out, &error, {}, &processes)) << error;
  EXPECT_EQ(processes, 4);  // the batch, then each value alone
  for (size_t i = 0; i < values.size(); ++i) EXPECT_EQ(out[i], LemmatizeText(kStemRussian, 1, "", values[i]));
}

TEST_F(LemmatizeBatch, AMissingAnalyserIsAnError) {
  test::TempDir dir;
  SetAnalyserDir(dir.path());
  std::vector<std::string> out;
  std::string error;
  EXPECT_FALSE(LemmatizeTexts(kStemRussian, {"one", "two"}, out, &error));
  EXPECT_NE(error.find("cannot start the analyser"), std::string::npos) << error;
}

}  // namespace
}  // namespace vardex
