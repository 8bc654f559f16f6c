/*
 * Converts characters between Windows-1251, Unicode and UTF-8, and builds the keys under which
 * words are looked up. The code-page conversions, UTF-8 encoding and the two letter tests are
 * passed on to the vardex namespace, while UTF-8 decoding, lower-casing and key building are done
 * here. DictionaryKey ties the helpers together, and no state is kept between calls.
 */
#include "analyser_text.h"

#include "platform/codepage.h"

namespace vardex::analyser {

// The code-page tables are the program's own (platform/codepage), so the
// analysers and the program agree on every byte.
char32_t Cp1251ToUnicode(unsigned char byte) { return vardex::Cp1251ToCodePoint(byte); }

unsigned char UnicodeToCp1251(char32_t cp) { return vardex::CodePointToCp1251(cp); }

// The vardex:: prefix matters: without it the name would find this function, which would call
// itself endlessly.
void AppendUtf8(std::string& out, char32_t cp) { vardex::AppendUtf8(out, cp); }

// Needs at least one byte, and sets cp only on success. For D0 B6 the lead byte gives 0x10, and
// 0x10 << 6 | 0x36 is U+0436.
int DecodeUtf8(const unsigned char* data, size_t size, char32_t& cp) {
  unsigned char c = data[0];
  if (c < 0x80) {
    cp = c;
    return 1;
  }
  int len;
  char32_t value;
  if (c >= 0xC2 && c <= 0xDF) {
    len = 2;
    value = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    len = 3;
    value = c & 0x0F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    len = 4;
    value = c & 0x07;
  } else {
    return 0;
  }
  for (int k = 1; k < len; ++k) {
    if (static_cast<size_t>(k) >= size) return -1;
    unsigned char cc = data[k];
    if ((cc & 0xC0) != 0x80) return 0;
    value = (value << 6) | (cc & 0x3F);
    // Reject overlong forms, surrogates and values above U+10FFFF as early as possible.
    if (k == 1) {
      // Checking at the second byte makes E0 80 invalid at once, while E2 82 returns -1 and waits
      // for its third byte.
      if (len == 3 && c == 0xE0 && cc < 0xA0) return 0;
      if (len == 3 && c == 0xED && cc >= 0xA0) return 0;
      if (len == 4 && c == 0xF0 && cc < 0x90) return 0;
      if (len == 4 && c == 0xF4 && cc >= 0x90) return 0;
    }
  }
  cp = value;
  return len;
}

// The program splits texts into words by the same letters (per-word language routing).
bool IsCyrillic(char32_t cp) { return vardex::IsCyrillicLetter(cp); }

bool IsWordLetter(char32_t cp) { return vardex::IsWordLetter(cp); }

bool IsCombiningMark(char32_t cp) { return cp >= 0x0300 && cp <= 0x036F; }

char32_t ToLower(char32_t cp) {
  if (cp < 0x80) return (cp >= 'A' && cp <= 'Z') ? cp + 32 : cp;
  if (cp >= 0x0410 && cp <= 0x042F) return cp + 32;
  if (cp >= 0x0400 && cp <= 0x040F) return cp + 80;
  // Capitals are even here and small letters follow them, so setting the low bit is enough: 0x0490
  // gives 0x0491, which stays as it is. Where capitals are odd, as from 0x04C1, 1 is added
  // instead.
  if ((cp >= 0x0460 && cp <= 0x0481) || (cp >= 0x048A && cp <= 0x04BF) || (cp >= 0x04D0 && cp <= 0x052F)) return cp | 1;
  if (cp >= 0x04C1 && cp <= 0x04CE) return (cp & 1) ? cp + 1 : cp;
  if (cp == 0x04C0) return 0x04CF;
  if (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7) return cp + 32;
  if (cp >= 0x100 && cp <= 0x137) return cp | 1;
  if (cp >= 0x139 && cp <= 0x148) return (cp & 1) ? cp + 1 : cp;
  if (cp >= 0x14A && cp <= 0x177) return cp | 1;
  if (cp == 0x178) return 0xFF;
  if (cp >= 0x179 && cp <= 0x17E) return (cp & 1) ? cp + 1 : cp;
  return cp;
}

bool DictionaryKey(std::u32string_view word, std::string& key) {
  key.clear();
  for (char32_t cp : word) {
    if (IsCombiningMark(cp)) continue;
    char32_t lower = ToLower(cp);
    if (lower == 0x0451) lower = 0x0435;  // yo -> ye
    unsigned char b = UnicodeToCp1251(lower);
    // On failure key holds only the letters before this one.
    if (b == 0) return false;
    key += static_cast<char>(b);
  }
  return true;
}

std::string Cp1251ToUtf8(std::string_view text) { return vardex::Cp1251ToUtf8(text); }

}  // namespace vardex::analyser
