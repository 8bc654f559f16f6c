// Collocation scores, selection and joining.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "corpus/binary_doc.h"
#include "corpus/word_id.h"
#include "prep/collocation_finder.h"
#include "prep/collocations.h"
#include "prep/joined_pairs.h"
#include "test_support.h"

namespace vardex {
namespace {

TEST(Collocations, NpmiAsPhrasesScoresIt) {
  // 100 tokens; a 10 times, b 10 times, "a b" 5 times.
  const double pab = 0.05, pa = 0.1, pb = 0.1;
  // The pair is log(0.05 / 0.01) = 1.609 over -log(0.05) = 2.996, a score of about 0.54.
  EXPECT_NEAR(PairNpmi(5, 10, 10, 100), std::log(pab / (pa * pb)) / -std::log(pab), 1e-12);
  EXPECT_NEAR(PairNpmi(10, 10, 10, 100), 1.0, 1e-12);  // never apart
  // A zero count would mean the logarithm of zero or a division by zero, so the lowest score is
  // returned instead.
  EXPECT_EQ(PairNpmi(0, 10, 10, 100), -1.0);
  EXPECT_EQ(PairNpmi(3, 0, 10, 100), -1.0);
}

TEST(Collocations, SelectedByCountAndScoreNeverAcrossDocuments) {
  TPairCounter c;
  // One Add call per document is what keeps pairs inside a document. The pair 1 2 occurs twice in
  // d1 and once in d2, and word 2 twice in each, hence 3 and 4 below.
  const std::vector<uint32_t> d1 = {1, 2, 3, 1, 2, 4}, d2 = {2, 1, 2}, d3 = {3};
  c.Add(d1.data(), d1.size());
  c.Add(d2.data(), d2.size());
  c.Add(d3.data(), d3.size());
  EXPECT_EQ(c.Tokens(), 10);
  EXPECT_EQ(c.Count(2), 4);
  EXPECT_EQ(c.PairCount(1, 2), 3);
  EXPECT_EQ(c.PairCount(2, 1), 1);
  EXPECT_EQ(c.PairCount(4, 2), 0);  // the end of d1 and the start of d2 do not meet
  EXPECT_EQ(c.PairCount(2, 3), 1);
  // A threshold of -1 lets any score pass, so the count of 2 alone decides here, and the other
  // pairs occur once.
  const auto sel = SelectCollocations(c, -1.0, 2);
  ASSERT_EQ(sel.size(), 1u);
  EXPECT_EQ(sel[0].a, 1u);
  EXPECT_EQ(sel[0].b, 2u);
  EXPECT_EQ(sel[0].count, 3);
  // The arguments are the pair, its first word, its second word and the tokens: log(0.3 / 0.12) /
  // -log(0.3), about 0.76. That is also why a threshold of 0.99 leaves nothing.
  EXPECT_NEAR(sel[0].npmi, PairNpmi(3, 3, 4, 10), 1e-12);
  EXPECT_TRUE(SelectCollocations(c, 0.99, 1).empty());
  // A word that is not allowed (a number, a stop word) joins nothing.
  EXPECT_TRUE(SelectCollocations(c, -1.0, 2, [](uint32_t w) { return w != 2; }).empty());
  // The best first.
  const auto all = SelectCollocations(c, -1.0, 1);
  for (size_t i = 1; i < all.size(); ++i) EXPECT_GE(all[i - 1].npmi, all[i].npmi);
}

TEST(Collocations, JoinedLeftToRight) {
  const TCollocationMap joined = {{CollocationKey(1, 2), 12}, {CollocationKey(2, 3), 23}};
  const std::vector<uint32_t> in = {1, 2, 3, 2, 3, 2, 1, 2};
  // A joined token is used up: after 1 2 gives 12, the following 3 finds no free 2 and stays.
  // Later 2 3 gives 23, the 2 before 1 stays, and the last 1 2 gives 12 again.
  EXPECT_EQ(JoinCollocations(in.data(), in.size(), joined), (std::vector<uint32_t>{12, 3, 23, 2, 12}));
  EXPECT_TRUE(JoinCollocations(nullptr, 0, joined).empty());
}

// One document's lemmas as the vocabulary step holds them: identifiers,
// the lemmas one after another and the end of each.
struct Lemmas {
  // Word i runs from the end of word i - 1 to its own end: new and york are stored as "newyork"
  // with ends 3 and 7. The identifiers may have those of other documents in front, which the text
  // and ends do not.
  std::vector<uint32_t> ids;
  std::string text;
  std::vector<size_t> ends;
};
Lemmas LemmasOf(const std::vector<std::string>& words) {
  Lemmas l;
  for (const std::string& w : words) {
    l.ids.push_back(WordId(w));
    l.text += w;
    l.ends.push_back(l.text.size());
  }
  return l;
}
std::vector<std::string> WordsOf(const Lemmas& l) {
  std::vector<std::string> out;
  for (size_t i = 0; i < l.ends.size(); ++i) {
    // The first word has no predecessor, so its start is 0 rather than a stored end.
    const size_t b = i == 0 ? 0 : l.ends[i - 1];
    out.push_back(l.text.substr(b, l.ends[i] - b));
  }
  return out;
}

TEST(JoinedPairs, JoinOneDocumentsLemmasLeftToRight) {
  TJoinedPairs pairs;
  pairs.Add("new", "york", 5, 0.9);
  pairs.Add("york", "city", 4, 0.8);
  pairs.Add("new", "york", 1, 0.1);  // already there: kept as it was
  ASSERT_EQ(pairs.size(), 2u);
  EXPECT_EQ(pairs.Pairs()[0].word, "new_york");
  EXPECT_EQ(pairs.Pairs()[0].id, WordId("new_york"));
  EXPECT_EQ(pairs.Pairs()[0].count, 5);
  ASSERT_NE(pairs.FindById(WordId("york_city")), nullptr);
  EXPECT_EQ(pairs.FindById(WordId("york_city"))->npmi, 0.8);
  // A part of a pair is not itself found, only the joined word.
  EXPECT_EQ(pairs.FindById(WordId("york")), nullptr);
  struct Case {
    std::vector<std::string> in, out;
  };
  const std::vector<Case> cases = {
      {{"new", "york", "city"}, {"new_york", "city"}},
      {{"big", "york", "city", "new"}, {"big", "york_city", "new"}},
      {{"new", "new", "york", "new", "york"}, {"new", "new_york", "new_york"}},
      {{"york", "new"}, {"york", "new"}},
      {{"new"}, {"new"}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    // Another document's identifiers before this one stay as they are.
    Lemmas l = LemmasOf(c.in);
    l.ids.insert(l.ids.begin(), {7u, 8u});
    // The 2 is the index where this document's identifiers begin. Identifiers, text and ends are
    // rewritten in place and must stay in step, or the next reader would cut words at the wrong
    // offsets.
    pairs.Join(l.ids, 2, l.text, l.ends);
    EXPECT_EQ(WordsOf(l), c.out) << c.in.size();
    std::vector<uint32_t> expected = {7u, 8u};
    // A joined word's identifier is that of its underscored spelling, so it is found like that of
    // an ordinary word.
    for (const std::string& w : c.out) expected.push_back(WordId(w));
    EXPECT_EQ(l.ids, expected);
  }
}

TEST(JoinedPairs, TheFormsOfAJoinedPairAreItsTwoFormsWithASpace) {
  TJoinedPairs pairs;
  pairs.Add("state", "duma", 3, 0.9);
  struct Case {
    std::vector<std::string> lemmas, forms, joinedForms;
  };
  // An empty form means unknown. If either half is unknown the joined form is empty too, not half
  // a phrase such as "state ".
  const std::vector<Case> cases = {
      {{"the", "state", "duma", "met"}, {"The", "State", "Duma", "met"}, {"The", "State Duma", "met"}},
      {{"state", "duma"}, {"state", ""}, {""}},                // one form unknown: none
      {{"state", "met"}, {"State", "met"}, {"State", "met"}},  // nothing joined: as they were
  };
  for (const Case& c : cases) {
    Lemmas l = LemmasOf(c.lemmas);
    std::vector<std::string> forms = c.forms;
    pairs.Join(l.ids, 0, l.text, l.ends, &forms);
    EXPECT_EQ(forms, c.joinedForms);
    // One form per identifier has to remain after joining, or later forms would belong to the
    // wrong words.
    EXPECT_EQ(forms.size(), l.ids.size());
  }
}

class CollocationFinder : public ::testing::Test {
protected:
  // Writes a new numbered corpus file and returns its path. The document object goes out of scope
  // on return, before the caller hands the file to the finder.
  std::string Corpus(const std::vector<std::string>& lemmatized) {
    const std::string fn = dir.file("c" + std::to_string(++made) + ".vdlda");
    TBinaryDoc doc(fn, true);
    for (size_t i = 0; i < lemmatized.size(); ++i)
      EXPECT_TRUE(doc.AddDocuments(static_cast<int>(i), "text", lemmatized[i], nullptr, 0));
    return fn;
  }
  static std::vector<std::string> Words(const TJoinedPairs& p) {
    std::vector<std::string> out;
    for (const auto& x : p.Pairs()) out.push_back(x.word);
    return out;
  }
  test::TempDir dir;
  int made = 0;
};

TEST_F(CollocationFinder, PairsOfTheLemmasByCountAndScore) {
  // "New York" 3 times (written in capitals: lemmas are lower-cased), "is
  // big" 3 times but "is" is left out, "2024 year" 3 times but 2024 is a
  // number, "year start" 3 times but only across documents, "same same" one
  // word twice, "red car" twice.
  std::vector<std::string> docs;
  for (int i = 0; i < 3; ++i) {
    docs.push_back("New{New} York{York} is{is} big{big} 2024{2024} year{year}");
    docs.push_back("start{start}");
    docs.push_back("same{same} same{same}");
  }
  docs.push_back("red{red} car{car} red{red} car{car} one{one} two{two}");
  docs.push_back("nothing here");  // no lemma: "{00000}"
  docs.push_back("{00000}");
  const std::string fn = Corpus(docs);
  // 35 tokens: 18, 3, 6 and 6 from the documents with lemmas, and one for each of the two
  // documents that have none.
  const long long tokens = 3 * 6 + 3 + 3 * 2 + 6 + 2;
  TCollocationSettings s;
  s.enabled = true;
  s.minCount = 3;
  s.npmi = 0.3;
  TJoinedPairs pairs;
  std::string error;
  // The filter returns true for words that may join. A word it refuses still separates its
  // neighbours: york and big are not brought together once "is" is out, though they would have the
  // count and score to pass.
  ASSERT_TRUE(FindCorpusCollocations(fn, s, 1, pairs, error, [](std::string_view w) { return w != "is"; })) << error;
  // "same same" would pass on numbers alone, with 3 pairs and a score near 0.44, so its absence
  // shows that a word never pairs with itself.
  EXPECT_EQ(Words(pairs), (std::vector<std::string>{"new_york"}));
  ASSERT_EQ(pairs.size(), 1u);
  EXPECT_EQ(pairs.Pairs()[0].count, 3);
  // Both words occur 3 times and always together, so the score is 1 whatever the token count.
  EXPECT_NEAR(pairs.Pairs()[0].npmi, PairNpmi(3, 3, 3, tokens), 1e-12);
  // Without the filter "york is" and "is big" join as well.
  ASSERT_TRUE(FindCorpusCollocations(fn, s, 1, pairs, error)) << error;
  // Sorted for the comparison because these three pairs tie at score 1, and their order is not
  // what is being tested.
  auto words = Words(pairs);
  std::sort(words.begin(), words.end());
  EXPECT_EQ(words, (std::vector<std::string>{"is_big", "new_york", "york_is"}));
  // A lower count takes "red car"; a score above 1 nothing.
  s.minCount = 2;
  // The same result object is reused; a call replaces the earlier pairs, as the empty result at
  // the end confirms.
  ASSERT_TRUE(FindCorpusCollocations(fn, s, 1, pairs, error)) << error;
  ASSERT_NE(pairs.FindById(WordId("red_car")), nullptr);
  EXPECT_EQ(pairs.FindById(WordId("red_car"))->count, 2);
  EXPECT_EQ(pairs.FindById(WordId("car_red")), nullptr);
  // The score cannot exceed 1, so this threshold shuts out every pair.
  s.npmi = 1.01;
  ASSERT_TRUE(FindCorpusCollocations(fn, s, 1, pairs, error)) << error;
  EXPECT_TRUE(pairs.empty());
}

TEST_F(CollocationFinder, SameOnAnyThreadCountAndAMissingCorpusSaysSo) {
  std::vector<std::string> docs;
  const char* words[] = {"alpha", "beta", "gamma", "delta", "omega", "kappa"};
  for (int d = 0; d < 700; ++d) {
    std::string t;
    for (int i = 0; i < 9; ++i) {
      // Plain arithmetic instead of random numbers gives the same corpus on each run, with the
      // words unevenly mixed.
      const std::string w = words[(d * 7 + i * i + d / 5) % 6];
      t += w + "{" + w + "} ";
    }
    docs.push_back(t);
  }
  const std::string fn = Corpus(docs);
  TCollocationSettings s;
  s.enabled = true;
  s.minCount = 20;
  s.npmi = -1;
  TJoinedPairs one, four;
  std::string error;
  ASSERT_TRUE(FindCorpusCollocations(fn, s, 1, one, error)) << error;
  ASSERT_TRUE(FindCorpusCollocations(fn, s, 4, four, error)) << error;
  // Two empty results would compare equal and prove nothing.
  ASSERT_FALSE(one.empty());
  // The order has to agree as well, not just the set of pairs.
  EXPECT_EQ(Words(one), Words(four));
  for (size_t i = 0; i < one.size() && i < four.size(); ++i) {
    EXPECT_EQ(one.Pairs()[i].count, four.Pairs()[i].count);
    // Exact equality of doubles is meant: the scores must not depend on how the work was split
    // among threads.
    EXPECT_EQ(one.Pairs()[i].npmi, four.Pairs()[i].npmi);
  }
  // A missing file is reported through the return value and the error text, not as a corpus
  // without pairs.
  EXPECT_FALSE(FindCorpusCollocations(dir.file("missing.vdlda"), s, 1, one, error));
  EXPECT_NE(error.find("Cannot open corpus file"), std::string::npos) << error;
}

}  // namespace
}  // namespace vardex
