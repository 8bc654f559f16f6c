// The encoding of a text file, decided per file from its bytes: a byte-order
// mark decides (UTF-8, UTF-16 little- or big-endian: what Windows Notepad
// writes); otherwise text that is well-formed UTF-8 is UTF-8; otherwise it
// is one of the two 8-bit Cyrillic code pages, and letter statistics decide
// which: read in the right one a Russian text has mostly small letters,
// capitals at the starts of words and letters as frequent as Russian has
// them, read in the wrong one it has not. Text of ASCII bytes only is the
// same in every one of them.
#pragma once
#include <string>
#include <string_view>

namespace vardex {

enum class TTextEncoding { Ascii, Utf8, Utf16LE, Utf16BE, Windows1251, Koi8R };

// "ASCII", "UTF-8", "UTF-16 LE", "UTF-16 BE", "Windows-1251", "KOI8-R".
const char* TextEncodingName(TTextEncoding e);

// The encoding of a whole file's bytes (a byte-order mark included).
TTextEncoding DetectTextEncoding(std::string_view bytes);

// Letter statistics of 8-bit text, fed in pieces (a large file need not be
// held whole): which of Windows-1251 and KOI8-R reads it as Russian.
class TCyrillicCodePageVote {
public:
  void Feed(std::string_view bytes);
  // Windows-1251 unless KOI8-R reads the text clearly better.
  TTextEncoding Decision() const;
  double Score(TTextEncoding e) const { return e == TTextEncoding::Koi8R ? m_score[1] : m_score[0]; }

private:
  double m_score[2] = {0, 0};  // Windows-1251, KOI8-R
  bool m_prevLower[2] = {false, false};
};

// The length of a byte-order mark at the start (UTF-8: 3, UTF-16: 2), or 0.
size_t ByteOrderMarkLength(std::string_view bytes, TTextEncoding e);

// The text as UTF-8 (a byte-order mark dropped; an unpaired UTF-16
// surrogate or a cut last unit becomes U+FFFD).
std::string TextToUtf8(std::string_view bytes, TTextEncoding e);

// UTF-16 code units (no byte-order mark) as UTF-8.
std::string Utf16ToUtf8(std::string_view units, bool littleEndian);

// KOI8-R <-> Unicode.
char32_t Koi8rToCodePoint(unsigned char c);
// KOI8-R text in Windows-1251 ('?' for a character the latter cannot hold).
std::string Koi8rToCp1251(std::string_view koi8);

}  // namespace vardex
