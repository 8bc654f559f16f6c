// The exports of kestrel: start, stop, free, notices and the run frame.
#include <gtest/gtest.h>

#include <unistd.h>
#include <sstream>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <thread>
#include <vector>

#include "hdp_test_util.h"
#include "test_support.h"

using namespace vardex::test;
namespace fs = std::filesystem;

namespace {

// 30 documents over 20 words in two groups.
std::string SmallLdac() {
  std::string s;
  for (int d = 0; d < 30; ++d) {
    const int g = (d % 2) * 10;
    // Each line holds 2 + 1 + 3 = 6 tokens, so the 30 documents make 180. For d = 1, g is 10 and
    // the line reads "3 12:2 14:1 20:3". Even documents stay within words 1 to 10 and odd ones
    // within 11 to 20. A word may occur twice in a line: d = 0 gives "1:2 1:1 10:3".
    s += "3 " + std::to_string(g + 1 + d % 5) + ":2 " + std::to_string(g + 1 + (d * 3) % 10) + ":1 " +
         std::to_string(g + 10) + ":3 \r\n";
  }
  return s;
}

// Lists the direct entries of the folder, subfolders included, without descending into them. A
// directory iterator promises no order, so the names are sorted to let callers compare whole
// lists.
std::vector<std::string> Files(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// train.log without its first column (elapsed seconds depend on the clock).
std::string LogWithoutTimes(const std::string& text) {
  std::string out;
  // The cut keeps the tab itself, and the header loses its "time" in the same way. Each line must
  // hold a tab: without one, find gives npos and substr throws std::out_of_range.
  for (const std::string& line : SplitCrLf(text)) out += line.substr(line.find('\t')) + "\n";
  return out;
}

}  // namespace

// With a limit of 12 and a step of 5, only sweeps 5 and 10 are reported as progress. Sweeps 11 and
// 12 reach the disk through the final snapshot alone. Finish code 1 stands for a run that met its
// limit; a stopped run gives 2.
TEST(HdpLibrary, SnapshotsAtFiveAndTenOfTwelveSweeps) {
  TempDir dir;
  WriteFile(dir.file("in.ldac"), SmallLdac());
  // The run gets a folder of its own so that the listing below holds nothing but its output;
  // in.ldac would otherwise appear in it.
  fs::create_directory(dir.path() / "out");
  HdpRunArgs a;
  a.max_iter = 12;
  a.save_step = 5;
  HdpRunResult r = RunHdp(dir.file("in.ldac"), dir.file("out"), a);
  ASSERT_EQ(r.started, 0);
  ASSERT_TRUE(r.finished);
  EXPECT_EQ(r.progress, (std::vector<uintptr_t>{5, 10}));
  EXPECT_EQ(r.finishSweeps, 12u);
  EXPECT_EQ(r.finishCode, 1);
  // Must stay in the byte order that Files sorts by. A periodic snapshot has five parts, and the
  // final one adds final.ds.csv: 6 + 5 + 5 files and train.log make 17.
  const std::vector<std::string> expected = {
      "final.beta",        "final.counts",    "final.ds.csv",      "final.info",      "final.pi",
      "final.topics",      "iter@00005.beta", "iter@00005.counts", "iter@00005.info", "iter@00005.pi",
      "iter@00005.topics", "iter@00010.beta", "iter@00010.counts", "iter@00010.info", "iter@00010.pi",
      "iter@00010.topics", "train.log"};
  EXPECT_EQ(Files(dir.path() / "out"), expected);
  const auto lines = SplitCrLf(ReadFile(dir.path() / "out/train.log"));
  // The header and one line for each of the 12 sweeps.
  ASSERT_EQ(lines.size(), 13u);
  EXPECT_EQ(lines[0], "time\titer\tnum.topics\tgamma\talpha\t\tword.count\tlikelihood\tavg.likelihood");
  for (size_t i = 1; i < lines.size(); ++i) {
    int elapsed, sweep, k, words;
    double g, al, l, avg;
    // White space in a sscanf format matches any run of white space, even none. The result 8
    // therefore proves that eight numbers were read in order, not that the tabs between them are
    // exact.
    ASSERT_EQ(std::sscanf(lines[i].c_str(), "%d\t%d\t%d\t\t%lf\t%lf\t\t%d\t\t%lf\t%lf", &elapsed, &sweep, &k, &g, &al,
                          &words, &l, &avg),
              8)
        << lines[i];
    EXPECT_EQ(sweep, static_cast<int>(i));
    // 30 documents of 6 tokens each; sweeps move tokens between topics but do not change their
    // number.
    EXPECT_EQ(words, 180);
    // Both values were rounded when printed, the likelihood to 3 decimals and the average to 5.
    // That allows an error of about 0.0005 / 180 + 0.000005, or 0.0000078, which the tolerance
    // just covers.
    EXPECT_NEAR(avg, l / 180, 1e-5);
  }
  // The final snapshot lists every token of every topic.
  const auto csv = SplitCrLf(ReadFile(dir.path() / "out/final.ds.csv"));
  const auto counts = SplitCrLf(ReadFile(dir.path() / "out/final.counts"));
  int maxCount = 0;
  for (const auto& c : counts) maxCount = std::max(maxCount, std::stoi(c));
  // The table is as long as its largest topic, plus a header line: if the highest number in
  // final.counts is 90, the file has 91 lines.
  EXPECT_EQ(csv.size(), static_cast<size_t>(1 + maxCount));
}

TEST(HdpLibrary, NoSweepsForZeroOrNegativeLimits) {
  struct Case {
    int32_t max_iter, max_time;
  };
  // Only -1 means "no limit". Zero and the other negative values are limits already met, for the
  // sweeps (0, -5) as for the time (-3), so no sweep runs although the third case would allow 10.
  for (Case c : {Case{0, -1}, Case{-5, -1}, Case{10, -3}}) {
    TempDir dir;
    WriteFile(dir.file("in.ldac"), SmallLdac());
    HdpRunArgs a;
    a.max_iter = c.max_iter;
    a.max_time = c.max_time;
    HdpRunResult r = RunHdp(dir.file("in.ldac"), dir.path().string(), a);
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.finishSweeps, 0u);
    EXPECT_EQ(r.finishCode, 1);
    EXPECT_TRUE(r.progress.empty());
    // The log still gets its header, and the final snapshot is still written from the starting
    // state.
    EXPECT_EQ(SplitCrLf(ReadFile(dir.path() / "train.log")).size(), 1u);
    EXPECT_TRUE(fs::exists(dir.path() / "final.ds.csv"));
  }
}

TEST(HdpLibrary, NoPeriodicSnapshotsWithoutASaveStep) {
  TempDir dir;
  WriteFile(dir.file("in.ldac"), SmallLdac());
  HdpRunArgs a;
  a.max_iter = 6;
  a.save_step = 0;
  HdpRunResult r = RunHdp(dir.file("in.ldac"), dir.path().string(), a);
  ASSERT_TRUE(r.finished);
  EXPECT_TRUE(r.progress.empty());
  EXPECT_EQ(r.finishSweeps, 6u);
  // Looks at every name in the folder, so a single leftover part of a periodic snapshot is enough
  // to fail.
  for (const auto& name : Files(dir.path())) EXPECT_EQ(name.find("iter@"), std::string::npos) << name;
}

TEST(HdpLibrary, StopTakesEffectAtTheNextCheck) {
  TempDir dir;
  WriteFile(dir.file("in.ldac"), SmallLdac());
  HdpRunArgs a;
  a.max_iter = -1;  // no limit: only the stop ends the run
  a.save_step = 5;
  a.onProgress = [](uintptr_t sweep) {
    // The stop is requested from the progress notice of sweep 5. The run must end before it
    // completes a sixth sweep, which the finish count of 5 and the log's 1 + 5 lines both confirm.
    if (sweep == 5) hdpStopInference();
  };
  HdpRunResult r = RunHdp(dir.file("in.ldac"), dir.path().string(), a);
  ASSERT_TRUE(r.finished);
  EXPECT_EQ(r.finishSweeps, 5u);
  EXPECT_EQ(r.finishCode, 2);
  EXPECT_EQ(SplitCrLf(ReadFile(dir.path() / "train.log")).size(), 6u);
  // A stopped run still writes its final snapshot.
  EXPECT_TRUE(fs::exists(dir.path() / "final.ds.csv"));
}

// Wherever a stop lands (inside a sweep or between two), the finish notice
// counts the sweeps train.log has a line for.
TEST(HdpLibrary, AStopCountsWholeSweepsOnly) {
  // 200 copies give 6,000 documents and 36,000 tokens. Sweeps take longer than on the small
  // corpus, which gives the stop a chance to land inside one.
  std::string text;
  for (int i = 0; i < 200; ++i) text += SmallLdac();
  for (int delayMs : {30, 70, 150}) {
    TempDir dir;
    WriteFile(dir.file("in.ldac"), text);
    HdpRunArgs a;
    a.max_iter = -1;
    std::atomic<bool> running{true};
    std::thread stopper([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
      // Asks again every 5 ms, because the run has no limit: if a single request came too early to
      // be taken, nothing else would end it.
      while (running.load()) {  // until the run has taken it
        hdpStopInference();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    });
    const HdpRunResult r = RunHdp(dir.file("in.ldac"), dir.path().string(), a);
    // Ends the loop and joins before any ASSERT. A failed ASSERT returns from the test at once,
    // and destroying a thread that is still joinable terminates the whole program.
    running = false;
    stopper.join();
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.finishCode, 2);
    // The log has its header and one line per completed sweep, so a sweep that was cut short must
    // appear neither there nor in the finish count.
    EXPECT_EQ(SplitCrLf(ReadFile(dir.path() / "train.log")).size(), r.finishSweeps + 1) << delayMs;
  }
}

TEST(HdpLibrary, StopDuringTheLastAllowedSweepStillReportsTheStop) {
  TempDir dir;
  WriteFile(dir.file("in.ldac"), SmallLdac());
  HdpRunArgs a;
  a.max_iter = 10;
  a.save_step = 10;
  // With a save step of 10 the only progress notice comes at sweep 10, which is also the limit.
  // Both reasons to end then hold at once, and the stop (2) must win over the met limit (1).
  a.onProgress = [](uintptr_t) { hdpStopInference(); };
  HdpRunResult r = RunHdp(dir.file("in.ldac"), dir.path().string(), a);
  ASSERT_TRUE(r.finished);
  EXPECT_EQ(r.finishSweeps, 10u);
  EXPECT_EQ(r.finishCode, 2);
}

TEST(HdpLibrary, SecondStartIsRefusedUntilFreed) {
  TempDir dir;
  WriteFile(dir.file("in.ldac"), SmallLdac());
  vardex::MessageQueue q;
  ASSERT_EQ(
      hdpStartInference(dir.file("in.ldac").c_str(), dir.path().c_str(), 2, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, q.Target()),
      0);
  // No save step is set, so no progress notice comes first and the first message is the finish
  // notice. Its lParam carries the finish code.
  auto m = q.Wait(std::chrono::seconds(30));
  ASSERT_TRUE(m.has_value());
  EXPECT_EQ(m->lParam, 1);
  // Ended but not freed: refused.
  EXPECT_EQ(
      hdpStartInference(dir.file("in.ldac").c_str(), dir.path().c_str(), 2, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, q.Target()),
      -1);
  // Stopping a run that has already ended is accepted and does not free it; only hdpFreeInference
  // makes room for the next start.
  EXPECT_EQ(hdpStopInference(), 0);
  EXPECT_EQ(hdpFreeInference(), 0);
  EXPECT_EQ(hdpFreeInference(), 0);  // idle: returns at once
  // Non-positive reals took their defaults.
  EXPECT_EQ(ReadFile(dir.path() / "final.info").substr(0, 47), "eta: 0.010000\r\ngamma: 1.000000\r\nalpha: 1.000000");
  ASSERT_EQ(
      hdpStartInference(dir.file("in.ldac").c_str(), dir.path().c_str(), 1, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, q.Target()),
      0);
  ASSERT_TRUE(q.Wait(std::chrono::seconds(30)).has_value());
  // The run belongs to the library, not to this test. If it were left unfreed, the next test's
  // start would be refused.
  hdpFreeInference();
}

TEST(HdpLibrary, RefusesBadPathsWithoutStarting) {
  TempDir dir;
  WriteFile(dir.file("in.ldac"), SmallLdac());
  vardex::MessageQueue q;
  auto start = [&](const std::string& in, const std::string& out) {
    // One sweep and no time limit, so the one good start at the end of the test finishes quickly.
    return hdpStartInference(in.c_str(), out.c_str(), 1, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, q.Target());
  };
  EXPECT_EQ(start(dir.file("missing.ldac"), dir.path().string()), -1);
  EXPECT_EQ(start(dir.path().string(), dir.path().string()), -1);  // a folder is not an input file
  EXPECT_EQ(start(dir.file("in.ldac"), dir.file("no-such-folder")), -1);
  EXPECT_EQ(start(dir.file("in.ldac"), dir.file("in.ldac")), -1);  // a file is not a folder
  const std::string longName = dir.path().string() + "/" + std::string(500, 'x');
  EXPECT_EQ(start(longName, dir.path().string()), -1);
  EXPECT_EQ(start(dir.file("in.ldac"), longName), -1);
  // Root may write to a folder whatever its permission bits say, so this case can only be checked
  // as an ordinary user.
  if (::geteuid() != 0) {
    fs::create_directory(dir.path() / "ro");
    // fs::permissions replaces the whole set by default, so naming only read and execute takes the
    // write right away.
    fs::permissions(dir.path() / "ro", fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(start(dir.file("in.ldac"), dir.file("ro")), -1);
    fs::permissions(dir.path() / "ro", fs::perms::owner_all);
  }
  // A refused start answers through its return value alone and posts no notice.
  EXPECT_FALSE(q.TryTake().has_value());
  // Nothing was started: a good start is accepted now.
  EXPECT_EQ(start(dir.file("in.ldac"), dir.path().string()), 0);
  ASSERT_TRUE(q.Wait(std::chrono::seconds(30)).has_value());
  hdpFreeInference();
}

TEST(HdpLibrary, CheckInputTellsTheDocumentsOrTheReason) {
  TempDir dir;
  WriteFile(dir.file("in.ldac"), "1 1:2 \r\n2 1:1 3:4 \r\n");
  // The zero bytes are appended with the count constructor, since a plain string literal would end
  // at the first of them.
  WriteFile(dir.file("corpus.vdlda"), std::string("Vardexv3") + std::string(16, '\0'));
  // A marker text: it must survive the successful check, which shows that the reason is written
  // only on refusal. On success the result is the number of documents, here 2.
  char reason[512] = "untouched";
  EXPECT_EQ(hdpCheckInput(dir.file("in.ldac").c_str(), reason, sizeof reason), 2);
  EXPECT_STREQ(reason, "untouched");
  EXPECT_EQ(hdpCheckInput(dir.file("corpus.vdlda").c_str(), reason, sizeof reason), -1);
  EXPECT_NE(std::string(reason).find("not an LDA-C file"), std::string::npos) << reason;
  char tiny[6];
  EXPECT_EQ(hdpCheckInput(dir.file("missing.ldac").c_str(), tiny, sizeof tiny), -1);
  EXPECT_STREQ(tiny, "the f");  // cut to the buffer, NUL-terminated
  // A null path is refused like any other bad input, and a null buffer of size 0 is accepted when
  // the caller does not want the reason.
  EXPECT_EQ(hdpCheckInput(nullptr, nullptr, 0), -1);
}

TEST(HdpLibrary, SameSeedGivesIdenticalFiles) {
  TempDir dir;
  WriteFile(dir.file("in.ldac"), SmallLdac());
  fs::create_directory(dir.path() / "a");
  fs::create_directory(dir.path() / "b");
  fs::create_directory(dir.path() / "c");
  HdpRunArgs a;
  a.max_iter = 8;
  a.save_step = 4;
  // Brings the hyperparameter draws into the comparison, so they too must depend on nothing but
  // the seed.
  a.sample_hyper = 1;
  a.seed = 1234;
  ASSERT_TRUE(RunHdp(dir.file("in.ldac"), dir.file("a"), a).finished);
  ASSERT_TRUE(RunHdp(dir.file("in.ldac"), dir.file("b"), a).finished);
  a.seed = 1235;
  ASSERT_TRUE(RunHdp(dir.file("in.ldac"), dir.file("c"), a).finished);
  const auto names = Files(dir.path() / "a");
  // Compares the sets of names first; the loop below walks only the names of "a" and would miss an
  // extra file in "b".
  ASSERT_EQ(names, Files(dir.path() / "b"));
  // Gathered over all files, because a single file may well come out the same under two seeds.
  // Only the runs as a whole have to differ.
  bool anyDifference = false;
  for (const auto& n : names) {
    const std::string x = ReadFile(dir.path() / "a" / n), y = ReadFile(dir.path() / "b" / n);
    const std::string z = ReadFile(dir.path() / "c" / n);
    if (n == "train.log") {
      EXPECT_EQ(LogWithoutTimes(x), LogWithoutTimes(y));
      anyDifference |= LogWithoutTimes(x) != LogWithoutTimes(z);
    } else {
      EXPECT_EQ(x, y) << n;
      anyDifference |= x != z;
    }
  }
  EXPECT_TRUE(anyDifference);  // another seed gives another run
}

TEST(HdpLibrary, DocumentTopicsOnRequestAndTheCauseOfAFailure) {
  TempDir dir;
  // Holds 2 + 1 = 3, 4 and 1 + 1 + 2 = 4 tokens. The empty line is no document, so final.doctopics
  // must have three lines, not four.
  WriteFile(dir.file("in.ldac"), "2 1:2 3:1\r\n1 2:4\r\n\r\n3 1:1 2:1 4:2\r\n");
  HdpRunArgs a;
  a.max_iter = 3;
  a.save_step = 0;
  // Holds for the next run only; the second run below does not repeat it and must not write the
  // file.
  hdpSetNextDocTopics(1);
  ASSERT_TRUE(RunHdp(dir.file("in.ldac"), dir.path().string(), a).finished);
  char why[256] = "x";
  // Success returns 0 and also clears the buffer, which is why it starts with "x".
  EXPECT_EQ(hdpLastError(why, sizeof why), 0);
  EXPECT_STREQ(why, "");
  // One line per document of the input, each listing tokens by topic.
  const auto lines = SplitCrLf(ReadFile(dir.path() / "final.doctopics"));
  ASSERT_EQ(lines.size(), 3u);
  const int totals[] = {3, 4, 4};
  for (size_t d = 0; d < 3; ++d) {
    std::istringstream ss(lines[d]);
    int n = 0, sum = 0;
    ss >> n;
    std::string pair;
    // Adds up the number after each colon: "2:3" contributes 3. The leading n bounds the loop, so
    // the sum falls short if the line has fewer pairs than it announces.
    for (int i = 0; i < n && ss >> pair; ++i) sum += std::atoi(pair.c_str() + pair.find(':') + 1);
    EXPECT_EQ(sum, totals[d]) << lines[d];
  }
  // The next run does not write it unless asked again; a snapshot that cannot
  // be written ends the run with its cause.
  fs::create_directory(dir.path() / "b");
  // A folder that bears the name of a snapshot file cannot be opened for writing, not even by
  // root, so the failure is certain on any account.
  fs::create_directory(dir.path() / "b" / "final.info");
  std::vector<std::string> notes;
  // A lambda without captures converts to a plain function pointer, so the vector travels through
  // the second argument and comes back as n.
  hdpSetLogSink([](const char* line, void* n) { static_cast<std::vector<std::string>*>(n)->push_back(line); }, &notes);
  ASSERT_TRUE(RunHdp(dir.file("in.ldac"), (dir.path() / "b").string(), a).finished);
  // The sink outlasts the run and points at a local vector, so it is removed before notes goes out
  // of scope.
  hdpSetLogSink(nullptr, nullptr);
  EXPECT_FALSE(fs::exists(dir.path() / "b" / "final.doctopics"));
  ASSERT_GT(hdpLastError(why, sizeof why), 0);
  EXPECT_NE(std::string(why).find("cannot write the snapshot files"), std::string::npos) << why;
  // The cause goes to the host's log; train.log keeps its layout of sweep lines.
  ASSERT_FALSE(notes.empty());
  EXPECT_NE(notes.back().find("the run ended early: cannot write"), std::string::npos) << notes.back();
  for (const std::string& line : SplitCrLf(ReadFile(dir.path() / "b" / "train.log")))
    EXPECT_EQ(line.find("ended early"), std::string::npos) << line;
}

TEST(HdpLibrary, EmptyCorpusWritesEmptyModel) {
  TempDir dir;
  WriteFile(dir.file("in.ldac"), "");
  HdpRunArgs a;
  a.max_iter = 2;
  a.save_step = 1;
  HdpRunResult r = RunHdp(dir.file("in.ldac"), dir.path().string(), a);
  ASSERT_TRUE(r.finished);
  EXPECT_EQ(r.finishSweeps, 2u);
  EXPECT_EQ(r.progress, (std::vector<uintptr_t>{1, 2}));
  const auto lines = SplitCrLf(ReadFile(dir.path() / "train.log"));
  ASSERT_EQ(lines.size(), 3u);
  // Everything after the elapsed time: sweep 1, no topics, gamma and alpha at their defaults, no
  // words. The average must print as 0 although there are no words to divide by.
  EXPECT_EQ(lines[1].substr(lines[1].find('\t')), "\t1\t0\t\t1.00000\t1.00000\t\t0\t\t0.000\t0.00000");
  EXPECT_EQ(ReadFile(dir.path() / "final.counts"), "");
  EXPECT_EQ(ReadFile(dir.path() / "final.topics"), "");
  EXPECT_EQ(ReadFile(dir.path() / "final.beta"), "");
  // Without topics a single weight remains, and it takes the whole mass of 1.
  EXPECT_EQ(ReadFile(dir.path() / "final.pi"), "1.000000\r\n");
  // The table keeps its header line, which is empty as there is no topic to name.
  EXPECT_EQ(ReadFile(dir.path() / "final.ds.csv"), "\r\n");
  EXPECT_EQ(ReadFile(dir.path() / "final.info"),
            "eta: 0.010000\r\ngamma: 1.000000\r\nalpha: 1.000000\r\nsize_vocab: 0\r\nnum_topics: 0\r\n");
}

TEST(HdpLibrary, BadInputIsRecordedAndTheRunGoesOn) {
  TempDir dir;
  // The first line takes 11 bytes and the second 7, so the third starts at byte 18 and its "oops"
  // at byte 24. The unfinished third document is dropped together with its valid 5:1, and the
  // fourth is not reached. That leaves 2 documents and 2 + 1 + 4 = 7 tokens.
  WriteFile(dir.file("in.ldac"), "2 1:2 3:1\r\n1 2:4\r\n2 5:1 oops\r\n1 4:1\r\n");
  HdpRunArgs a;
  a.max_iter = 2;
  std::vector<std::string> notes;
  hdpSetLogSink([](const char* line, void* n) { static_cast<std::vector<std::string>*>(n)->push_back(line); }, &notes);
  HdpRunResult r = RunHdp(dir.file("in.ldac"), dir.path().string(), a);
  hdpSetLogSink(nullptr, nullptr);
  ASSERT_TRUE(r.finished);
  EXPECT_EQ(r.finishCode, 1);
  // train.log: its header and one line per sweep, nothing else.
  const auto lines = SplitCrLf(ReadFile(dir.path() / "train.log"));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NE(lines[1].find("\t\t7\t\t"), std::string::npos) << lines[1];  // 7 tokens read
  // Where reading stopped goes to the host's log.
  ASSERT_FALSE(notes.empty());
  EXPECT_NE(notes[0].find("reading stopped at byte 24"), std::string::npos) << notes[0];
  EXPECT_NE(notes[0].find("2 documents"), std::string::npos) << notes[0];
}

// A run of many sweeps with a save step keeps the newest snapshots only, and
// says so in the host's log.
TEST(HdpLibrary, PeriodicSnapshotsAreBounded) {
  TempDir dir;
  WriteFile(dir.file("in.ldac"), SmallLdac());
  HdpRunArgs a;
  a.max_iter = 12;
  a.save_step = 1;
  std::vector<std::string> notes;
  hdpSetLogSink([](const char* line, void* n) { static_cast<std::vector<std::string>*>(n)->push_back(line); }, &notes);
  // The limit is a setting of the library that lasts beyond the run, so it is put back to the
  // default afterwards for the other tests.
  hdpSetSnapshotsKept(3);
  const HdpRunResult r = RunHdp(dir.file("in.ldac"), dir.path().string(), a);
  hdpSetSnapshotsKept(KESTREL_DEFAULT_SNAPSHOTS_KEPT);
  hdpSetLogSink(nullptr, nullptr);
  ASSERT_TRUE(r.finished);
  EXPECT_EQ(r.progress.size(), 12u);  // every snapshot is reported as written
  std::vector<std::string> kept;
  // Counts each snapshot once, by its .info part. rfind with position 0 tests for the prefix only
  // and so leaves out final.info.
  for (const auto& e : fs::directory_iterator(dir.path()))
    if (e.path().extension() == ".info" && e.path().filename().string().rfind("iter@", 0) == 0)
      kept.push_back(e.path().stem().string());
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(kept, (std::vector<std::string>{"iter@00010", "iter@00011", "iter@00012"}));
  // Sweep 9 is the newest snapshot outside the kept 10 to 12. Its other parts must go as well, not
  // just the .info file.
  for (const char* part : {".counts", ".topics", ".beta", ".pi"})
    EXPECT_FALSE(fs::exists(dir.path() / (std::string("iter@00009") + part))) << part;
  EXPECT_TRUE(fs::exists(dir.path() / "final.info"));
  bool said = false;
  for (const std::string& n : notes) said = said || n.find("more than 3 periodic snapshots") != std::string::npos;
  EXPECT_TRUE(said);
}

// The time limit is on the clock: sweeps of a millisecond each, with a
// snapshot after every one, end the run after a second, not never. The
// removal of old snapshots is said once.
TEST(HdpLibrary, TheTimeLimitCountsTheClockNotWholeSecondsOfSweeps) {
  TempDir dir;
  WriteFile(dir.file("in.ldac"), SmallLdac());
  HdpRunArgs a;
  a.max_iter = -1;
  a.max_time = 1;
  a.save_step = 1;
  std::vector<std::string> notes;
  hdpSetLogSink([](const char* line, void* n) { static_cast<std::vector<std::string>*>(n)->push_back(line); }, &notes);
  hdpSetSnapshotsKept(2);
  const HdpRunResult r = RunHdp(dir.file("in.ldac"), dir.path().string(), a);
  hdpSetSnapshotsKept(KESTREL_DEFAULT_SNAPSHOTS_KEPT);
  hdpSetLogSink(nullptr, nullptr);
  ASSERT_TRUE(r.finished);
  EXPECT_GT(r.finishSweeps, 3u);
  const auto lines = SplitCrLf(ReadFile(dir.path() / "train.log"));
  ASSERT_GT(lines.size(), 3u);
  // stoi stops at the first tab, so it reads only the elapsed seconds at the start of the line.
  EXPECT_LE(std::stoi(lines.back()), 1) << lines.back();  // the time column: seconds since the first sweep
  int said = 0;
  for (const std::string& n : notes) said += n.find("more than 2 periodic snapshots") != std::string::npos ? 1 : 0;
  // With two snapshots kept and one written per sweep, every sweep from the third on removes an
  // old one, yet the note must not be repeated.
  EXPECT_EQ(said, 1);
}

TEST(HdpLibrary, FreeCutsOffAWorkerThatDoesNotEnd) {
  TempDir dir;
  std::string text;
  // 1,200 documents with 7,200 tokens.
  for (int i = 0; i < 40; ++i) text += SmallLdac();
  WriteFile(dir.file("in.ldac"), text);
  vardex::MessageQueue q;
  // No limits and no stop: the run would go on for ever.
  ASSERT_EQ(
      hdpStartInference(dir.file("in.ldac").c_str(), dir.path().c_str(), -1, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, q.Target()),
      0);
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(hdpFreeInference(), 0);
  // The free must first give the worker time to end by itself. The bound sits a little below three
  // seconds to leave room for timing.
  EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(2900));
  // The library is idle: a new run starts and ends normally; the cut-off
  // worker reports nothing and writes no final snapshot into its folder.
  fs::create_directory(dir.path() / "next");
  // Uses the same queue on purpose: a late notice from the cut-off worker would turn up here, or
  // in the wait of 300 ms below.
  ASSERT_EQ(hdpStartInference(dir.file("in.ldac").c_str(), dir.file("next").c_str(), 1, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                              q.Target()),
            0);
  auto m = q.Wait(std::chrono::seconds(30));
  ASSERT_TRUE(m.has_value());
  // wParam carries the number of sweeps, so 1 matches the limit of the new run.
  EXPECT_EQ(m->wParam, 1u);
  hdpFreeInference();
  EXPECT_FALSE(q.Wait(std::chrono::milliseconds(300)).has_value());
  // Looks in the folder of the cut-off run; the new run writes to "next".
  EXPECT_FALSE(fs::exists(dir.path() / "final.ds.csv"));
}

TEST(HdpLibrary, EmptyCorpusWithHyperparameterSamplingStaysFinite) {
  TempDir dir;
  WriteFile(dir.file("in.ldac"), "");
  HdpRunArgs a;
  a.max_iter = 3;
  a.save_step = 0;
  // Draws new hyperparameters with no tokens and no topics to base them on, where a logarithm or a
  // division by zero could spread into the results.
  a.sample_hyper = 1;
  HdpRunResult r = RunHdp(dir.file("in.ldac"), dir.path().string(), a);
  ASSERT_TRUE(r.finished);
  EXPECT_EQ(ReadFile(dir.path() / "final.pi"), "1.000000\r\n");
  const std::string info = ReadFile(dir.path() / "final.info");
  EXPECT_EQ(info.find("nan"), std::string::npos) << info;
  EXPECT_EQ(info.find("gamma: 0.000000"), std::string::npos) << info;
}

TEST(HdpLibrary, ATopicJustAboveTheWholeStirlingRowsRunsToItsEnd) {
  // One word 1,040 times: the first sweep draws the tables of a topic longer
  // than the whole rows of the Stirling cache; that once read a row nobody
  // had computed (a crash, or a false "not enough memory", for some seeds).
  for (uint32_t seed = 1; seed <= 8; ++seed) {
    SCOPED_TRACE(seed);
    TempDir dir;
    // Word 999 stretches the vocabulary to 1,000 entries, as its size is the highest identifier
    // plus one, and brings the corpus to 1,041 tokens.
    WriteFile(dir.file("in.ldac"), "1 1:1040 \r\n1 999:1 \r\n");
    HdpRunArgs a;
    a.max_iter = 3;
    a.save_step = 0;
    a.seed = seed;
    HdpRunResult r = RunHdp(dir.file("in.ldac"), dir.path().string(), a);
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.finishCode, 1);
    EXPECT_EQ(r.finishSweeps, 3u);
    char why[256] = {};
    EXPECT_EQ(hdpLastError(why, sizeof why), 0) << why;
    int tokens = 0;
    for (const auto& c : SplitCrLf(ReadFile(dir.path() / "final.counts"))) tokens += std::stoi(c);
    // Summed over all topics, since the seed decides how the tokens are split; none may be lost or
    // counted twice.
    EXPECT_EQ(tokens, 1041);
  }
}
