// The system's 8-bit code page is always Windows-1251. Our own tables, no
// iconv and no locale: a character Windows-1251 cannot hold becomes '?'.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace vardex {

// UTF-8 -> Windows-1251. Invalid UTF-8 sequences and unmappable characters become '?'.
std::string Utf8ToCp1251(std::string_view utf8);
// The same conversion within the string itself (the 8-bit text is never
// longer than its UTF-8 form), for texts too large to hold twice.
void Utf8ToCp1251InPlace(std::string& text);
// Windows-1251 -> UTF-8 (the one undefined byte 0x98 maps to U+FFFD).
std::string Cp1251ToUtf8(std::string_view cp1251);
// Appends the UTF-8 bytes of a code point.
void AppendUtf8(std::string& out, char32_t cp);
// The Unicode code point of a Windows-1251 byte.
char32_t Cp1251ToCodePoint(unsigned char c);
// The Windows-1251 byte of a code point, or 0 when it has none.
unsigned char CodePointToCp1251(char32_t cp);

// Letter tests and case mapping on Windows-1251 bytes (Latin and Cyrillic).
bool IsCp1251Letter(unsigned char c);
unsigned char Cp1251ToLower(unsigned char c);
unsigned char Cp1251ToUpper(unsigned char c);
std::string Cp1251Lower(std::string_view s);
std::string Cp1251Upper(std::string_view s);

// A letter of a word as the analysers read words: Latin (ASCII, Latin-1 and
// Latin Extended-A/B) or Cyrillic. Every other character ends a word.
bool IsWordLetter(char32_t cp);
bool IsCyrillicLetter(char32_t cp);
// The same for a Windows-1251 byte.
bool IsCp1251WordLetter(unsigned char c);

// True when the bytes are well-formed UTF-8.
bool IsValidUtf8(std::string_view s);
// The 8-bit text of a user's text file (word lists): its encoding decided as
// platform/text_encoding.h does (a byte-order mark, UTF-8, UTF-16 with a
// byte-order mark, Windows-1251 or KOI8-R) and converted to Windows-1251.
std::string TextFileTo8Bit(std::string_view bytes);

// Lower-cases Latin and Cyrillic letters of UTF-8 text (other bytes unchanged).
std::string Utf8Lower(std::string_view s);

}  // namespace vardex
