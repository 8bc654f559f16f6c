/*
 * Converts between UTF-8 and Windows-1251 and classifies and changes the case of letters in both.
 * Conversions meet at the code point: DecodeUtf8 and AppendUtf8 handle the UTF-8 side,
 * Cp1251ToCodePoint and CodePointToCp1251 the 8-bit side. Bad input does not stop a conversion; it
 * becomes U+FFFD and from there '?' in 8-bit text. The only shared state is constant tables, two
 * of them built on first use.
 */
#include "platform/codepage.h"

#include "platform/text_encoding.h"

#include <array>

namespace vardex {
namespace {

// Code points of bytes 0x80..0xBF; 0xC0..0xFF are U+0410..U+044F.
constexpr char16_t kHigh[64] = {0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409,
                                0x2039, 0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                0x2013, 0x2014, 0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0,
                                0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB,
                                0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6,
                                0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457};

}  // namespace

// The size of the code point picks one to four bytes; the lead byte takes the top bits and each
// following byte six more. U+0416 gives 0xC0 | 0x10 = 0xD0 and 0x80 | 0x16 = 0x96. The value is
// not checked, so the caller must pass a valid code point.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

namespace {

// Decodes one UTF-8 sequence at s[i]; returns the code point and advances i.
// An invalid sequence yields U+FFFD and advances by one byte.
char32_t DecodeUtf8(std::string_view s, size_t& i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) {
    ++i;
    return c;
  }
  int len = 0;
  char32_t cp = 0;
  if ((c & 0xE0) == 0xC0) {
    len = 2;
    cp = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    len = 3;
    cp = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    len = 4;
    cp = c & 0x07;
  } else {
    ++i;
    return 0xFFFD;
  }
  // A sequence cut off by the end of the text is invalid; this test also keeps the loop below from
  // reading past the end.
  if (i + len > s.size()) {
    ++i;
    return 0xFFFD;
  }
  for (int k = 1; k < len; ++k) {
    unsigned char cc = static_cast<unsigned char>(s[i + k]);
    // Only the lead byte is skipped, so the byte that broke the sequence is read afresh: D0 41
    // gives U+FFFD and then 'A'.
    if ((cc & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (cc & 0x3F);
  }
  static constexpr char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
  // Refuses values written with more bytes than they need, surrogates and values above U+10FFFF.
  // C0 AF would decode to 0x2F, which is below the minimum 0x80 for two bytes.
  if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return 0xFFFD;
  }
  i += len;
  return cp;
}

}  // namespace

char32_t Cp1251ToCodePoint(unsigned char c) {
  if (c < 0x80) return c;
  // The last 64 bytes follow Unicode order, so an offset is enough: 0xC6 gives 0x0410 + 6 =
  // U+0416.
  if (c >= 0xC0) return 0x0410 + (c - 0xC0);
  return kHigh[c - 0x80];
}

unsigned char CodePointToCp1251(char32_t cp) {
  if (cp < 0x80) return static_cast<unsigned char>(cp);
  if (cp >= 0x0410 && cp <= 0x044F) return static_cast<unsigned char>(0xC0 + (cp - 0x0410));
  // One entry per code point below 0x10000, built once from kHigh on the first call that gets this
  // far. Entries left at 0 mean that no byte exists.
  static const std::array<char32_t, 0x10000> kReverse = [] {
    std::array<char32_t, 0x10000> r{};
    // The undefined byte is left out; otherwise U+FFFD, the mark of invalid input, would convert
    // to 0x98 and not to '?'.
    for (int b = 0x80; b < 0xC0; ++b)
      if (kHigh[b - 0x80] != 0xFFFD) r[kHigh[b - 0x80]] = static_cast<char32_t>(b);
    return r;
  }();
  if (cp < 0x10000) return static_cast<unsigned char>(kReverse[cp]);
  return 0;
}

std::string Utf8ToCp1251(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    char32_t cp = DecodeUtf8(utf8, i);
    unsigned char b = CodePointToCp1251(cp);
    // 0 can only mean "no such byte" here, since a real zero byte is ASCII and was copied above.
    out += b ? static_cast<char>(b) : '?';
  }
  return out;
}

void Utf8ToCp1251InPlace(std::string& text) {
  // Every code point takes at least one byte and gives exactly one, so the
  // write position never passes the read position.
  const std::string_view utf8(text);
  // i reads and j writes in the same buffer. DecodeUtf8 has moved i past the whole sequence before
  // text[j] is written, so no unread byte is overwritten. The resize waits until the end because
  // utf8 still views the full length.
  size_t i = 0, j = 0;
  while (i < utf8.size()) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      text[j++] = static_cast<char>(c);
      ++i;
      continue;
    }
    char32_t cp = DecodeUtf8(utf8, i);
    unsigned char b = CodePointToCp1251(cp);
    text[j++] = b ? static_cast<char>(b) : '?';
  }
  text.resize(j);
}

std::string Cp1251ToUtf8(std::string_view cp1251) {
  std::string out;
  // A first estimate, not a limit: some characters, such as U+2116, take three bytes and the
  // string then grows.
  out.reserve(cp1251.size() * 2);
  for (unsigned char c : cp1251) AppendUtf8(out, Cp1251ToCodePoint(c));
  return out;
}

bool IsValidUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      ++i;
      continue;
    }
    size_t start = i;
    // U+FFFD can also stand properly encoded in the text. That takes three bytes, while an invalid
    // sequence advances by one, so the length tells them apart.
    if (DecodeUtf8(s, i) == 0xFFFD && !(i - start == 3 && s.substr(start, 3) == "\xEF\xBF\xBD")) return false;
  }
  return true;
}

std::string TextFileTo8Bit(std::string_view bytes) {
  switch (const TTextEncoding e = DetectTextEncoding(bytes)) {
    case TTextEncoding::Ascii:
    case TTextEncoding::Windows1251:
      return std::string(bytes);
    case TTextEncoding::Koi8R:
      return Koi8rToCp1251(bytes);
    default:
      // The other encodings go through UTF-8, so characters without a Windows-1251 byte end as
      // '?'.
      return Utf8ToCp1251(TextToUtf8(bytes, e));
  }
}

// The gap from U+0482 to U+0489 holds a sign and combining marks, not letters.
bool IsCyrillicLetter(char32_t cp) { return (cp >= 0x0400 && cp <= 0x0481) || (cp >= 0x048A && cp <= 0x052F); }

bool IsWordLetter(char32_t cp) {
  if (cp < 0x80) return (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z');
  // U+00D7 and U+00F7 are the multiplication and division signs in the middle of the Latin-1
  // letters.
  if (cp >= 0xC0 && cp <= 0x24F) return cp != 0xD7 && cp != 0xF7;
  return IsCyrillicLetter(cp);
}

// Looks the byte up in a table made with IsWordLetter, so the two agree. It accepts more than
// IsCp1251Letter: 0xB3 (U+0456) is a letter here but not there.
bool IsCp1251WordLetter(unsigned char c) {
  static const std::array<bool, 256> kLetter = [] {
    std::array<bool, 256> t{};
    for (int b = 0; b < 256; ++b)
      t[static_cast<size_t>(b)] = IsWordLetter(Cp1251ToCodePoint(static_cast<unsigned char>(b)));
    return t;
  }();
  return kLetter[c];
}

bool IsCp1251Letter(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0xC0 || c == 0xA8 || c == 0xB8;
}

// Both alphabets keep their cases 32 apart, but 0xA8 and 0xB8 are only 16 apart and need their own
// line. Other bytes, among them letters such as 0xB2, come back unchanged.
unsigned char Cp1251ToLower(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  if (c >= 0xC0 && c <= 0xDF) return c + 32;
  if (c == 0xA8) return 0xB8;  // Ё
  return c;
}

unsigned char Cp1251ToUpper(unsigned char c) {
  if (c >= 'a' && c <= 'z') return c - 32;
  if (c >= 0xE0) return c - 32;
  if (c == 0xB8) return 0xA8;  // ё
  return c;
}

std::string Cp1251Lower(std::string_view s) {
  std::string out(s);
  for (auto& ch : out) ch = static_cast<char>(Cp1251ToLower(static_cast<unsigned char>(ch)));
  return out;
}

std::string Cp1251Upper(std::string_view s) {
  std::string out(s);
  for (auto& ch : out) ch = static_cast<char>(Cp1251ToUpper(static_cast<unsigned char>(ch)));
  return out;
}

std::string Utf8Lower(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      out += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
      ++i;
      continue;
    }
    size_t start = i;
    char32_t cp = DecodeUtf8(s, i);
    // An advance of one byte marks an invalid sequence; a properly encoded U+FFFD advances by
    // three and is written out again below.
    if (cp == 0xFFFD && i == start + 1) {
      out += static_cast<char>(c);
      continue;
    }  // keep invalid bytes
    // The two capital blocks lie at different distances from their small letters: U+0416 + 0x20 =
    // U+0436, but U+0401 + 0x50 = U+0451.
    if (cp >= 0x0410 && cp <= 0x042F)
      cp += 0x20;
    else if (cp >= 0x0400 && cp <= 0x040F)
      cp += 0x50;
    AppendUtf8(out, cp);
  }
  return out;
}

}  // namespace vardex
