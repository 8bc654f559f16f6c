// The comparison of two cluster solutions against a reference computed here
// from the definitions (word by word over the joint dictionary, linear CRC
// scans, eight slices), closed-form values, the loading of the CSV files,
// the joint dictionary, the match list, the exports and the one-to-one
// matching.
#include <gtest/gtest.h>

#include <cstring>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>

#include "analysis/solution_assignment.h"
#include "analysis/solution_compare.h"
#include "analysis/solution_jaccard.h"
#include "column_data_damage.h"
#include "corpus/fg_stream_data.h"
#include "corpus/word_id.h"
#include "platform/codepage.h"
#include "platform/format_settings.h"
#include "results/result_fixtures.h"
#include "test_support.h"

namespace vardex {
namespace {

const FormatSettings kEn = FormatSettingsForLocale("en_US");
const FormatSettings kRu = FormatSettingsForLocale("ru_RU");

// A solution as the word-topic export writes it: "Word";"1";... then one
// line per word.
std::string SolutionCsv(const std::vector<std::string>& words, const std::vector<std::vector<double>>& probs,
                        char sep = '.') {
  const size_t k = probs.empty() ? 0 : probs[0].size();
  std::string s = "\"Word\";";
  for (size_t t = 1; t <= k; ++t) s.append("\"").append(std::to_string(t)).append("\";");
  s += "\r\n";
  for (size_t r = 0; r < words.size(); ++r) {
    s += "\"" + words[r] + "\";";
    for (double p : probs[r]) {
      char buf[64];
      std::snprintf(buf, sizeof buf, "%.5f", p);
      for (char* c = buf; *c; ++c)
        if (*c == '.') *c = sep;
      s.append("\"").append(buf).append("\";");
    }
    s += "\r\n";
  }
  return s;
}

class SolutionCompare : public ::testing::Test {
protected:
  void SetUp() override { SetSystemFormatSettings(kEn); }

  TClusterSolutionInfo Load(const std::string& name, const std::string& csv, const char* base) {
    test::WriteFile(dir.file(name), csv);
    const SolutionLoadResult r = LoadClusterSolution(dir.file(name), SolutionDataFileFor(dir.file(name), base));
    EXPECT_TRUE(r.ok) << r.error;
    return r.info;
  }
  KlbRunResult Run(const TClusterSolutionInfo& a, const TClusterSolutionInfo& b, int depth = 100) {
    KlbRunOptions o;
    o.jointDicFile = dir.file(kJointDicFileName);
    o.jaccardDepth = depth;
    KlbRunResult r = RunKlbDistance(a, b, o);
    EXPECT_TRUE(r.ok) << r.error;
    return r;
  }
  test::TempDir dir;
};

// The reference: D(t1, t2) word by word over the joint dictionary file, the
// probability of a CRC found by a linear scan for its first row.
double ReferenceDistance(const std::vector<int32_t>& dictCrc, const std::vector<int32_t>& crc1,
                         const std::vector<float>& col1, const std::vector<int32_t>& crc2,
                         const std::vector<float>& col2) {
  const int R = static_cast<int>(dictCrc.size());
  const int q = R / 8;
  double partial[8] = {};
  for (int t = 0; t < 8; ++t) {
    const int start = t * q, count = q + (t == 7 ? R % 8 : 0);
    for (int i = start; i < start + count; ++i) {
      double p = 0, qq = 0;
      for (size_t r = 0; r < crc1.size(); ++r)
        if (crc1[r] == dictCrc[static_cast<size_t>(i)]) {
          p = col1[r];
          break;
        }
      for (size_t r = 0; r < crc2.size(); ++r)
        if (crc2[r] == dictCrc[static_cast<size_t>(i)]) {
          qq = col2[r];
          break;
        }
      p = std::max(p, 0.0001);
      qq = std::max(qq, 0.0001);
      partial[t] += (p * std::log(p / qq) + qq * std::log(qq / p)) / 2;
    }
  }
  double d = 0;
  for (double s : partial) d += s;
  return d;
}

TEST_F(SolutionCompare, DistancesEqualTheDefinitionBitForBit) {
  // Two random solutions of sparse, LDA-like topics over overlapping
  // vocabularies (words missing from either side, values below the floor).
  std::mt19937 rng(7);
  std::gamma_distribution<double> gamma(0.05, 1.0);
  auto make = [&](int words, int topics, int offset) {
    std::vector<std::string> w;
    std::vector<std::vector<double>> p(static_cast<size_t>(words), std::vector<double>(static_cast<size_t>(topics)));
    for (int r = 0; r < words; ++r) w.push_back("w" + std::to_string(r + offset));
    for (int t = 0; t < topics; ++t) {
      double sum = 0;
      for (int r = 0; r < words; ++r) sum += p[static_cast<size_t>(r)][static_cast<size_t>(t)] = gamma(rng);
      for (int r = 0; r < words; ++r) p[static_cast<size_t>(r)][static_cast<size_t>(t)] /= sum;
    }
    return SolutionCsv(w, p);
  };
  const auto a = Load("a.csv", make(300, 6, 0), kFirstSolutionName);
  const auto b = Load("b.csv", make(250, 4, 120), kSecondSolutionName);
  const KlbRunResult r = Run(a, b);
  ASSERT_EQ(r.A, 7);
  ASSERT_EQ(r.B, 5);
  EXPECT_EQ(r.jointRows, 370);

  TFGStreamData dict, s1, s2;
  ASSERT_TRUE(dict.OpenDataFile(dir.file(kJointDicFileName), true));
  ASSERT_TRUE(s1.OpenDataFile(dir.file("first_solution.bin"), true));
  ASSERT_TRUE(s2.OpenDataFile(dir.file("second_solution.bin"), true));
  std::vector<int32_t> dictCrc(370), crc1(300), crc2(250);
  ASSERT_TRUE(dict.GetColumnAsInt(0, dictCrc));
  ASSERT_TRUE(s1.GetColumnAsInt(0, crc1));
  ASSERT_TRUE(s2.GetColumnAsInt(0, crc2));
  double dmax = -1e10;
  for (int t1 = 1; t1 <= 6; ++t1) {
    for (int t2 = 1; t2 <= 4; ++t2) {
      std::vector<float> c1(300), c2(250);
      ASSERT_TRUE(s1.GetColumnAsFloat(t1 + 1, c1));
      ASSERT_TRUE(s2.GetColumnAsFloat(t2 + 1, c2));
      const double ref = ReferenceDistance(dictCrc, crc1, c1, crc2, c2);
      EXPECT_EQ(r.distance[static_cast<size_t>(t1 - 1) * 4 + (t2 - 1)], ref) << t1 << "," << t2;
      dmax = std::max(dmax, ref);
    }
  }
  EXPECT_EQ(r.dMax, dmax);
  // Similarities from the distances as written with 6 decimals.
  for (int t1 = 1; t1 <= 6; ++t1) {
    for (int t2 = 1; t2 <= 4; ++t2) {
      double d = 0;
      ASSERT_TRUE(TryParseDouble(FormatFloatFixed(r.distance[static_cast<size_t>(t1 - 1) * 4 + (t2 - 1)], 10, 6), d));
      EXPECT_EQ(r.matrix.Cell(t1, t2), FormatFloatFixed((1 - d / dmax) * 100, 6, 3));
    }
  }
}

TEST_F(SolutionCompare, KnownDistancesSimilaritiesAndFloor) {
  // Topic 1 of A and B share "x"; "y" is only in A, "z" only in B:
  //   D = 2 · ½ (0.5 − 0.0001) ln(0.5 / 0.0001) = 0.4999 ln 5000.
  // Topic 2 of A holds "v" below the floor (it counts as 0.0001, as a missing word).
  const auto a =
      Load("a.csv", SolutionCsv({"x", "y", "v", "u"}, {{0.5, 0}, {0.5, 0}, {0, 0.00005}, {0, 1}}), kFirstSolutionName);
  const auto b = Load("b.csv", SolutionCsv({"x", "z", "u"}, {{0.5, 0}, {0.5, 0}, {0, 1}}), kSecondSolutionName);
  const KlbRunResult r = Run(a, b);
  const double d11 = 0.4999 * std::log(5000.0);
  EXPECT_NEAR(r.distance[0], d11, 1e-12);
  // (A2, B2): u is 1 on both sides, v is below the floor: distance exactly 0.
  EXPECT_EQ(r.distance[3], 0.0);
  // (A1, B2) and (A2, B1): disjoint words with probabilities 0.5, 0.5 / 1.
  const double d12 = 2 * 0.4999 * std::log(5000.0) / 2 + 0.9999 * std::log(10000.0) / 2;
  EXPECT_NEAR(r.distance[1], d12, 1e-12);
  EXPECT_NEAR(r.distance[2], d12, 1e-12);
  EXPECT_EQ(r.dMax, std::max(r.distance[1], r.distance[2]));

  // Matrix: headers, similarities with three decimals.
  ASSERT_EQ(r.matrix.N, 3);
  EXPECT_EQ(r.matrix.Cell(0, 0), "");
  EXPECT_EQ(r.matrix.Cell(1, 0), "Topic 1");
  EXPECT_EQ(r.matrix.Cell(0, 2), "Topic 2");
  EXPECT_EQ(r.matrix.Cell(2, 2), "100.000");
  const double d11Text = std::round(d11 * 1e6) / 1e6;
  EXPECT_EQ(r.matrix.Cell(1, 1), FormatFloatFixed((1 - d11Text / r.dMax) * 100, 6, 3));
  EXPECT_EQ(r.matrix.Cell(1, 2), "0.000");
  // Best matches: 1 -> 1, 2 -> 2.
  ASSERT_EQ(r.matches.size(), 2u);
  EXPECT_EQ(r.matches[0].topic2, 1);
  EXPECT_EQ(FormatTopicMatch(r.matches[1]), "2 100 2");
}

TEST_F(SolutionCompare, IdenticalSolutionsMatchTopicByTopic) {
  const std::string csv =
      SolutionCsv({"a", "b", "c", "d"}, {{0.7, 0.1, 0.0}, {0.1, 0.7, 0.1}, {0.1, 0.1, 0.2}, {0.1, 0.1, 0.7}});
  const auto a = Load("a.csv", csv, kFirstSolutionName);
  const auto b = Load("b.csv", csv, kSecondSolutionName);
  const KlbRunResult r = Run(a, b);
  for (int j = 1; j <= 3; ++j) {
    EXPECT_EQ(r.matrix.Cell(j, j), "100.000");
    EXPECT_EQ(FormatTopicMatch(r.matches[static_cast<size_t>(j - 1)]), std::to_string(j) + " 100 " + std::to_string(j));
    EXPECT_EQ(r.oneToOne[static_cast<size_t>(j - 1)].topic2, j);
    EXPECT_EQ(r.oneToOne[static_cast<size_t>(j - 1)].jaccard, 1.0);
  }
}

TEST_F(SolutionCompare, UnequalTopicCountsKeepTheUncomputedCells) {
  // A has 1 topic, B has 3: N = 4; columns 2 and 3 (no topic of A) keep
  // 1E+10 as distance, so their similarities are large and negative and
  // their match is 0 (none).
  const auto a = Load("a.csv", SolutionCsv({"a", "b"}, {{0.9}, {0.1}}), kFirstSolutionName);
  const auto b = Load("b.csv", SolutionCsv({"a", "b"}, {{0.9, 0.5, 0.1}, {0.1, 0.5, 0.9}}), kSecondSolutionName);
  const KlbRunResult r = Run(a, b);
  ASSERT_EQ(r.matrix.N, 4);
  ASSERT_EQ(r.matches.size(), 3u);
  EXPECT_EQ(FormatTopicMatch(r.matches[0]), "1 100 1");
  EXPECT_EQ(FormatTopicMatch(r.matches[1]), "2 0 0");
  EXPECT_EQ(FormatTopicMatch(r.matches[2]), "3 0 0");
  double s = 0;
  ASSERT_TRUE(TryParseDouble(r.matrix.Cell(2, 1), s));
  EXPECT_LT(s, -1e9);
  // One topic of A: one pair.
  ASSERT_EQ(r.oneToOne.size(), 1u);
  EXPECT_EQ(r.oneToOne[0].topic2, 1);
}

TEST_F(SolutionCompare, OneToOneDiffersFromTheBestMatches) {
  // Topics 1 and 2 of A both look most like topic 1 of B; the one-to-one
  // matching gives topic 2 of B to one of them.
  const auto a = Load("a.csv", SolutionCsv({"p", "q", "r"}, {{0.8, 0.6}, {0.1, 0.3}, {0.1, 0.1}}), kFirstSolutionName);
  const auto b = Load("b.csv", SolutionCsv({"p", "q", "r"}, {{0.7, 0.1}, {0.2, 0.1}, {0.1, 0.8}}), kSecondSolutionName);
  const KlbRunResult r = Run(a, b);
  EXPECT_EQ(r.matches[0].topic2, 1);
  EXPECT_EQ(r.matches[1].topic2, 1);
  ASSERT_EQ(r.oneToOne.size(), 2u);
  EXPECT_NE(r.oneToOne[0].topic2, r.oneToOne[1].topic2);
  // The pairs carry the similarities of their cells.
  for (const TTopicPair& p : r.oneToOne) {
    double s = 0;
    ASSERT_TRUE(TryParseDouble(r.matrix.Cell(p.topic1, p.topic2), s));
    EXPECT_EQ(p.similarity, s);
  }
  std::string error;
  ASSERT_TRUE(ExportOneToOne(r.oneToOne, dir.file("m.csv"), error)) << error;
  const std::string text = test::ReadFile(dir.file("m.csv"));
  EXPECT_EQ(text.substr(0, text.find("\r\n")), "topic1;topic2;similarity;jaccard");
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);
  EXPECT_NE(text.find("\r\n1;" + std::to_string(r.oneToOne[0].topic2) + ";"), std::string::npos);
}

TEST(SolutionAssignment, MaximisesTheSumLikeBruteForce) {
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> u(-50, 100);
  for (auto [rows, cols] : {std::pair{4, 4}, {3, 5}, {5, 3}, {1, 4}, {6, 6}}) {
    for (int rep = 0; rep < 20; ++rep) {
      std::vector<double> w(static_cast<size_t>(rows * cols));
      for (auto& x : w) x = std::round(u(rng));
      const auto pairs = MaxWeightAssignment(w, rows, cols);
      ASSERT_EQ(static_cast<int>(pairs.size()), std::min(rows, cols));
      double got = 0;
      std::vector<int> usedR(rows), usedC(cols);
      for (auto [r, c] : pairs) {
        got += w[static_cast<size_t>(r * cols + c)];
        EXPECT_EQ(usedR[static_cast<size_t>(r)]++, 0);
        EXPECT_EQ(usedC[static_cast<size_t>(c)]++, 0);
      }
      // Brute force over the assignments of the smaller side.
      const int n = std::min(rows, cols), m = std::max(rows, cols);
      std::vector<int> perm(static_cast<size_t>(m));
      std::iota(perm.begin(), perm.end(), 0);
      double best = -1e300;
      do {
        double s = 0;
        for (int i = 0; i < n; ++i)
          s += rows <= cols ? w[static_cast<size_t>(i * cols + perm[static_cast<size_t>(i)])]
                            : w[static_cast<size_t>(perm[static_cast<size_t>(i)] * cols + i)];
        best = std::max(best, s);
      } while (std::next_permutation(perm.begin(), perm.end()));
      EXPECT_EQ(got, best) << rows << "x" << cols;
    }
  }
}

TEST_F(SolutionCompare, JointDictionaryIgnoresLetterCaseAndKeepsTheFirstForm) {
  const std::string yo = Utf8ToCp1251("ёж"), ye = Utf8ToCp1251("еж"), zh = Utf8ToCp1251("жук");
  const std::string moscowUpper = Utf8ToCp1251("Москва"), moscowLower = Utf8ToCp1251("москва");
  const auto a =
      Load("a.csv", SolutionCsv({"Beta", moscowUpper, yo, "alpha"}, {{0.4}, {0.3}, {0.2}, {0.1}}), kFirstSolutionName);
  const auto b = Load("b.csv", SolutionCsv({"beta", moscowLower, zh, ye, "Gamma"}, {{0.2}, {0.2}, {0.2}, {0.2}, {0.2}}),
                      kSecondSolutionName);
  Run(a, b);
  const auto cells = test::ReadCells(dir.file(kJointDicFileName));
  ASSERT_EQ(cells.size(), 2u);
  const std::vector<std::string> expected = {"alpha", "Beta", "Gamma", ye, yo, zh, moscowUpper};
  EXPECT_EQ(cells[1], expected);
  // The CRC of each entry is that of the form kept.
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(cells[0][i], std::to_string(static_cast<int32_t>(WordId(expected[i]))));
}

TEST_F(SolutionCompare, ALongWordStillMatchesItself) {
  // A word longer than the 64-byte word column keeps the CRC of its whole
  // text, so it is found on both sides.
  const std::string longWord(80, 'q');
  const auto a = Load("a.csv", SolutionCsv({longWord, "b"}, {{0.9}, {0.1}}), kFirstSolutionName);
  const auto b = Load("b.csv", SolutionCsv({longWord, "b"}, {{0.9}, {0.1}}), kSecondSolutionName);
  const KlbRunResult r = Run(a, b);
  EXPECT_EQ(r.distance[0], 0.0);
}

TEST_F(SolutionCompare, LoadWritesTheSolutionFile) {
  // Regional numbers, apostrophes removed, quotes removed, blanks trimmed,
  // a short line, a trailing blank line; header fields kept as they are.
  SetSystemFormatSettings(kRu);
  test::WriteFile(dir.file("s.csv"), "\"Word\";\"Topic one\";\"2\";;\n \"it's\" ;\"0,25\";\" 0,5 \";\n\"solo\";\n\n\n");
  const SolutionLoadResult r =
      LoadClusterSolution(dir.file("s.csv"), SolutionDataFileFor(dir.file("s.csv"), "first_solution"));
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.info.rows, 2);
  EXPECT_EQ(r.info.fields, 3);
  EXPECT_EQ(r.info.dataFile, dir.file("first_solution.bin"));
  TFGStreamData d;
  ASSERT_TRUE(d.OpenDataFile(r.info.dataFile, true));
  ASSERT_EQ(d.ColCount(), 4);
  EXPECT_EQ(d.ColumnGetName(1), "ColWord");
  EXPECT_EQ(d.ColumnGetCapt(1), "Word");
  EXPECT_EQ(d.ColumnGetName(2), "\"Topic one\"");
  EXPECT_EQ(d.ColumnGetCapt(3), "\"2\"");
  EXPECT_EQ(d.GetDataAsText(1, 0), "its");
  EXPECT_EQ(d.GetDataAsInt(0, 0), static_cast<int32_t>(WordId("its")));
  EXPECT_EQ(d.GetDataAsFloat(2, 0), 0.25f);
  EXPECT_EQ(d.GetDataAsFloat(3, 0), 0.5f);
  EXPECT_EQ(d.GetDataAsText(1, 1), "solo");
  EXPECT_EQ(d.GetDataAsFloat(2, 1), 0.0f);
}

TEST_F(SolutionCompare, BadLinesStopTheLoadNamingTheLine) {
  struct Case {
    std::string csv;
    std::string message;
  } cases[] = {
      {"\"Word\";\"1\";\n\"a\";\"0.5\";\n\"b\";\"abc\";\n", "Line 3"},
      {"\"Word\";\"1\";\n\"a\";\"0.5\";\"0.1\";\n", "Line 2"},
      {"\"Word\";\"1\";\n\n\"a\";\"0.5\";\n", "Line 2"},
      {"", "empty"},
  };
  for (const Case& c : cases) {
    test::WriteFile(dir.file("bad.csv"), c.csv);
    // An earlier complete file stays as it was.
    test::WriteFile(dir.file("first_solution.bin"), "earlier");
    const SolutionLoadResult r = LoadClusterSolution(dir.file("bad.csv"), dir.file("first_solution.bin"));
    EXPECT_FALSE(r.ok) << c.csv;
    EXPECT_NE(r.error.find(c.message), std::string::npos) << r.error;
    EXPECT_EQ(test::ReadFile(dir.file("first_solution.bin")), "earlier");
  }
}

TEST_F(SolutionCompare, NumbersWrittenUnderEitherDecimalSeparatorLoad) {
  // The raw Phi export of a program running under ru_RU writes "0,5".
  for (const char* value : {"0,5", "0.5"}) {
    test::WriteFile(dir.file("s.csv"), std::string("\"Word\";\"1\";\n\"a\";\"") + value + "\";\n");
    const SolutionLoadResult r = LoadClusterSolution(dir.file("s.csv"), dir.file("first_solution.bin"));
    ASSERT_TRUE(r.ok) << value << ": " << r.error;
    TFGStreamData d;
    ASSERT_TRUE(d.OpenDataFile(dir.file("first_solution.bin"), true));
    EXPECT_EQ(d.GetDataAsFloat(2, 0), 0.5f) << value;
  }
}

TEST_F(SolutionCompare, RunNeedsBothSolutions) {
  const auto a = Load("a.csv", SolutionCsv({"a"}, {{1.0}}), kFirstSolutionName);
  KlbRunOptions o;
  o.jointDicFile = dir.file(kJointDicFileName);
  const KlbRunResult r = RunKlbDistance(a, TClusterSolutionInfo{}, o);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("Load both"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(o.jointDicFile));
}

// A solution data file is written whole: one cut short (or claiming rows it
// does not hold) is refused with a message, before any memory is sized by it.
TEST_F(SolutionCompare, ACutShortSolutionFileIsRefused) {
  const auto a = Load("a.csv", SolutionCsv({"a", "b"}, {{0.5, 0.5}, {0.5, 0.5}}), kFirstSolutionName);
  TClusterSolution s;
  std::string error;
  ASSERT_TRUE(ReadClusterSolution(a.dataFile, s, error)) << error;
  for (const std::string& bad : test::CutShortCopies(a.dataFile)) {
    error.clear();
    EXPECT_FALSE(ReadClusterSolution(bad, s, error)) << bad;
    EXPECT_NE(error.find("is cut short"), std::string::npos) << error;
    EXPECT_TRUE(s.probs.empty() && s.words.empty());
  }
}

TEST_F(SolutionCompare, JaccardExport) {
  // Topic 1 of both: equal top lists; topic 2: disjoint; the words of equal
  // probability keep file order.
  const auto a = Load("a.csv", SolutionCsv({"a", "b", "c", "d"}, {{0.4, 0.0}, {0.3, 0.0}, {0.3, 0.5}, {0.0, 0.5}}),
                      kFirstSolutionName);
  const auto b = Load("b.csv", SolutionCsv({"c", "b", "a", "e"}, {{0.3, 0.0}, {0.3, 0.0}, {0.4, 0.0}, {0.0, 1.0}}),
                      kSecondSolutionName);
  TClusterSolution s1;
  std::string error;
  ASSERT_TRUE(ReadClusterSolution(a.dataFile, s1, error));
  EXPECT_EQ(TopTopicWords(s1, 1, 4), (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_TRUE(TopTopicWords(s1, 0, 4).empty());

  // Depth 3 (equal sets {a, b, c}) for topic 1; 2 is matched with 2 by hand.
  const std::vector<std::string> lines = {"1 100 1", "", "2 87.654321 2"};
  const JaccardExportResult r = ExportJaccard(a, b, lines, 3, dir.file("j.csv"));
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.pairs, 2);
  EXPECT_EQ(r.rows, 4);
  const auto rows = test::ParseCsv(test::ReadFile(dir.file("j.csv")));
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"1 - 100", "1 - 1.0000", "2 - 87.654", "2 - 0.2000"}));
  EXPECT_EQ(rows[1], (std::vector<std::string>{"a", "a", "c", "e"}));
  EXPECT_EQ(rows[2], (std::vector<std::string>{"b", "c", "d", "c"}));
  // A depth above the rows is the row count: topic 1 lists are then a,b,c,d / a,c,b,e: J = 3 / 5.
  ASSERT_TRUE(ExportJaccard(a, b, {"1 100 1"}, 100000, dir.file("j.csv")).ok);
  EXPECT_EQ(test::ParseCsv(test::ReadFile(dir.file("j.csv")))[0][1], "1 - 0.6000");
  // Disjoint lists.
  EXPECT_EQ(JaccardIndex({"a", "b"}, {"c", "d"}, 2), 0.0);
  // A line that is no match line fails the export and leaves no file.
  const JaccardExportResult bad = ExportJaccard(a, b, {"1 x"}, 10, dir.file("k.csv"));
  EXPECT_FALSE(bad.ok);
  EXPECT_FALSE(std::filesystem::exists(dir.file("k.csv")));
}

TEST_F(SolutionCompare, MatrixAndMatchListExports) {
  TKlbMatrix m;
  m.Prepare(3);
  m.Cell(1, 1) = "100.000";
  m.Cell(2, 1) = "12.500";
  std::string error;
  ASSERT_TRUE(ExportKlbMatrix(m, dir.file("m.csv"), error)) << error;
  // Line j holds column j: the transpose of the grid.
  EXPECT_EQ(test::ReadFile(dir.file("m.csv")),
            "\"\";\"Topic 1\";\"Topic 2\";\r\n"
            "\"Topic 1\";\"100.000\";\"1E+10\";\r\n"
            "\"Topic 2\";\"12.500\";\"1E+10\";\r\n");
  ASSERT_TRUE(SaveTopicMatchList({"1 100 1", "2 12.5 1"}, dir.file("t.txt"), error)) << error;
  EXPECT_EQ(test::ReadFile(dir.file("t.txt")), "1 100 1\r\n2 12.5 1\r\n");
}

}  // namespace
}  // namespace vardex
