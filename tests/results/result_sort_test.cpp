// The sorter: the sorted-file layout, order and ties, cell widths, the three
// tasks, failures, the program fastcpusort under TResultSorter and
// `vardex-cli sort`.
#include <gtest/gtest.h>
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <random>
#include <set>
#include <thread>

#include "platform/format_settings.h"
#include "result_fixtures.h"
#include "results/result_files.h"
#include "results/result_sort.h"
#include "results/result_sorter.h"
#include "results/sorted_cell.h"
#include "run_cli.h"

namespace vardex {
namespace {

// The tests that need this program skip themselves when it is absent, so a partial build still
// runs the in-process ones.
const std::string kSorter = std::string(VARDEX_BIN_DIR) + "/fastcpusort";

// Runs the sort in-process. The separator defaults to '.', whatever the system settings are, so
// expected texts such as "6:0.5" hold on every machine; a test that wants a comma passes it.
SortResult Sort(int task, const std::string& in, const std::string& out, int threads = 2, char sep = '.') {
  SortRequest req;
  req.task = task;
  req.fileIn = in;
  req.fileOut = out;
  req.threads = threads;
  req.format.decimalSeparator = sep;
  return SortResultFile(req);
}

TEST(SortedCell, SplitsAtTheFirstColonAndReadsTheRegionalSeparator) {
  FormatSettings ru = FormatSettingsForLocale("ru_RU");
  // Label 17, probability one quarter: the 17th document (index 16), 0.25.
  SortedCell c = SplitSortedCell("17:0,25");
  // Labels count documents from 1 while indexes count from 0, so label 17 gives d = 17 and index
  // 16.
  int d = 0;
  ASSERT_TRUE(ParseDocNumber(c.label, d));
  EXPECT_EQ(d - 1, 16);
  EXPECT_DOUBLE_EQ(ParseProbabilityOrZero(c.prob, ru), 0.25);
  EXPECT_EQ(FormatSortedValue(0.25, true, ru), "0,25");
  // Sentiment scores follow after a second colon; the label keeps no colon.
  c = SplitSortedCell("word:0,5: 3");
  EXPECT_EQ(c.label, "word");
  EXPECT_EQ(c.prob, "0,5: 3");
  // Text that is not a number reads as 0 and raises no error, so a caller cannot tell it from a
  // real zero.
  EXPECT_DOUBLE_EQ(ParseProbabilityOrZero("x", ru), 0.0);
  // hasColon is what separates an empty label from a cell without a colon; the label text alone
  // would not show the difference.
  c = SplitSortedCell(":0,1");
  EXPECT_TRUE(c.hasColon);
  EXPECT_TRUE(c.label.empty());
}

TEST(SortedCell, ValueTextsReadBackExactlyAndStayWithinTheirBounds) {
  FormatSettings ru = FormatSettingsForLocale("ru_RU");
  struct Case {
    double v;
    // Selects single precision. 0.1f widened to double is about 0.10000000149, yet its text has to
    // be the short "0,1", so the formatter must know how many digits are significant.
    bool isFloat;
    const char* text;
  } cases[] = {{0.25, true, "0,25"},
               {1, true, "1"},
               {0, true, "0"},
               {0.1f, true, "0,1"},
               {1e-8f, true, "0,00000001"},
               {1.5e-9f, true, "1,5E-9"},
               {12345.5, false, "12345,5"},
               {2e15, false, "2E15"},
               {-0.5, false, "-0,5"}};
  for (const auto& c : cases) EXPECT_EQ(FormatSortedValue(c.v, c.isFloat, ru), c.text) << c.v;

  // The fixed seed makes the 20000 values the same on every run, so a failure can be repeated.
  std::mt19937 rng(7);
  for (int i = 0; i < 20000; ++i) {
    // The numerator has 24 bits, so the fraction is exact in a float and lies in [0, 1). Scaling
    // by 2^0 down to 2^-139 carries the values into the subnormal range and to zero, where the
    // exponent texts are longest.
    const float f = std::ldexp(static_cast<float>(rng() % 16777216) / 16777216.0f, -static_cast<int>(rng() % 140));
    const std::string t = FormatSortedValue(f, true, ru);
    EXPECT_LE(static_cast<int>(t.size()), kSortedFloatTextMax);
    double back = -1;
    ASSERT_TRUE(TryParseDouble(t, back, ru)) << t;
    // The text is parsed as a double and then narrowed. The result must be the identical float,
    // not a close one, or reading a sorted file back would change values.
    EXPECT_EQ(static_cast<float>(back), f) << t;
    // A 32-bit fraction scaled by 2^-100 to 2^99. It is formatted negated below, so the minus sign
    // counts towards the length limit too.
    const double d = std::ldexp(static_cast<double>(rng()) / 4294967296.0, static_cast<int>(rng() % 200) - 100);
    const std::string td = FormatSortedValue(-d, false, ru);
    EXPECT_LE(static_cast<int>(td.size()), kSortedDoubleTextMax);
    ASSERT_TRUE(TryParseDouble(td, back, ru)) << td;
    EXPECT_EQ(back, -d) << td;
  }
  // A probability below 1 in fixed notation starts with "0" and the separator,
  // which is what the timeline skips.
  EXPECT_EQ(FormatSortedValue(0.00123f, true, ru).substr(0, 2), "0,");
}

// Gives each test its own temporary directory and the paths in it. Nothing is created here: a test
// writes the inputs it needs, and a path without a file serves as a missing one.
class Sorter : public ::testing::Test {
protected:
  // Must stay the first member: the initializers below call dir.file(), and members are
  // initialized in declaration order.
  test::TempDir dir;
  std::string phi = dir.file("c_phi.bin");
  std::string theta = dir.file("c_theta.bin");
  std::string out = dir.file("vd_phi_sort_3.bin");
};

// In topic 1 alpha, gamma and epsilon share 0.1, so they follow beta (0.4) and delta (0.3) in
// their Phi row order 0, 2, 4. In topic 2 beta, delta and epsilon tie the same way.
TEST_F(Sorter, PhiColumnsListEveryWordByDecreasingProbabilityTiesInRowOrder) {
  ASSERT_TRUE(test::WritePhi(phi, {"alpha", "beta", "gamma", "delta", "epsilon"},
                             {{0.1f, 0.5f}, {0.4f, 0.1f}, {0.1f, 0.2f}, {0.3f, 0.1f}, {0.1f, 0.1f}}));
  SortResult r = Sort(0, phi, out, 2, ',');
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.columns, 2);
  EXPECT_EQ(r.rows, 5);
  auto cells = test::ReadCells(out);
  ASSERT_EQ(cells.size(), 2u);
  EXPECT_EQ(cells[0], (std::vector<std::string>{"beta:0,4", "delta:0,3", "alpha:0,1", "gamma:0,1", "epsilon:0,1"}));
  EXPECT_EQ(cells[1], (std::vector<std::string>{"alpha:0,5", "gamma:0,2", "beta:0,1", "delta:0,1", "epsilon:0,1"}));
  TFGStreamData f;
  ASSERT_TRUE(f.OpenDataFile(out, true));
  EXPECT_EQ(f.HeaderInfo().RecSize, 0);
  EXPECT_EQ(f.ColumnGetType(0), fgcText);
  // The word column gets no column of its own in the output, so output column 1 carries the name
  // and caption of Phi column 2.
  EXPECT_EQ(f.ColumnGetName(1), "Col_Topic2");
  EXPECT_EQ(f.ColumnGetCapt(1), "Topic 2");
  // Room for the longest label, the colon, any single value and the word's
  // sentiment score.
  EXPECT_EQ(f.ColumnGetSize(0), 7 + 1 + kSortedFloatTextMax + kSortedScoreText);
}

// Compares the output of one and five threads byte by byte, then checks the order in one of them.
// With 3000 rows and only 20 distinct values, a tie broken by thread timing would show up as a
// difference.
TEST_F(Sorter, OutputIsTheSameForAnyThreadCountAndKeepsNaNLast) {
  std::mt19937 rng(3);
  std::vector<std::string> words;
  std::vector<std::vector<float>> probs;
  for (int w = 0; w < 3000; ++w) {
    words.push_back("w" + std::to_string(w));
    std::vector<float> row;
    // Few distinct values: many ties.
    for (int t = 0; t < 7; ++t) row.push_back(static_cast<float>(rng() % 20) / 100.0f);
    probs.push_back(row);
  }
  probs[10][3] = std::nanf("");
  // Negative zero compares equal to zero, so row 20 has to take its place among the zeros by row
  // number and not sort below them.
  probs[20][3] = -0.0f;
  ASSERT_TRUE(test::WritePhi(phi, words, probs));
  ASSERT_TRUE(Sort(0, phi, dir.file("one.bin"), 1).ok);
  ASSERT_TRUE(Sort(0, phi, dir.file("five.bin"), 5).ok);
  EXPECT_EQ(test::ReadFile(dir.file("one.bin")), test::ReadFile(dir.file("five.bin")));
  auto cells = test::ReadCells(dir.file("one.bin"));
  for (size_t t = 0; t < cells.size(); ++t) {
    std::set<std::string> seen;
    // Starts above the largest probability used (0.19), so the first cell of a column passes. Both
    // trackers restart for each column.
    double prev = 2;
    int prevRow = -1;
    for (const auto& cell : cells[t]) {
      SortedCell c = SplitSortedCell(cell);
      seen.insert(std::string(c.label));
      // The NaN cell still counts as a seen word but is left out of the order check, because
      // comparisons with NaN are false.
      if (c.prob == "NAN") continue;
      double v = 0;
      ASSERT_TRUE(TryParseDouble(c.prob, v, FormatSettingsForLocale("en_US"))) << cell;
      // Labels are "w" plus the row number, so dropping the first character recovers the source
      // row that the tie check needs.
      const int row = std::stoi(std::string(c.label.substr(1)));
      ASSERT_LE(v, prev);
      if (v == prev) EXPECT_GT(row, prevRow);  // ties keep the lower row first
      prev = v;
      prevRow = row;
    }
    EXPECT_EQ(seen.size(), words.size());  // every word, once
  }
  EXPECT_EQ(cells[3].back(), "w10:NAN");
}

TEST_F(Sorter, ThetaLeavesOutTheHeadingRowAndLabelsDocumentNumbers) {
  std::vector<test::ThetaDoc> docs;
  // Document d + 1 gets 0.1 * d and 1 - 0.1 * d, so topic 1 lists the documents backwards and
  // topic 2 forwards. The last document has 0.5 in both.
  for (int d = 0; d < 6; ++d) docs.push_back({{0.1f * static_cast<float>(d), 1.0f - 0.1f * static_cast<float>(d)}});
  ASSERT_TRUE(test::WriteTheta(theta, docs));
  const std::string sorted = dir.file("vd_theta_sort_4.bin");
  SortResult r = Sort(1, theta, sorted);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.columns, 2);
  // Counting the heading row would give 7 rows and a second 0.5 entry.
  EXPECT_EQ(r.rows, 6);  // the heading row (a copy of the last document) is no document
  TFGStreamData f;
  ASSERT_TRUE(f.OpenDataFile(sorted, true));
  EXPECT_EQ(f.ColumnGetSize(0), 1 + 1 + kSortedFloatTextMax + 2 * kSortedScoreText);  // two document scores
  f.CloseDataFile();
  auto cells = test::ReadCells(sorted);
  EXPECT_EQ(cells[0].front(), "6:0.5");
  EXPECT_EQ(cells[0].back(), "1:0");
  EXPECT_EQ(cells[1].front(), "1:1");
  EXPECT_EQ(cells[1].back(), "6:0.5");
}

// Task 2 takes its labels from the text column and sorts integer and double columns alike, each in
// its own order: 9, 7, 5 for the frequencies and 2.125, 0.5, 0.25 for the doubles.
TEST_F(Sorter, WordFrequencyFileGivesOneColumnPerNumericColumn) {
  const std::string freq = dir.file("freq_calc.bin");
  {
    TFGStreamData d;
    ASSERT_TRUE(d.CreateNewDataFile(freq, 3, 3, 0));
    d.ColumnAdd(fgcText, 64, "ColWord", "Word");
    d.ColumnAdd(fgcInt, 4, "ColFreq", "Freq");
    d.ColumnAdd(fgcDouble, 8, "ColTFIDF", "TF-IDF");
    const char* w[] = {"a", "b", "c"};
    const int f[] = {5, 9, 7};
    const double x[] = {0.5, 0.25, 2.125};
    for (int r = 0; r < 3; ++r) {
      d.WriteText(0, r, w[r]);
      d.WriteInt(1, r, f[r]);
      d.WriteDouble(2, r, x[r]);
    }
  }
  ASSERT_TRUE(Sort(2, freq, out).ok);
  auto cells = test::ReadCells(out);
  EXPECT_EQ(cells[0], (std::vector<std::string>{"b:9", "c:7", "a:5"}));
  EXPECT_EQ(cells[1], (std::vector<std::string>{"c:2.125", "a:0.5", "b:0.25"}));
}

// A failed sort also removes a result already at the output path, so a stale file cannot be taken
// for the new one.
TEST_F(Sorter, FailuresLeaveNoOutputNotEvenAnOldOne) {
  test::WriteFile(out, "an earlier sorted file");
  SortResult r = Sort(0, dir.file("missing.bin"), out);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("missing.bin"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(out));
  // A file with nothing to sort.
  TFGStreamData d;
  // One text column and no numeric one: there are labels but no values to sort by.
  ASSERT_TRUE(d.CreateNewDataFile(phi, 1, 2, 0));
  d.ColumnAdd(fgcText, 8, "Col_Word", "Word");
  d.WriteText(0, 0, "a");
  d.WriteText(0, 1, "b");
  d.CloseDataFile();
  r = Sort(0, phi, out);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, phi + " is not a Phi file: it holds a sorted file (1 text column of 2 rows)");
  EXPECT_FALSE(Sort(0, phi, phi).ok);  // never over its own input
  EXPECT_TRUE(std::filesystem::exists(phi));
  // Only phi may remain: missing.bin was never created and the old output is gone.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator{}),
            1);  // no temporary left
}

// ---------------------------------------------------------------------------
// The program under TResultSorter

class SorterProgram : public Sorter {
protected:
  // Writes a Phi file of 400 words and 3 topics. The first two topics repeat with periods 13 and
  // 7, and the third is 0.5 throughout, so its order rests on the tie rule alone. GTEST_SKIP here
  // also keeps the test body from running.
  void SetUp() override {
    if (!std::filesystem::exists(kSorter)) GTEST_SKIP() << "fastcpusort is not built";
    std::vector<std::string> words;
    std::vector<std::vector<float>> probs;
    for (int w = 0; w < 400; ++w) {
      words.push_back("word" + std::to_string(w));
      probs.push_back({static_cast<float>(w % 13) / 13.0f, static_cast<float>(w % 7) / 7.0f, 0.5f});
    }
    ASSERT_TRUE(test::WritePhi(phi, words, probs));
  }
};

TEST_F(SorterProgram, RunsTheSorterReportsProgressAndWritesTheSameFile) {
  TResultSorter sort;
  sort.SetProgram(kSorter);
  std::vector<int> progress;
  // Atomic, so the count holds whichever thread makes the callback.
  std::atomic<int> terminated{0};
  sort.OnProgress = [&](TResultSorter* s, int p) {
    EXPECT_EQ(s, &sort);
    progress.push_back(p);
  };
  sort.OnTerminate = [&](TResultSorter*) { ++terminated; };
  sort.SetParameters(0, 0, phi, out, 0);
  EXPECT_EQ(sort.CommandLine(), "\"" + kSorter + "\" 0 0 \"" + phi + "\" 0 \"" + out + "\" 3");
  ASSERT_TRUE(sort.Resume());
  EXPECT_FALSE(sort.Resume());  // one run per worker
  // Progress is collected by polling the descriptor and draining it. The 100 ms timeout lets the
  // loop look at Finished() again even when no progress arrives.
  while (!sort.Finished()) {
    pollfd p{sort.ProgressFd(), POLLIN, 0};
    if (::poll(&p, 1, 100) > 0) sort.DrainProgress();
  }
  sort.WaitFor();
  // Picks up progress that came in after the last poll in the loop; without this drain the closing
  // 100 could be missed.
  sort.DrainProgress();
  EXPECT_EQ(terminated.load(), 1);
  EXPECT_EQ(sort.ExitCode(), 0) << sort.ErrorOutput();
  EXPECT_EQ(sort.FailureText(), "");
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.front(), 0);
  EXPECT_EQ(progress.back(), 100);
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  // The program's file equals the in-process sort with the same settings.
  ASSERT_TRUE(Sort(0, phi, dir.file("inproc.bin"), 1, SystemFormatSettings().decimalSeparator).ok);
  EXPECT_EQ(test::ReadFile(out), test::ReadFile(dir.file("inproc.bin")));
}

// Covers four ways to end without a result: a program that cannot start, a task number it does not
// accept, an input that does not exist, and a stop.
TEST_F(SorterProgram, MissingProgramWrongArgumentsAndStopAreReported) {
  EXPECT_NE(RunSortAndWait(0, phi, out, {}, dir.file("no-such-sorter")).find("could not be started"),
            std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(out));
  EXPECT_NE(RunSortAndWait(7, phi, out, {}, kSorter).find("rejected its command line"), std::string::npos);
  const std::string failure = RunSortAndWait(0, dir.file("nothing.bin"), out, {}, kSorter);
  EXPECT_NE(failure.find("nothing.bin"), std::string::npos) << failure;

  // Stopped before it could finish: no output, no temporary file.
  TResultSorter sort;
  sort.SetProgram(kSorter);
  sort.SetParameters(0, 0, phi, out, 0);
  // Stop comes before Resume on purpose: the request must be remembered, and WaitFor must still
  // return. The result of Resume is ignored because only the final state matters here.
  sort.Stop();
  sort.Resume();
  sort.WaitFor();
  EXPECT_TRUE(sort.WasStopped());
  EXPECT_FALSE(std::filesystem::exists(out));
  for (auto& e : std::filesystem::directory_iterator(dir.path()))
    EXPECT_EQ(e.path().filename().string().find(".part"), std::string::npos) << e.path();
}

// Runs both sorts and both CSV exports in one call, then repeats the call with a missing Theta
// file.
TEST_F(SorterProgram, ModelResultFilesSortedAndExportedAsThePipelineLeavesThem) {
  std::vector<test::ThetaDoc> docs;
  for (int d = 0; d < 150; ++d) {
    const float a = static_cast<float>(d % 10) / 10.0f;
    docs.push_back({{a, 1 - a, 0.0f}});
  }
  ASSERT_TRUE(test::WriteTheta(theta, docs));
  ResultFilesOptions o;
  o.phi = phi;
  o.theta = theta;
  o.folder = dir.path().string();
  o.sorter = kSorter;
  std::vector<int> progress;
  ResultFilesReport r = SortAndExportResults(o, [&](int p) { progress.push_back(p); });
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.topics, 3);
  EXPECT_EQ(progress.back(), 100);
  EXPECT_TRUE(std::filesystem::exists(dir.file("vd_phi_sort_3.bin")));
  EXPECT_TRUE(std::filesystem::exists(dir.file("vd_theta_sort_4.bin")));
  auto docsCsv = test::ParseCsv(test::ReadFile(dir.file("vd_theta_sort_4.csv")));
  // The 150 documents are cut to 100 rows, plus the heading line.
  ASSERT_EQ(docsCsv.size(), 101u);  // the count 100
  // Three topics give a label and a probability each, so 6 fields; ParseCsv has already dropped
  // the empty field after the closing separator.
  for (const auto& row : docsCsv) EXPECT_EQ(row.size(), 6u);
  EXPECT_EQ(r.documentRows, 100);
  auto wordsCsv = test::ParseCsv(test::ReadFile(dir.file("vd_phi_sort_3.csv")));
  // 400 words, the count 100; every row has a probability above 0.001 in topic 2 or 3.
  ASSERT_EQ(wordsCsv.size(), 101u);
  for (const auto& row : wordsCsv) EXPECT_EQ(row.size(), 6u);
  EXPECT_EQ(wordsCsv[0], (std::vector<std::string>{"1", "prob", "2", "prob", "3", "prob"}));
  EXPECT_EQ(WindowExportCount(100, 50), 49);
  EXPECT_EQ(WindowExportCount(100, 100), 100);
  // Phi stays valid, so the failure has to come from Theta and the error has to name that file.
  o.theta = dir.file("missing_theta.bin");
  r = SortAndExportResults(o);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("missing_theta.bin"), std::string::npos) << r.error;
}

TEST_F(SorterProgram, CliSortsWithProgressOnStandardError) {
  const std::string cli = std::string(VARDEX_BIN_DIR) + "/vardex-cli";
  if (!std::filesystem::exists(cli)) GTEST_SKIP() << "vardex-cli is not built";
  // The ru_RU locale makes the decimal separator a comma, which the cell check below relies on.
  // The summary is expected on standard output and the progress on standard error, so the two can
  // be redirected apart.
  const test::CliResult r = test::RunCliIn("ru_RU", {"sort", "--task", "0", phi, out});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("Sorted 3 columns of 400 rows"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("Sorting: 100%"), std::string::npos);
  auto cells = test::ReadCells(out);
  ASSERT_EQ(cells.size(), 3u);
  // Every word has 0.5 in the third topic, so the tie rule puts row 0, word0, first.
  EXPECT_EQ(cells[2][0], "word0:0,5");  // the regional separator of the caller
  EXPECT_NE(test::RunCli({"sort", "--task", "0", dir.file("none.bin"), out}).exit_code, 0);
}

}  // namespace
}  // namespace vardex
