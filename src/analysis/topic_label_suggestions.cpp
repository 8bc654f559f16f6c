#include "analysis/topic_label_suggestions.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "prep/collocations.h"

namespace vardex {

namespace {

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
  const size_t u = word.find('_');
  return u != std::string::npos && u > 0 && u + 1 < word.size();
}

std::string TopicWordDisplay(const TopicModel& m, const TopicLabelSources& sources, int w) {
  if (static_cast<size_t>(w) < sources.display.size() && !sources.display[static_cast<size_t>(w)].empty())
    return sources.display[static_cast<size_t>(w)];
  std::string s = m.words[static_cast<size_t>(w)];
  std::replace(s.begin(), s.end(), '_', ' ');
  return s;
}

std::vector<TopicLabelSuggestion> SuggestTopicLabels(const TopicModel& m, const std::vector<double>& wordProb,
                                                     double lambda, const TopicLabelSources& sources) {
  std::vector<TopicLabelSuggestion> out(static_cast<size_t>(std::max(m.K, 0)));
  std::vector<std::vector<RankedWord>> ranked(out.size());
  std::vector<char> candidate(static_cast<size_t>(std::max(m.V, 0)), 0);
  for (int k = 0; k < m.K; ++k) {
    ranked[static_cast<size_t>(k)] = TopWordsByRelevance(m, wordProb, k, lambda, kLabelPairRank);
    for (const RankedWord& r : ranked[static_cast<size_t>(k)]) candidate[static_cast<size_t>(r.word)] = 1;
  }
  // Adjacent pairs of the words some topic ranks high; the others count as
  // one word apart, so that the tables stay small.
  TPairCounter pairs;
  if (!sources.documents.empty()) {
    std::vector<uint32_t> ids;
    for (const auto& doc : sources.documents) {
      ids.resize(doc.size());
      for (size_t i = 0; i < doc.size(); ++i) {
        const int32_t w = doc[i];
        ids[i] = w >= 0 && w < m.V && candidate[static_cast<size_t>(w)] ? static_cast<uint32_t>(w) : kOther;
      }
      pairs.Add(ids.data(), ids.size());
    }
  }
  auto isCollocation = [&](int w) {
    return static_cast<size_t>(w) < sources.collocation.size() ? sources.collocation[static_cast<size_t>(w)] != 0
                                                               : IsCollocationWord(m.words[static_cast<size_t>(w)]);
  };
  for (int k = 0; k < m.K; ++k) {
    const auto& top = ranked[static_cast<size_t>(k)];
    TopicLabelSuggestion& s = out[static_cast<size_t>(k)];
    if (top.empty()) continue;
    for (size_t i = 0; i < top.size() && i < static_cast<size_t>(kLabelCollocationRank); ++i) {
      if (!isCollocation(top[i].word)) continue;
      s = {TopicLabelSuggestion::Kind::Collocation, TopicWordDisplay(m, sources, top[i].word), top[i].relevance};
      break;
    }
    if (s.kind != TopicLabelSuggestion::Kind::None) continue;
    double best = -std::numeric_limits<double>::infinity();
    for (const RankedWord& a : top)
      for (const RankedWord& b : top) {
        if (a.word == b.word) continue;
        const long long c = pairs.PairCount(static_cast<uint32_t>(a.word), static_cast<uint32_t>(b.word));
        if (c < kLabelPairMinCount) continue;
        const double npmi = PairNpmi(c, pairs.Count(static_cast<uint32_t>(a.word)),
                                     pairs.Count(static_cast<uint32_t>(b.word)), pairs.Tokens());
        if (npmi < kLabelPairNpmi) continue;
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

}  // namespace vardex
