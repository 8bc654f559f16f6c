/*
 * Splits a text into Russian and English stretches and later merges the two analysers' outputs
 * back in text order. RouteWords makes the pieces, RoutedInput strings those of one language
 * together with kRouteSeparator, and JoinRouted cuts each output at that byte and takes the parts
 * in turn as the route lists them. RunSecondLanguage does the English half for a run whose Russian
 * output is already in outst. The scheme rests on the count: a language's output must hold as many
 * pieces as its input did.
 */
#include "prep/language_route.h"

#include "platform/codepage.h"
#include "prep/lemmatize_batch.h"
#include "prep/lemmatizer.h"

namespace vardex {
namespace {

// One character of the text: its code point and length (an invalid UTF-8
// byte counts as one non-letter).
char32_t Next(std::string_view s, size_t i, bool utf8, size_t& len) {
  const auto c = static_cast<unsigned char>(s[i]);
  len = 1;
  if (!utf8) return Cp1251ToCodePoint(c);
  if (c < 0x80) return c;
  // A continuation byte (0x80 to 0xBF) cannot start a character and gives 0. len is still 1 at
  // each 0xFFFD return, so the scan resumes at the very next byte.
  const size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
  if (n == 0 || i + n > s.size()) return 0xFFFD;
  // The lead byte gives its low bits and each further byte six more: for D0 B0, 0x10 and then 0x10
  // << 6 | 0x30 = 0x430.
  char32_t cp = n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
  for (size_t k = 1; k < n; ++k) {
    const auto cc = static_cast<unsigned char>(s[i + k]);
    if ((cc & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (cc & 0x3F);
  }
  len = n;
  return cp;
}

// The pieces of one language, cut out of an output at the separators.
std::vector<std::string_view> Cut(std::string_view out) {
  std::vector<std::string_view> parts;
  size_t from = 0;
  for (;;) {
    const size_t at = out.find(kRouteSeparator, from);
    if (at == std::string_view::npos) {
      // An empty output still gives one empty piece, which JoinRouted allows for.
      parts.push_back(out.substr(from));
      return parts;
    }
    parts.push_back(out.substr(from, at - from));
    from = at + 1;
  }
}

}  // namespace

int TLanguageRoute::SoleStem() const { return russianWords == 0 && englishWords > 0 ? kStemEnglish : kStemRussian; }

TLanguageRoute RouteWords(std::string_view text, bool utf8) {
  TLanguageRoute r;
  int current = -1;  // language of the open piece (-1: none yet)
  size_t pieceStart = 0;
  size_t i = 0;
  while (i < text.size()) {
    size_t len = 0;
    char32_t cp = Next(text, i, utf8, len);
    if (!IsWordLetter(cp)) {
      i += len;
      continue;
    }
    // A word: its letters decide its language.
    const size_t wordStart = i;
    long long cyr = 0, lat = 0;
    while (i < text.size() && IsWordLetter(cp)) {
      ++(IsCyrillicLetter(cp) ? cyr : lat);
      i += len;
      if (i < text.size()) cp = Next(text, i, utf8, len);
    }
    // A tie goes to English: one Cyrillic and one Latin letter make an English word.
    const int lang = cyr > lat ? kStemRussian : kStemEnglish;
    ++(lang == kStemRussian ? r.russianWords : r.englishWords);
    if (current < 0) {
      current = lang;  // the first piece starts at the text's start
    } else if (lang != current) {
      // The old piece runs up to the new word and so takes the spaces and punctuation between:
      // "да, yes" in Windows-1251 gives Russian [0, 4) and English [4, 7).
      r.pieces.push_back(TLanguagePiece{pieceStart, wordStart, current});
      pieceStart = wordStart;
      current = lang;
    }
  }
  // Closes the last piece at the end of the text; a text without words, even an empty one, gives
  // one Russian piece.
  r.pieces.push_back(TLanguagePiece{pieceStart, text.size(), current < 0 ? kStemRussian : current});
  return r;
}

std::string RoutedInput(std::string_view text, const TLanguageRoute& route, int stemid) {
  std::string in;
  bool first = true;
  for (const TLanguagePiece& p : route.pieces) {
    if (p.stemid != stemid) continue;
    if (!first) in += kRouteSeparator;
    first = false;
    in.append(text.substr(p.begin, p.end - p.begin));
  }
  return in;
}

bool JoinRouted(const TLanguageRoute& route, std::string_view russianOut, std::string_view englishOut,
                std::string& joined) {
  const std::vector<std::string_view> ru = Cut(russianOut), en = Cut(englishOut);
  size_t nru = 0, nen = 0;
  for (const TLanguagePiece& p : route.pieces) ++(p.stemid == kStemRussian ? nru : nen);
  // A language without pieces may have an empty output, of which Cut makes one piece and not zero,
  // hence the second test.
  if (ru.size() != nru && !(nru == 0 && russianOut.empty())) return false;
  if (en.size() != nen && !(nen == 0 && englishOut.empty())) return false;
  std::string out;
  out.reserve(russianOut.size() + englishOut.size());
  size_t kru = 0, ken = 0;
  for (const TLanguagePiece& p : route.pieces) out.append(p.stemid == kStemRussian ? ru[kru++] : en[ken++]);
  joined = std::move(out);
  return true;
}

bool RunSecondLanguage(TAnalyserRun& run, const std::atomic<bool>* stop, std::string& why) {
  if (!run.route) return true;
  std::string english, error;
  if (!RunAnalyserOnce(kStemEnglish, run.routeParams, run.routeInput, english, &error, stop)) {
    why = "English words: " + error;
    return false;
  }
  run.routeInput.clear();
  run.routeInput.shrink_to_fit();
  std::string joined;
  if (!JoinRouted(*run.route, run.outst, english, joined)) {
    why = "the analysers' outputs do not fit the document's Russian and English pieces";
    return false;
  }
  run.outst = std::move(joined);
  return true;
}

}  // namespace vardex
