/*
 * Proposes a label for each topic from its most relevant words: a collocation near the top, else
 * two top words that often stand side by side in the documents, else the first one or two words.
 * The constructor makes the one pass over the documents and keeps adjacent-word counts. Suggest
 * works from those counts and can be called repeatedly, but needs the same vocabulary, since word
 * ids index both.
 */
#include "analysis/topic_label_suggestions.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vardex {

namespace {

// Cannot equal a word id, because ids come from non-negative int32_t values.
constexpr uint32_t kOther = std::numeric_limits<uint32_t>::max();  // a word no topic ranks high

}  // namespace

const char* TopicLabelKindName(TopicLabelSuggestion::Kind kind) {
  switch (kind) {
    case TopicLabelSuggestion::Kind::Collocation:
      return "collocation";
    case TopicLabelSuggestion::Kind::Pair:
      return "word pair";
    case TopicLabelSuggestion::Kind::Words:
      return "words";
    default:
      return "";
  }
}

bool IsCollocationWord(const std::string& word) {
  // As stored ("a_b"), or as shown (the written form of a pair holds a space;
  // a single word's never does).
  const size_t u = word.find_first_of("_ ");
  // The first separator needs a character on both sides: "a_b" passes, "_a" and "a_" do not.
  return u != std::string::npos && u > 0 && u + 1 < word.size();
}

std::string TopicWordDisplay(const TopicModel& m, const TopicLabelSources& sources, int w) {
  if (static_cast<size_t>(w) < sources.display.size() && !sources.display[static_cast<size_t>(w)].empty())
    return sources.display[static_cast<size_t>(w)];
  std::string s = m.words[static_cast<size_t>(w)];
  std::replace(s.begin(), s.end(), '_', ' ');
  return s;
}

TopicLabelSuggester::TopicLabelSuggester(const TopicModel& m, const std::vector<double>& wordProb, double lambda,
                                         TopicLabelSources sources)
    : m_sources(std::move(sources)) {
  std::vector<char> candidate(static_cast<size_t>(std::max(m.V, 0)), 0);
  // Candidates are united over the topics and both rankings. A word that Suggest ranks high at
  // another lambda but that is not marked here has no counts of its own.
  for (int k = 0; k < m.K; ++k) {
    for (const RankedWord& r : TopWordsByRelevance(m, wordProb, k, lambda, kLabelPairRank))
      candidate[static_cast<size_t>(r.word)] = 1;
    for (const RankedWord& r : TopWordsByRelevance(m, wordProb, k, 1.0, kLabelPairCandidates))
      candidate[static_cast<size_t>(r.word)] = 1;
  }
  // Adjacent pairs of the candidates; any other word counts as one word
  // apart, so that the tables stay small.
  std::vector<uint32_t> ids;
  for (const auto& doc : m_sources.documents) {
    ids.resize(doc.size());
    for (size_t i = 0; i < doc.size(); ++i) {
      const int32_t w = doc[i];
      // Replaced, not dropped, so positions hold: in "5 7 9" with 7 no candidate, 5 and 9 do not
      // become neighbours. The range test comes first because it guards the index into candidate.
      ids[i] = w >= 0 && w < m.V && candidate[static_cast<size_t>(w)] ? static_cast<uint32_t>(w) : kOther;
    }
    m_pairs.Add(ids.data(), ids.size());
  }
  // The swap gives up the documents' memory, which clear() would keep as capacity; display and
  // collocation stay for Suggest.
  std::vector<std::vector<int32_t>>().swap(m_sources.documents);
}

std::vector<TopicLabelSuggestion> TopicLabelSuggester::Suggest(const TopicModel& m, const std::vector<double>& wordProb,
                                                               double lambda) const {
  std::vector<TopicLabelSuggestion> out(static_cast<size_t>(std::max(m.K, 0)));
  const TopicLabelSources& sources = m_sources;
  // An entry in collocation decides even when it is 0; the spelling counts only for words past its
  // end.
  auto isCollocation = [&](int w) {
    return static_cast<size_t>(w) < sources.collocation.size() ? sources.collocation[static_cast<size_t>(w)] != 0
                                                               : IsCollocationWord(m.words[static_cast<size_t>(w)]);
  };
  for (int k = 0; k < m.K; ++k) {
    const std::vector<RankedWord> top = TopWordsByRelevance(m, wordProb, k, lambda, kLabelPairRank);
    TopicLabelSuggestion& s = out[static_cast<size_t>(k)];
    if (top.empty()) continue;
    for (size_t i = 0; i < top.size() && i < static_cast<size_t>(kLabelCollocationRank); ++i) {
      if (!isCollocation(top[i].word)) continue;
      s = {TopicLabelSuggestion::Kind::Collocation, TopicWordDisplay(m, sources, top[i].word), top[i].relevance};
      break;
    }
    if (s.kind != TopicLabelSuggestion::Kind::None) continue;
    double best = -std::numeric_limits<double>::infinity();
    // Each two words are tried in both orders with the same score. As only a higher score replaces
    // the best, the order with the better-ranked word first stays when both pass the thresholds.
    for (const RankedWord& a : top)
      for (const RankedWord& b : top) {
        if (a.word == b.word) continue;
        const long long c = m_pairs.PairCount(static_cast<uint32_t>(a.word), static_cast<uint32_t>(b.word));
        if (c < kLabelPairMinCount) continue;
        const double npmi = PairNpmi(c, m_pairs.Count(static_cast<uint32_t>(a.word)),
                                     m_pairs.Count(static_cast<uint32_t>(b.word)), m_pairs.Tokens());
        if (npmi < kLabelPairNpmi) continue;
        // NPMI only admits a pair; the choice goes by mean relevance, so -1.0 and -2.0 give -1.5.
        // Starting best at minus infinity lets negative scores win.
        const double score = (a.relevance + b.relevance) / 2;
        if (score > best) {
          best = score;
          s = {TopicLabelSuggestion::Kind::Pair,
               TopicWordDisplay(m, sources, a.word) + " " + TopicWordDisplay(m, sources, b.word), score};
        }
      }
    if (s.kind != TopicLabelSuggestion::Kind::None) continue;
    s.kind = TopicLabelSuggestion::Kind::Words;
    s.label = TopicWordDisplay(m, sources, top[0].word);
    s.score = top[0].relevance;
    if (top.size() > 1) s.label += ", " + TopicWordDisplay(m, sources, top[1].word);
  }
  return out;
}

// Copies sources, documents included, and counts them anew on each call; for several values of
// lambda, one TopicLabelSuggester kept by the caller saves that work.
std::vector<TopicLabelSuggestion> SuggestTopicLabels(const TopicModel& m, const std::vector<double>& wordProb,
                                                     double lambda, const TopicLabelSources& sources) {
  return TopicLabelSuggester(m, wordProb, lambda, sources).Suggest(m, wordProb, lambda);
}

}  // namespace vardex
