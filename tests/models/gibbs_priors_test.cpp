// The priors vardex-cli takes for Gibbs LDA when none are given, and their
// text in the Gibbs LDA tab's fields.
#include <gtest/gtest.h>

#include "models/gibbs_priors.h"
#include "platform/format_settings.h"

namespace vardex {
namespace {

TEST(GibbsPriors, ScaleWithTheTopicsUnderTheirCaps) {
  const struct {
    int topics;
    double alpha, beta;
  } cases[] = {
      {1, 0.5, 0.1},     // both capped
      {40, 0.5, 0.1},    // the tab's own defaults: 20/40 is the cap, 5/40 above it
      {50, 0.4, 0.1},    // alpha below its cap, beta still capped
      {100, 0.2, 0.05},  // both 1/K-scaled
      {300, 20.0 / 300, 5.0 / 300},
      {0, 0.5, 0.1},  // no topics: as for one
      {-3, 0.5, 0.1},
  };
  for (const auto& c : cases) {
    const TGibbsPriors p = SuggestedGibbsPriors(c.topics);
    EXPECT_DOUBLE_EQ(p.alpha, c.alpha) << c.topics;
    EXPECT_DOUBLE_EQ(p.beta, c.beta) << c.topics;
  }
}

TEST(GibbsPriors, FieldTextHasTheRegionalSeparatorAndNoTrailingZeros) {
  const FormatSettings ru = FormatSettingsForLocale("ru_RU"), en = FormatSettingsForLocale("en_US");
  const struct {
    double value;
    const char* ru;
    const char* en;
  } cases[] = {
      {0.5, "0,5", "0.5"},
      {0.05, "0,05", "0.05"},
      {20.0 / 300, "0,066667", "0.066667"},
      {5.0 / 65535, "0,000076", "0.000076"},
      {1.0, "1", "1"},
      {12.25, "12,25", "12.25"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PriorFieldText(c.value, ru), c.ru) << c.value;
    EXPECT_EQ(PriorFieldText(c.value, en), c.en) << c.value;
    double back = 0;
    ASSERT_TRUE(TryParseDouble(PriorFieldText(c.value, ru), back, ru)) << c.value;
    EXPECT_NEAR(back, c.value, 5e-7) << c.value;
  }
}

}  // namespace
}  // namespace vardex
