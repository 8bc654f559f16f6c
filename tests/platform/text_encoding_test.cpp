// The encoding of a text file decided from its bytes, and the conversions.
#include <gtest/gtest.h>

#include <string>

#include "platform/codepage.h"
#include "platform/text_encoding.h"

namespace vardex {
namespace {

// The UTF-8 text in KOI8-R (python3's koi8_r codec wrote the table).
std::string ToKoi8r(const std::string& utf8) {
  // Goes through Windows-1251, so samples must use characters that both code pages hold.
  std::string cp = Utf8ToCp1251(utf8), out;
  for (unsigned char c : cp) {
    if (c < 0x80) {
      out += static_cast<char>(c);
      continue;
    }
    // Inverts the decoding table by search: the upper-half KOI8-R byte with the same code point is
    // taken. A character without one is silently left out.
    for (int b = 0x80; b < 0x100; ++b)
      if (Koi8rToCodePoint(static_cast<unsigned char>(b)) == Cp1251ToCodePoint(c)) {
        out += static_cast<char>(b);
        break;
      }
  }
  return out;
}

std::string ToUtf16(const std::string& utf8, bool le) {
  // The byte-order mark comes first, so the detector sees which byte order follows.
  std::string out = le ? "\xFF\xFE" : "\xFE\xFF";
  for (unsigned char c : Utf8ToCp1251(utf8)) {
    const char32_t cp = Cp1251ToCodePoint(c);
    // Windows-1251 characters all lie below U+10000, so one unit each is enough. П, U+041F,
    // becomes 1F 04 in little-endian order and 04 1F in big-endian.
    const char hi = static_cast<char>(cp >> 8), lo = static_cast<char>(cp & 0xFF);
    out += le ? std::string{lo, hi} : std::string{hi, lo};
  }
  return out;
}

TEST(TextEncoding, EachFileByItsBytes) {
  const std::string prose = "Съешь же ещё этих мягких французских булок, да выпей чаю.";
  const std::string caps = "ОБЪЯВЛЕНИЕ: СОБРАНИЕ ЖИЛЬЦОВ ДОМА СОСТОИТСЯ В ЧЕТВЕРГ";
  const std::string shortWord = "Привет";
  // The same texts appear in both Cyrillic code pages because bytes C0 to DF are capitals in
  // Windows-1251 but small letters in KOI8-R, and E0 to FF the reverse. Text in capitals and
  // single short words therefore give the least evidence to decide on.
  const struct {
    std::string bytes;
    TTextEncoding want;
  } cases[] = {
      {"plain ASCII text", TTextEncoding::Ascii},
      {prose, TTextEncoding::Utf8},
      {"\xEF\xBB\xBF" + prose, TTextEncoding::Utf8},
      {ToUtf16(prose, true), TTextEncoding::Utf16LE},
      {ToUtf16(prose, false), TTextEncoding::Utf16BE},
      {Utf8ToCp1251(prose), TTextEncoding::Windows1251},
      {ToKoi8r(prose), TTextEncoding::Koi8R},
      {Utf8ToCp1251(caps), TTextEncoding::Windows1251},
      {ToKoi8r(caps), TTextEncoding::Koi8R},
      {Utf8ToCp1251(shortWord), TTextEncoding::Windows1251},
      {ToKoi8r(shortWord), TTextEncoding::Koi8R},
      {ToKoi8r("мама мыла раму"), TTextEncoding::Koi8R},
      {Utf8ToCp1251("мама мыла раму"), TTextEncoding::Windows1251},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TextEncodingName(DetectTextEncoding(c.bytes)), std::string(TextEncodingName(c.want))) << c.bytes;
}

TEST(TextEncoding, ConvertedToUtf8) {
  // Starts with Ё, which lies outside the main letter block in both code pages and is easily lost
  // by a range-based conversion.
  const std::string prose = "Ёжик в тумане";
  EXPECT_EQ(TextToUtf8(ToKoi8r(prose), TTextEncoding::Koi8R), prose);
  EXPECT_EQ(TextToUtf8(ToUtf16(prose, true), TTextEncoding::Utf16LE), prose);
  EXPECT_EQ(TextToUtf8(ToUtf16(prose, false), TTextEncoding::Utf16BE), prose);
  EXPECT_EQ(TextToUtf8(Utf8ToCp1251(prose), TTextEncoding::Windows1251), prose);
  EXPECT_EQ(TextToUtf8("\xEF\xBB\xBFx", TTextEncoding::Utf8), "x");
  // A surrogate pair, an unpaired surrogate and a cut last unit.
  EXPECT_EQ(Utf16ToUtf8(std::string("\x3D\xD8\x00\xDE", 4), true), "\xF0\x9F\x98\x80");
  // A lone low surrogate and a single leftover byte each become U+FFFD. The literal is split
  // because the letter a would otherwise be read as part of the hex escape.
  EXPECT_EQ(Utf16ToUtf8(std::string("\x00\xDC"
                                    "a",
                                    3),
                        true),
            "\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_EQ(Koi8rToCp1251(ToKoi8r(prose)), Utf8ToCp1251(prose));
}

TEST(TextEncoding, WordListsInEveryEncodingReadAsWindows1251) {
  const std::string cp = Utf8ToCp1251("это\r\nэтот");
  // No encoding is passed: the function works it out from the bytes, and the CR LF survives as it
  // was.
  EXPECT_EQ(TextFileTo8Bit(ToUtf16("это\r\nэтот", true)), cp);
  EXPECT_EQ(TextFileTo8Bit(ToKoi8r("это\r\nэтот")), cp);
  EXPECT_EQ(TextFileTo8Bit(cp), cp);
}

}  // namespace
}  // namespace vardex
