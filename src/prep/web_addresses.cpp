#include "prep/web_addresses.h"

#include <cctype>
#include <cstring>
#include <string_view>

#include "platform/codepage.h"

namespace vardex {
namespace {

bool IsAlnum8(unsigned char c) { return std::isalnum(c) || IsCp1251WordLetter(c); }
bool IsHostByte(unsigned char c) { return std::isalnum(c) || c == '-' || (c >= 0xC0) || c == 0xA8 || c == 0xB8; }
bool IsMailNameByte(unsigned char c) {
  return std::isalnum(c) || c == '.' || c == '_' || c == '%' || c == '+' || c == '-';
}
// What ends an address: blanks, quotes, angle brackets and braces (also the
// typographic quotes of Windows-1251).
bool EndsAddress(unsigned char c) {
  return c <= ' ' || std::strchr("\"'<>{}|\\^`", c) != nullptr || c == 0xAB || c == 0xBB || c == 0x93 || c == 0x94 ||
         c == 0x84 || c == 0xA0;
}

bool StartsWithIgnoringCase(std::string_view s, size_t at, std::string_view what) {
  if (s.size() - at < what.size()) return false;
  for (size_t k = 0; k < what.size(); ++k)
    if (std::tolower(static_cast<unsigned char>(s[at + k])) != what[k]) return false;
  return true;
}

// The end of an address whose path starts at `from`: up to what ends it,
// without the punctuation that ends a sentence (and a ")" it did not open).
size_t PathEnd(std::string_view s, size_t from) {
  size_t e = from;
  while (e < s.size() && !EndsAddress(static_cast<unsigned char>(s[e]))) ++e;
  int open = 0;
  for (size_t k = from; k < e; ++k) open += s[k] == '(' ? 1 : s[k] == ')' ? -1 : 0;
  while (e > from) {
    const char c = s[e - 1];
    if (std::strchr(".,;:!?", c) || (c == ')' && open < 0)) {
      if (c == ')') ++open;
      --e;
    } else {
      break;
    }
  }
  return e;
}

// The end of a host name of at least two labels starting at `from` (npos
// when there is none); lastLabel receives its top-level label.
size_t HostEnd(std::string_view s, size_t from, std::string_view& lastLabel) {
  size_t i = from, labels = 0, labelStart = from;
  for (;;) {
    labelStart = i;
    while (i < s.size() && IsHostByte(static_cast<unsigned char>(s[i]))) ++i;
    if (i == labelStart) return std::string_view::npos;
    ++labels;
    if (i + 1 < s.size() && s[i] == '.' && IsHostByte(static_cast<unsigned char>(s[i + 1]))) {
      ++i;
      continue;
    }
    break;
  }
  if (labels < 2) return std::string_view::npos;
  lastLabel = s.substr(labelStart, i - labelStart);
  return i;
}

bool IsCommonWebDomain(std::string_view tld) {
  static const std::string kDomains[] = {"com", "net", "org", "info", "edu",
                                         "gov", "io",  "ru",  "su",   Utf8ToCp1251("рф")};
  const std::string lower = Cp1251Lower(tld);
  for (const auto& d : kDomains)
    if (lower == d) return true;
  return false;
}

void Blank(std::string& s, size_t from, size_t to) {
  for (size_t k = from; k < to; ++k) s[k] = ' ';
}

}  // namespace

int BlankWebAddresses(std::string& s) {
  int count = 0;
  const std::string_view v(s);
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    const bool boundary = i == 0 || !IsAlnum8(static_cast<unsigned char>(s[i - 1]));
    if (!boundary || !(std::isalnum(c) || c >= 0xC0)) {
      ++i;
      continue;
    }
    // A scheme: letters, then "://" (or "mailto:").
    size_t k = i;
    while (k < s.size() && k - i < 10 && (std::isalnum(static_cast<unsigned char>(s[k])) || s[k] == '+')) ++k;
    if (k > i && (v.compare(k, 3, "://") == 0 || (StartsWithIgnoringCase(v, i, "mailto:") && k - i == 6))) {
      const size_t end = PathEnd(v, k + (s[k + 1] == '/' ? 3 : 1));
      if (end > k + 3 || (k - i == 6 && end > k + 1)) {
        Blank(s, i, end);
        ++count;
        i = end;
        continue;
      }
    }
    std::string_view tld;
    if (StartsWithIgnoringCase(v, i, "www.")) {
      const size_t host = HostEnd(v, i, tld);
      if (host != std::string_view::npos) {
        const size_t end = PathEnd(v, host);
        Blank(s, i, end);
        ++count;
        i = end;
        continue;
      }
    }
    // An e-mail address: a name of mail bytes, "@", a host.
    size_t n = i;
    while (n < s.size() && IsMailNameByte(static_cast<unsigned char>(s[n]))) ++n;
    if (n > i && n < s.size() && s[n] == '@') {
      const size_t host = HostEnd(v, n + 1, tld);
      if (host != std::string_view::npos && tld.size() >= 2) {
        Blank(s, i, host);
        ++count;
        i = host;
        continue;
      }
    }
    // A bare host name under a common web domain, with its path.
    const size_t host = HostEnd(v, i, tld);
    if (host != std::string_view::npos && IsCommonWebDomain(tld) &&
        (host == s.size() || !IsAlnum8(static_cast<unsigned char>(s[host])))) {
      const size_t end = host < s.size() && s[host] == '/' ? PathEnd(v, host) : host;
      Blank(s, i, end);
      ++count;
      i = end;
      continue;
    }
    // Not an address: on to the next word.
    while (i < s.size() && IsAlnum8(static_cast<unsigned char>(s[i]))) ++i;
  }
  return count;
}

}  // namespace vardex
