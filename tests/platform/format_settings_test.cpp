/*
 * Formats and parses numbers, dates, times and durations, checking the results against Russian
 * settings (decimal comma, day first, 24-hour clock) and US English ones (decimal point, month
 * first, 12-hour clock). Most tests pass a settings object explicitly, so they do not depend on
 * the machine. One test goes through the process-wide settings that the shorter FormatFixed
 * overload reads, and it puts them back afterwards. Tests that need another pattern or separator
 * change a copy of the shared constants.
 */
#include "platform/format_settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace vardex {
namespace {

// Built once during static initialisation and const, so no test can alter them for another. One
// name carries a codeset suffix and the other has none; both forms have to resolve.
const FormatSettings kRu = FormatSettingsForLocale("ru_RU.UTF-8");
const FormatSettings kEn = FormatSettingsForLocale("en_US");

TEST(FormatSettings, LocalesGiveTheirSeparatorsAndPatterns) {
  EXPECT_EQ(kRu.decimalSeparator, ',');
  EXPECT_EQ(kRu.dateSeparator, '.');
  EXPECT_EQ(kRu.shortDateFormat, "dd.MM.yyyy");
  EXPECT_EQ(kRu.longTimeFormat, "HH:mm:ss");
  EXPECT_EQ(kEn.decimalSeparator, '.');
  EXPECT_EQ(kEn.dateSeparator, '/');
  EXPECT_EQ(kEn.shortDateFormat, "M/d/yyyy");
  EXPECT_EQ(kEn.longTimeFormat, "h:mm:ss AP");
  FormatSettings c = FormatSettingsForLocale("C");
  EXPECT_EQ(c.decimalSeparator, '.');
}

TEST(FormatSettings, SystemSettingsFollowVardexLocale) {
  // CTest runs the tests with VARDEX_LOCALE=en_US.
  const char* fixed = std::getenv("VARDEX_LOCALE");
  // The null check must come first, as building a std::string from a null pointer is undefined.
  // Outside CTest the system settings may be those of another locale, so the test skips instead of
  // failing.
  if (!fixed || std::string(fixed) != "en_US") GTEST_SKIP() << "VARDEX_LOCALE is not en_US";
  EXPECT_EQ(SystemFormatSettings().decimalSeparator, '.');
  // Saved before the change because the settings are shared by the whole process: without the
  // restore, later tests in this run would print decimal commas.
  FormatSettings saved = SystemFormatSettings();
  SetSystemFormatSettings(kRu);
  EXPECT_EQ(FormatFixed(0.5, 1), "0,5");
  SetSystemFormatSettings(saved);
  EXPECT_EQ(FormatFixed(0.5, 1), "0.5");
}

TEST(FormatSettings, FormatFixedUsesTheDecimalSeparator) {
  EXPECT_EQ(FormatFixed(3.14159, 2, kRu), "3,14");
  EXPECT_EQ(FormatFixed(3.14159, 2, kEn), "3.14");
  // With zero decimals the separator is dropped too.
  EXPECT_EQ(FormatFixed(-2, 0, kRu), "-2");
}

struct FloatCase {
  double value;
  const char* ru;
};

TEST(FormatSettings, FormatFloatFixedRoundsToEightDigitsAndFiveDecimals) {
  // Rounding goes to eight significant digits first, then to five decimals: 1234.56789 becomes
  // 1234.5679 and is padded to 1234,56790. In the same way 0.000005 is a tie at the fifth decimal
  // and goes up to 0,00001. The tie 0.015625 is exactly 1/64 in binary, so it really tests the
  // rule; rounding half to even would give 0,01562.
  const FloatCase cases[] = {
      {0.5, "0,50000"},
      {0, "0,00000"},
      {-0.000001, "0,00000"},    // rounds to zero: no sign
      {0.123456789, "0,12346"},  // five decimals
      {0.015625, "0,01563"},     // an exact tie rounds away from zero
      {-0.015625, "-0,01563"},
      {123.456789, "123,45679"},       // eight significant digits
      {1234.56789, "1234,56790"},      // eight digits, padded to five decimals
      {12345678.9, "12345679,00000"},  // eight integer digits: still fixed
      {99999999.7, "1E8"},             // rounds up to nine integer digits
      {123456789012.0, "1,2345679E11"},
      {-2.5e9, "-2,5E9"},
      {1e20, "1E20"},
      {7, "7,00000"},
      {0.000004, "0,00000"},
      {0.000005, "0,00001"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatFloatFixed(c.value, 8, 5, kRu), c.ru) << c.value;
  EXPECT_EQ(FormatFloatFixed(0.5, 8, 5, kEn), "0.50000");
  // The float 0.1 widened to double is about 0.1000000015. Eight significant digits cut that noise
  // off before the decimals are laid out.
  EXPECT_EQ(FormatFloatFixed(static_cast<double>(0.1f), 8, 5, kEn), "0.10000");
  // Another exact tie: half to even would give 2.
  EXPECT_EQ(FormatFloatFixed(2.5, 8, 0, kEn), "3");
}

TEST(FormatSettings, StrictNumberParsing) {
  struct Case {
    const char* text;
    bool ru, en;
    double value;
  };
  // The other locale's separator is refused, not skipped as a thousands mark. Blanks may surround
  // a number but not split it. The C library's strtod would take inf, nan and 0x10, so a parser
  // built on it has to reject them itself, and 1e999 is beyond the range of a double.
  const Case cases[] = {
      {"0,5", true, false, 0.5},  {"0.5", false, true, 0.5},  {" -1,25 ", true, false, -1.25},
      {"+3", true, true, 3},      {"1e3", true, true, 1000},  {"2,5E-1", true, false, 0.25},
      {"", false, false, 0},      {"abc", false, false, 0},   {"1,5x", false, false, 0},
      {"1 000", false, false, 0}, {"+-1", false, false, 0},   {"inf", false, false, 0},
      {"nan", false, false, 0},   {"1e999", false, false, 0}, {"0x10", false, false, 0},
  };
  for (const auto& c : cases) {
    // No row expects -99, so a parser that returned true without storing a result would be
    // noticed.
    double v = -99;
    EXPECT_EQ(TryParseDouble(c.text, v, kRu), c.ru) << c.text;
    if (c.ru) {
      EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    }
    // Reset, or the value left by the Russian pass could satisfy the English check.
    v = -99;
    EXPECT_EQ(TryParseDouble(c.text, v, kEn), c.en) << c.text;
    if (c.en) {
      EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    }
  }
  int i = 0;
  EXPECT_TRUE(TryParseInt(" 42 ", i));
  EXPECT_EQ(i, 42);
  EXPECT_TRUE(TryParseInt("-7", i));
  EXPECT_EQ(i, -7);
  EXPECT_TRUE(TryParseInt("+7", i));
  EXPECT_EQ(i, 7);
  // The last text does not fit a 32-bit int and must be refused, not wrapped or clamped.
  for (const char* bad : {"", "+", "+-7", "7.0", "12a", "99999999999"}) EXPECT_FALSE(TryParseInt(bad, i)) << bad;
}

TEST(FormatSettings, FormatsDatesAndTimes) {
  // The fields run year, month, day, hour, minute, second, millisecond. Month 3 and minute 5
  // differ, so a mix-up of the two shows in the output.
  DateTime dt{2024, 3, 7, 14, 5, 9, 42};
  EXPECT_EQ(FormatShortDate(dt, kRu), "07.03.2024");
  EXPECT_EQ(FormatShortDate(dt, kEn), "3/7/2024");
  EXPECT_EQ(FormatLongTime(dt, kRu), "14:05:09");
  EXPECT_EQ(FormatLongTime(dt, kEn), "2:05:09 PM");
  // Hour 0 prints as 12 AM and hour 12 as 12 PM; a plain remainder by 12 would print 0 for both.
  DateTime morning{2024, 3, 7, 0, 30, 0, 0};
  EXPECT_EQ(FormatLongTime(morning, kEn), "12:30:00 AM");
  DateTime noon{2024, 3, 7, 12, 0, 1, 0};
  EXPECT_EQ(FormatLongTime(noon, kEn), "12:00:01 PM");
  // Explicit patterns: month versus minute, literal separators, milliseconds.
  EXPECT_EQ(FormatDateTime(dt, "yyyy-MM-dd HH:mm:ss.zzz", kEn), "2024-03-07 14:05:09.042");
  // Lower-case mm is the month here, with no hour in the pattern; read as minutes it would give
  // 05.
  EXPECT_EQ(FormatDateTime(dt, "dd.mm.yy", kEn), "07.03.24");
  EXPECT_EQ(FormatDateTime(dt, "DD/MM/YYYY", kRu), "07.03.2024");
  // A capital H keeps the 24-hour value even beside an AP marker.
  EXPECT_EQ(FormatDateTime(dt, "H:mm AP", kEn), "14:05 PM");
  // A short date pattern with its own separators follows the settings' separator.
  FormatSettings dashed = kRu;
  dashed.shortDateFormat = "YYYY.MM.DD";
  dashed.dateSeparator = '-';
  EXPECT_EQ(FormatShortDate(dt, dashed), "2024-03-07");
}

TEST(FormatSettings, ElapsedTimesAreDurationsInThe24HourLongTimeFormat) {
  // 3725.9 is 3600 + 120 + 5.9 seconds; the fraction is cut, not rounded up to 06. Negative
  // durations below count as zero.
  EXPECT_EQ(FormatElapsed(3725.9, kRu), "01:02:05");
  EXPECT_EQ(FormatElapsed(0, kRu), "00:00:00");
  EXPECT_EQ(FormatElapsed(-5, kRu), "00:00:00");
  // An English locale's 12-hour format loses its AM/PM marker: no "12:00:12 AM".
  EXPECT_EQ(FormatElapsed(12, kEn), "00:00:12");
  EXPECT_EQ(FormatElapsed(65, kEn), "00:01:05");
  EXPECT_EQ(FormatElapsed(13 * 3600 + 1, kEn), "13:00:01");
  // A duration past a day keeps counting hours.
  EXPECT_EQ(FormatElapsed(30 * 3600 + 59, kRu), "30:00:59");
  struct Case {
    const char* longTime;
    const char* pattern;
  };
  // The marker goes from either end, a single hour letter becomes HH, and the separators of the
  // pattern stay. An empty pattern falls back to HH:mm:ss.
  for (const Case& c : {Case{"h:mm:ss AP", "HH:mm:ss"}, Case{"HH:mm:ss", "HH:mm:ss"}, Case{"AP h:mm:ss", "HH:mm:ss"},
                        Case{"H.mm.ss", "HH.mm.ss"}, Case{"", "HH:mm:ss"}}) {
    FormatSettings fs = kEn;
    fs.longTimeFormat = c.longTime;
    EXPECT_EQ(DurationPattern(fs), c.pattern) << c.longTime;
  }
}

TEST(FormatSettings, ParsesDatesInTheShortDateOrder) {
  struct Case {
    const char* text;
    bool ok;
    DateTime dt;
  };
  // Two-digit years land in either century: 99 is 1999 and 03 is 2003. A time alone gets the date
  // 30.12.1899, day zero of OLE dates. Impossible dates are refused without swapping fields, so
  // month 13 fails although 07.13 would be valid month first. The last row has a number too large
  // for an int.
  const Case ru[] = {
      {"07.03.2024", true, {2024, 3, 7, 0, 0, 0, 0}},
      {" 7.3.2024 ", true, {2024, 3, 7, 0, 0, 0, 0}},
      {"31.12.99", true, {1999, 12, 31, 0, 0, 0, 0}},
      {"01.02.03", true, {2003, 2, 1, 0, 0, 0, 0}},
      {"07.03.2024 14:05", true, {2024, 3, 7, 14, 5, 0, 0}},
      {"07.03.2024 14:05:09.250", true, {2024, 3, 7, 14, 5, 9, 250}},
      {"29.02.2024", true, {2024, 2, 29, 0, 0, 0, 0}},
      {"14:05:09", true, {1899, 12, 30, 14, 5, 9, 0}},
      {"29.02.2023", false, {}},
      {"32.01.2024", false, {}},
      {"07.13.2024", false, {}},
      {"3/7/2024", false, {}},
      {"2024-03-07", false, {}},
      {"07.03.2024 25:00", false, {}},
      {"07.03.2024x", false, {}},
      {"", false, {}},
      {"hello", false, {}},
      {"99999999999.1.1", false, {}},
  };
  for (const auto& c : ru) {
    DateTime got;
    EXPECT_EQ(TryParseDateTime(c.text, got, kRu), c.ok) << c.text;
    if (c.ok) {
      // The result is compared after success; what a failed parse leaves in it is not part of this
      // check.
      EXPECT_EQ(got, c.dt) << c.text;
    }
  }
  DateTime got;
  ASSERT_TRUE(TryParseDateTime("3/7/2024 2:05:09 PM", got, kEn));
  EXPECT_EQ(got, (DateTime{2024, 3, 7, 14, 5, 9, 0}));
  // Twelve with an AM marker is hour 0, and the marker may be lower case.
  ASSERT_TRUE(TryParseDateTime("12/31/2020 12:00 am", got, kEn));
  EXPECT_EQ(got, (DateTime{2020, 12, 31, 0, 0, 0, 0}));
  // With a marker the hour has to fit the 12-hour clock, so 13 is refused.
  EXPECT_FALSE(TryParseDateTime("13:00 PM", got, kEn));
  EXPECT_FALSE(TryParseDateTime("31/12/2020", got, kEn));
}

TEST(FormatSettings, ParsesWithUserPatternsOfAnyLetterCase) {
  // Day/month order from the pattern, letters of any case, the separator
  // from the settings.
  FormatSettings mdy = kRu;
  mdy.shortDateFormat = "MM.DD.YYYY";
  mdy.dateSeparator = '-';
  DateTime got;
  ASSERT_TRUE(TryParseDateTime("12-31-2020", got, mdy));
  EXPECT_EQ(got, (DateTime{2020, 12, 31, 0, 0, 0, 0}));
  // 31 stands in the month's place; the parser does not retry with day and month exchanged.
  EXPECT_FALSE(TryParseDateTime("31-12-2020", got, mdy));

  FormatSettings iso = kRu;
  iso.shortDateFormat = "YYYY-MM-DD";
  iso.dateSeparator = '-';
  ASSERT_TRUE(TryParseDateTime("2020-12-31 23:59:58", got, iso));
  EXPECT_EQ(got, (DateTime{2020, 12, 31, 23, 59, 58, 0}));
  // A letter T may join date and time in place of the blank.
  ASSERT_TRUE(TryParseDateTime("2020-12-31T08:00", got, iso));
  EXPECT_EQ(got, (DateTime{2020, 12, 31, 8, 0, 0, 0}));

  // The tries of the date normaliser on a dd.MM.yyyy system.
  FormatSettings monthFirst = kRu;
  monthFirst.shortDateFormat = "MM.DD.YYYY";
  // These settings keep the Russian 24-hour time format, yet the PM is honoured: the marker is
  // taken from the text itself.
  ASSERT_TRUE(TryParseDateTime("03.15.2015 10:00 PM", got, monthFirst));
  EXPECT_EQ(got, (DateTime{2015, 3, 15, 22, 0, 0, 0}));
  EXPECT_EQ(FormatShortDate(got, kRu), "15.03.2015");
  // Refused under the day-first settings, then accepted by the ISO ones, which is what lets a
  // caller try several patterns in turn.
  EXPECT_FALSE(TryParseDateTime("2015-03-15 12:00:00", got, kRu));
  ASSERT_TRUE(TryParseDateTime("2015-03-15 12:00:00", got, iso));
  EXPECT_EQ(FormatShortDate(got, kRu), "15.03.2015");

  FormatSettings lower = kEn;
  lower.shortDateFormat = "dd/mm/yyyy";
  ASSERT_TRUE(TryParseDateTime("31/12/2020", got, lower));
  EXPECT_EQ(got, (DateTime{2020, 12, 31, 0, 0, 0, 0}));
  // Round trip through the short date format.
  DateTime dt{2021, 1, 5, 0, 0, 0, 0};
  ASSERT_TRUE(TryParseDateTime(FormatShortDate(dt, iso), got, iso));
  EXPECT_EQ(got, dt);
  ASSERT_TRUE(TryParseDateTime(FormatShortDate(dt, mdy), got, mdy));
  EXPECT_EQ(got, dt);
}

}  // namespace
}  // namespace vardex
