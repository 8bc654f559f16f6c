// The polarity of a lemmatized text (negation, its reach and boundaries,
// intensifiers, strengths, coverage), the negation and intensifier lists,
// and the topic summary with its bootstrap interval.
#include <gtest/gtest.h>

#include <cmath>

#include "corpus/word_id.h"
#include "platform/codepage.h"
#include "prep/sentiment_dict.h"
#include "results/document_polarity.h"
#include "results/sentiment_modifiers.h"
#include "results/topic_polarity.h"
#include "test_support.h"

namespace vardex {
namespace {

std::string A(const char* utf8) { return Utf8ToCp1251(utf8); }

class Polarity : public ::testing::Test {
protected:
  void SetUp() override {
    std::vector<TSentDictEntry> e;
    for (const auto& [w, v] : std::vector<std::pair<std::string, int>>{{A("хороший"), 2},
                                                                       {A("плохой"), -2},
                                                                       {A("нравиться"), 1},
                                                                       {A("удовольствие"), 2},
                                                                       {A("ужасно"), -2},
                                                                       {A("рад"), 1},
                                                                       {A("проблема"), -1},
                                                                       {"good", 1},
                                                                       {"like", 1},
                                                                       {"cheap", -1},
                                                                       {"terribl", -3}}) {
      TSentDictEntry d;
      d.lemwrd = w;
      d.crc32 = WordId(w);
      d.cnt1 = v;
      e.push_back(d);
    }
    const std::string file = dir.file("dict.bin");
    std::string error;
    ASSERT_TRUE(WriteSentDictionary(file, e, error)) << error;
    ASSERT_TRUE(dict.Load(file, error)) << error;
    ASSERT_TRUE(mods.ParseNegations(A("# negations\nне\nНИ\nбез\nnot\nn't\nno\nно;boundary\nbut;boundary;but\n"),
                                    "negations", error))
        << error;
    ASSERT_TRUE(mods.ParseIntensifiers(A("lemma;factor;word\nочень;1.5\nужасно;2;ужасно\nveri;1.5;very\n"
                                         "slightli;0.5\n"),
                                       "intensifiers", error))
        << error;
  }

  test::TempDir dir;
  TSentimentDictionary dict;
  TSentimentModifiers mods;
};

TEST_F(Polarity, NegationIntensifiersAndTheirReach) {
  struct Case {
    const char* text;  // lemmatized, as mystem and porterstem write it
    int positive, negative, negated;
    double polarity;
  } cases[] = {
      {"Хороший{хороший} фильм{фильм}", 1, 0, 0, 1},
      {"Не{не} хороший{хороший}", 0, 1, 1, -1},                          // negation flips
      {"не{не} очень{очень} хороший{хороший}", 0, 1, 1, -1},             // ... and drops the intensifier after it
      {"очень{очень} не{не} нравится{нравиться}", 0, 1, 1, -1},          // an intensifier before the negation stays
      {"не{не} без{без} удовольствия{удовольствие}", 1, 0, 0, 1},        // two negations cancel
      {"не{не} я{я} знаю{знать} это{это} хорошо{хороший}", 1, 0, 0, 1},  // 4 lemmas back: out of reach
      {"не{не} знаю{знать}, хорошо{хороший}", 1, 0, 0, 1},               // a comma ends the reach
      {"не{не} дешево{дешево} но{но} хорошо{хороший}", 1, 0, 0, 1},      // so does a boundary word
      {"нет{нет} проблем{проблема}", 0, 1, 0, -1},                       // "нет" is no negation of this list
      {"ни{ни} проблемы{проблема}", 1, 0, 1, 1},
      {"{not} {cheap} {but} {good}", 2, 0, 1, 1},  // "cheap" negated, "good" not
      {"I{i} don{don}'t{t} like{like} it{it}", 0, 1, 1, -1},
      {"it{it} is{is} not{not} terrible{terribl}", 1, 0, 1, 1},
      {"don{don} t{t} like{like}", 1, 0, 0, 1},  // "t" without an apostrophe is no negation
      {"ужасно{ужасно}!", 0, 1, 0, -1},          // an intensifier that is a dictionary word counts alone
      {"ужасно{ужасно} рад{рад}", 1, 0, 0, 1},   // ... and intensifies a dictionary word after it
      {"{table}{chair}", 0, 0, 0, 0},
      {"{00000}", 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const TDocPolarity p = ScoreDocumentPolarity(A(c.text), dict, mods);
    EXPECT_EQ(p.positive, c.positive) << c.text;
    EXPECT_EQ(p.negative, c.negative) << c.text;
    EXPECT_EQ(p.negated, c.negated) << c.text;
    EXPECT_DOUBLE_EQ(p.polarity, c.polarity) << c.text;
  }
}

TEST_F(Polarity, StrengthsFactorsAndCoverage) {
  // хороший 2 x 1.5 against плохой 2: (3 - 2) / 5.
  TDocPolarity p = ScoreDocumentPolarity(A("очень{очень} хороший{хороший}, плохой{плохой} день{день}"), dict, mods);
  EXPECT_DOUBLE_EQ(p.positiveWeight, 3.0);
  EXPECT_DOUBLE_EQ(p.negativeWeight, 2.0);
  EXPECT_DOUBLE_EQ(p.polarity, 0.2);
  EXPECT_EQ(p.tokens, 4);
  EXPECT_DOUBLE_EQ(p.coverage, 0.5);
  // A softener: terribl -3 x 0.5 against good 1.
  p = ScoreDocumentPolarity("{slightli} {terribl}, {veri} {good}", dict, mods);
  EXPECT_DOUBLE_EQ(p.negativeWeight, 1.5);
  EXPECT_DOUBLE_EQ(p.positiveWeight, 1.5);
  EXPECT_DOUBLE_EQ(p.polarity, 0);
  // Without negation "не хороший" is praise; without intensifiers "очень" is a plain lemma.
  p = ScoreDocumentPolarity(A("не{не} очень{очень} хороший{хороший}"), dict, mods, {false, true});
  EXPECT_DOUBLE_EQ(p.polarity, 1);
  EXPECT_DOUBLE_EQ(p.positiveWeight, 3.0);
  p = ScoreDocumentPolarity(A("очень{очень} хороший{хороший}"), dict, mods, {true, false});
  EXPECT_DOUBLE_EQ(p.positiveWeight, 2.0);
  // Window 0 turns both off; a wider window reaches further.
  TSentimentModifiers wide = mods;
  wide.window = 0;
  EXPECT_DOUBLE_EQ(ScoreDocumentPolarity(A("не{не} хороший{хороший}"), dict, wide).polarity, 1);
  wide.window = 5;
  EXPECT_DOUBLE_EQ(ScoreDocumentPolarity(A("не{не} я{я} знаю{знать} это{это} хорошо{хороший}"), dict, wide).polarity,
                   -1);
}

TEST(SentimentModifiers, ListsReadAndSayWhatIsWrong) {
  TSentimentModifiers m;
  std::string error;
  ASSERT_TRUE(m.ParseNegations(A("  Ещё  \r\n\r\n# comment\r\nnot # trailing comment\r\nn’t\r\n"), "n.txt", error));
  EXPECT_TRUE(m.IsNegation(A("еще")));  // "ё" as the analyser writes it
  EXPECT_TRUE(m.IsNegation("not"));
  EXPECT_TRUE(m.IsApostropheNegation("t", "don"));
  EXPECT_FALSE(m.IsApostropheNegation("t", "it"));
  EXPECT_EQ(m.negations(), 3);

  const struct {
    const char* text;
    bool negations;
    const char* message;
  } bad[] = {
      {"not\nnever;sometimes\n", true, "Line 2 of list: \"sometimes\" is no kind of entry (negation or boundary)."},
      {"n'\n", true, "Line 1 of list: nothing follows the apostrophe of \"n'\"."},
      {"очень;1.5\nvery;much\n", false, "Line 2 of list is no \"word;factor\" line"},
      {"very;0\n", false, "Line 1 of list is no \"word;factor\" line"},
      {"very;1,5\n", false, "Line 1 of list is no \"word;factor\" line"},  // a decimal point, whatever the locale
  };
  for (const auto& b : bad) {
    TSentimentModifiers x;
    error.clear();
    const bool ok =
        b.negations ? x.ParseNegations(A(b.text), "list", error) : x.ParseIntensifiers(A(b.text), "list", error);
    EXPECT_FALSE(ok) << b.text;
    EXPECT_NE(Cp1251ToUtf8(error).find(b.message), std::string::npos) << error;
  }
  EXPECT_FALSE(m.Load("/nonexistent/negations.txt", "", error));
  EXPECT_NE(error.find("Cannot read /nonexistent/negations.txt."), std::string::npos) << error;
}

TEST(SentimentModifiers, TheBundledListsRead) {
  TSentimentModifiers m;
  std::string error;
  ASSERT_TRUE(m.LoadDefault(error)) << error;
  for (const char* w : {"не", "ни", "нет", "без", "not", "no", "never"}) EXPECT_TRUE(m.IsNegation(A(w))) << w;
  EXPECT_TRUE(m.IsApostropheNegation("t", "don"));
  EXPECT_TRUE(m.IsBoundary("but"));
  EXPECT_GT(m.Factor(A("очень")), 1.0);
  EXPECT_GT(m.Factor("veri"), 1.0);
  EXPECT_LT(m.Factor("slightli"), 1.0);
  EXPECT_EQ(m.Factor("table"), 1.0);
}

TEST(TopicPolaritySummary, MeansEffectiveDocumentsAndASteadyInterval) {
  // Three documents carry nearly all of the topic.
  std::vector<TWeightedPolarity> docs = {{0.9, 1, 0.1}, {0.8, -1, 0.2}, {0.9, 0.5, 0.1}, {0.01, -1, 0}, {0, -1, 0.5}};
  const TopicPolarity t = SummarizeTopicPolarity(docs, 4);
  EXPECT_EQ(t.topic, 4);
  EXPECT_EQ(t.cells, 5);
  EXPECT_NEAR(t.weight, 2.61, 1e-12);
  EXPECT_NEAR(t.polarity, (0.9 - 0.8 + 0.45 - 0.01) / 2.61, 1e-12);
  EXPECT_NEAR(t.coverage, (0.09 + 0.16 + 0.09) / 2.61, 1e-12);
  EXPECT_EQ(t.documents, 3);  // 2.61^2 / 2.2601 = 3.01
  EXPECT_LT(t.low, t.polarity);
  EXPECT_GT(t.high, t.polarity);
  EXPECT_GE(t.low, -1.0);
  EXPECT_LE(t.high, 1.0);
  // The same input gives the same interval.
  const TopicPolarity again = SummarizeTopicPolarity(docs, 4);
  EXPECT_EQ(again.low, t.low);
  EXPECT_EQ(again.high, t.high);
  // More resamples change the interval a little, not much.
  const TopicPolarity more = SummarizeTopicPolarity(docs, 4, 20000);
  EXPECT_NEAR(more.low, t.low, 0.1);
  EXPECT_NEAR(more.high, t.high, 0.1);

  // Documents of one feeling leave no room; none leave nothing.
  const TopicPolarity same = SummarizeTopicPolarity({{0.5, 0.25, 0}, {0.2, 0.25, 0}, {0.3, 0.25, 0}}, 1);
  EXPECT_DOUBLE_EQ(same.low, 0.25);
  EXPECT_DOUBLE_EQ(same.high, 0.25);
  const TopicPolarity none = SummarizeTopicPolarity({{0, 1, 1}}, 2);
  EXPECT_EQ(none.documents, 0);
  EXPECT_EQ(none.polarity, 0);
  // Without resamples the interval is the mean.
  const TopicPolarity flat = SummarizeTopicPolarity(docs, 4, 0);
  EXPECT_EQ(flat.low, flat.polarity);
  EXPECT_EQ(flat.high, flat.polarity);
}

TEST(TopicPolaritySummary, TheIntervalCoversTheTruthMostOfTheTime) {
  // Topics drawn from one population of documents (polarity +1 with
  // probability 0.6, else -1; mean 0.2): the 95 % intervals of 200 such
  // topics of 60 documents hold 0.2 about 95 % of the time.
  uint64_t state = 12345;
  auto uniform = [&] {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<double>(state >> 11) / 9007199254740992.0;
  };
  int covered = 0;
  for (int topic = 1; topic <= 200; ++topic) {
    std::vector<TWeightedPolarity> docs;
    for (int i = 0; i < 60; ++i) docs.push_back({0.2 + 0.8 * uniform(), uniform() < 0.6 ? 1.0 : -1.0, 0});
    const TopicPolarity t = SummarizeTopicPolarity(docs, topic, 500);
    covered += t.low <= 0.2 && 0.2 <= t.high ? 1 : 0;
  }
  EXPECT_GE(covered, 180);
  EXPECT_LE(covered, 198);
}

}  // namespace
}  // namespace vardex
