// Character helpers shared by the analyser programs and the dictionary builder:
// Windows-1251 <-> Unicode, UTF-8 coding, letter classes and lower-casing.
// Self-contained on purpose: the analysers are stand-alone programs.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vardex::analyser {

// Unicode code point of a Windows-1251 byte (0x98, unused in the code page, gives U+FFFD).
char32_t Cp1251ToUnicode(unsigned char byte);
// Windows-1251 byte of a code point, or 0 when the code page cannot hold it.
unsigned char UnicodeToCp1251(char32_t cp);

void AppendUtf8(std::string& out, char32_t cp);

// Decodes one UTF-8 sequence at data[0..size). Returns the number of bytes used
// (1..4) and stores the code point; returns 0 for an invalid sequence and -1
// when the bytes end inside a sequence that may still be valid (needs more input).
int DecodeUtf8(const unsigned char* data, size_t size, char32_t& cp);

// A letter of a word: Latin (ASCII, Latin-1 and Latin Extended-A/B) or Cyrillic.
bool IsWordLetter(char32_t cp);
// Combining marks (stress accents) that stay inside a word but are not part of its spelling.
bool IsCombiningMark(char32_t cp);
bool IsCyrillic(char32_t cp);
char32_t ToLower(char32_t cp);

// Lower-case Windows-1251 text of a word with "yo" written as "ye" (the dictionary key
// form). Returns false when a letter has no Windows-1251 byte.
bool DictionaryKey(std::u32string_view word, std::string& key);

// Windows-1251 bytes -> UTF-8.
std::string Cp1251ToUtf8(std::string_view text);

}  // namespace vardex::analyser
