/*
 * Splits sorted result cells into label and number text, reads those parts, and formats values as
 * the shortest text that reads back the same. The formatter takes the digits and exponent from
 * std::to_chars and places the separator itself, so the process locale plays no part.
 */
#include "results/sorted_cell.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace vardex {

SortedCell SplitSortedCell(std::string_view cell) {
  // Both parts are views into the caller's text, which must outlive them.
  SortedCell c;
  const size_t colon = cell.find(':');
  if (colon == std::string_view::npos) {
    c.label = cell;
    return c;
  }
  c.label = cell.substr(0, colon);
  c.prob = cell.substr(colon + 1);
  c.hasColon = true;
  return c;
}

double ParseProbabilityOrZero(std::string_view text, const FormatSettings& fs) {
  double v = 0;
  (void)fs;  // written by the program under any locale
  return ParseStoredNumber(text, v) ? v : 0.0;
}

bool ParseDocNumber(std::string_view label, int& d) { return TryParseInt(label, d); }

// Writes no terminating null; the returned length is the only end mark.
int FormatSortedValueTo(char* dst, double value, bool isFloat, char sep) {
  auto put = [&](const char* s) {
    const size_t n = std::strlen(s);
    std::memcpy(dst, s, n);
    return static_cast<int>(n);
  };
  if (std::isnan(value)) return put("NAN");
  if (std::isinf(value)) return put(value < 0 ? "-INF" : "INF");
  // Also catches negative zero, which would otherwise get a minus sign.
  if (value == 0) return put("0");
  // Shortest round-trip digits in scientific form: [-]d[.ddd]e[+-]x.
  char buf[48];
  // A single is narrowed back first: 0.1f held as a double would otherwise give the digits of
  // 0.10000000149011612.
  const std::to_chars_result r =
      isFloat ? std::to_chars(buf, buf + sizeof buf, static_cast<float>(value), std::chars_format::scientific)
              : std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  const char* p = buf;
  const char* end = r.ptr;
  char* o = dst;
  if (*p == '-') {
    *o++ = '-';
    ++p;
  }
  char digits[24];
  int nd = 0;
  while (p < end && *p != 'e') {
    if (*p != '.') digits[nd++] = *p;
    ++p;
  }
  int exp10 = 0;
  // std::from_chars accepts no plus sign, so it is stepped over.
  std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), end, exp10);  // value = d.ddd * 10^exp10
  if (exp10 < -8 || exp10 >= 15) {
    *o++ = digits[0];
    if (nd > 1) {
      *o++ = sep;
      std::memcpy(o, digits + 1, static_cast<size_t>(nd - 1));
      o += nd - 1;
    }
    *o++ = 'E';
    o = std::to_chars(o, o + 8, exp10).ptr;
    return static_cast<int>(o - dst);
  }
  const int intDigits = exp10 + 1;  // digits before the separator (<= 0: none)
  if (intDigits <= 0) {
    *o++ = '0';
    *o++ = sep;
    // 0.00125 has digits 125 and exponent -3, so intDigits is -2 and two zeros follow the
    // separator.
    for (int k = 0; k < -intDigits; ++k) *o++ = '0';
    std::memcpy(o, digits, static_cast<size_t>(nd));
    o += nd;
    return static_cast<int>(o - dst);
  }
  // Pads with zeros when the digits run out: 1500 has digits 15 and intDigits 4.
  for (int k = 0; k < intDigits; ++k) *o++ = k < nd ? digits[k] : '0';
  if (nd > intDigits) {
    *o++ = sep;
    std::memcpy(o, digits + intDigits, static_cast<size_t>(nd - intDigits));
    o += nd - intDigits;
  }
  return static_cast<int>(o - dst);
}

std::string FormatSortedValue(double value, bool isFloat, const FormatSettings& fs) {
  char buf[kSortedDoubleTextMax + 8];
  return std::string(buf, static_cast<size_t>(FormatSortedValueTo(buf, value, isFloat, fs.decimalSeparator)));
}

}  // namespace vardex
