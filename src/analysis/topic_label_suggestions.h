// Suggested names for topics, for the analyst to accept or edit (they reach
// the labels file only when accepted). A topic's suggestion is, in order:
//
//  1. its most relevant collocation: a joined pair of the vocabulary
//     ("государственный_дума") among the topic's 10 most relevant words;
//  2. else its most relevant word pair: two of its 30 most relevant words
//     that follow each other in the corpus at least kLabelPairMinCount times
//     with an npmi of at least kLabelPairNpmi (prep/collocations.h: words
//     that clearly belong together), ranked by the mean of the two words'
//     relevance (the relevance of the pair when its probabilities are the
//     geometric means of its words');
//  3. else its two most relevant words, "a, b".
//
// Relevance is the overview's, at its lambda. Words show as their display
// text (the surface form people read) when one is given.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/topic_overview.h"
#include "prep/collocations.h"

namespace vardex {

inline constexpr int kLabelPairMinCount = 3;
inline constexpr double kLabelPairNpmi = 0.3;
inline constexpr int kLabelCollocationRank = 10;
inline constexpr int kLabelPairRank = 30;
inline constexpr int kLabelPairCandidates = 200;  // words by probability per topic whose pairs are counted

struct TopicLabelSources {
  // The corpus as the model's word indices in text order (for word pairs;
  // empty: no pairs).
  std::vector<std::vector<int32_t>> documents;
  // Per word: 1 when it is a joined pair of the vocabulary (empty: none is).
  std::vector<char> collocation;
  // Per word: the text shown for it (empty or "" for a word: the model's word
  // with "_" read as a space).
  std::vector<std::string> display;
};

struct TopicLabelSuggestion {
  enum class Kind { Collocation, Pair, Words, None };
  Kind kind = Kind::None;
  std::string label;  // UTF-8; "" for a topic without words
  double score = 0;   // the relevance it was chosen by
};

// "collocation", "word pair", "words" or "" (for listings).
const char* TopicLabelKindName(TopicLabelSuggestion::Kind kind);

// Suggestions at any lambda for one model: the pairs of its corpus are
// counted once, for the words some topic ranks among its 200 most probable
// or its 30 most relevant at the lambda given here (a word outside them
// forms no pair).
class TopicLabelSuggester {
public:
  TopicLabelSuggester() = default;
  TopicLabelSuggester(const TopicModel& m, const std::vector<double>& wordProb, double lambda,
                      TopicLabelSources sources);
  // One suggestion per topic of m (the model it was made for).
  std::vector<TopicLabelSuggestion> Suggest(const TopicModel& m, const std::vector<double>& wordProb,
                                            double lambda) const;
  bool HasDocuments() const { return m_pairs.Tokens() > 0; }

private:
  TopicLabelSources m_sources;  // without the documents once counted
  TPairCounter m_pairs;
};

// One suggestion per topic (a suggester made and asked once).
std::vector<TopicLabelSuggestion> SuggestTopicLabels(const TopicModel& m, const std::vector<double>& wordProb,
                                                     double lambda, const TopicLabelSources& sources);

// The text shown for word w (display text, else the word with "_" as space).
std::string TopicWordDisplay(const TopicModel& m, const TopicLabelSources& sources, int w);

// A word of a joined pair as the vocabulary step writes it ("a_b"), or as
// it is shown ("state duma").
bool IsCollocationWord(const std::string& word);

}  // namespace vardex
