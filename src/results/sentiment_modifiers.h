// The words that change the dictionary words after them: negations ("не",
// "not"), which flip the sign of a dictionary word that follows within a few
// tokens, and intensifiers ("очень", "very"), which multiply its strength by
// a factor (below 1 for words that soften, such as "slightly").
//
// Both lists hold words in the form the lemmatized texts carry them: the
// first lemma of the analyser (mystem's dictionary form, porterstem's stem:
// "veri" for "very"), lower case, 8-bit text. The files are UTF-8 or 8-bit
// text; "#" starts a comment; blank lines are skipped; "ё" counts as "е", as
// the analyser writes it.
//
//   negation list     one word per line, optionally followed by ";" and its
//                     kind: "negation" (the default) or "boundary", a word
//                     that ends the reach of a negation before it ("но",
//                     "but": "not cheap but good"); further fields (the words
//                     an entry stands for) are ignored. An entry with an
//                     apostrophe, such as "n't", is the lemma after it ("t")
//                     directly behind an apostrophe that follows a word ending
//                     in the part before it ("n"): "don't" is "don{don}'t{t}".
//   intensifier list  lemma;factor[;words], the factor with a decimal point,
//                     above 0; a first line "lemma;factor;..." is a header.
#pragma once
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace vardex {

inline constexpr int kDefaultNegationWindow = 3;
inline constexpr int kMaxNegationWindow = 20;

// The negation window the program's windows use (the user's setting, kept
// in the settings file); kDefaultNegationWindow until set. Clamped to
// 0..kMaxNegationWindow.
int NegationWindowSetting();
void SetNegationWindowSetting(int window);

class TSentimentModifiers {
public:
  // The bundled lists (data/sentiment/negations.txt, intensifiers.csv).
  // False, with a message, when they are not found or do not read.
  bool LoadDefault(std::string& error);
  // Lists from files; an empty name leaves that list empty. False, with a
  // message naming the file and line, when a file cannot be read or a line
  // is malformed.
  bool Load(const std::string& negationFile, const std::string& intensifierFile, std::string& error);
  // The same where an empty name stands for the bundled list.
  bool LoadOrDefault(const std::string& negationFile, const std::string& intensifierFile, std::string& error);
  // The same from texts (listName names them in messages).
  bool ParseNegations(std::string_view text, const std::string& listName, std::string& error);
  bool ParseIntensifiers(std::string_view text, const std::string& listName, std::string& error);

  // lemma: lower-case 8-bit text.
  bool IsNegation(std::string_view lemma) const { return m_negations.count(std::string(lemma)) != 0; }
  bool IsBoundary(std::string_view lemma) const { return m_boundaries.count(std::string(lemma)) != 0; }
  // A negation written with an apostrophe ("n't"): the lemma after the
  // apostrophe and the end of the word before it.
  bool IsApostropheNegation(std::string_view lemma, std::string_view wordBefore) const;
  // 1 for a word that is no intensifier.
  double Factor(std::string_view lemma) const;
  bool IsIntensifier(std::string_view lemma) const { return m_factors.count(std::string(lemma)) != 0; }

  int negations() const { return static_cast<int>(m_negations.size() + m_apostrophe.size()); }
  int boundaries() const { return static_cast<int>(m_boundaries.size()); }
  int intensifiers() const { return static_cast<int>(m_factors.size()); }

  // Tokens before a dictionary word in which a negation or intensifier
  // counts (0 turns negation and intensifiers off).
  int window = kDefaultNegationWindow;

  static std::string DefaultNegationFile();
  static std::string DefaultIntensifierFile();

private:
  struct ApostropheEntry {
    std::string before, after;
  };
  std::unordered_set<std::string> m_negations, m_boundaries;
  std::vector<ApostropheEntry> m_apostrophe;
  std::unordered_map<std::string, double> m_factors;
};

}  // namespace vardex
