// The grid of a multiple-topics sweep and the names of its copies.
#include <gtest/gtest.h>

#include "models/lda_sweep.h"

namespace vardex {
namespace {

// The nine numbers are start, end and step for topics, alpha and beta in turn. Topics 40 to 60 by
// 10 give three values, alpha one and beta two, so 3 * 1 * 2 = 6 points.
TEST(BuildSweepParams, TopicsOutermostBetaInnermost) {
  TSweepRanges r{40, 60, 10, 0.5, 0.5, 0.1, 0.1, 0.2, 0.1};
  const auto list = BuildSweepParams(r);
  ASSERT_EQ(list.size(), 6u);
  const TSweepPoint expected[] = {{40, 0.5, 0.1}, {40, 0.5, 0.2}, {50, 0.5, 0.1},
                                  {50, 0.5, 0.2}, {60, 0.5, 0.1}, {60, 0.5, 0.2}};
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(list[i].Topics, expected[i].Topics) << i;
    EXPECT_DOUBLE_EQ(list[i].Alpha, expected[i].Alpha) << i;
    EXPECT_DOUBLE_EQ(list[i].Beta, expected[i].Beta) << i;
  }
}

// A dimension counts its start plus the steps to its end, and the three counts multiply: 40 to 65
// by 10 has 25 div 10 = 2 whole steps, so 3 topic counts. Topics or alpha running backwards empty
// the whole grid.
TEST(BuildSweepParams, CountsOfEachDimension) {
  const struct {
    const char* name;
    TSweepRanges r;
    size_t count;
  } cases[] = {
      {"topic step 0: one topic count", {40, 200, 0, 0.5, 0.5, 0.1, 0.1, 0.1, 0.1}, 1},
      {"topics div step truncates", {40, 65, 10, 0.5, 0.5, 0.1, 0.1, 0.1, 0.1}, 3},
      // (0.35 - 0.1) / 0.1 = 2.5 rounds to the even 2: 3 alpha values.
      {"alpha halves to even", {40, 40, 10, 0.1, 0.35, 0.1, 0.1, 0.1, 0.1}, 3},
      {"alpha 0.5 to 1.0 step 0.1", {4, 4, 1, 0.5, 1.0, 0.1, 0.1, 0.1, 0.1}, 6},
      {"negative steps count as none", {10, 20, -5, 0.5, 0.9, -0.1, 0.1, 0.3, 0}, 1},
      {"topics backwards: nothing", {60, 40, 10, 0.5, 0.5, 0.1, 0.1, 0.1, 0.1}, 0},
      {"alpha backwards: nothing", {40, 40, 10, 0.5, 0.2, 0.1, 0.1, 0.1, 0.1}, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(BuildSweepParams(c.r).size(), c.count) << c.name;
}

TEST(SweepCopyName, AfterTheTemplateInTheRegionalFormat) {
  const FormatSettings ru = FormatSettingsForLocale("ru_RU");
  const FormatSettings en = FormatSettingsForLocale("en_US");
  EXPECT_EQ(SweepCopyName("/out/res.vdlda", "theta", 40, 0.5, 0.1, ru), "/out/res_theta_40_a0,500_b0,100.bin");
  EXPECT_EQ(SweepCopyName("/out/res.vdlda", "phi", 50, 0.5, 0.2, en), "/out/res_phi_50_a0.500_b0.200.bin");
  // The dot in the directory name out.d starts no extension, so the suffix goes after res; 0.0125
  // becomes 0.013 at three decimals.
  EXPECT_EQ(SweepCopyName("/out.d/res", "phi", 7, 0.0125, 1, en), "/out.d/res_phi_7_a0.013_b1.000.bin");
}

}  // namespace
}  // namespace vardex
