#include "prep/html_text.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/codepage.h"

namespace vardex {
namespace {

struct Entity {
  const char* name;
  char32_t first, second;
};

constexpr Entity kEntities[] = {
#include "html_entities.inc"
};

// Longest entity name of HTML5 ("&CounterClockwiseContourIntegral;").
constexpr size_t kMaxEntityName = 32;
// A tag whose name or unquoted part runs longer than this is no tag: its "<" is text.
constexpr size_t kMaxTagName = 64;
constexpr size_t kMaxTagBytes = 2048;
// Quoted attribute values may be long (inline pictures), but not without end.
constexpr size_t kMaxQuotedBytes = size_t{1} << 20;

bool IsAsciiLetter(unsigned char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }
// A byte of a word: an ASCII letter or digit, or any byte of a non-ASCII
// character (in UTF-8 and in 8-bit text alike, so that a space is never
// missing between two words; one too many beside a non-ASCII sign is harmless).
bool IsWordByte(unsigned char c) { return std::isalnum(c) || c >= 0x80; }
bool IsTagNameByte(unsigned char c) { return std::isalnum(c) || c == ':' || c == '-' || c == '_' || c == '.'; }

bool StartsWithIgnoringCase(std::string_view s, size_t at, std::string_view what) {
  if (s.size() - at < what.size()) return false;
  for (size_t k = 0; k < what.size(); ++k)
    if (std::tolower(static_cast<unsigned char>(s[at + k])) != what[k]) return false;
  return true;
}

// Tags that separate blocks of text: they (and their closing tags) always
// leave a space.
bool IsBlockTag(std::string_view name) {
  static const char* const kBlock[] = {
      "address",  "article",    "aside",  "blockquote", "br",    "caption", "dd",    "div",    "dl", "dt",
      "fieldset", "figcaption", "figure", "footer",     "form",  "h1",      "h2",    "h3",     "h4", "h5",
      "h6",       "header",     "hr",     "li",         "main",  "nav",     "ol",    "option", "p",  "pre",
      "section",  "table",      "tbody",  "td",         "tfoot", "th",      "thead", "title",  "tr", "ul"};
  std::string lower(name);
  for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return std::any_of(std::begin(kBlock), std::end(kBlock), [&](const char* t) { return lower == t; });
}

// The end (one past ">") of the tag whose name starts at `name` (after "<"
// or "</"), or npos when what follows is no tag.
size_t TagEnd(std::string_view s, size_t name, size_t& nameEnd) {
  nameEnd = name;
  while (nameEnd < s.size() && IsTagNameByte(static_cast<unsigned char>(s[nameEnd]))) ++nameEnd;
  if (nameEnd - name > kMaxTagName) return std::string_view::npos;
  if (nameEnd < s.size()) {
    const auto c = static_cast<unsigned char>(s[nameEnd]);
    if (c != '>' && c != '/' && !std::isspace(c)) return std::string_view::npos;  // "<a*b": no tag
  }
  size_t unquoted = 0;
  for (size_t i = nameEnd; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '>') return i + 1;
    if ((c == '"' || c == '\'') && i > nameEnd) {
      // A quoted value after "=" (blanks allowed between).
      size_t b = i;
      while (b > nameEnd && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
      if (s[b - 1] == '=') {
        const size_t close = s.find(c, i + 1);
        if (close == std::string_view::npos || close - i > kMaxQuotedBytes) return std::string_view::npos;
        i = close;
        continue;
      }
    }
    if (++unquoted > kMaxTagBytes) return std::string_view::npos;
  }
  return std::string_view::npos;
}

// Where the contents of a script or style element end: the start of its
// closing tag, or npos.
size_t RawTextEnd(std::string_view s, size_t from, std::string_view name) {
  for (size_t i = s.find("</", from); i != std::string_view::npos; i = s.find("</", i + 2)) {
    if (!StartsWithIgnoringCase(s, i + 2, name)) continue;
    const size_t after = i + 2 + name.size();
    if (after == s.size() || s[after] == '>' || s[after] == '/' || std::isspace(static_cast<unsigned char>(s[after])))
      return i;
  }
  return std::string_view::npos;
}

void AppendCodePoint(std::string& out, char32_t cp, bool utf) {
  if (cp == 0xA0) cp = ' ';  // no-break space: a space
  if (cp == 0xAD) return;    // soft hyphen: removed
  if (utf) {
    AppendUtf8(out, cp);
  } else {
    const unsigned char b = CodePointToCp1251(cp);
    out += b != 0 ? static_cast<char>(b) : '?';
  }
}

}  // namespace

bool LookUpEntity(std::string_view name, char32_t& first, char32_t& second) {
  const auto* end = std::end(kEntities);
  const auto* it = std::lower_bound(std::begin(kEntities), end, name,
                                    [](const Entity& e, std::string_view n) { return std::string_view(e.name) < n; });
  if (it == end || std::string_view(it->name) != name) return false;
  first = it->first;
  second = it->second;
  return true;
}

std::string StripMarkup(std::string_view doc, const std::atomic<bool>* stop) {
  constexpr size_t kStopCheckBytes = size_t{1} << 20;
  std::string s;
  s.reserve(doc.size());
  size_t nextCheck = kStopCheckBytes;
  // The markup from `from` to `to` goes; a space where it separated words or blocks.
  auto drop = [&](size_t to, bool block) {
    const bool before = !s.empty() && IsWordByte(static_cast<unsigned char>(s.back()));
    const bool after = to < doc.size() && IsWordByte(static_cast<unsigned char>(doc[to]));
    if (block || (before && after)) s += ' ';
  };
  for (size_t i = 0; i < doc.size();) {
    if (i >= nextCheck) {
      if (stop && stop->load(std::memory_order_relaxed)) return {};
      nextCheck = i + kStopCheckBytes;
    }
    const char c = doc[i];
    if (c == '<' && i + 1 < doc.size()) {
      const auto n = static_cast<unsigned char>(doc[i + 1]);
      if (doc.compare(i, 4, "<!--") == 0) {
        const size_t close = doc.find("-->", i + 4);
        if (close != std::string_view::npos) {
          drop(close + 3, false);
          i = close + 3;
          continue;
        }
      } else if (n == '!' || n == '?') {
        const size_t close = doc.find('>', i + 2);
        if (close != std::string_view::npos && close - i <= kMaxTagBytes) {
          drop(close + 1, true);
          i = close + 1;
          continue;
        }
      } else {
        const bool closing = n == '/';
        const size_t name = i + (closing ? 2 : 1);
        if (name < doc.size() && IsAsciiLetter(static_cast<unsigned char>(doc[name]))) {
          size_t nameEnd = name;
          const size_t end = TagEnd(doc, name, nameEnd);
          if (end != std::string_view::npos) {
            const std::string_view tag = doc.substr(name, nameEnd - name);
            size_t next = end;
            // The contents of script and style are code, not text.
            const bool script = tag.size() == 6 && StartsWithIgnoringCase(tag, 0, "script");
            const bool style = tag.size() == 5 && StartsWithIgnoringCase(tag, 0, "style");
            if (!closing && doc[end - 2] != '/' && (script || style)) {
              const size_t rawEnd = RawTextEnd(doc, end, script ? "script" : "style");
              if (rawEnd != std::string_view::npos) {
                size_t closeName = rawEnd + 2, closeNameEnd = closeName;
                const size_t closeEnd = TagEnd(doc, closeName, closeNameEnd);
                next = closeEnd != std::string_view::npos ? closeEnd : rawEnd + 2 + tag.size();
              }
            }
            drop(next, IsBlockTag(tag));
            i = next;
            continue;
          }
        }
      }
    }
    ++i;
    switch (c) {
      case '\r':
      case '\n':
      case '\0':
        s += ' ';
        break;
      case '\t':
        s += " \t";
        break;
      default:
        s += c;
    }
  }
  if (stop && stop->load(std::memory_order_relaxed)) return {};
  return s;
}

std::string DecodeEntities(std::string_view s, bool utf) {
  if (s.find('&') == std::string_view::npos) return std::string(s);
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    if (s[i] != '&') {
      out += s[i++];
      continue;
    }
    size_t run = i + 1;
    while (run < s.size() && run - i - 1 < kMaxEntityName && std::isalnum(static_cast<unsigned char>(s[run]))) ++run;
    const std::string_view name = s.substr(i + 1, run - i - 1);
    const bool semicolon = run < s.size() && s[run] == ';';
    char32_t a = 0, b = 0;
    // Named, as written (with its ";", or one of the legacy names without).
    if (!name.empty() && semicolon && LookUpEntity(std::string(name) + ";", a, b)) {
      AppendCodePoint(out, a, utf);
      if (b) AppendCodePoint(out, b, utf);
      i = run + 1;
      continue;
    }
    if (!name.empty() && semicolon) {
      // The old basic set in any letter case ("&SHY;", "&Nbsp;").
      std::string lower(name);
      for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      static const char* const kBasic[] = {"amp", "lt", "gt", "quot", "apos", "nbsp", "shy"};
      if (std::any_of(std::begin(kBasic), std::end(kBasic), [&](const char* n) { return lower == n; }) &&
          LookUpEntity(lower + ";", a, b)) {
        AppendCodePoint(out, a, utf);
        i = run + 1;
        continue;
      }
    }
    // A legacy name without ";" ("&copy 2024"), when nothing of a word follows it.
    if (!name.empty() && !semicolon && LookUpEntity(name, a, b)) {
      AppendCodePoint(out, a, utf);
      if (b) AppendCodePoint(out, b, utf);
      i = run;
      continue;
    }
    // Numeric.
    const size_t semi = s.find(';', i + 1);
    if (i + 2 < s.size() && s[i + 1] == '#' && semi != std::string_view::npos && semi - i <= 12) {
      const std::string_view num = s.substr(i + 2, semi - i - 2);
      const bool hex = !num.empty() && (num[0] == 'x' || num[0] == 'X');
      const std::string_view digits = num.substr(hex ? 1 : 0);
      char32_t cp = 0;
      bool ok = !digits.empty() && digits.size() <= 7;
      for (char c : digits) {
        const int v = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                      : hex && std::isxdigit(static_cast<unsigned char>(c))
                          ? std::tolower(static_cast<unsigned char>(c)) - 'a' + 10
                          : -1;
        if (v < 0)
          ok = false;
        else
          cp = cp * (hex ? 16 : 10) + static_cast<char32_t>(v);
      }
      if (ok && cp > 0 && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF)) {
        AppendCodePoint(out, cp, utf);
        i = semi + 1;
        continue;
      }
    }
    out += s[i++];
  }
  return out;
}

}  // namespace vardex
