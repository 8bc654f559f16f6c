// The settings file local.conf: defaults, the history section, our own
// section, other sections kept, and a write that never leaves a broken file.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "prep/lemmatizer.h"
#include "results/sentiment_modifiers.h"
#include "shell/last_folder.h"
#include "shell/settings_file.h"
#include "test_support.h"

namespace vardex {
namespace {
namespace fs = std::filesystem;

// Binary mode keeps the bytes as stored, so the tests can compare exact text. A file that cannot
// be opened gives an empty string.
std::string ReadAll(const std::string& f) {
  std::ifstream in(f, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The stream is a temporary that is flushed and closed at the end of the statement, so the file is
// complete before a test loads it. Old content is replaced.
void WriteAll(const std::string& f, const std::string& text) { std::ofstream(f, std::ios::binary) << text; }

TEST(SettingsFile, MissingUnreadableOrForeignFilesGiveTheDefaults) {
  test::TempDir dir;
  fs::create_directory(dir.file("folder"));
  // The length is given because the text starts with a zero byte; without it the string would end
  // there and the file would be empty.
  WriteAll(dir.file("garbage"), std::string("\x00\x01\xff[[[=\n==", 10));
  for (const std::string& f : {dir.file("absent.conf"), dir.file("folder"), dir.file("garbage")}) {
    const TSettings s = LoadSettingsFile(f);
    EXPECT_TRUE(s.fileHistory.empty()) << f;
    EXPECT_EQ(s.fileHistoryMax, 10) << f;
    // These must stay unset rather than take a default, so that a later ApplyProcessSettings can
    // tell an absent key from a stored value.
    EXPECT_FALSE(s.analyserSlots || s.analyserTimeLimitSeconds || s.lastFolder) << f;
  }
}

TEST(SettingsFile, ReadsUpToMaxCountEntriesAndAbsentKeysAsEmpty) {
  test::TempDir dir;
  // Count is larger than MaxCount on purpose, and the loop leaves out File4 to make a gap within
  // the first ten entries.
  std::string text = "[FileHistory]\nCount=15\nMaxCount=10\n";
  for (int i = 0; i < 15; ++i)
    if (i != 4) text += "File" + std::to_string(i) + "=/data/c" + std::to_string(i) + ".vdlda\n";
  WriteAll(dir.file("local.conf"), text);
  TSettings s = LoadSettingsFile(dir.file("local.conf"));
  // The smaller of 15 and 10 wins. The test must stop here on a shorter list, since the lines
  // below index up to 9.
  ASSERT_EQ(s.fileHistory.size(), 10u);
  EXPECT_EQ(s.fileHistory[0], "/data/c0.vdlda");
  // The missing entry keeps its place as an empty name, so those after it do not move up: index 9
  // is still c9.
  EXPECT_EQ(s.fileHistory[4], "");
  EXPECT_EQ(s.fileHistory[9], "/data/c9.vdlda");
  EXPECT_EQ(s.fileHistoryMax, 10);

  // The next close writes Count 10.
  ASSERT_TRUE(SaveSettingsFile(dir.file("local.conf"), s));
  const std::string out = ReadAll(dir.file("local.conf"));
  EXPECT_NE(out.find("Count=10\n"), std::string::npos) << out;
  EXPECT_NE(out.find("MaxCount=10\n"), std::string::npos) << out;
  // File10 would be the eleventh entry; what was cut off while loading must not come back on
  // saving.
  EXPECT_EQ(out.find("File10="), std::string::npos) << out;

  // Values that are not numbers read as the defaults; Count below MaxCount bounds the list.
  WriteAll(dir.file("b.conf"), "[FileHistory]\nCount=two\nMaxCount=x\nFile0=/a\n");
  // A Count that cannot be read is taken as 0, so the list is empty although File0 is in the file.
  s = LoadSettingsFile(dir.file("b.conf"));
  EXPECT_TRUE(s.fileHistory.empty());
  EXPECT_EQ(s.fileHistoryMax, 10);
  WriteAll(dir.file("c.conf"), "[FileHistory]\nCount=1\nMaxCount=3\nFile0=/a\nFile1=/b\n");
  s = LoadSettingsFile(dir.file("c.conf"));
  EXPECT_EQ(s.fileHistory, std::vector<std::string>{"/a"});
  EXPECT_EQ(s.fileHistoryMax, 3);
  // A damaged file with huge counts reads a bounded history (the first
  // entries as stored), not two thousand million empty ones.
  WriteAll(dir.file("d.conf"), "[FileHistory]\nCount=2147483647\nMaxCount=2147483647\nFile0=/a\n");
  s = LoadSettingsFile(dir.file("d.conf"));
  // Both counts ask for 2147483647 entries, but the reader stops at 1000; File0 fills the first
  // and the other 999 are empty.
  ASSERT_EQ(s.fileHistory.size(), 1000u);
  EXPECT_EQ(s.fileHistory[0], "/a");
  EXPECT_EQ(s.fileHistory[999], "");
}

TEST(SettingsFile, FirstCloseWritesCountZeroAndMaxCountTen) {
  test::TempDir dir;
  ASSERT_TRUE(SaveSettingsFile(dir.file("local.conf"), TSettings{}));
  // The whole text is compared, so this also shows that unset process settings and empty run
  // parameters write no section of their own.
  EXPECT_EQ(ReadAll(dir.file("local.conf")), "[FileHistory]\nCount=0\nMaxCount=10\n");
}

TEST(SettingsFile, NamesSurviveTheRoundTripWhateverTheyHold) {
  // Long names, semicolons, "=" signs, leading "#", Cyrillic: an INI reader
  // with short lines or inline comments would cut these.
  test::TempDir dir;
  TSettings s;
  s.fileHistory = {"/data/" + std::string(600, 'x') + ".vdlda", "/data/a ;b.vdlda", "/data/k=v #1.vdlda",
                   "/данные/Корпус.vdlda", "#/odd/name"};
  s.fileHistoryMax = 7;
  s.analyserSlots = 3;
  // 12.5 has an exact binary form, so it can be compared for equality after the trip through text;
  // a value such as 0.1 would lean on the digits written.
  s.analyserTimeLimitSeconds = 12.5;
  s.lastFolder = "/home/user/Корпуса ;x";
  ASSERT_TRUE(SaveSettingsFile(dir.file("local.conf"), s));
  const TSettings r = LoadSettingsFile(dir.file("local.conf"));
  EXPECT_EQ(r.fileHistory, s.fileHistory);
  EXPECT_EQ(r.fileHistoryMax, 7);
  EXPECT_EQ(r.analyserSlots, 3);
  EXPECT_EQ(r.analyserTimeLimitSeconds, 12.5);
  EXPECT_EQ(r.lastFolder, s.lastFolder);
}

TEST(SettingsFile, RewritesTheHistorySectionAndKeepsOtherSections) {
  test::TempDir dir;
  WriteAll(dir.file("local.conf"),
           "[Other]\nKey=value\n\n[FileHistory]\nCount=3\nMaxCount=10\nFile0=/a\nFile1=/b\nFile2=/c\nStale=1\n");
  TSettings s;
  s.fileHistory = {"/z"};
  ASSERT_TRUE(SaveSettingsFile(dir.file("local.conf"), s));
  const std::string out = ReadAll(dir.file("local.conf"));
  EXPECT_NE(out.find("[Other]\nKey=value\n"), std::string::npos) << out;
  // The maximum comes from the default in TSettings, as this test sets only the list.
  EXPECT_NE(out.find("Count=1\nMaxCount=10\nFile0=/z\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("File1"), std::string::npos) << out;
  // The section is replaced as a whole, so even a key that is not part of the history goes away
  // with it.
  EXPECT_EQ(out.find("Stale"), std::string::npos) << out;
  // No temporary file stays behind.
  int files = 0;
  for (const auto& e : fs::directory_iterator(dir.path())) files += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 1);
}

TEST(SettingsFile, RunParametersGoBothWaysInTheirOrderAndReplaceTheOldOnes) {
  test::TempDir dir;
  WriteAll(dir.file("local.conf"), "[RunParameters]\nOld=1\n");
  TSettings s;
  // The values are text: "0,5" keeps its comma and an empty value stays an entry. A line break
  // inside a value would split its line in the file, so it comes back as a space.
  s.runParameters = {{"nitersEd", "500"}, {"alphaEd", "0,5"}, {"gldaSeedEd", ""}, {"KEd", "two\nlines"}};
  ASSERT_TRUE(SaveSettingsFile(dir.file("local.conf"), s));
  const TSettings r = LoadSettingsFile(dir.file("local.conf"));
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"nitersEd", "500"}, {"alphaEd", "0,5"}, {"gldaSeedEd", ""}, {"KEd", "two lines"}};
  // Comparing the whole vector checks the order too, and shows that Old=1 from the earlier section
  // is gone.
  EXPECT_EQ(r.runParameters, expected);
  // Nothing to write: what the file holds stays.
  ASSERT_TRUE(SaveSettingsFile(dir.file("local.conf"), TSettings{}));
  // An empty list means "no change" for this section, not "clear it".
  EXPECT_EQ(LoadSettingsFile(dir.file("local.conf")).runParameters, expected);
}

TEST(SettingsFile, AFailedWriteReportsFalseAndLeavesNothingBehind) {
  test::TempDir dir;
  // The settings folder is missing, or the file's name is taken by a folder.
  EXPECT_FALSE(SaveSettingsFile(dir.file("missing/local.conf"), TSettings{}));
  // The inner folder gives the folder some content, so the check below can tell that the failed
  // save did not remove or replace it.
  fs::create_directories(dir.file("taken/local.conf/inner"));
  EXPECT_FALSE(SaveSettingsFile(dir.file("taken/local.conf"), TSettings{}));
  EXPECT_TRUE(fs::is_directory(dir.file("taken/local.conf/inner")));
  int entries = 0;
  // The search goes into subfolders because a leftover could lie beside either target. Folders are
  // not counted, as the test made those itself.
  for (const auto& e : fs::recursive_directory_iterator(dir.path())) entries += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(entries, 0);
}

TEST(SettingsFile, ProcessSettingsGoBothWays) {
  // These settings belong to the whole process and outlive the test, so their values are kept here
  // and put back at the end.
  const int savedSlots = AnalyserSlotLimit();
  const auto savedLimit = AnalyserTimeLimit();
  const std::string savedFolder = StoredLastFolder();
  test::TempDir dir;
  TSettings s;
  s.analyserSlots = 5;
  s.analyserTimeLimitSeconds = 90;
  s.lastFolder = dir.path().string();
  s.negationWindow = 5;
  ApplyProcessSettings(s);
  EXPECT_EQ(AnalyserSlotLimit(), 5);
  EXPECT_EQ(NegationWindowSetting(), 5);
  // The file and TSettings hold seconds, the process holds a duration: 90 s must arrive as 90000
  // ms.
  EXPECT_EQ(AnalyserTimeLimit(), std::chrono::milliseconds(90000));
  EXPECT_EQ(StoredLastFolder(), dir.path().string());

  // Absent keys leave the process's values alone.
  ApplyProcessSettings(TSettings{});
  EXPECT_EQ(AnalyserSlotLimit(), 5);

  TSettings back;
  // Reads from the process into a fresh TSettings, so the values below can only have come through
  // the process state, which the empty TSettings applied before did not reset.
  CaptureProcessSettings(back);
  EXPECT_EQ(back.analyserSlots, 5);
  EXPECT_EQ(back.analyserTimeLimitSeconds, 90.0);
  EXPECT_EQ(back.lastFolder, dir.path().string());
  EXPECT_EQ(back.negationWindow, 5);
  ASSERT_TRUE(SaveSettingsFile(dir.file("local.conf"), back));
  const std::string out = ReadAll(dir.file("local.conf"));
  // Fixes the order of the keys and the number format: the 90.0 seconds are written as 90, without
  // a decimal part.
  EXPECT_NE(out.find("[Vardex]\nAnalyserSlots=5\nAnalyserTimeLimit=90\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\nNegationWindow=5\n"), std::string::npos) << out;
  // A window outside 0..20 is not ours; 0 (negation off) is.
  for (const auto& [text, want] : std::vector<std::pair<std::string, std::optional<int>>>{
           {"99", std::nullopt}, {"-1", std::nullopt}, {"two", std::nullopt}, {"0", 0}, {"20", 20}}) {
    test::WriteFile(dir.file("w.conf"), "[Vardex]\nNegationWindow=" + text + "\n");
    // A value out of range is dropped, not moved to the nearest limit: 99 reads as unset, not as
    // 20. Both ends of the range are accepted.
    EXPECT_EQ(LoadSettingsFile(dir.file("w.conf")).negationWindow, want) << text;
  }
  // The window goes back to its default constant, unlike the three settings below, which return to
  // the values saved at the start.
  SetNegationWindowSetting(kDefaultNegationWindow);

  SetAnalyserSlotLimit(savedSlots);
  SetAnalyserTimeLimit(savedLimit);
  SetLastFolder(savedFolder);
}

}  // namespace
}  // namespace vardex
