// How one source text of the import reaches the analyser: its encoding is
// decided per file (whatever the step's code page says), its markup is
// cleaned (folder sources), and it becomes two texts: the original stored in
// the corpus (8-bit) and the text the analyser reads, in which the
// analyser's own markers (braces), characters Windows-1251 cannot hold,
// control characters and web and e-mail addresses are spaces, so that they
// never split or glue words or reach the topics.
#pragma once
#include <atomic>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text_encoding.h"

namespace vardex {

enum class TSourceKind { Text, Binary, Empty };

struct TSourceText {
  TSourceKind kind = TSourceKind::Text;
  std::string original;  // Windows-1251: what the corpus stores as the original text
  std::string analysed;  // the text for the analyser, in the step's code page (UTF-8 or Windows-1251)
  TTextEncoding encoding = TTextEncoding::Ascii;  // as platform/text_encoding.h decided it
  bool recoded = false;                           // read in another encoding than the step's code page
  int folded = 0;     // letters with diacritics written as their base letters (e -> e, ss for sharp s)
  int replaced = 0;   // characters Windows-1251 cannot hold ("?" stored, a space analysed)
  int addresses = 0;  // web and e-mail addresses left out of the analysed text (prep/web_addresses.h)
};

// A file is binary when at least 5 % of its first 64 KiB are control bytes
// (other than TAB, LF, CR, FF, VT and ESC): no text has that many, while
// programs, pictures and archives have about one in ten. A text with a
// stray NUL is text; the NUL becomes a space.
bool LooksBinary(std::string_view bytes);

// The base letter(s) of a Latin letter with diacritics that Windows-1251
// cannot hold ("e" for U+00E9, "ss" for U+00DF), or null.
const char* FoldedLatin(char32_t cp);

// Splits valid UTF-8 into the stored original (8-bit: diacritics folded, any
// other character Windows-1251 cannot hold as "?", NUL as a space) and the
// analysed text (8-bit: the same, but those characters, the braces "{" "}"
// and control characters other than TAB, LF and CR as spaces).
// A stop flag that turns true meanwhile ends the split early (checked every
// megabyte); the texts are incomplete then.
void SplitForAnalysis(std::string_view utf8, std::string& original8, std::string& analysed8, int& folded, int& replaced,
                      const std::atomic<bool>* stop = nullptr);

// A file of a folder source: its encoding decided (platform/text_encoding.h:
// UTF-8, UTF-16 with a byte-order mark, Windows-1251 or KOI8-R, whatever the
// step's code page says), binary and empty files recognised (nothing else
// is filled then); otherwise the bytes are decoded, cleaned with the trash
// list (entries in UTF-8 or Windows-1251) and split as above.
TSourceText PrepareFolderText(std::string_view bytes, const std::vector<std::string>& trash, bool utfStep);
// The same for bytes the caller gives up: they are freed as soon as the
// cleaned text exists, so a large file is not held in all its forms at once.
// A stop flag that turns true meanwhile ends the preparation early (the
// result is then of no use).
TSourceText PrepareOwnedFolderText(std::string&& bytes, const std::vector<std::string>& trash, bool utfStep,
                                   const std::atomic<bool>* stop = nullptr);

// The text field of a CSV record, in the file's encoding (as the CSV reader
// decided it for the whole file); not cleaned. The analysed text comes out
// in Windows-1251 (the CSV path runs the analyser on 8-bit text).
TSourceText PrepareCsvText(std::string_view field, TTextEncoding encoding);

// A metadata field of a CSV record in Windows-1251.
std::string CsvFieldTo8Bit(std::string_view field, TTextEncoding encoding);

// The encoding of the fields of a CSV file in this encoding (the reader
// gives a UTF-16 file's records in UTF-8).
TTextEncoding CsvFieldEncoding(TTextEncoding fileEncoding);

}  // namespace vardex
