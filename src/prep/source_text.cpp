/*
 * Turns raw bytes of one source into the pair of texts the import needs, the stored original and
 * the text for the analyser. A folder file goes through encoding detection, the binary test,
 * cleaning in UTF-8 and then the split; a CSV field skips the first three, because its encoding is
 * already known. Both paths meet in Split, which has SplitForAnalysis build the two 8-bit texts,
 * blanks web addresses in the analysed one and only then recodes that one if asked. A stop flag
 * can end the folder path early, and the result is then incomplete.
 */
#include "prep/source_text.h"

#include <algorithm>
#include <functional>

#include "platform/codepage.h"
#include "platform/text_encoding.h"
#include "prep/import.h"
#include "prep/web_addresses.h"

namespace vardex {
namespace {

constexpr size_t kBinaryProbe = 65536;
// A full probe of 65536 bytes counts as binary from 3277 control bytes. A shorter file is measured
// against its own length, so 20 bytes with a single control byte already reach the limit.
constexpr size_t kBinaryControlPercent = 5;

// Base letters of U+00C0 .. U+017F (null: not a letter to fold).
const char* const kLatin1[64] = {"A", "A", "A", "A", "A", "A", "AE", "C",     "E", "E", "E", "E", "I", "I", "I",  "I",
                                 "D", "N", "O", "O", "O", "O", "O",  nullptr, "O", "U", "U", "U", "U", "Y", "TH", "ss",
                                 "a", "a", "a", "a", "a", "a", "ae", "c",     "e", "e", "e", "e", "i", "i", "i",  "i",
                                 "d", "n", "o", "o", "o", "o", "o",  nullptr, "o", "u", "u", "u", "u", "y", "th", "y"};
// Covers U+0100 .. U+017F by plain offset, with no null entry. Capital and small letters do not
// alternate throughout: U+0138, U+0149 and U+0178 stand alone and shift the pairs. U+0141 is
// offset 65, which gives "L".
const char* const kLatinExtA[128] = {
    "A", "a", "A", "a", "A", "a", "C",  "c",  "C", "c", "C", "c", "C", "c", "D", "d", "D",  "d",  "E", "e", "E", "e",
    "E", "e", "E", "e", "E", "e", "G",  "g",  "G", "g", "G", "g", "G", "g", "H", "h", "H",  "h",  "I", "i", "I", "i",
    "I", "i", "I", "i", "I", "i", "IJ", "ij", "J", "j", "K", "k", "k", "L", "l", "L", "l",  "L",  "l", "L", "l", "L",
    "l", "N", "n", "N", "n", "N", "n",  "n",  "N", "n", "O", "o", "O", "o", "O", "o", "OE", "oe", "R", "r", "R", "r",
    "R", "r", "S", "s", "S", "s", "S",  "s",  "S", "s", "T", "t", "T", "t", "T", "t", "U",  "u",  "U", "u", "U", "u",
    "U", "u", "U", "u", "U", "u", "W",  "w",  "Y", "y", "Y", "Z", "z", "Z", "z", "Z", "z",  "s"};

bool HasNonAscii(std::string_view s) {
  return std::any_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// Decodes one code point of valid UTF-8 at s[i] and advances i.
char32_t NextCodePoint(std::string_view s, size_t& i) {
  const auto c = static_cast<unsigned char>(s[i]);
  int len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
  // A sequence cut off by the end of the text is taken as a single byte, so the loop below never
  // reads past s and i still moves on.
  if (i + static_cast<size_t>(len) > s.size()) len = 1;
  // The lead byte gives its low bits, each further byte six more: D0 96 starts as 0x10, and (0x10
  // << 6) | 0x16 is U+0416.
  char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
  for (int k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + static_cast<size_t>(k)]) & 0x3F);
  i += static_cast<size_t>(len);
  return cp;
}

std::string ToUtf8(std::string_view bytes, bool utf8) { return utf8 ? std::string(bytes) : Cp1251ToUtf8(bytes); }

TSourceText Split(const std::string& utf8, bool analysedAsUtf8, const std::atomic<bool>* stop = nullptr) {
  TSourceText t;
  std::string analysed8;
  SplitForAnalysis(utf8, t.original, analysed8, t.folded, t.replaced, stop);
  // On a stop the address search and the recoding are skipped, so analysed stays empty.
  if (stop && stop->load()) return t;
  t.addresses = BlankWebAddresses(analysed8);
  // Even a UTF-8 step gets its text by way of Windows-1251, so both kinds of step analyse the same
  // characters.
  t.analysed = analysedAsUtf8 ? Cp1251ToUtf8(analysed8) : std::move(analysed8);
  return t;
}

}  // namespace

// An empty input is not binary; without the test for emptiness the comparison would be 0 >= 0 and
// hold.
bool LooksBinary(std::string_view bytes) {
  const std::string_view probe = bytes.substr(0, kBinaryProbe);
  size_t control = 0;
  for (unsigned char c : probe)
    if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != '\v' && c != 0x1B) || c == 0x7F)
      ++control;
  // Text holds next to none; binary data (programs, pictures, archives) one
  // byte in ten or more.
  return !probe.empty() && control * 100 >= probe.size() * kBinaryControlPercent;
}

const char* FoldedLatin(char32_t cp) {
  // The two nulls in this range are U+00D7 and U+00F7, the multiplication and division signs,
  // which the caller then treats as characters it cannot write.
  if (cp >= 0xC0 && cp <= 0xFF) return kLatin1[cp - 0xC0];
  if (cp >= 0x100 && cp <= 0x17F) return kLatinExtA[cp - 0x100];
  switch (cp) {
    case 0x218:
      return "S";  // S, T with comma below (Romanian)
    case 0x219:
      return "s";
    case 0x21A:
      return "T";
    case 0x21B:
      return "t";
    default:
      return nullptr;
  }
}

void SplitForAnalysis(std::string_view utf8, std::string& original8, std::string& analysed8, int& folded, int& replaced,
                      const std::atomic<bool>* stop) {
  constexpr size_t kStopCheckBytes = size_t{1} << 20;
  original8.clear();
  analysed8.clear();
  // The input length is enough for both: a code point that folds to two letters takes at least two
  // bytes in UTF-8. Every branch below appends the same number of bytes to both texts, so their
  // positions correspond.
  original8.reserve(utf8.size());
  analysed8.reserve(utf8.size());
  size_t nextCheck = kStopCheckBytes;
  for (size_t i = 0; i < utf8.size();) {
    // A character may step over the exact mark, hence >= and a next mark counted from i. A text of
    // up to one megabyte ends without looking at the flag.
    if (stop && i >= nextCheck) {
      if (stop->load(std::memory_order_relaxed)) return;
      nextCheck = i + kStopCheckBytes;
    }
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      ++i;
      // Braces are the analyser's markers, control characters (a stray NUL,
      // the separators of the analysers' input) no text: spaces.
      const bool control = c < 0x20 && c != '\t' && c != '\n' && c != '\r';
      original8 += c == 0 ? ' ' : static_cast<char>(c);
      analysed8 += c == '{' || c == '}' || control ? ' ' : static_cast<char>(c);
      continue;
    }
    const char32_t cp = NextCodePoint(utf8, i);
    if (cp >= 0x300 && cp <= 0x36F) {  // combining marks (accents, stress marks): part of the letter before
      ++folded;
      continue;
    }
    // The code page is asked before folding, so a letter it holds is kept as it is. Zero can mean
    // "not there" because NUL has been handled with the ASCII bytes.
    if (const unsigned char b = CodePointToCp1251(cp); b != 0) {
      original8 += static_cast<char>(b);
      analysed8 += static_cast<char>(b);
    } else if (const char* base = FoldedLatin(cp)) {
      original8 += base;
      analysed8 += base;
      ++folded;
    } else {
      original8 += '?';
      analysed8 += ' ';
      ++replaced;
    }
  }
}

namespace {

// Whether a file in encoding e is read in another encoding than the step's.
bool Recoded(TTextEncoding e, bool utfStep) {
  // Pure ASCII bytes read the same in UTF-8 and Windows-1251, so such a file never counts as
  // recoded.
  if (e == TTextEncoding::Ascii) return false;
  return utfStep ? e != TTextEncoding::Utf8 : e != TTextEncoding::Windows1251;
}

// release() is called once the bytes are no longer read.
TSourceText PrepareFolderTextFrom(std::string_view bytes, const std::vector<std::string>& trash, bool utfStep,
                                  const std::function<void()>& release, const std::atomic<bool>* stop) {
  TSourceText t;
  const TTextEncoding encoding = DetectTextEncoding(bytes);
  const bool utf16 = encoding == TTextEncoding::Utf16LE || encoding == TTextEncoding::Utf16BE;
  // UTF-16 must be excluded first: Latin text in it has a zero in every second byte, about 50 %
  // control bytes, and would pass for binary.
  if (!utf16 && LooksBinary(bytes)) {
    t.kind = TSourceKind::Binary;
    return t;
  }
  // Cleaning works on UTF-8, so the entries must be in it too. Each entry is judged by itself, and
  // a list may mix both encodings.
  std::vector<std::string> trashUtf8;
  trashUtf8.reserve(trash.size());
  for (const auto& e : trash) trashUtf8.push_back(ToUtf8(e, IsValidUtf8(e)));
  // UTF-8 bytes are cleaned as they are, without a copy first.
  std::string cleaned =
      encoding == TTextEncoding::Utf8 || encoding == TTextEncoding::Ascii
          ? CleanDocument(bytes.substr(ByteOrderMarkLength(bytes, TTextEncoding::Utf8)), trashUtf8, true, stop)
          : CleanDocument(TextToUtf8(bytes, encoding), trashUtf8, true, stop);
  // The cleaned text is a string of its own. After this call bytes may point to freed memory and
  // must not be touched.
  if (release) release();
  if (cleaned.empty()) {
    t.kind = TSourceKind::Empty;
    t.encoding = encoding;
    return t;
  }
  // This replaces the whole of t, so encoding and recoded have to be set after it.
  t = Split(cleaned, utfStep, stop);
  t.encoding = encoding;
  t.recoded = Recoded(encoding, utfStep);
  return t;
}

}  // namespace

TSourceText PrepareFolderText(std::string_view bytes, const std::vector<std::string>& trash, bool utfStep) {
  return PrepareFolderTextFrom(bytes, trash, utfStep, {}, nullptr);
}

TSourceText PrepareOwnedFolderText(std::string&& bytes, const std::vector<std::string>& trash, bool utfStep,
                                   const std::atomic<bool>* stop) {
  // The bytes move into a local string that the callback can empty. The view handed on points into
  // it, which is why the callback may run only after the last read.
  std::string owned = std::move(bytes);
  return PrepareFolderTextFrom(
      owned, trash, utfStep,
      [&owned] {
        owned.clear();
        owned.shrink_to_fit();
      },
      stop);
}

TSourceText PrepareCsvText(std::string_view field, TTextEncoding encoding) {
  // Decoding uses the encoding of the field, while the result reports that of the file: a UTF-16
  // file is decoded here as UTF-8 but recorded as UTF-16.
  TSourceText t = Split(TextToUtf8(field, CsvFieldEncoding(encoding)), false);
  t.encoding = encoding;
  if (t.original.empty()) t.kind = TSourceKind::Empty;
  return t;
}

std::string CsvFieldTo8Bit(std::string_view field, TTextEncoding encoding) {
  const TTextEncoding e = CsvFieldEncoding(encoding);
  if (e == TTextEncoding::Windows1251 || e == TTextEncoding::Ascii) return std::string(field);
  if (e == TTextEncoding::Koi8R) return Koi8rToCp1251(field);
  // What is left is UTF-8. The original is returned, not the analysed text, so braces in a
  // metadata field survive; the counts are dropped.
  std::string original8, analysed8;
  int folded = 0, replaced = 0;
  SplitForAnalysis(field, original8, analysed8, folded, replaced);
  return original8;
}

TTextEncoding CsvFieldEncoding(TTextEncoding fileEncoding) {
  // The CSV reader has turned a UTF-16 file into UTF-8.
  return fileEncoding == TTextEncoding::Utf16LE || fileEncoding == TTextEncoding::Utf16BE ? TTextEncoding::Utf8
                                                                                          : fileEncoding;
}

}  // namespace vardex
