// The one date reader: every common form, and a column's order of day and
// month decided from its values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/date_reader.h"

namespace vardex {
namespace {

std::string Ymd(const DateTime& d) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", d.year, d.month, d.day, d.hour, d.minute, d.second);
  return buf;
}

TEST(DateReader, EveryCommonFormUnderEveryLocale) {
  const struct {
    const char* text;
    const char* want;  // "" when no date
  } cases[] = {
      {"2024-03-05", "2024-03-05 00:00:00"},
      {"2024-03-05 12:30:00", "2024-03-05 12:30:00"},
      {"2024-03-05T12:30", "2024-03-05 12:30:00"},
      {"2024-03-05T12:30:15.250Z", "2024-03-05 12:30:15"},
      {"2024-03-05T12:30:15+03:00", "2024-03-05 12:30:15"},
      {"2024/03/05", "2024-03-05 00:00:00"},
      {"05.03.2024", "2024-03-05 00:00:00"},
      {" 5.3.24 ", "2024-03-05 00:00:00"},
      {"05.03.2024 12:30", "2024-03-05 12:30:00"},
      {"13/03/2024", "2024-03-13 00:00:00"},  // only the day can be 13
      {"03/13/2024", "2024-03-13 00:00:00"},  // only the month can be 3
      {"03.15.2015 10:00 PM", "2015-03-15 22:00:00"},
      {"1.1.99", "1999-01-01 00:00:00"},
      {"29.02.2023", ""},  // no such day
      {"2024-13-01", ""},
      {"12:30:00", ""},
      {"2024", ""},
      {"today", ""},
      {"05.03.2024 noon", ""},
  };
  for (const char* locale : {"C", "en_US", "ru_RU"}) {
    const TDateReader reader(FormatSettingsForLocale(locale));
    for (const auto& c : cases) {
      DateTime d;
      const bool ok = reader.Read(c.text, d);
      EXPECT_EQ(ok ? Ymd(d) : std::string(), std::string(c.want)) << c.text << " under " << locale;
    }
  }
}

TEST(DateReader, TheColumnDecidesWhetherTheDayOrTheMonthComesFirst) {
  DateTime d;
  // Nothing observed: slashes follow the user's short date format.
  EXPECT_TRUE(ReadDate("03/05/2024", d, FormatSettingsForLocale("en_US")));
  EXPECT_EQ(Ymd(d), "2024-03-05 00:00:00");
  EXPECT_TRUE(ReadDate("03/05/2024", d, FormatSettingsForLocale("ru_RU")));
  EXPECT_EQ(Ymd(d), "2024-05-03 00:00:00");
  // A column with "25/12/2023" puts the day first, under any locale.
  for (const char* locale : {"C", "en_US", "ru_RU"}) {
    TDateReader reader(FormatSettingsForLocale(locale));
    for (const char* v : {"03/05/2024", "25/12/2023", "", "not a date", "2024-01-02"}) reader.Observe(v);
    EXPECT_EQ(reader.Shown('/'), TDateReader::Order::DayFirst) << locale;
    ASSERT_TRUE(reader.Read("03/05/2024", d));
    EXPECT_EQ(Ymd(d), "2024-05-03 00:00:00") << locale;
  }
  // And one with "12/25/2023" the month; dashes are a column of their own.
  TDateReader reader(FormatSettingsForLocale("ru_RU"));
  for (const char* v : {"12/25/2023", "3-13-2024"}) reader.Observe(v);
  EXPECT_EQ(reader.Shown('/'), TDateReader::Order::MonthFirst);
  ASSERT_TRUE(reader.Read("03/05/2024", d));
  EXPECT_EQ(Ymd(d), "2024-03-05 00:00:00");
  // Dots always put the day first.
  ASSERT_TRUE(reader.Read("03.05.2024", d));
  EXPECT_EQ(Ymd(d), "2024-05-03 00:00:00");
}

}  // namespace
}  // namespace vardex
