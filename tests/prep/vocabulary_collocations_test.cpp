// Step 2.2 with collocations: the chosen pairs are one word of the
// vocabulary with its own identifier, frequency and TF-IDF, in the bags and
// the word map alike; the same on any number of threads; pairs taken over
// from another run are joined as they are; the word grid lists the scores.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "corpus/binary_doc.h"
#include "corpus/fg_stream_data.h"
#include "corpus/word_id.h"
#include "platform/format_settings.h"
#include "platform/paths.h"
#include "prep/vocabulary.h"
#include "test_support.h"

namespace vardex {
namespace {

class VocabularyCollocations : public ::testing::Test {
protected:
  void SetUp() override {
    SetWorkDirOverride(dir.path());
    SetSystemFormatSettings(FormatSettingsForLocale("en_US"));
  }
  void TearDown() override { SetWorkDirOverride({}); }
  std::string Corpus(const std::string& name, const std::vector<std::string>& lemmatized) {
    const std::string fn = dir.file(name);
    TBinaryDoc doc(fn, true);
    for (size_t i = 0; i < lemmatized.size(); ++i)
      EXPECT_TRUE(doc.AddDocuments(static_cast<int>(i), "text", lemmatized[i], nullptr, 0));
    return fn;
  }
  static std::vector<std::vector<uint32_t>> Bags(const std::string& fn) {
    TBinaryDoc doc(fn, false);
    std::vector<std::vector<uint32_t>> bags;
    for (int i = 0; i < doc.GetLDADocumentsBinaryCount(); ++i) {
      int id = 0, size = 0;
      EXPECT_TRUE(i == 0 ? doc.GetLDADocumentBinaryFirst(id, size) : doc.GetLDADocumentBinaryNext(id, size));
      std::vector<uint32_t> b(static_cast<size_t>(size));
      if (size > 0) EXPECT_TRUE(doc.GetLDADocumentBinary(b.data(), size));
      bags.push_back(b);
    }
    return bags;
  }
  static const TWordAndFreq* Entry(const TVocabularyBuilder& st, const std::string& word) {
    for (const TWordAndFreq& w : st.WordMap())
      if (GetWordText(w) == word) return &w;
    return nullptr;
  }
  test::TempDir dir;
};

// "new york" four times in three documents, "new" once alone.
const std::vector<std::string> kDocs = {"New{new} York{york} is{be} big{big}",
                                        "in{in} New{new} York{york} and{and} new{new} York{york}",
                                        "a{a} new{new} car{car}", "New{new} York{york}", "red{red} car{car}"};

TEST_F(VocabularyCollocations, AJoinedPairIsOneWordOfTheVocabulary) {
  const std::string fn = Corpus("c.vdlda", kDocs);
  TVocabularyBuilder st(fn, "", 1);
  TCollocationSettings s;
  s.enabled = true;
  s.minCount = 3;
  s.npmi = 0.5;
  st.SetCollocations(s);
  ASSERT_TRUE(st.Execute()) << st.ErrorText();
  ASSERT_EQ(st.JoinedPairs().size(), 1u);
  EXPECT_EQ(st.JoinedPairs().Pairs()[0].word, "new_york");
  const uint32_t ny = WordId("new_york");
  const auto bags = Bags(fn);
  ASSERT_EQ(bags.size(), 5u);
  EXPECT_EQ(bags[0], (std::vector<uint32_t>{ny, WordId("be"), WordId("big")}));
  EXPECT_EQ(bags[1], (std::vector<uint32_t>{WordId("in"), ny, WordId("and"), ny}));
  EXPECT_EQ(bags[2], (std::vector<uint32_t>{WordId("a"), WordId("new"), WordId("car")}));
  EXPECT_EQ(bags[3], (std::vector<uint32_t>{ny}));
  // Its own frequency and TF-IDF; its words keep only what stood alone.
  const TWordAndFreq* e = Entry(st, "new_york");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->wfuID, ny);
  EXPECT_EQ(e->wfFreq, 4);
  const double V = static_cast<double>(st.WordMap().size());
  EXPECT_DOUBLE_EQ(e->wfTFIDF, 4.0 / V * std::log(5.0 / 3.0));
  EXPECT_EQ(st.WordMap()[0].wfuID, ny);  // the most frequent word
  ASSERT_NE(Entry(st, "new"), nullptr);
  EXPECT_EQ(Entry(st, "new")->wfFreq, 1);
  EXPECT_EQ(Entry(st, "york"), nullptr);
  EXPECT_EQ(st.TotalWords(), 3 + 4 + 3 + 1 + 2);

  // The word grid: the score of the pair, nothing for the other words.
  const std::string grid = dir.file("grid.bin");
  ASSERT_TRUE(WriteFreqCalcFile(grid, st.WordMap(), nullptr, &st.JoinedPairs()));
  TFGStreamData fg;
  ASSERT_TRUE(fg.OpenDataFile(grid, true));
  ASSERT_EQ(fg.ColCount(), 4);
  EXPECT_EQ(fg.ColumnGetCapt(3), "NPMI");
  for (int r = 0; r < fg.RowCount(); ++r)
    EXPECT_EQ(fg.GetDataVisible(3, r),
              fg.GetDataVisible(0, r) == "new_york" ? FormatFixed(st.JoinedPairs().Pairs()[0].npmi, 4) : std::string())
        << fg.GetDataVisible(0, r);
  fg.CloseDataFile();
  // Without pairs the grid keeps its three columns.
  ASSERT_TRUE(WriteFreqCalcFile(grid, st.WordMap(), nullptr, nullptr));
  ASSERT_TRUE(fg.OpenDataFile(grid, true));
  EXPECT_EQ(fg.ColCount(), 3);
}

TEST_F(VocabularyCollocations, OffByDefaultSameOnAnyThreadCountAndPairsTakenOver) {
  std::vector<std::string> docs;
  for (int d = 0; d < 400; ++d)
    docs.push_back(kDocs[static_cast<size_t>(d) % kDocs.size()] + " w" + std::to_string(d % 7) + "{w" +
                   std::to_string(d % 7) + "}");
  const std::string plain = Corpus("plain.vdlda", docs);
  TVocabularyBuilder off(plain, dir.file("off.vdlda"), 2);
  ASSERT_TRUE(off.Execute());
  EXPECT_TRUE(off.JoinedPairs().empty());
  EXPECT_EQ(Entry(off, "new_york"), nullptr);

  TCollocationSettings s;
  s.enabled = true;
  s.minCount = 50;
  TVocabularyBuilder one(plain, dir.file("one.vdlda"), 1), four(plain, dir.file("four.vdlda"), 4);
  one.SetCollocations(s);
  four.SetCollocations(s);
  ASSERT_TRUE(one.Execute()) << one.ErrorText();
  ASSERT_TRUE(four.Execute()) << four.ErrorText();
  ASSERT_NE(Entry(one, "new_york"), nullptr);
  EXPECT_EQ(test::ReadFile(dir.file("one.vdlda")), test::ReadFile(dir.file("four.vdlda")));

  // New texts joined with the pairs of that run, even where they would not
  // be chosen among the new texts (once is not 50 times).
  const std::string fresh = Corpus("fresh.vdlda", {"old{old} new{new} york{york} red{red} car{car}"});
  TVocabularyBuilder taken(fresh, "", 1);
  taken.SetCollocations(s);
  taken.SetJoinedPairs(one.JoinedPairs());
  ASSERT_TRUE(taken.Execute()) << taken.ErrorText();
  ASSERT_NE(one.JoinedPairs().FindById(WordId("red_car")), nullptr);
  EXPECT_EQ(Bags(fresh), (std::vector<std::vector<uint32_t>>{{WordId("old"), WordId("new_york"), WordId("red_car")}}));
}

}  // namespace
}  // namespace vardex
