// Surface forms: the written form before each lemma, the counter's choice of
// the form to show, and the forms block the vocabulary step writes after the
// word map and the steps that copy a word map carry along.
#include <gtest/gtest.h>

#include <cstring>
#include <utility>

#include "corpus/binary_doc.h"
#include "corpus/word_forms.h"
#include "corpus/word_id.h"
#include "corpus_tools/corpus_copy.h"
#include "platform/codepage.h"
#include "platform/paths.h"
#include "platform/progress.h"
#include "prep/stop_words.h"
#include "prep/surface_forms.h"
#include "prep/vocabulary.h"
#include "test_support.h"

namespace vardex {
namespace {

using test::TempDir;

std::vector<std::pair<std::string, std::string>> Pairs(const std::string& text) {
  std::vector<std::pair<std::string, std::string>> out;
  ForEachFormAndLemma(text, [&](std::string_view form, std::string_view lemma) {
    out.emplace_back(std::string(form), std::string(lemma));
  });
  return out;
}

TEST(SurfaceForms, EveryLemmaComesWithTheWordBeforeItsBrace) {
  using P = std::vector<std::pair<std::string, std::string>>;
  const struct {
    std::string text;
    P pairs;
  } cases[] = {
      {"Images{imag} of image{imag??}.", P{{"Images", "imag"}, {"image", "imag"}}},
      {Utf8ToCp1251("мама{мама} мыла{мыть|мыло}"),
       P{{Utf8ToCp1251("мама"), Utf8ToCp1251("мама")}, {Utf8ToCp1251("мыла"), Utf8ToCp1251("мыть")}}},
      {"word{ lemma } 12{x}", P{{"word", "lemma"}, {"", "x"}}},  // trimmed lemma; no letters before a brace
      {"{00000}", P{{"", "00000"}}},
      {"no braces at all", P{{"", "{00000}"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(Pairs(c.text), c.pairs) << c.text;
}

TEST(SurfaceForms, TheMostFrequentFormUnlessTheLemmaIsAWordTheTextsUse) {
  TSurfaceFormCounter c;
  auto add = [&](const std::string& lemma, const std::string& form, int times) {
    for (int i = 0; i < times; ++i) c.Add(WordId(lemma), lemma, form);
  };
  add("imag", "images", 3);
  add("imag", "Image", 2);
  add("imag", "image", 2);  // counted in lower case: "image" 4 times
  add("us", "use", 5);
  add("us", "us", 2);  // the stem itself, but less than half as often
  add("run", "running", 4);
  add("run", "run", 2);  // the lemma, half as often as the top form: shown as it is
  add("b", "bb", 2);
  add("b", "ba", 2);  // a tie: the smaller text
  add("x", "x", 3);   // only the lemma itself
  // A Russian dictionary form stays, however it is written.
  add(Utf8ToCp1251("память"), Utf8ToCp1251("памяти"), 5);
  add(Utf8ToCp1251("строчный"), Utf8ToCp1251("Строчная"), 3);
  const TWordForms f = c.Result();
  EXPECT_EQ(f.Shown("imag"), "image");
  EXPECT_EQ(f.Shown("us"), "use");
  EXPECT_EQ(f.Shown("run"), "run");
  EXPECT_EQ(f.Shown("b"), "ba");
  EXPECT_EQ(f.Shown("x"), "x");
  EXPECT_EQ(f.Shown("unknown"), "unknown");
  EXPECT_EQ(Cp1251ToUtf8(f.Shown(Utf8ToCp1251("память"))), "память");
  EXPECT_EQ(Cp1251ToUtf8(f.Shown(Utf8ToCp1251("строчный"))), "строчный");
  EXPECT_EQ(f.Size(), 3u);
  EXPECT_EQ(c.MostFrequent(WordId("run")), "running");
  EXPECT_EQ(c.MostFrequent(WordId("nothing")), "");
}

TEST(SurfaceForms, MergedCountersGiveTheSameForms) {
  // The same occurrences counted by one counter and by three, merged in two orders.
  std::vector<std::pair<std::string, std::string>> occ;
  for (int i = 0; i < 300; ++i)
    occ.emplace_back("w" + std::to_string(i % 37), "f" + std::to_string((i * 7) % 5) + std::to_string(i % 37));
  TSurfaceFormCounter one, parts[3];
  for (size_t i = 0; i < occ.size(); ++i) {
    one.Add(WordId(occ[i].first), occ[i].first, occ[i].second);
    parts[i % 3].Add(WordId(occ[i].first), occ[i].first, occ[i].second);
  }
  TSurfaceFormCounter a = parts[0], b = parts[2];
  a.Merge(parts[1]);
  a.Merge(parts[2]);
  b.Merge(parts[1]);
  b.Merge(parts[0]);
  std::vector<TWordAndFreq> wm;
  for (int i = 0; i < 37; ++i) {
    const std::string w = "w" + std::to_string(i);
    wm.push_back(MakeWordAndFreq(WordId(w), 1, w));
  }
  const std::string expected = one.Result().Encode(wm);
  EXPECT_FALSE(expected.empty());
  EXPECT_EQ(a.Result().Encode(wm), expected);
  EXPECT_EQ(b.Result().Encode(wm), expected);
}

TEST(SurfaceForms, ADamagedBlockIsRefusedAndForeignBytesAreNoBlock) {
  std::vector<TWordAndFreq> wm{MakeWordAndFreq(WordId("imag"), 1, "imag")};
  TWordForms f;
  f.Set(WordId("imag"), "image");
  const std::string block = f.Encode(wm);
  TWordForms back;
  ASSERT_TRUE(back.Decode(block));
  EXPECT_EQ(back.Shown("imag"), "image");
  std::string error;
  EXPECT_FALSE(back.Decode(block.substr(0, block.size() - 2), &error));
  EXPECT_NE(error.find("damaged"), std::string::npos) << error;
  EXPECT_TRUE(back.Empty());
  EXPECT_TRUE(back.Decode("something else after the word map"));
  EXPECT_TRUE(back.Empty());
}

class FormsInCorpusTest : public ::testing::Test {
protected:
  void SetUp() override { SetWorkDirOverride(dir.path()); }
  void TearDown() override { SetWorkDirOverride({}); }
  std::string Corpus(const std::vector<std::string>& lem) {
    const std::string fn = dir.file("c.vdlda");
    TBinaryDoc doc(fn, true);
    for (size_t i = 0; i < lem.size(); ++i)
      EXPECT_TRUE(doc.AddDocuments(static_cast<int>(i), "orig", lem[i], nullptr, 0));
    return fn;
  }
  static std::vector<TWordAndFreq> WordMap(const std::string& fn) {
    TBinaryDoc doc(fn, false);
    const int w = doc.GetLDAWordmapBinarySize();
    std::vector<TWordAndFreq> wm(static_cast<size_t>(w));
    EXPECT_TRUE(doc.GetLDAWordmapBinary(wm.data(), w));
    return wm;
  }
  TempDir dir;
};

TEST_F(FormsInCorpusTest, TheVocabularyStoresTheFormsAfterTheWordMapAndTheStepsAfterItKeepThem) {
  const std::string fn =
      Corpus({"Images{imag} of{of} values{valu}", "image{imag} value{valu} values{valu} the{the}", "images{imag}"});
  TVocabularyBuilder vocab(fn, dir.file("v.vdlda"), 2);
  ASSERT_TRUE(vocab.Execute()) << vocab.ErrorText();
  EXPECT_EQ(vocab.WordForms().Shown("imag"), "images");
  EXPECT_EQ(vocab.WordForms().Shown("valu"), "values");
  EXPECT_EQ(vocab.WordForms().Shown("of"), "of");

  // Readers of the word map see the same map as before; the forms read back.
  const std::vector<TWordAndFreq> wm = WordMap(dir.file("v.vdlda"));
  ASSERT_EQ(wm.size(), 4u);
  EXPECT_EQ(std::memcmp(wm.data(), vocab.WordMap().data(), wm.size() * sizeof(TWordAndFreq)), 0);
  TWordForms read;
  ASSERT_TRUE(read.ReadFile(dir.file("v.vdlda")));
  EXPECT_EQ(read.Size(), 2u);
  for (const auto& w : wm) EXPECT_EQ(read.Shown(w), vocab.WordForms().Shown(w)) << GetWordText(w);

  // The step run again on its result reuses it, forms included.
  TVocabularyBuilder again(dir.file("v.vdlda"), "", 1);
  ASSERT_TRUE(again.Execute());
  EXPECT_TRUE(again.Reused());
  EXPECT_EQ(again.WordForms().Shown("valu"), "values");

  // Stop words: the forms of the kept words stay, those of removed ones go.
  TStopWordsRemover stop(dir.file("v.vdlda"), dir.file("s.vdlda"), {"valu", "of"}, 1);
  ASSERT_TRUE(stop.Execute()) << stop.ErrorText();
  TWordForms kept;
  ASSERT_TRUE(kept.ReadFile(dir.file("s.vdlda")));
  EXPECT_EQ(kept.Size(), 1u);
  EXPECT_EQ(kept.Shown("imag"), "images");
  EXPECT_EQ(WordMap(dir.file("s.vdlda")).size(), 2u);

  // A repair copy carries them too.
  NullProgress quiet;
  const CorpusCopyResult copy = CopyCorpus(dir.file("s.vdlda"), dir.file("r.vdlda"), nullptr, CorpusCopyRule{}, quiet);
  ASSERT_TRUE(copy.ok) << copy.error;
  TWordForms copied;
  ASSERT_TRUE(copied.ReadFile(dir.file("r.vdlda")));
  EXPECT_EQ(copied.Shown("imag"), "images");
}

TEST_F(FormsInCorpusTest, ACorpusWithoutFormsShowsItsWordsAsStored) {
  const std::string fn = Corpus({"{a} {b}"});
  TVocabularyBuilder vocab(fn, "", 1);
  ASSERT_TRUE(vocab.Execute());
  TWordForms f;
  ASSERT_TRUE(f.ReadFile(fn));
  EXPECT_TRUE(f.Empty());
  EXPECT_EQ(f.Shown("a"), "a");
  TWordForms none;
  EXPECT_FALSE(none.ReadFile(dir.file("missing.vdlda")));
}

}  // namespace
}  // namespace vardex
