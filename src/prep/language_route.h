// Language per word: in a document that mixes Russian and English (a Russian
// help page with English commands and quotes), the Cyrillic words go to the
// Russian analyser and the Latin words to the English one, and the two
// outputs are put back together in text order, so that the lemmatized text
// stays one "word{lemma}" stream.
//
// The text is cut into pieces, each a run of words of one language with the
// characters that follow them; a word is Cyrillic when it holds more
// Cyrillic than Latin letters (words are the letter runs the analysers read,
// platform/codepage.h). A text of one language is one piece and goes to its
// analyser as it is. Otherwise each analyser reads the pieces of its
// language joined by a separator byte that it copies unchanged and that ends
// any word, and the outputs are cut at the separators again: two analyser
// runs per document, never one per word. The analysers keep no state across
// a non-letter, so every piece comes out as it would alone.
#pragma once
#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vardex {

// Joins the pieces of one analyser's input (ASCII record separator).
inline constexpr char kRouteSeparator = '\x1E';

struct TLanguagePiece {
  size_t begin = 0, end = 0;  // byte range of the text
  int stemid = 0;             // kStemRussian or kStemEnglish
};

struct TLanguageRoute {
  std::vector<TLanguagePiece> pieces;  // in text order, covering the whole text
  long long russianWords = 0, englishWords = 0;
  // Both languages occur (two analysers run).
  bool Mixed() const { return russianWords > 0 && englishWords > 0; }
  // The one analyser of a text that is not mixed (Russian for a text
  // without words).
  int SoleStem() const;
};

// Routes the words of an analysed text (UTF-8 when utf8, else Windows-1251).
// The text must not hold kRouteSeparator (the import makes control
// characters spaces).
TLanguageRoute RouteWords(std::string_view text, bool utf8);

// The input of the analyser of stemid: its pieces, joined by kRouteSeparator.
std::string RoutedInput(std::string_view text, const TLanguageRoute& route, int stemid);

// The analysed text in text order from the outputs of the two analysers;
// false (joined untouched) when an output does not hold one piece per piece
// of its language.
bool JoinRouted(const TLanguageRoute& route, std::string_view russianOut, std::string_view englishOut,
                std::string& joined);

struct TAnalyserRun;

// The second analyser of a routed run (TAnalyserRun::route): runs the English
// analyser on the run's English pieces and replaces the run's output (the
// Russian analyser's) by the two joined. False, with the reason in why, when
// it cannot run, fails, is stopped or its output does not fit the pieces.
bool RunSecondLanguage(TAnalyserRun& run, const std::atomic<bool>* stop, std::string& why);

}  // namespace vardex
