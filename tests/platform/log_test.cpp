/*
 * Exercises the process-wide log by opening it in a temporary folder, writing, closing it and then
 * reading the bytes back. Opening writes a "Program started" line and closing a "Normal exiting"
 * line, so a file holds two lines more than were written through WriteLog. The time in front of
 * each line follows the system format settings, which the fixture saves and restores around every
 * test.
 */
#include "platform/log.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/format_settings.h"
#include "test_support.h"

namespace vardex {
namespace {

// EXPECT is used because gtest's ASSERT macros need a function returning void. An unterminated
// last line is therefore reported and then dropped by the break; going on would wrap npos + 2
// round to 1 and scan the text again.
std::vector<std::string> SplitCrLf(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    EXPECT_NE(end, std::string::npos) << "line without CR LF at " << start;
    if (end == std::string::npos) break;
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

class LogTest : public ::testing::Test {
protected:
  void SetUp() override { saved_ = SystemFormatSettings(); }
  void TearDown() override {
    // Closes the log even when a failed ASSERT left the test early. After a normal test this is a
    // second close, which must be harmless.
    CloseLog();
    SetSystemFormatSettings(saved_);
  }
  FormatSettings saved_;
};

TEST_F(LogTest, LinesAreTimeInBracketsThenTheMessage) {
  SetSystemFormatSettings(FormatSettingsForLocale("ru_RU"));
  test::TempDir dir;
  ASSERT_TRUE(OpenLog(dir.path() / "log.txt"));
  WriteLog("TDelTagMystemAnsiThread::Execute i=0");
  CloseLog();
  const auto lines = SplitCrLf(test::ReadFile(dir.path() / "log.txt"));
  ASSERT_EQ(lines.size(), 3u);
  const std::regex time24(R"(^\[\d\d:\d\d:\d\d\](.*)$)");
  // The match refers into the string it was run on, so the lines have to outlive it.
  std::smatch m;
  ASSERT_TRUE(std::regex_match(lines[0], m, time24)) << lines[0];
  EXPECT_EQ(m[1], "Program started");
  ASSERT_TRUE(std::regex_match(lines[1], m, time24)) << lines[1];
  EXPECT_EQ(m[1], "TDelTagMystemAnsiThread::Execute i=0");
  ASSERT_TRUE(std::regex_match(lines[2], m, time24)) << lines[2];
  EXPECT_EQ(m[1], "Normal exiting");
}

TEST_F(LogTest, UsesTheRegionalLongTimeFormat) {
  SetSystemFormatSettings(FormatSettingsForLocale("en_US"));
  test::TempDir dir;
  ASSERT_TRUE(OpenLog(dir.path() / "log.txt"));
  CloseLog();
  const auto lines = SplitCrLf(test::ReadFile(dir.path() / "log.txt"));
  ASSERT_EQ(lines.size(), 2u);
  // The 12-hour clock has no leading zero, so the hour takes one or two digits.
  EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(^\[\d{1,2}:\d\d:\d\d [AP]M\]Program started$)"))) << lines[0];
}

TEST_F(LogTest, RecreatedAtEveryOpen) {
  test::TempDir dir;
  ASSERT_TRUE(OpenLog(dir.path() / "log.txt"));
  WriteLog("first run");
  CloseLog();
  ASSERT_TRUE(OpenLog(dir.path() / "log.txt"));
  CloseLog();
  const std::string text = test::ReadFile(dir.path() / "log.txt");
  EXPECT_EQ(text.find("first run"), std::string::npos);
  // Start and exit lines of the second run; appending would have left five lines.
  EXPECT_EQ(SplitCrLf(text).size(), 2u);
}

TEST_F(LogTest, LinesOfSeveralThreadsNeverInterleave) {
  test::TempDir dir;
  ASSERT_TRUE(OpenLog(dir.path() / "log.txt"));
  constexpr int kThreads = 4, kLines = 200;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // The number is captured by value, since the loop changes it while the threads run.
    threads.emplace_back([t] {
      for (int i = 0; i < kLines; ++i) WriteLog("thread " + std::to_string(t) + " line " + std::to_string(i));
    });
  }
  // Joined before closing, so that the 4 * 200 messages all come before the exit line: 802 lines
  // in total.
  for (auto& th : threads) th.join();
  CloseLog();
  const auto lines = SplitCrLf(test::ReadFile(dir.path() / "log.txt"));
  ASSERT_EQ(lines.size(), static_cast<size_t>(kThreads * kLines + 2));
  // One digit for the thread number, so this pattern needs widening if there are ever more than
  // ten threads.
  const std::regex line(R"(^\[[^\]]+\](thread \d line \d+|Program started|Normal exiting)$)");
  for (const auto& l : lines) EXPECT_TRUE(std::regex_match(l, line)) << l;
  EXPECT_NE(lines.back().find("Normal exiting"), std::string::npos);
}

TEST_F(LogTest, UnwritableLogLeavesTheProgramRunningAndLogsNowhere) {
  test::TempDir dir;
  // The folder is not created on demand; opening fails, and the log path then stays empty.
  EXPECT_FALSE(OpenLog(dir.path() / "missing-folder" / "log.txt"));
  WriteLog("nowhere");  // must not crash
  CloseLog();
  EXPECT_TRUE(LogFilePath().empty());
}

}  // namespace
}  // namespace vardex
