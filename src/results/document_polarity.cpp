#include "results/document_polarity.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "corpus/word_id.h"
#include "platform/codepage.h"
#include "platform/text_trim.h"

namespace vardex {
namespace {

// One lemma of a lemmatized text ("word{lemma|other}"), with what stands
// between it and the lemma before it.
struct Token {
  std::string lemma;      // the first lemma, lower case
  std::string_view word;  // the word in the text, when the analyser copied it
  bool breakBefore = false;
  bool apostropheBefore = false;
  int32_t value = 0;  // its dictionary value
};

// Punctuation that ends a clause: a negation never reaches across it.
bool IsClauseMark(unsigned char c) {
  switch (c) {
    case '.':
    case ',':
    case ';':
    case ':':
    case '!':
    case '?':
    case '(':
    case ')':
    case '[':
    case ']':
    case '\r':
    case '\n':
    case 0x85:  // ellipsis
    case 0x96:  // en dash
    case 0x97:  // em dash
      return true;
    default:
      return false;
  }
}

bool IsWordByte(unsigned char c) { return IsCp1251Letter(c) || (c >= '0' && c <= '9') || c == '-'; }

std::vector<Token> Tokenize(std::string_view s) {
  std::vector<Token> tokens;
  size_t prevEnd = 0;
  size_t j = 0;
  while (j < s.size()) {
    const size_t open = s.find('{', j);
    if (open == std::string_view::npos) break;
    size_t i = open + 1;
    while (i < s.size() && s[i] != '.' && s[i] != '?' && s[i] != '|' && s[i] != '}') ++i;
    if (i >= s.size()) break;  // an unclosed group ends the text
    const size_t close = s.find('}', i);
    const size_t next = close == std::string_view::npos ? s.size() : close + 1;
    size_t wordStart = open;
    while (wordStart > prevEnd && IsWordByte(static_cast<unsigned char>(s[wordStart - 1]))) --wordStart;
    const std::string_view gap = s.substr(prevEnd, wordStart - prevEnd);
    const std::string_view lemma = TrimBlanks(s.substr(open + 1, i - open - 1));
    if (!lemma.empty() && lemma != "00000") {
      Token t;
      t.lemma = Cp1251Lower(lemma);
      t.word = s.substr(wordStart, open - wordStart);
      for (char c : gap) t.breakBefore = t.breakBefore || IsClauseMark(static_cast<unsigned char>(c));
      t.apostropheBefore = gap == "'" || gap == "\x92";
      tokens.push_back(std::move(t));
    }
    prevEnd = next;
    j = next;
  }
  return tokens;
}

}  // namespace

TDocPolarity ScoreDocumentPolarity(std::string_view lemText, const TSentimentDictionary& dict,
                                   const TSentimentModifiers& mods, const TPolarityRules& rules) {
  TDocPolarity r;
  std::vector<Token> tokens = Tokenize(lemText);
  r.tokens = static_cast<int>(tokens.size());
  const int window = std::max(0, mods.window);
  const bool negation = rules.negation && window > 0;
  const bool intensify = rules.intensifiers && window > 0;
  // What each token is: a negation, an apostrophe negation ("n't"), a boundary, an intensifier.
  std::vector<char> isNeg(tokens.size()), isBoundary(tokens.size());
  std::vector<double> factor(tokens.size(), 1.0);
  for (size_t k = 0; k < tokens.size(); ++k) {
    Token& t = tokens[k];
    if (negation) {
      std::string_view before;
      if (k > 0) before = tokens[k - 1].word.empty() ? std::string_view(tokens[k - 1].lemma) : tokens[k - 1].word;
      const std::string lowerBefore = Cp1251Lower(before);
      isNeg[k] = mods.IsNegation(t.lemma) || (t.apostropheBefore && mods.IsApostropheNegation(t.lemma, lowerBefore));
      isBoundary[k] = mods.IsBoundary(t.lemma);
    }
    if (intensify) factor[k] = mods.Factor(t.lemma);
    if (!isNeg[k]) t.value = dict.Value(WordId(t.lemma));
  }
  for (size_t k = 0; k < tokens.size(); ++k) {
    const Token& t = tokens[k];
    if (t.value == 0) continue;
    // An intensifier that is a dictionary word too ("ужасно") intensifies
    // the dictionary word right after it instead of counting itself.
    if (factor[k] != 1.0 && k + 1 < tokens.size() && tokens[k + 1].value != 0 && !tokens[k + 1].breakBefore) continue;
    int negations = 0;
    double nearFactor = 1, farFactor = 1;
    for (size_t back = 1; back <= static_cast<size_t>(window) && back <= k; ++back) {
      const size_t p = k - back;
      if (tokens[p + 1].breakBefore || isBoundary[p]) break;
      if (isNeg[p]) {
        ++negations;
      } else if (factor[p] != 1.0) {
        (negations == 0 ? nearFactor : farFactor) *= factor[p];
      }
    }
    const double weight = std::abs(static_cast<double>(t.value)) * (negations == 0 ? nearFactor : farFactor);
    bool positive = t.value > 0;
    if (negations % 2 == 1) {
      positive = !positive;
      ++r.negated;
    }
    if (positive) {
      ++r.positive;
      r.positiveWeight += weight;
    } else {
      ++r.negative;
      r.negativeWeight += weight;
    }
  }
  const double sum = r.positiveWeight + r.negativeWeight;
  if (sum > 0) r.polarity = (r.positiveWeight - r.negativeWeight) / sum;
  if (r.tokens > 0) r.coverage = static_cast<double>(r.positive + r.negative) / r.tokens;
  return r;
}

}  // namespace vardex
