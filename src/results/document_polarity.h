// The polarity of one lemmatized text, a measure beside the sentiment pass's
// cell scores: every lemma in the sentiment dictionary is a positive or a
// negative token, by the sign of its value, which a negation among the
// tokens before it flips; its weight is the value's size times the factors
// of the intensifiers before it.
//
//   polarity = (P - N) / (P + N), P and N the summed weights of the positive
//              and the negative tokens; 0 when there are none. With values
//              of size 1 and no intensifier this is (pos - neg) / (pos + neg)
//              of the token counts.
//   coverage = (pos + neg) / tokens, the share of the text's lemmas that are
//              dictionary tokens.
//
// The reach of a negation: the `window` lemmas before a dictionary word,
// counted back from it, up to a clause boundary (punctuation between two
// lemmas, or a boundary word such as "но", "but"). An odd number of
// negations in reach flips the sign ("не без удовольствия" stays positive).
// Intensifiers in reach multiply the weight, except those between the
// nearest negation and the word: "не очень хороший" is negative with the
// plain weight of "хороший", while "очень не нравится" is intensified.
#pragma once
#include <string_view>

#include "results/sentiment_modifiers.h"
#include "results/sentiment_views.h"

namespace vardex {

struct TDocPolarity {
  int positive = 0, negative = 0;  // dictionary tokens by their sign after negation
  int negated = 0;                 // dictionary tokens whose sign a negation flipped
  int tokens = 0;                  // lemmas of the text
  double positiveWeight = 0, negativeWeight = 0;
  double polarity = 0;
  double coverage = 0;
};

// What the measure takes into account.
struct TPolarityRules {
  bool negation = true;
  bool intensifiers = true;
};

// mods may be empty (no negation, no intensifier).
TDocPolarity ScoreDocumentPolarity(std::string_view lemText, const TSentimentDictionary& dict,
                                   const TSentimentModifiers& mods, const TPolarityRules& rules = {});

}  // namespace vardex
