// Regional number, date and time formats: one record read once from the
// user's locale (LC_ALL / LC_NUMERIC / LC_TIME / LANG), fixed for tests by
// VARDEX_LOCALE (e.g. VARDEX_LOCALE=ru_RU).
#pragma once
#include <string>
#include <string_view>

namespace vardex {

struct FormatSettings {
  char decimalSeparator = '.';
  char dateSeparator = '/';
  // Date and time patterns: d dd M MM yyyy yy, h hh H HH mm ss, AP (AM/PM).
  // Letter case of d/m/y in date patterns is not significant ("DD.MM.YYYY").
  std::string shortDateFormat = "M/d/yyyy";
  std::string longTimeFormat = "h:mm:ss AP";
};

struct DateTime {
  int year = 1899, month = 12, day = 30;
  int hour = 0, minute = 0, second = 0, msec = 0;
  bool operator==(const DateTime&) const = default;
};

// Settings of a locale name such as "ru_RU", "ru_RU.UTF-8", "en_US", "C".
FormatSettings FormatSettingsForLocale(std::string_view localeName);
// The process-wide settings (read once; tests may replace them).
const FormatSettings& SystemFormatSettings();
void SetSystemFormatSettings(const FormatSettings& fs);

// Numbers.
// printf-style fixed notation with `decimals` digits after the decimal separator.
std::string FormatFixed(double value, int decimals, const FormatSettings& fs = SystemFormatSettings());
// Fixed notation as the grids and exports show numbers: the value is rounded
// (half away from zero) to at most `precision` significant digits and at most
// `digits` decimals, then written with exactly `digits` decimals. When the
// integer part needs more than `precision` digits the value is written in
// scientific form instead: mantissa of up to `precision` significant digits
// without trailing zeros, "E", the exponent ("1,2345679E11", "1E20",
// "-2,5E9"). A value that rounds to zero has no sign. NaN and infinities give
// "NAN", "INF", "-INF".
std::string FormatFloatFixed(double value, int precision, int digits,
                             const FormatSettings& fs = SystemFormatSettings());
// Strict parse of a whole field (surrounding blanks allowed): the decimal
// separator of `fs`, optional sign and exponent. False for anything else.
bool TryParseDouble(std::string_view text, double& out, const FormatSettings& fs = SystemFormatSettings());
bool TryParseInt(std::string_view text, int& out);
// A number the program wrote itself (result cells, exports and tables it
// reads back), whatever the locale it was written under: the decimal
// separator may be "." or "," (the program writes no thousands separator);
// otherwise as strict as TryParseDouble.
bool ParseStoredNumber(std::string_view text, double& out);

// Dates and times. Pattern letters: d dd (day), M MM (month; "m"/"mm" is the
// month too unless it follows an hour or precedes seconds), yy yyyy (year;
// d, m, y may be upper case), h hh (hour, 12-hour when the pattern holds AP),
// H HH (hour, 0-23), m mm (minute), s ss (second), z zzz (millisecond), AP or
// ap (AM/PM). '/' is the date separator of the settings; any other character
// is copied.
DateTime Now();
std::string FormatDateTime(const DateTime& dt, std::string_view pattern,
                           const FormatSettings& fs = SystemFormatSettings());
// The short date format; its separators between date parts ('/', '.', '-')
// are written as the settings' date separator, so that TryParseDateTime reads
// the result back.
std::string FormatShortDate(const DateTime& dt, const FormatSettings& fs = SystemFormatSettings());
std::string FormatLongTime(const DateTime& dt, const FormatSettings& fs = SystemFormatSettings());
// The long time format as a 24-hour duration pattern: every hour field
// becomes "HH" and the AM/PM marker is dropped ("h:mm:ss AP" gives
// "HH:mm:ss"; "HH:mm:ss" stays).
std::string DurationPattern(const FormatSettings& fs = SystemFormatSettings());
// An elapsed time in seconds as a duration in that pattern: 12 s is
// "00:00:12" on every locale; hours go past 24 instead of wrapping.
std::string FormatElapsed(double seconds, const FormatSettings& fs = SystemFormatSettings());
// Reads a date, optionally followed by a time ("hh:mm[:ss[.zzz]] [AM|PM]"), or a
// time alone. The order of day, month and year comes from the short date
// format, the separator from dateSeparator. False when the text is no date.
bool TryParseDateTime(std::string_view text, DateTime& out, const FormatSettings& fs = SystemFormatSettings());

}  // namespace vardex
