/*
 * Turns bytes of unknown encoding into UTF-8 in two steps: detection tries byte-order marks, then
 * plain ASCII, then UTF-8 validity, then the code page vote, and conversion follows the encoding
 * it is given. The vote decodes each byte both ways and adds to two running scores, so successive
 * pieces of a text count as one. UTF-16 units go through a helper that holds a high surrogate
 * until the next unit settles it.
 */
#include "platform/text_encoding.h"

#include <cmath>

#include "platform/codepage.h"

namespace vardex {
namespace {

constexpr char16_t kKoi8r[128] = {
#include "koi8r_table.inc"
};

// Frequencies of the Russian letters а..я (per mille of the letters of
// ordinary prose); ё is counted with е.
constexpr double kRussianLetterFrequency[32] = {80.1, 15.9, 45.4, 17.0,  29.8, 84.5, 9.4,  16.5, 73.5, 12.1, 34.9,
                                                44.0, 32.1, 67.0, 109.7, 28.1, 47.3, 54.7, 62.6, 26.2, 2.6,  9.7,
                                                4.8,  14.4, 7.3,  3.6,   0.4,  19.0, 17.4, 3.2,  6.4,  20.1};

// Log-frequency weights of the small letters а..я, and what a capital costs
// after a small letter (no Russian word does that; a wrong code page turns
// small letters into capitals).
struct Weights {
  double letter[32];
  Weights() {
    // Logarithms let the vote add where probabilities would multiply. All weights are negative:
    // 109.7 per mille gives about -2.2, 0.4 gives about -7.8, so rare letters pull a score down
    // more.
    for (int i = 0; i < 32; ++i) letter[i] = std::log(kRussianLetterFrequency[i] / 1000.0);
  }
};
const Weights& LetterWeights() {
  static const Weights w;
  return w;
}
constexpr double kCapitalAfterSmall = -12.0;
// KOI8-R must read a text this much better (per letter-sized margin) to be chosen.
constexpr double kKoi8Margin = 2.0;

// high is the surrogate still waiting for its partner, 0 when there is none, and must be kept
// between calls. D83D then DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
void AppendUnit(std::string& out, char32_t& high, char32_t unit) {
  if (unit >= 0xD800 && unit <= 0xDBFF) {
    if (high) AppendUtf8(out, 0xFFFD);
    high = unit;
    return;
  }
  if (unit >= 0xDC00 && unit <= 0xDFFF) {
    AppendUtf8(out, high ? 0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00) : 0xFFFD);
    high = 0;
    return;
  }
  if (high) AppendUtf8(out, 0xFFFD);
  high = 0;
  AppendUtf8(out, unit);
}

}  // namespace

const char* TextEncodingName(TTextEncoding e) {
  switch (e) {
    case TTextEncoding::Ascii:
      return "ASCII";
    case TTextEncoding::Utf8:
      return "UTF-8";
    case TTextEncoding::Utf16LE:
      return "UTF-16 LE";
    case TTextEncoding::Utf16BE:
      return "UTF-16 BE";
    case TTextEncoding::Windows1251:
      return "Windows-1251";
    case TTextEncoding::Koi8R:
      return "KOI8-R";
  }
  return "?";
}

char32_t Koi8rToCodePoint(unsigned char c) { return c < 0x80 ? c : kKoi8r[c - 0x80]; }

std::string Koi8rToCp1251(std::string_view koi8) {
  std::string out;
  out.reserve(koi8.size());
  for (unsigned char c : koi8) {
    const unsigned char b = CodePointToCp1251(Koi8rToCodePoint(c));
    // A result of 0 counts as no counterpart, except for the zero byte itself, which is kept.
    out += b != 0 || c == 0 ? static_cast<char>(b) : '?';
  }
  return out;
}

void TCyrillicCodePageVote::Feed(std::string_view bytes) {
  const Weights& w = LetterWeights();
  for (unsigned char c : bytes) {
    for (int k = 0; k < 2; ++k) {
      const char32_t cp = c < 0x80 ? c : k == 0 ? Cp1251ToCodePoint(c) : Koi8rToCodePoint(c);
      const bool lower = cp >= 0x0430 && cp <= 0x044F;
      const bool upper = cp >= 0x0410 && cp <= 0x042F;
      if (lower || cp == 0x0451) {
        // Index 5 is the letter е, whose weight ё shares because its code point lies outside the
        // а..я range.
        m_score[k] += w.letter[cp == 0x0451 ? 5 : cp - 0x0430];
      } else if (upper || cp == 0x0401) {
        m_score[k] += w.letter[cp == 0x0401 ? 5 : cp - 0x0410];
        if (m_prevLower[k]) m_score[k] += kCapitalAfterSmall;
      }
      // Kept between calls, so a word split over two pieces is still judged whole. Any byte that
      // is not a small letter clears it, which makes a capital after a blank free of the penalty.
      m_prevLower[k] = lower || cp == 0x0451;
    }
  }
}

TTextEncoding TCyrillicCodePageVote::Decision() const {
  // Ties and near ties stay with Windows-1251: scores of -101 for it and -100 for KOI8-R do not
  // pass, as -100 is not above -99.
  return m_score[1] > m_score[0] + kKoi8Margin ? TTextEncoding::Koi8R : TTextEncoding::Windows1251;
}

size_t ByteOrderMarkLength(std::string_view b, TTextEncoding e) {
  switch (e) {
    case TTextEncoding::Utf8:
      return b.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
    case TTextEncoding::Utf16LE:
      return b.substr(0, 2) == "\xFF\xFE" ? 2 : 0;
    case TTextEncoding::Utf16BE:
      return b.substr(0, 2) == "\xFE\xFF" ? 2 : 0;
    default:
      return 0;
  }
}

TTextEncoding DetectTextEncoding(std::string_view b) {
  // A mark followed by malformed UTF-8 does not decide; such bytes fall through to the vote.
  if (b.substr(0, 3) == "\xEF\xBB\xBF" && IsValidUtf8(b.substr(3))) return TTextEncoding::Utf8;
  if (b.substr(0, 2) == "\xFF\xFE") return TTextEncoding::Utf16LE;
  if (b.substr(0, 2) == "\xFE\xFF") return TTextEncoding::Utf16BE;
  bool nonAscii = false;
  for (unsigned char c : b)
    if (c >= 0x80) {
      nonAscii = true;
      break;
    }
  if (!nonAscii) return TTextEncoding::Ascii;
  if (IsValidUtf8(b)) return TTextEncoding::Utf8;
  TCyrillicCodePageVote vote;
  vote.Feed(b);
  return vote.Decision();
}

std::string TextToUtf8(std::string_view b, TTextEncoding e) {
  b.remove_prefix(ByteOrderMarkLength(b, e));
  switch (e) {
    case TTextEncoding::Ascii:
    case TTextEncoding::Utf8:
      return std::string(b);
    case TTextEncoding::Windows1251:
      return Cp1251ToUtf8(b);
    case TTextEncoding::Koi8R: {
      std::string out;
      out.reserve(b.size() * 2);
      for (unsigned char c : b) AppendUtf8(out, Koi8rToCodePoint(c));
      return out;
    }
    case TTextEncoding::Utf16LE:
    case TTextEncoding::Utf16BE:
      return Utf16ToUtf8(b, e == TTextEncoding::Utf16LE);
  }
  return std::string(b);
}

std::string Utf16ToUtf8(std::string_view b, bool le) {
  std::string out;
  // A two-byte unit becomes at most three bytes of UTF-8, and a surrogate pair four from four, so
  // whole units fit without growing.
  out.reserve(b.size() * 3 / 2);
  char32_t high = 0;
  size_t i = 0;
  for (; i + 1 < b.size(); i += 2) {
    const auto lo = static_cast<unsigned char>(b[i + (le ? 0 : 1)]);
    const auto hi = static_cast<unsigned char>(b[i + (le ? 1 : 0)]);
    AppendUnit(out, high, static_cast<char32_t>(hi << 8 | lo));
  }
  // A high surrogate at the very end has no later unit to flush it. The little-endian bytes 3D D8
  // 00 give two replacement characters, one here and one for the odd byte.
  if (high) AppendUtf8(out, 0xFFFD);
  if (i < b.size()) AppendUtf8(out, 0xFFFD);  // a cut last unit
  return out;
}

}  // namespace vardex
