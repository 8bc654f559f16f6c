#include <gtest/gtest.h>

#include <thread>

#include "platform/codepage.h"
#include "platform/paths.h"
#include "prep/lemmatizer.h"
#include "standin_env.h"

namespace vardex {
namespace {

using namespace std::chrono_literals;

// Only the first alternative in each brace pair counts: it ends at a bar, dot or question mark and
// loses its outer spaces. Empty ones are skipped, so "a{ b }c{}d{.x}e{  }" leaves just "b". With
// no lemma at all the result is the marker "{00000}", braces included.
TEST(ExtractLemmas, Cases) {
  using V = std::vector<std::string>;
  struct Case {
    std::string in;
    V out;
  } cases[] = {
      {Utf8ToCp1251("мыла{мыть|мыло} раму{рама}"), {Utf8ToCp1251("мыть"), Utf8ToCp1251("рама")}},
      {"qwerty{qwerty??}", {"qwerty"}},
      {"no braces here", {"{00000}"}},
      {"{00000}", {"00000"}},
      {"", {"{00000}"}},
      {"a{ b }c{}d{.x}e{  }", {"b"}},
      {"x{first.second} y{lemma=S|alt}", {"first", "lemma=S"}},
      {"{abc", {"ab"}},  // an unterminated analysis stops before the last character
  };
  for (const auto& c : cases) EXPECT_EQ(ExtractLemmas(c.in), c.out) << c.in;
}

TEST(AnalyserOutput, OnlyAsciiCapitalsAreLowered) {
  EXPECT_EQ(ConvertAnalyserOutput(Utf8ToCp1251("Мама{мама}"), kCodePageAnsi), Utf8ToCp1251("Мама{мама}"));
  EXPECT_EQ(ConvertAnalyserOutput("Test{test}", kCodePageAnsi), "test{test}");
  EXPECT_EQ(ConvertAnalyserOutput("Мама{мама} Test{test}", kCodePageUtf), Utf8ToCp1251("Мама{мама} test{test}"));
  // Empty output becomes the marker, which ExtractLemmas then reads as the lemma "00000".
  EXPECT_EQ(ConvertAnalyserOutput("", kCodePageUtf), "{00000}");
  EXPECT_EQ(ConvertOriginalText("Ёж", kCodePageUtf), Utf8ToCp1251("Ёж"));
  EXPECT_EQ(ConvertOriginalText("\xC5\xE6", kCodePageAnsi), "\xC5\xE6");
}

TEST(BorrowedMemoryStream, ViewsBorrowedMemoryAndNeverGrows) {
  char buf[5] = {'a', 'b', 'c', 'd', 'e'};
  TBorrowedMemoryStream s;
  s.SetPointer(buf, sizeof buf);
  char out[8] = {};
  EXPECT_EQ(s.Read(out, 3), 3u);
  EXPECT_EQ(std::string(out, 3), "abc");
  // Reading and writing share one position: after the read of 3 it stands at 3, leaving 5 - 3 = 2
  // bytes.
  EXPECT_EQ(s.Write("XYZ", 3), 2u);  // only two bytes fit
  EXPECT_EQ(std::string(buf, 5), "abcXY");
  EXPECT_EQ(s.Size(), 5u);
  EXPECT_EQ(s.Read(out, 3), 0u);
  s.Seek(1);
  EXPECT_EQ(s.View(), "abcXY");
}

TEST(AnalyserSlots, LimitHoldsAcrossThreads) {
  int saved = AnalyserSlotLimit();
  SetAnalyserSlotLimit(2);
  std::atomic<int> maxSeen{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 6; ++i) {
    threads.emplace_back([&] {
      TAnalyserSlots::Acquire();
      int now = TAnalyserSlots::InUse();
      int m = maxSeen.load();
      // A failed exchange reloads m, so the loop ends once another thread has stored a maximum at
      // least as high.
      while (now > m && !maxSeen.compare_exchange_weak(m, now)) {
      }
      // Holding the slot for a while makes the six threads overlap and compete for the two slots.
      std::this_thread::sleep_for(5ms);
      TAnalyserSlots::Release();
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_LE(maxSeen.load(), 2);
  EXPECT_GE(maxSeen.load(), 1);
  EXPECT_EQ(TAnalyserSlots::InUse(), 0);
  SetAnalyserSlotLimit(saved);
}

TEST(LemmatizeText, RunsTheAnalyserWithFixedParameters) {
  test::StandinAnalysers an;
  std::string out = LemmatizeText(kStemRussian, kCodePageUtf, "-e utf-8 --ignored", "Mama Myla");
  EXPECT_EQ(out, "Mama{mama} Myla{myla}");  // raw output: no case change
  EXPECT_EQ(an.Args(), "[-c] [-wl]\n");
  EXPECT_EQ(ExtractLemmas(out), (std::vector<std::string>{"mama", "myla"}));
}

TEST(LemmatizeText, EnglishRunsPorterstem) {
  test::StandinAnalysers an;
  // With mystem gone, an English result can only come from porterstem.
  std::filesystem::remove(AnalyserDir() / "mystem");
  EXPECT_EQ(LemmatizeText(kStemEnglish, 0, "", "Cats"), "Cats{cats}");
  EXPECT_EQ(LemmatizeText(kStemRussian, 0, "", "Cats"), "");  // mystem is missing
}

TEST(LemmatizeText, FailingOrHangingAnalyserGivesEmptyText) {
  test::StandinAnalysers an;
  SetAnalyserTimeLimit(500ms);
  EXPECT_EQ(LemmatizeText(kStemRussian, 0, "", "x @crash@"), "");
  EXPECT_EQ(LemmatizeText(kStemRussian, 0, "", "x @hang@"), "");
  EXPECT_EQ(LemmatizeText(kStemRussian, 0, "", "x @endless@"), "");
  // The end of the answer is what counts, not the exit status.
  EXPECT_EQ(LemmatizeText(kStemRussian, 0, "", "x @exit=3@"), "x{x} @exit{exit}=3{3}@");
}

TEST(AnalyserPath, FollowsStemEngine) {
  test::StandinAnalysers an;
  EXPECT_EQ(AnalyserPath(kStemRussian).filename(), "mystem");
  EXPECT_EQ(AnalyserPath(kStemEnglish).filename(), "porterstem");
  // An empty directory means the analysers are looked up beside the executable.
  SetAnalyserDir({});
  EXPECT_EQ(AnalyserPath(kStemEnglish).parent_path(), ExecutableDir());
}

}  // namespace
}  // namespace vardex
