// How well the polarity tells the feeling of texts whose feeling is known: a
// corpus whose metadata field holds "positive", "negative" or "neutral" per
// document (a labelled check set imported as a CSV source), scored under
// three rules: the dictionary alone, with intensifiers, and with negation
// and intensifiers. A document counts as right when the sign of its polarity
// is its label's (0 for neutral).
#pragma once
#include <array>
#include <string>
#include <vector>

#include "results/document_polarity.h"

namespace vardex {

enum class TFeeling { Negative = 0, Neutral = 1, Positive = 2 };
// "positive", "negative", "neutral" (any letter case, blanks around); false otherwise.
bool ParseFeeling(std::string_view text, TFeeling& f);
const char* FeelingName(TFeeling f);
TFeeling FeelingOfPolarity(double polarity);

struct SentimentCheckScore {
  std::string rules;  // "dictionary only", "with intensifiers", "with negation and intensifiers"
  int right = 0, total = 0;
  int polarRight = 0, polarTotal = 0;  // the positive and negative texts alone
  // confusion[label][predicted]
  std::array<std::array<int, 3>, 3> confusion{};
  double Accuracy() const { return total > 0 ? static_cast<double>(right) / total : 0; }
  double PolarAccuracy() const { return polarTotal > 0 ? static_cast<double>(polarRight) / polarTotal : 0; }
};

struct SentimentCheckResult {
  bool ok = false;
  std::string error;
  int documents = 0;                        // documents of the corpus
  int labelled = 0;                         // of them, with a label
  int unlabelled = 0;                       // with no or an unknown label (left out)
  std::array<int, 3> labels{};              // labelled documents per feeling
  double coverage = 0;                      // mean coverage of the labelled documents
  std::vector<SentimentCheckScore> scores;  // the three rules, in the order above
  // Documents that the full rules get wrong: number (1-based), label, polarity.
  struct Miss {
    int doc = 0;
    TFeeling label = TFeeling::Neutral;
    double polarity = 0;
  };
  std::vector<Miss> misses;
};

// labelField: the metadata field with the labels (0 author, 1..20).
SentimentCheckResult CheckSentiment(const std::string& corpusFile, int labelField, const TSentimentDictionary& dict,
                                    const TSentimentModifiers& mods);

}  // namespace vardex
