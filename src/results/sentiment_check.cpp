/*
 * Measures how well polarity scores agree with known labels. CheckSentiment reads the label of
 * each indexed document from one metadata field, scores the lemmatized text under three rule sets,
 * and lets FeelingOfPolarity turn each score into a predicted feeling to compare with the label.
 * One pass over the corpus fills the counts of the three rule sets, so they are measured on the
 * same documents.
 */
#include "results/sentiment_check.h"

#include <memory>

#include "corpus/binary_doc.h"
#include "corpus/meta_block.h"
#include "platform/codepage.h"
#include "platform/text_trim.h"

namespace vardex {

// On false, f keeps its old value.
bool ParseFeeling(std::string_view text, TFeeling& f) {
  const std::string t = Cp1251Lower(TrimBlanks(text));
  if (t == "positive")
    f = TFeeling::Positive;
  else if (t == "negative")
    f = TFeeling::Negative;
  else if (t == "neutral")
    f = TFeeling::Neutral;
  else
    return false;
  return true;
}

const char* FeelingName(TFeeling f) {
  switch (f) {
    case TFeeling::Negative:
      return "negative";
    case TFeeling::Neutral:
      return "neutral";
    case TFeeling::Positive:
      return "positive";
  }
  return "neutral";
}

// There is no tolerance around 0: a polarity of 0.01 is already positive.
TFeeling FeelingOfPolarity(double polarity) {
  if (polarity > 0) return TFeeling::Positive;
  if (polarity < 0) return TFeeling::Negative;
  return TFeeling::Neutral;
}

SentimentCheckResult CheckSentiment(const std::string& corpusFile, int labelField, const TSentimentDictionary& dict,
                                    const TSentimentModifiers& mods) {
  SentimentCheckResult res;
  if (labelField < 0 || labelField >= kMetaFieldCount) {
    res.error = "Metadata fields are numbered 0 (the author) to 20.";
    return res;
  }
  std::unique_ptr<TBinaryDoc> doc;
  try {
    doc = std::make_unique<TBinaryDoc>(corpusFile, false);
  } catch (const std::exception& e) {
    res.error = e.what();
    return res;
  }
  const TPolarityRules rules[3] = {{false, false}, {false, true}, {true, true}};
  const char* names[3] = {"dictionary only", "with intensifiers", "with negation and intensifiers"};
  res.scores.resize(3);
  for (int i = 0; i < 3; ++i) res.scores[static_cast<size_t>(i)].rules = names[i];
  std::string lem, meta;
  double coverage = 0;
  const std::vector<TBinaryDocIdxFile> index = doc->Index();
  for (const TBinaryDocIdxFile& rec : index) {
    ++res.documents;
    TFeeling label;
    // A document whose lemmatized text cannot be fetched counts as unlabelled too.
    if (!doc->GetLemDocument(rec.docid, lem, meta) ||
        !ParseFeeling(GetMetaField(meta.data(), static_cast<int>(meta.size()), labelField), label)) {
      ++res.unlabelled;
      continue;
    }
    ++res.labelled;
    ++res.labels[static_cast<size_t>(label)];
    for (int i = 0; i < 3; ++i) {
      const TDocPolarity p = ScoreDocumentPolarity(lem, dict, mods, rules[i]);
      const TFeeling got = FeelingOfPolarity(p.polarity);
      SentimentCheckScore& s = res.scores[static_cast<size_t>(i)];
      ++s.total;
      ++s.confusion[static_cast<size_t>(label)][static_cast<size_t>(got)];
      if (got == label) ++s.right;
      // With labels positive, neutral, negative and polarities 0.4, 0.1, -0.2, two of three are
      // right, but two of two among the polar ones.
      if (label != TFeeling::Neutral) {
        ++s.polarTotal;
        if (got == label) ++s.polarRight;
      }
      // Coverage is summed under the full rules alone, once per document, to match the division by
      // labelled at the end.
      if (i == 2) {
        coverage += p.coverage;
        if (got != label) res.misses.push_back({rec.docid + 1, label, p.polarity});
      }
    }
  }
  // Also keeps the division below from a zero divisor.
  if (res.labelled == 0) {
    res.error = "No document of " + corpusFile + " has a label (positive, negative or neutral) in field " +
                std::to_string(labelField) + ".";
    return res;
  }
  res.coverage = coverage / res.labelled;
  res.ok = true;
  return res;
}

}  // namespace vardex
