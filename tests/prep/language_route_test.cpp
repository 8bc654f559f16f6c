// Language per word: how a text is cut into pieces of one language, what each
// analyser reads, and how the outputs go back together.
#include <gtest/gtest.h>

#include "platform/codepage.h"
#include "prep/language_route.h"
#include "prep/lemmatizer.h"

namespace vardex {
namespace {

// The pieces as "R:text" / "E:text".
std::vector<std::string> Pieces(const std::string& text, bool utf8) {
  const TLanguageRoute r = RouteWords(text, utf8);
  std::vector<std::string> out;
  for (const auto& p : r.pieces)
    out.push_back((p.stemid == kStemRussian ? "R:" : "E:") + text.substr(p.begin, p.end - p.begin));
  return out;
}

TEST(LanguageRoute, EveryWordGoesToTheAnalyserOfItsLetters) {
  using V = std::vector<std::string>;
  const struct {
    std::string text;
    V pieces;
  } cases[] = {
      {"Нажмите кнопку OK, затем Settings.", V{"R:Нажмите кнопку ", "E:OK, ", "R:затем ", "E:Settings."}},
      {"  -- Hello, world!", V{"E:  -- Hello, world!"}},  // what comes before the first word joins it
      {"Только русский текст 2024", V{"R:Только русский текст 2024"}},
      {"12 34 !", V{"R:12 34 !"}},  // no words: one piece for mystem
      {"", V{"R:"}},
      {"PDFом и cлово", V{"E:PDFом ", "R:и cлово"}},  // a word of mixed letters: the larger share decides
      {"e-mail письмо", V{"E:e-mail ", "R:письмо"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Pieces(c.text, true), c.pieces) << c.text;
    // The same cut in Windows-1251.
    V eight;
    for (const auto& p : c.pieces) eight.push_back(Utf8ToCp1251(p));
    EXPECT_EQ(Pieces(Utf8ToCp1251(c.text), false), eight) << c.text;
  }
  const TLanguageRoute r = RouteWords("Нажмите кнопку OK, затем Settings.", true);
  EXPECT_EQ(r.russianWords, 3);
  EXPECT_EQ(r.englishWords, 2);
  EXPECT_TRUE(r.Mixed());
  EXPECT_EQ(RouteWords("only English", true).SoleStem(), kStemEnglish);
  EXPECT_EQ(RouteWords("по-русски", true).SoleStem(), kStemRussian);
}

// What an analyser with -c does: the text copied, {tag} after every word.
std::string Analyse(const std::string& in, const std::string& tag) {
  std::string out;
  bool inWord = false;
  for (size_t i = 0; i <= in.size(); ++i) {
    const bool letter = i < in.size() && IsCp1251WordLetter(static_cast<unsigned char>(in[i]));
    if (inWord && !letter) out += "{" + tag + "}";
    inWord = letter;
    if (i < in.size()) out += in[i];
  }
  return out;
}

TEST(LanguageRoute, TheOutputsGoBackInTextOrder) {
  const std::string text = Utf8ToCp1251("Нажмите OK, затем Settings и Apply.");
  const TLanguageRoute r = RouteWords(text, false);
  const std::string ru = RoutedInput(text, r, kStemRussian), en = RoutedInput(text, r, kStemEnglish);
  EXPECT_EQ(ru, Utf8ToCp1251("Нажмите \x1E"
                             "затем \x1E"
                             "и "));
  EXPECT_EQ(en,
            "OK, \x1E"
            "Settings \x1E"
            "Apply.");
  std::string joined;
  ASSERT_TRUE(JoinRouted(r, Analyse(ru, "r"), Analyse(en, "e"), joined));
  EXPECT_EQ(joined, Utf8ToCp1251("Нажмите{r} OK{e}, затем{r} Settings{e} и{r} Apply{e}."));
  // An analyser that swallowed a separator: the outputs do not fit, nothing is joined.
  std::string untouched = "x";
  EXPECT_FALSE(JoinRouted(r, Analyse(ru, "r"), "OK{e}, Settings{e} Apply{e}.", untouched));
  EXPECT_EQ(untouched, "x");
  // A text of one language joins from its one output.
  const TLanguageRoute one = RouteWords("only English", false);
  ASSERT_TRUE(JoinRouted(one, "", "only{onli} English{english}", joined));
  EXPECT_EQ(joined, "only{onli} English{english}");
}

}  // namespace
}  // namespace vardex
