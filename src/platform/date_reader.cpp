/*
 * Reads dates, with or without a time, whose order of day and month may be unclear. Split cuts a
 * value into numbers without deciding that order; Observe counts the values that prove one order,
 * separately for dashes and slashes, and Read uses these counts where a value itself leaves both
 * open. The values of a column should therefore all go through Observe before the first Read. A
 * value that Split refuses may still be read in the user's own format.
 */
#include "platform/date_reader.h"

#include <cctype>

#include "platform/text_trim.h"

namespace vardex {
namespace {

// A value split into its parts before the order of day and month is known.
struct Parts {
  // With ymd set, a is the month and b the day; otherwise their roles stay open until Read
  // decides.
  bool ymd = false;  // the year first (ISO and its kin)
  char sep = 0;      // the date separator
  int a = 0, b = 0;  // the first two numbers (ymd: month, day)
  int year = 0;
  int hour = 0, minute = 0, second = 0, msec = 0;
};

// Reads a whole number of minLen to maxLen digits at i. A longer run of digits fails instead of
// being cut: "123" with maxLen 2 is refused. On failure i goes back to the start, so the caller
// can try something else; value may then hold a partial number.
bool Digits(std::string_view s, size_t& i, int minLen, int maxLen, int& value, int* len = nullptr) {
  const size_t start = i;
  value = 0;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])) && static_cast<int>(i - start) < maxLen)
    value = value * 10 + (s[i++] - '0');
  const int n = static_cast<int>(i - start);
  if (len) *len = n;
  if (n >= minLen && (i == s.size() || !std::isdigit(static_cast<unsigned char>(s[i])))) return true;
  i = start;
  return false;
}

void SkipBlanks(std::string_view s, size_t& i) {
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
}

bool IsLetterAt(std::string_view s, size_t i, char lower) {
  return i < s.size() && std::tolower(static_cast<unsigned char>(s[i])) == lower;
}

// "hh:mm[:ss[.fff]] [AM|PM] [Z|+hh[:mm]]" up to the end.
bool ReadTime(std::string_view s, size_t i, Parts& p) {
  int len = 0;
  if (!Digits(s, i, 1, 2, p.hour) || i >= s.size() || s[i] != ':') return false;
  ++i;
  if (!Digits(s, i, 2, 2, p.minute, &len)) return false;
  if (i < s.size() && s[i] == ':') {
    ++i;
    if (!Digits(s, i, 2, 2, p.second)) return false;
    if (i < s.size() && (s[i] == '.' || s[i] == ',')) {
      ++i;
      int frac = 0;
      const size_t f = i;
      while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
        // Digits after the third are passed over without rounding, so ".1239" gives 123 ms.
        if (i - f < 3) frac = frac * 10 + (s[i] - '0');
        ++i;
      }
      if (i == f) return false;
      // Fills short fractions up to milliseconds: ".5" becomes 5, then 50, then 500.
      for (size_t k = i - f; k < 3; ++k) frac *= 10;
      p.msec = frac;
    }
  }
  SkipBlanks(s, i);
  if ((IsLetterAt(s, i, 'a') || IsLetterAt(s, i, 'p')) && IsLetterAt(s, i + 1, 'm')) {
    if (p.hour < 1 || p.hour > 12) return false;
    const bool pm = IsLetterAt(s, i, 'p');
    // Twelve counts as zero before the half day is added: 12 AM gives 0, 12 PM gives 12 and 3 PM
    // gives 15.
    p.hour = p.hour % 12 + (pm ? 12 : 0);
    i += 2;
    SkipBlanks(s, i);
  }
  if (i < s.size() && (s[i] == 'Z' || s[i] == 'z')) {
    ++i;
  } else if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    ++i;
    // The offset is only read past; the time stays as written and is not shifted to another zone.
    int oh = 0, om = 0;
    if (!Digits(s, i, 2, 2, oh)) return false;
    if (i < s.size() && s[i] == ':') ++i;
    if (i < s.size()) Digits(s, i, 2, 2, om);
  }
  SkipBlanks(s, i);
  // Nothing may follow the time, which also catches a malformed offset such as "+03:5". Second 60
  // is accepted for leap seconds.
  return i == s.size() && p.hour < 24 && p.minute < 60 && p.second < 61;
}

// Fills p from three numbers with the same separator between them and an optional time. Ranges of
// day and month are not checked here; Read does that with ValidDate once their order is known.
bool Split(std::string_view value, Parts& p) {
  const std::string_view s = TrimBlanks(value);
  size_t i = 0;
  int n1 = 0, n2 = 0, n3 = 0, len1 = 0, len3 = 0;
  if (!Digits(s, i, 1, 4, n1, &len1) || i >= s.size()) return false;
  const char sep = s[i];
  if (sep != '.' && sep != '/' && sep != '-') return false;
  ++i;
  if (!Digits(s, i, 1, 2, n2) || i >= s.size() || s[i] != sep) return false;
  ++i;
  if (!Digits(s, i, 1, 4, n3, &len3)) return false;
  p.sep = sep;
  // Four digits in front can only be a year, which settles the order at once: "2024-03-05" is
  // month 3, day 5.
  if (len1 == 4) {
    if (len3 > 2) return false;
    p.ymd = true;
    p.year = n1;
    p.a = n2;
    p.b = n3;
  } else {
    if (len1 > 2 || (len3 != 2 && len3 != 4)) return false;
    p.a = n1;
    p.b = n2;
    // Two-digit years turn at 50: 49 becomes 2049 and 50 becomes 1950.
    p.year = len3 == 2 ? (n3 < 50 ? 2000 + n3 : 1900 + n3) : n3;
  }
  if (i == s.size()) return true;
  // A time after a blank, or after "T" in ISO form.
  if (s[i] == 'T' || s[i] == 't') {
    if (!p.ymd) return false;
    ++i;
  } else if (s[i] == ' ' || s[i] == '\t') {
    SkipBlanks(s, i);
  } else {
    return false;
  }
  return ReadTime(s, i, p);
}

bool ValidDate(int y, int m, int d) {
  if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1) return false;
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return d <= kDays[m - 1] + (m == 2 && leap ? 1 : 0);
}

// The day comes before the month in the user's short date format.
bool UserDayFirst(const FormatSettings& fs) {
  const std::string& f = fs.shortDateFormat;
  size_t d = std::string::npos, m = std::string::npos;
  for (size_t k = 0; k < f.size(); ++k) {
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(f[k])));
    if (c == 'D' && d == std::string::npos) d = k;
    if (c == 'M' && m == std::string::npos) m = k;
  }
  // False when the format lacks a day or a month, so month first is the fallback.
  return d != std::string::npos && m != std::string::npos && d < m;
}

}  // namespace

const TDateReader::Evidence& TDateReader::EvidenceOf(char separator) const {
  return separator == '-' ? m_dash : m_slash;
}

// Equal counts, including none at all, give Unknown, and Read then turns to the user's format.
TDateReader::Order TDateReader::Shown(char separator) const {
  const Evidence& e = EvidenceOf(separator);
  if (e.dayFirst > e.monthFirst) return Order::DayFirst;
  if (e.monthFirst > e.dayFirst) return Order::MonthFirst;
  return Order::Unknown;
}

void TDateReader::Observe(std::string_view value) {
  Parts p;
  // Dotted values and those with the year first give no evidence, as Read does not consult the
  // counts for them.
  if (!Split(value, p) || p.ymd || p.sep == '.') return;
  Evidence& e = p.sep == '-' ? m_dash : m_slash;
  // Only a number above 12 proves an order: 25/03 counts for day first, 03/25 for month first, and
  // 05/06 for neither.
  if (p.a > 12 && p.b <= 12) ++e.dayFirst;
  if (p.b > 12 && p.a <= 12) ++e.monthFirst;
}

bool TDateReader::Read(std::string_view value, DateTime& out) const {
  Parts p;
  if (!Split(value, p)) {
    // The user's own format, whatever it is; a time alone is no date.
    DateTime dt;
    const std::string_view t = TrimBlanks(value);
    // A colon before any date separator, or without one, marks a time: "10:30" is refused here,
    // before the user's format could accept it.
    if (t.empty() || t.find(':') < t.find_first_of("./-") || !TryParseDateTime(t, dt, m_fs)) return false;
    out = dt;
    return true;
  }
  int day = 0, month = 0;
  if (p.ymd) {
    month = p.a;
    day = p.b;
  } else {
    bool dayFirst;
    // The value's own proof comes before the evidence of other values: 03/25/2024 is month first
    // even in a column counted as day first. With both numbers above 12 the choice does not
    // matter, since ValidDate refuses the month.
    if (p.a > 12)
      dayFirst = true;
    else if (p.b > 12)
      dayFirst = false;
    else if (p.sep == '.')
      dayFirst = true;
    else if (const Order o = Shown(p.sep); o != Order::Unknown)
      dayFirst = o == Order::DayFirst;
    else
      dayFirst = UserDayFirst(m_fs);
    day = dayFirst ? p.a : p.b;
    month = dayFirst ? p.b : p.a;
  }
  if (!ValidDate(p.year, month, day)) return false;
  out = DateTime{p.year, month, day, p.hour, p.minute, p.second, p.msec};
  return true;
}

// A new reader has observed nothing, so an unclear value such as 05/06/2024 is decided by the
// user's short date format alone.
bool ReadDate(std::string_view value, DateTime& out, const FormatSettings& fs) {
  return TDateReader(fs).Read(value, out);
}

}  // namespace vardex
