// Suggested topic labels: a collocation of the vocabulary first, else the
// most relevant pair of words that follow each other, else two words.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/topic_label_suggestions.h"

namespace vardex {
namespace {

// Three topics over eight words: politics (with a joined pair), football
// and weather.
TopicModel Model() {
  TopicModel m;
  m.K = 3;
  m.words = {"государственный_дума", "депутат", "закон", "футбол", "матч", "команда", "дождь", "ветер"};
  m.V = static_cast<int>(m.words.size());
  m.phi = {0.3, 0.4, 0.3, 0,   0,   0,   0,   0,     // politics
           0,   0,   0,   0.3, 0.3, 0.4, 0,   0,     // football
           0,   0,   0,   0,   0,   0,   0.6, 0.4};  // weather
  m.shares = {1.0 / 3, 1.0 / 3, 1.0 / 3};
  return m;
}

TEST(TopicLabelSuggestions, ACollocationThenAWordPairThenTwoWords) {
  const TopicModel m = Model();
  TopicLabelSources sources;
  // "футбол матч" follows in order five times; "команда футбол" twice (too
  // rare); "дождь ветер" never.
  for (int i = 0; i < 5; ++i) sources.documents.push_back({3, 4, 1, 5});
  sources.documents.push_back({5, 3, 6, 7, 5, 3});
  const auto s = SuggestTopicLabels(m, OverallWordProbabilities(m), kDefaultRelevanceLambda, sources);
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[0].kind, TopicLabelSuggestion::Kind::Collocation);
  EXPECT_EQ(s[0].label, "государственный дума");
  EXPECT_EQ(s[1].kind, TopicLabelSuggestion::Kind::Pair);
  EXPECT_EQ(s[1].label, "футбол матч");
  EXPECT_EQ(s[2].kind, TopicLabelSuggestion::Kind::Words);
  EXPECT_EQ(s[2].label, "дождь, ветер");
  EXPECT_STREQ(TopicLabelKindName(s[1].kind), "word pair");

  // Display texts (surface forms) replace the lemmas.
  sources.display.assign(m.V, "");
  sources.display[0] = "государственная дума";
  sources.display[4] = "матча";
  const auto shown = SuggestTopicLabels(m, OverallWordProbabilities(m), kDefaultRelevanceLambda, sources);
  EXPECT_EQ(shown[0].label, "государственная дума");
  EXPECT_EQ(shown[1].label, "футбол матча");
}

TEST(TopicLabelSuggestions, WithoutDocumentsOrWords) {
  TopicModel m = Model();
  const auto s = SuggestTopicLabels(m, OverallWordProbabilities(m), 1.0, {});
  EXPECT_EQ(s[1].kind, TopicLabelSuggestion::Kind::Words);
  EXPECT_EQ(s[1].label, "команда, футбол");  // the most probable first at lambda 1, ties by index
  // A word flagged as no collocation is taken as a word.
  TopicLabelSources sources;
  sources.collocation.assign(m.V, 0);
  EXPECT_EQ(SuggestTopicLabels(m, OverallWordProbabilities(m), 1.0, sources)[0].kind,
            TopicLabelSuggestion::Kind::Words);
  // A topic without words gets no suggestion.
  m.phi[16] = m.phi[17] = m.phi[18] = m.phi[19] = m.phi[20] = m.phi[21] = m.phi[22] = m.phi[23] = 0;
  EXPECT_EQ(SuggestTopicLabels(m, OverallWordProbabilities(m), 1.0, {})[2].kind, TopicLabelSuggestion::Kind::None);
  EXPECT_TRUE(IsCollocationWord("a_b"));
  EXPECT_TRUE(IsCollocationWord("state duma"));  // a pair as its words are written
  EXPECT_FALSE(IsCollocationWord("duma "));
  EXPECT_FALSE(IsCollocationWord("_ab"));
  EXPECT_FALSE(IsCollocationWord("ab"));
}

}  // namespace
}  // namespace vardex
