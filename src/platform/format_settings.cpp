/*
 * Turns numbers, dates and times into text and back under a FormatSettings record, which is built
 * from a locale name and kept once per process behind a mutex. SystemFormatSettings loads that
 * record from the environment on first use, unless SetSystemFormatSettings has filled it before.
 * Short dates, long times and elapsed times each prepare a pattern and hand it to FormatDateTime.
 * The parsers trim blanks, must consume the whole field, and write their result to the out
 * parameter on success alone, so a caller's value survives a failed call.
 */
#include "platform/format_settings.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include <mutex>
#include <vector>

#include "platform/text_trim.h"

namespace vardex {
namespace {

// Guards g_loaded and g_settings. It is not recursive and is held while the environment is read,
// so nothing reached from SettingsFromEnvironment may call SystemFormatSettings, not even through
// a default argument, or the thread would wait for itself.
std::mutex g_mutex;
bool g_loaded = false;
FormatSettings g_settings;

// The order of the names is their priority. A variable that is set but empty counts as unset, and
// "C" selects the built-in defaults.
const char* FirstSet(std::initializer_list<const char*> names) {
  for (const char* name : names) {
    const char* v = std::getenv(name);
    if (v && *v) return v;
  }
  return "C";
}

// VARDEX_LOCALE fixes everything; otherwise numbers follow LC_NUMERIC and
// dates and times LC_TIME (LC_ALL above both, LANG below).
FormatSettings SettingsFromEnvironment() {
  const char* fixed = std::getenv("VARDEX_LOCALE");
  if (fixed && *fixed) return FormatSettingsForLocale(fixed);
  FormatSettings numeric = FormatSettingsForLocale(FirstSet({"LC_ALL", "LC_NUMERIC", "LANG"}));
  FormatSettings fs = FormatSettingsForLocale(FirstSet({"LC_ALL", "LC_TIME", "LANG"}));
  // Only the decimal separator comes from the numeric locale: LC_NUMERIC=de_DE with LC_TIME=en_GB,
  // and LC_ALL unset, gives "," for numbers and dd/MM/yyyy for dates.
  fs.decimalSeparator = numeric.decimalSeparator;
  return fs;
}

// Reads digits from s[i] on and leaves i at the first character not taken. No digit at all, or a
// tenth one, gives false; i may have moved by then, so a caller that wants to retry must keep its
// own start position.
bool ReadNumber(std::string_view s, size_t& i, int& value, int& digits) {
  value = 0;
  digits = 0;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
    if (digits >= 9) return false;  // keeps the value within int
    value = value * 10 + (s[i] - '0');
    ++i;
    ++digits;
  }
  return digits > 0;
}

// The month is checked before it indexes kDays. Century years are leap only when divisible by 400:
// 29 February passes in 2000 and fails in 1900.
bool ValidDate(int y, int m, int d) {
  if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1) return false;
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  int dim = kDays[m - 1] + (m == 2 && leap ? 1 : 0);
  return d <= dim;
}

// Order of the date parts from the pattern: 'D', 'M', 'Y' in the order they appear.
std::string DateOrder(std::string_view pattern) {
  std::string order;
  for (char c : pattern) {
    char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if ((u == 'D' || u == 'M' || u == 'Y') && order.find(u) == std::string::npos) order += u;
  }
  // Callers index three letters, so a pattern that lacks one falls back to "MDY". "dd.MM.yyyy"
  // gives "DMY".
  return order.size() == 3 ? order : "MDY";
}

}  // namespace

FormatSettings FormatSettingsForLocale(std::string_view name) {
  FormatSettings fs;  // en_US / C defaults
  // Encoding and modifier are cut off, so "ru_RU.UTF-8" is matched as "ru_RU". The tests below
  // compare prefixes and respect letter case; a name that matches none keeps the defaults.
  std::string lang(name.substr(0, name.find_first_of(".@")));
  auto starts = [&](std::string_view p) { return lang.rfind(p, 0) == 0; };
  if (starts("ru") || starts("uk") || starts("be") || starts("kk")) {
    fs.decimalSeparator = ',';
    fs.dateSeparator = '.';
    fs.shortDateFormat = "dd.MM.yyyy";
    fs.longTimeFormat = "HH:mm:ss";
  } else if (starts("de") || starts("pl") || starts("cs") || starts("fi") || starts("nb")) {
    fs.decimalSeparator = ',';
    fs.dateSeparator = '.';
    fs.shortDateFormat = "dd.MM.yyyy";
    fs.longTimeFormat = "HH:mm:ss";
  } else if (starts("fr") || starts("es") || starts("it") || starts("pt")) {
    fs.decimalSeparator = ',';
    fs.dateSeparator = '/';
    fs.shortDateFormat = "dd/MM/yyyy";
    fs.longTimeFormat = "HH:mm:ss";
  } else if (starts("en_GB")) {
    fs.dateSeparator = '/';
    fs.shortDateFormat = "dd/MM/yyyy";
    fs.longTimeFormat = "HH:mm:ss";
  }
  return fs;
}

// The reference is to the shared record itself, so a later SetSystemFormatSettings changes what
// earlier callers see through it.
const FormatSettings& SystemFormatSettings() {
  std::lock_guard lock(g_mutex);
  if (!g_loaded) {
    g_settings = SettingsFromEnvironment();
    g_loaded = true;
  }
  return g_settings;
}

void SetSystemFormatSettings(const FormatSettings& fs) {
  std::lock_guard lock(g_mutex);
  g_settings = fs;
  // Marking the record as loaded keeps a first SystemFormatSettings call from overwriting it with
  // the environment's settings.
  g_loaded = true;
}

std::string FormatFixed(double value, int decimals, const FormatSettings& fs) {
  // Room for the 309 integer digits of the largest double, a sign, the point and up to 200
  // decimals.
  char buf[512];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
  std::string s(buf);
  for (auto& c : s)
    if (c == '.') c = fs.decimalSeparator;
  return s;
}

// Rounds on a string of decimal digits, then lays the digits out by hand. With precision 15 and
// digits 2, 0.125 has mant "125000..." and exponent 0, so keep is 2; "12" is followed by a 5 and
// becomes "13", written as "0.13".
std::string FormatFloatFixed(double value, int precision, int digits, const FormatSettings& fs) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  precision = std::clamp(precision, 1, 18);
  digits = std::clamp(digits, 0, 18);
  bool negative = std::signbit(value);
  // 18 significant digits of the exact value: d.ddddddddddddddddde[+-]x.
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.17e", std::fabs(value));
  std::string mant;
  for (const char* p = buf; *p && *p != 'e'; ++p)
    if (*p != '.') mant += *p;
  int exponent = std::atoi(std::strchr(buf, 'e') + 1) + 1;  // value = 0.mant * 10^exponent
  // Keep at most `precision` significant digits and `digits` decimals,
  // rounding half away from zero on the decimal digits.
  int keep = std::min(precision, exponent + digits);
  std::string kept;
  // keep counts the digits that survive. At 0 the first digit can still round up into the last
  // decimal: 0.006 with two decimals has exponent -2, gains a leading 1 and becomes 0.01. Below 0
  // the value is under a tenth of the last decimal, so it is zero.
  if (value != 0 && keep >= 0) {
    kept = mant.substr(0, static_cast<size_t>(keep));
    bool up = static_cast<size_t>(keep) < mant.size() && mant[static_cast<size_t>(keep)] >= '5';
    if (up) {
      int k = static_cast<int>(kept.size()) - 1;
      while (k >= 0 && kept[static_cast<size_t>(k)] == '9') kept[static_cast<size_t>(k--)] = '0';
      if (k >= 0) {
        ++kept[static_cast<size_t>(k)];
      } else {
        // Every kept digit was a 9, so the carry needs a new leading digit: 999.5 with no decimals
        // goes from "999" to "1000", and exponent from 3 to 4.
        kept.insert(kept.begin(), '1');
        ++exponent;
      }
    }
  }
  while (!kept.empty() && kept.back() == '0') kept.pop_back();
  if (kept.empty()) {  // rounds to zero
    std::string zero = "0";
    if (digits > 0) zero += fs.decimalSeparator + std::string(static_cast<size_t>(digits), '0');
    return zero;
  }
  std::string out = negative ? "-" : "";
  // Tested after rounding, because a carry can add an integer digit: 99.5 with precision 2 and no
  // decimals becomes 100, exponent 3, and is written "1E2".
  if (exponent > precision) {
    // Too many integer digits: scientific form.
    out += kept[0];
    if (kept.size() > 1) {
      out += fs.decimalSeparator;
      out.append(kept, 1);
    }
    out += 'E';
    out += std::to_string(exponent - 1);
    return out;
  }
  // Positions outside the kept digits read as '0'. This restores the stripped trailing zeros and
  // supplies those between the separator and the first digit of a small value, where pos is
  // negative.
  auto digitAt = [&](int pos) {  // pos counted from the first significant digit
    return pos >= 0 && pos < static_cast<int>(kept.size()) ? kept[static_cast<size_t>(pos)] : '0';
  };
  if (exponent <= 0) out += '0';
  for (int k = 0; k < exponent; ++k) out += digitAt(k);
  if (digits > 0) {
    out += fs.decimalSeparator;
    for (int k = 0; k < digits; ++k) out += digitAt(exponent + k);
  }
  return out;
}

bool TryParseDouble(std::string_view text, double& out, const FormatSettings& fs) {
  std::string_view t = TrimBlanks(text);
  if (t.empty()) return false;
  std::string s(t);
  // The text is brought to the point form that from_chars expects. Under a comma locale a point is
  // refused, so "1.5" fails there.
  for (auto& c : s) {
    if (c == fs.decimalSeparator)
      c = '.';
    else if (c == '.' && fs.decimalSeparator != '.')
      return false;
  }
  // from_chars takes a leading '-' but no '+', so one '+' is skipped here; a second sign after it
  // is refused.
  size_t start = (s[0] == '+') ? 1 : 0;
  if (start < s.size() && (s[start] == '+' || s[start] == '-') && start == 1) return false;
  const char* b = s.data() + start;
  const char* e = s.data() + s.size();
  double v = 0;
  auto [p, ec] = std::from_chars(b, e, v);
  // from_chars also accepts "inf" and "nan", which the finite test turns away; p != e rejects
  // trailing characters.
  if (ec != std::errc() || p != e || !std::isfinite(v)) return false;
  out = v;
  return true;
}

// The two attempts cannot both succeed with different values: "1.5" passes only the first, "1,5"
// only the second, and "1,234.5" fails both.
bool ParseStoredNumber(std::string_view text, double& out) {
  FormatSettings point;
  point.decimalSeparator = '.';
  if (TryParseDouble(text, out, point)) return true;
  FormatSettings comma;
  comma.decimalSeparator = ',';
  return TryParseDouble(text, out, comma);
}

bool TryParseInt(std::string_view text, int& out) {
  std::string_view t = TrimBlanks(text);
  if (!t.empty() && t[0] == '+') {
    t.remove_prefix(1);
    if (!t.empty() && t[0] == '-') return false;
  }
  if (t.empty()) return false;
  int v = 0;
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (ec != std::errc() || p != t.data() + t.size()) return false;
  out = v;
  return true;
}

DateTime Now() {
  using namespace std::chrono;
  auto now = system_clock::now();
  std::time_t t = system_clock::to_time_t(now);
  std::tm tm{};
  localtime_r(&t, &tm);
  DateTime dt;
  dt.year = tm.tm_year + 1900;
  dt.month = tm.tm_mon + 1;
  dt.day = tm.tm_mday;
  dt.hour = tm.tm_hour;
  dt.minute = tm.tm_min;
  dt.second = tm.tm_sec;
  // Milliseconds come from the same clock reading as the calendar fields, so both describe one
  // instant.
  dt.msec = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
  return dt;
}

std::string FormatDateTime(const DateTime& dt, std::string_view pattern, const FormatSettings& fs) {
  std::string out;
  auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
  bool ampm = false;
  // Searched for ahead of the main loop because an hour usually stands before the marker that
  // makes it 12-hour.
  for (size_t k = 0; k + 1 < pattern.size(); ++k)
    if (lower(pattern[k]) == 'a' && lower(pattern[k + 1]) == 'p') ampm = true;
  // The width is a minimum: larger numbers are written in full, which FormatElapsed needs for
  // hours above 99.
  auto num = [&](int v, size_t width) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%0*d", static_cast<int>(width), v);
    out += buf;
  };
  // 'm' / 'M' is a minute right after an hour or right before seconds
  // (separators between them skipped), else a month.
  auto isMinute = [&](size_t start, size_t n) {
    // In "dd.MM.yyyy HH:mm" the first pair meets 'd' behind and 'y' ahead, so it is a month; the
    // last meets 'H' behind and is a minute.
    for (size_t k = start; k-- > 0;) {
      char c = lower(pattern[k]);
      if (c == 'h') return true;
      if (std::isalpha(static_cast<unsigned char>(c))) break;
    }
    for (size_t k = start + n; k < pattern.size(); ++k) {
      char c = lower(pattern[k]);
      if (c == 's') return true;
      if (std::isalpha(static_cast<unsigned char>(c))) break;
    }
    return false;
  };
  size_t i = 0;
  while (i < pattern.size()) {
    char c = pattern[i];
    size_t n = 1;
    while (i + n < pattern.size() && pattern[i + n] == c) ++n;
    char l = lower(c);
    if (l == 'd') {
      num(dt.day, n >= 2 ? 2 : 1);
    } else if (l == 'y') {
      if (n <= 2)
        num(dt.year % 100, 2);
      else
        num(dt.year, 4);
    } else if (l == 'm') {
      if (isMinute(i, n))
        num(dt.minute, n >= 2 ? 2 : 1);
      else
        num(dt.month, n >= 2 ? 2 : 1);
    } else if (c == 'h' || c == 'H') {
      int h = dt.hour;
      // Only a lower-case 'h' turns 12-hour, and only with a marker in the pattern: hours 0 and 12
      // both show 12, and 15 shows 3.
      if (c == 'h' && ampm) {
        h %= 12;
        if (h == 0) h = 12;
      }
      num(h, n >= 2 ? 2 : 1);
    } else if (l == 's') {
      num(dt.second, n >= 2 ? 2 : 1);
    } else if (l == 'z') {
      num(dt.msec, n >= 3 ? 3 : 1);
    } else if (l == 'a' && i + 1 < pattern.size() && lower(pattern[i + 1]) == 'p') {
      out += dt.hour < 12 ? "AM" : "PM";
      n = 2;
    } else if (c == '/') {
      out.append(n, fs.dateSeparator);
    } else {
      out.append(n, c);
    }
    i += n;
  }
  return out;
}

std::string FormatShortDate(const DateTime& dt, const FormatSettings& fs) {
  std::string pattern = fs.shortDateFormat;
  for (auto& c : pattern)
    if (c == '.' || c == '-' || c == '/') c = '/';
  return FormatDateTime(dt, pattern, fs);
}

std::string FormatLongTime(const DateTime& dt, const FormatSettings& fs) {
  return FormatDateTime(dt, fs.longTimeFormat, fs);
}

std::string DurationPattern(const FormatSettings& fs) {
  const std::string& in = fs.longTimeFormat;
  auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
  std::string out;
  for (size_t i = 0; i < in.size();) {
    const char c = in[i];
    if (lower(c) == 'a' && i + 1 < in.size() && lower(in[i + 1]) == 'p') {
      // The AM/PM marker goes, with the blanks that set it apart.
      i += 2;
      while (!out.empty() && out.back() == ' ') out.pop_back();
      while (i < in.size() && in[i] == ' ') ++i;
      continue;
    }
    if (c == 'h' || c == 'H') {
      while (i < in.size() && (in[i] == 'h' || in[i] == 'H')) ++i;
      out += "HH";
      continue;
    }
    out += c;
    ++i;
  }
  return out.empty() ? std::string("HH:mm:ss") : out;
}

std::string FormatElapsed(double seconds, const FormatSettings& fs) {
  // Written as a negated test so that NaN becomes zero along with negative values.
  if (!(seconds > 0)) seconds = 0;
  const long long total = static_cast<long long>(seconds);
  DateTime dt;
  // Hours are not wrapped at a day: a run of 30 hours shows 30.
  dt.hour = static_cast<int>(std::min<long long>(total / 3600, 999999));
  dt.minute = static_cast<int>((total / 60) % 60);
  dt.second = static_cast<int>(total % 60);
  return FormatDateTime(dt, DurationPattern(fs), fs);
}

bool TryParseDateTime(std::string_view text, DateTime& out, const FormatSettings& fs) {
  std::string_view s = TrimBlanks(text);
  if (s.empty()) return false;
  DateTime dt;
  size_t i = 0;
  bool haveDate = false;
  // Date part: numbers separated by the date separator, unless the text starts with a time.
  {
    std::vector<std::pair<int, int>> parts;  // value, digits
    size_t j = 0;
    // The date attempt advances j and leaves i at 0, so a text such as "12:30", whose first number
    // has no date separator after it, is read again as a time.
    int v = 0, d = 0;
    if (ReadNumber(s, j, v, d) && j < s.size() && s[j] == fs.dateSeparator) {
      parts.push_back({v, d});
      while (j < s.size() && s[j] == fs.dateSeparator && parts.size() < 3) {
        ++j;
        if (!ReadNumber(s, j, v, d)) return false;
        parts.push_back({v, d});
      }
      if (parts.size() < 2) return false;
      std::string order = DateOrder(fs.shortDateFormat);
      int y = 0, m = 0, dd = 0;
      bool hasYear = parts.size() == 3;
      if (!hasYear) {
        // Two parts: day and month in pattern order, current year.
        std::string dm;
        for (char c : order)
          if (c != 'Y') dm += c;
        m = dm[0] == 'M' ? parts[0].first : parts[1].first;
        dd = dm[0] == 'M' ? parts[1].first : parts[0].first;
        y = Now().year;
      } else {
        for (size_t k = 0; k < 3; ++k) {
          if (order[k] == 'Y') {
            y = parts[k].first;
            // Judged by the digits written, not by the value: "24" becomes 2024 and "75" becomes
            // 1975, while "0024" stays year 24.
            if (parts[k].second <= 2) y += (y < 50 ? 2000 : 1900);
          } else if (order[k] == 'M')
            m = parts[k].first;
          else
            dd = parts[k].first;
        }
      }
      if (!ValidDate(y, m, dd)) return false;
      dt.year = y;
      dt.month = m;
      dt.day = dd;
      haveDate = true;
      i = j;
      while (i < s.size() && s[i] == ' ') ++i;
      // Some sources put a 'T' between date and time.
      if (i < s.size() && (s[i] == 'T') && haveDate) ++i;
    }
  }
  // Whatever follows the date must be a complete time. A time alone leaves the date at DateTime's
  // default, 1899-12-30.
  if (i < s.size()) {
    int h = 0, mi = 0, sec = 0, ms = 0, d = 0;
    if (!ReadNumber(s, i, h, d) || i >= s.size() || s[i] != ':') return false;
    ++i;
    if (!ReadNumber(s, i, mi, d)) return false;
    if (i < s.size() && s[i] == ':') {
      ++i;
      if (!ReadNumber(s, i, sec, d)) return false;
      if (i < s.size() && (s[i] == '.' || s[i] == ',')) {
        ++i;
        if (!ReadNumber(s, i, ms, d)) return false;
      }
    }
    while (i < s.size() && s[i] == ' ') ++i;
    if (i < s.size()) {
      std::string rest(s.substr(i));
      for (auto& c : rest) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (rest == "AM" || rest == "PM") {
        // With a marker the hour must be 1 to 12: 12 AM becomes 0, 12 PM stays 12 and 7 PM becomes
        // 19.
        if (h < 1 || h > 12) return false;
        if (rest == "AM" && h == 12) h = 0;
        if (rest == "PM" && h != 12) h += 12;
      } else {
        return false;
      }
    }
    if (h > 23 || mi > 59 || sec > 59 || ms > 999) return false;
    dt.hour = h;
    dt.minute = mi;
    dt.second = sec;
    dt.msec = ms;
  } else if (!haveDate) {
    return false;
  }
  out = dt;
  return true;
}

}  // namespace vardex
