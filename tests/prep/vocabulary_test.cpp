// Step 2.2: word map order, TF-IDF, bag-of-words records, reuse, copies,
// failures and thread-count independence.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <random>

#include "corpus/binary_doc.h"
#include "corpus/fg_stream_data.h"
#include "corpus/word_id.h"
#include "platform/codepage.h"
#include "platform/format_settings.h"
#include "platform/paths.h"
#include "prep/lemmatizer.h"
#include "prep/vocabulary.h"
#include "run_cli.h"
#include "test_support.h"

namespace vardex {
namespace {

using test::TempDir;

// A corpus whose documents have the given lemmatized texts under the given
// docids (default 0, 1, 2, ...).
void MakeCorpus(const std::string& fn, const std::vector<std::string>& lem, std::vector<int> ids = {}) {
  // When ids is given it must hold at least one number per text, since it is indexed by the
  // position in lem.
  TBinaryDoc doc(fn, true);
  for (size_t i = 0; i < lem.size(); ++i) {
    int id = ids.empty() ? static_cast<int>(i) : ids[i];
    // A failed ASSERT in a void helper returns from the helper only; the calling test is marked as
    // failed but runs on with the records added so far.
    ASSERT_TRUE(doc.AddDocuments(id, "orig" + std::to_string(i), lem[i], nullptr, 0));
  }
}

// One bag-of-words record as read back. The defaulted comparison covers the docid and the ids in
// sequence, so {a, b, a} and {a, a, b} are different bags.
struct Bag {
  int docid;
  std::vector<uint32_t> ids;
  bool operator==(const Bag&) const = default;
};

// Reads the records in file order: the First call starts the walk, each Next call moves on by one,
// and both give the size needed for the buffer before the ids are fetched. The checks are EXPECT
// because ASSERT cannot be used in a function that returns a value.
std::vector<Bag> ReadBags(const std::string& fn) {
  TBinaryDoc doc(fn, false);
  std::vector<Bag> bags;
  int n = doc.GetLDADocumentsBinaryCount();
  for (int i = 0; i < n; ++i) {
    Bag b;
    int size = 0;
    EXPECT_TRUE(i == 0 ? doc.GetLDADocumentBinaryFirst(b.docid, size) : doc.GetLDADocumentBinaryNext(b.docid, size));
    b.ids.resize(static_cast<size_t>(size));
    // An empty record has no ids to fetch, and data() of an empty vector may be null.
    if (size > 0) EXPECT_TRUE(doc.GetLDADocumentBinary(b.ids.data(), size));
    bags.push_back(b);
  }
  return bags;
}

std::vector<TWordAndFreq> ReadWordMap(const std::string& fn) {
  TBinaryDoc doc(fn, false);
  int w = doc.GetLDAWordmapBinarySize();
  // A negative size is taken as 0; cast directly to size_t it would ask for an enormous vector.
  std::vector<TWordAndFreq> wm(static_cast<size_t>(std::max(0, w)));
  if (w > 0) EXPECT_TRUE(doc.GetLDAWordmapBinary(wm.data(), w));
  return wm;
}

// Gives each test its own temporary work folder and fixed en_US number formats, which the CSV test
// relies on for its decimal points. The override is lifted in TearDown, while dir still exists, so
// that later tests do not inherit a deleted folder.
class VocabularyTest : public ::testing::Test {
protected:
  void SetUp() override {
    SetWorkDirOverride(dir.path());
    SetSystemFormatSettings(FormatSettingsForLocale("en_US"));
  }
  void TearDown() override { SetWorkDirOverride({}); }
  TempDir dir;
};

TEST_F(VocabularyTest, TwoDocumentExample) {
  const std::string fn = dir.file("c.vdlda");
  MakeCorpus(fn, {"a{a} b{b} a{a}", "b{b}"});
  TVocabularyBuilder st(fn, "", 1);
  int doneReports = 0;
  uint32_t reported = 0;
  // Intermediate reports are passed over. Counting the done reports shows that the final one comes
  // exactly once, and its code is kept for the check below.
  st.SetOnProgress([&](int, bool done, uint32_t code) {
    if (done) {
      ++doneReports;
      reported = code;
    }
  });
  ASSERT_TRUE(st.Execute()) << st.ErrorText();
  EXPECT_EQ(doneReports, 1);
  EXPECT_EQ(reported, 2u);

  const uint32_t a = WordId("a"), b = WordId("b");
  auto bags = ReadBags(fn);
  ASSERT_EQ(bags.size(), 2u);
  // The bag keeps the tokens in text order with their repeats; it is not a list of distinct words
  // with counts.
  EXPECT_EQ(bags[0], (Bag{0, {a, b, a}}));
  EXPECT_EQ(bags[1], (Bag{1, {b}}));

  auto wm = ReadWordMap(fn);
  ASSERT_EQ(wm.size(), 2u);
  EXPECT_EQ(GetWordText(wm[0]), "a");
  EXPECT_EQ(wm[0].wfuID, a);
  EXPECT_EQ(wm[0].wfFreq, 2);
  // The weight is frequency / V * ln(N / df), where V is the number of distinct words, not of
  // tokens. For a that is 2/2 * ln(2/1) = 0.693; dividing by the 4 tokens would give 0.347.
  EXPECT_DOUBLE_EQ(wm[0].wfTFIDF, 1.0 * std::log(2.0));
  EXPECT_NEAR(wm[0].wfTFIDF, 0.693, 0.0005);
  EXPECT_EQ(GetWordText(wm[1]), "b");
  EXPECT_EQ(wm[1].wfFreq, 2);
  EXPECT_EQ(wm[1].wfTFIDF, 0.0);  // b occurs in every document
  // Compares whole entries, so the map in memory and the one in the file must agree in every byte,
  // not just in the fields checked above.
  EXPECT_EQ(std::memcmp(wm.data(), st.WordMap().data(), 2 * sizeof(TWordAndFreq)), 0);
  EXPECT_EQ(st.TotalWords(), 4);
}

TEST_F(VocabularyTest, EqualFrequenciesKeepTheOrderTheyWereReached) {
  const std::string fn = dir.file("c.vdlda");
  // x reaches 2 at the last token, y at the third; z stays at 1 after both.
  MakeCorpus(fn, {"{x} {y} {z}", "{y} {x}"});
  TVocabularyBuilder st(fn, "", 1);
  ASSERT_TRUE(st.Execute());
  ASSERT_EQ(st.WordAndFreqCount(), 3);
  // After the first document the order is x, y, z, all at 1. The second y moves it past x; then x
  // reaches 2 too but stops behind y, because an equal count is not passed.
  EXPECT_EQ(GetWordText(st.GetWordAndFreq(0)), "y");
  EXPECT_EQ(GetWordText(st.GetWordAndFreq(1)), "x");
  EXPECT_EQ(GetWordText(st.GetWordAndFreq(2)), "z");
}

// The incrementally kept list: linear search, and a changed entry moves up
// past strictly lower frequencies only.
std::vector<std::pair<uint32_t, int>> IncrementalWordMap(const std::vector<std::string>& docs) {
  // Pairs of word identifier and count, in descending order of count after every token. A new word
  // goes to the end with count 1, which keeps that order because no count is lower.
  std::vector<std::pair<uint32_t, int>> v;
  for (const auto& d : docs) {
    ForEachLemma(d, [&](std::string_view lemma) {
      uint32_t id = WordId(lemma);
      size_t i = 0;
      while (i < v.size() && v[i].first != id) ++i;
      if (i == v.size())
        v.emplace_back(id, 1);
      else
        ++v[i].second;
      // j ends at the first entry whose count is lower than the new one, or stays at i if there is
      // none. Entries with an equal count stay in front, which is what makes the order of ties
      // depend on the text.
      size_t j = i;
      while (j > 0 && v[j - 1].second < v[i].second) --j;
      if (j < i) {
        // The entry is copied before it is erased. As j is less than i, the erase does not shift
        // position j, and the insert can use it unchanged.
        auto e = v[i];
        v.erase(v.begin() + static_cast<long>(i));
        v.insert(v.begin() + static_cast<long>(j), e);
      }
    });
  }
  return v;
}

std::vector<std::string> RandomDocs(int ndocs, int vocab, unsigned seed) {
  // Only raw engine output is used. The C++ standard fixes that sequence for a given seed, while
  // the results of its distributions may differ between libraries.
  std::mt19937 rng(seed);
  std::vector<std::string> docs;
  for (int d = 0; d < ndocs; ++d) {
    std::string s;
    // The length runs from 0 to 39 tokens, so documents with no text at all occur as well.
    int len = static_cast<int>(rng() % 40);
    for (int t = 0; t < len; ++t) {
      // Zipf-like: many small counts, so ties are frequent.
      int w = static_cast<int>(std::pow(static_cast<double>(rng() % 10000) / 10000.0, 3.0) * vocab);
      // Cubing pushes the draws towards low numbers: with vocab 300 a draw of 0.5 gives 0.125 *
      // 300, word 37, and the largest draw, 0.9999, gives 299, still below vocab. The form differs
      // from the lemma, and the part after the bar must be ignored: "Word37{w37|alt}" counts as
      // w37.
      s += "Word" + std::to_string(w) + "{w" + std::to_string(w) + "|alt} ";
    }
    docs.push_back(s);
  }
  return docs;
}

TEST_F(VocabularyTest, WordMapEqualsIncrementalOrderForAnyThreadCount) {
  auto docs = RandomDocs(700, 300, 7);
  auto ref = IncrementalWordMap(docs);
  std::string first;
  for (int threads : {1, 2, 3, 8}) {
    // Every thread count needs a fresh corpus: with an empty output name the step writes into its
    // input, and a second run on the same file would reuse the stored word map instead of
    // counting.
    const std::string fn = dir.file("c" + std::to_string(threads) + ".vdlda");
    MakeCorpus(fn, docs);
    TVocabularyBuilder st(fn, "", threads);
    ASSERT_TRUE(st.Execute()) << st.ErrorText();
    // The sizes must match before the loop, which indexes both lists by the same position.
    ASSERT_EQ(st.WordMap().size(), ref.size());
    for (size_t p = 0; p < ref.size(); ++p) {
      ASSERT_EQ(st.WordMap()[p].wfuID, ref[p].first) << "position " << p << ", threads " << threads;
      ASSERT_EQ(st.WordMap()[p].wfFreq, ref[p].second);
    }
    // The whole file, bag-of-words records included, is the same byte for byte.
    std::string bytes = test::ReadFile(fn);
    // The first pass, with one thread, supplies the reference bytes; the later passes are compared
    // with it.
    if (first.empty())
      first = bytes;
    else
      EXPECT_EQ(bytes, first) << "threads " << threads;
  }
}

TEST_F(VocabularyTest, DocumentFrequenciesGiveTheWeights) {
  const std::string fn = dir.file("c.vdlda");
  MakeCorpus(fn, {"{p} {p} {q}", "{p} {r}", "{s}", "{p}"});
  TVocabularyBuilder st(fn, "", 2);
  ASSERT_TRUE(st.Execute());
  // V counts distinct words and N documents; both happen to be 4. p occurs 4 times but in 3
  // documents, as its repeat in the first one does not raise df, so its weight is 4/4 * ln(4/3) =
  // 0.288. Each other word gets 1/4 * ln(4/1) = 0.347.
  const double V = 4, N = 4;
  for (const auto& w : st.WordMap()) {
    std::string t = GetWordText(w);
    double df = t == "p" ? 3 : 1;
    EXPECT_DOUBLE_EQ(w.wfTFIDF, (w.wfFreq / V) * std::log(N / df)) << t;
  }
}

TEST_F(VocabularyTest, LongLemmaIsCutButIdentifiedWhole) {
  const std::string fn = dir.file("c.vdlda");
  std::string lemma(60, 'q');
  // The odd letter lies behind the 56 characters that are kept, so it can show up in the
  // identifier but not in the stored text.
  lemma[57] = 'z';
  MakeCorpus(fn, {"{" + lemma + "}"});
  TVocabularyBuilder st(fn, "", 1);
  ASSERT_TRUE(st.Execute());
  ASSERT_EQ(st.WordAndFreqCount(), 1);
  EXPECT_EQ(GetWordText(st.GetWordAndFreq(0)), lemma.substr(0, 56));
  // The first element of wfWord holds the length of the text. Since the identifier is computed
  // from all 60 characters, long lemmas that share their first 56 still count as separate words.
  EXPECT_EQ(st.GetWordAndFreq(0).wfWord[0], 56);
  EXPECT_EQ(st.GetWordAndFreq(0).wfuID, WordId(lemma));
  EXPECT_NE(st.GetWordAndFreq(0).wfuID, WordId(lemma.substr(0, 56)));
}

TEST_F(VocabularyTest, TextIsLowerCasedAndDocumentsWithoutLemmasCount) {
  const std::string fn = dir.file("c.vdlda");
  // "\xCC\xE0\xEC\xE0" is Мама in Windows-1251.
  MakeCorpus(fn, {"Test{Test} \xCC\xE0\xEC\xE0{\xCC\xE0\xEC\xE0}", "{00000}", "no braces"});
  TVocabularyBuilder st(fn, "", 1);
  ASSERT_TRUE(st.Execute());
  std::vector<std::string> words;
  for (const auto& w : st.WordMap()) words.push_back(GetWordText(w));
  // All counts are 1, so the words stand in the order they were met. A text without braces yields
  // the placeholder with its braces, "{00000}", which is a different word from the "00000" cut out
  // of the second document.
  EXPECT_EQ(words, (std::vector<std::string>{"test", "\xEC\xE0\xEC\xE0", "00000", "{00000}"}));
  auto bags = ReadBags(fn);
  ASSERT_EQ(bags.size(), 3u);
  EXPECT_EQ(bags[1].ids, std::vector<uint32_t>{WordId("00000")});
}

TEST_F(VocabularyTest, AGapInTheDocumentNumbersSkipsOnlyTheMissingNumber) {
  // An import that lost document 2: the documents after it are counted too.
  const std::string fn = dir.file("c.vdlda");
  MakeCorpus(fn, {"{a}", "{b}", "{c}"}, {0, 1, 3});
  TVocabularyBuilder st(fn, "", 2);
  ASSERT_TRUE(st.Execute());
  auto bags = ReadBags(fn);
  ASSERT_EQ(bags.size(), 3u);
  EXPECT_EQ(bags[0].docid, 0);
  EXPECT_EQ(bags[1].docid, 1);
  // The third record carries its own number 3, not its position 2.
  EXPECT_EQ(bags[2], (Bag{3, {WordId("c")}}));
  EXPECT_EQ(st.WordAndFreqCount(), 3);
}

TEST_F(VocabularyTest, SecondRunReusesTheStoredWordMap) {
  const std::string fn = dir.file("c.vdlda");
  MakeCorpus(fn, {"{a} {b}", "{b}"});
  {
    // The inner scope destroys the first builder before the file is read and opened again.
    TVocabularyBuilder st(fn, "", 1);
    ASSERT_TRUE(st.Execute());
    EXPECT_FALSE(st.Reused());
  }
  std::string before = test::ReadFile(fn);
  TVocabularyBuilder again(fn, "", 1);
  ASSERT_TRUE(again.Execute());
  EXPECT_TRUE(again.Reused());
  EXPECT_EQ(again.exitcode(), 2u);
  EXPECT_EQ(GetWordText(again.GetWordAndFreq(0)), "b");
  // Reuse must not write anything: the file stays the same byte for byte.
  EXPECT_EQ(test::ReadFile(fn), before);
}

TEST_F(VocabularyTest, OutputIsACopyUnlessItNamesTheInput) {
  const std::string in = dir.file("Corpus.vdlda");
  MakeCorpus(in, {"{a}"});
  const std::string original = test::ReadFile(in);
  const std::string out = dir.file("out.vdlda");
  {
    TVocabularyBuilder st(in, out, 1);
    ASSERT_TRUE(st.Execute());
    EXPECT_EQ(st.WorkFileName(), out);
  }
  // With a separate output name the sections are added to the copy alone.
  EXPECT_EQ(test::ReadFile(in), original);
  EXPECT_EQ(ReadBags(out).size(), 1u);

  // Same name in other letter case: the input is processed in place.
  const std::string other = dir.file("CORPUS.vdlda");
  // Names are compared without regard to case, so no copy is made and the bag is found in the
  // input. The check on the other name presumes a case-sensitive file system, where it would be a
  // separate file.
  TVocabularyBuilder st(in, other, 1);
  ASSERT_TRUE(st.Execute());
  EXPECT_FALSE(std::filesystem::exists(other));
  EXPECT_EQ(ReadBags(in).size(), 1u);
}

TEST_F(VocabularyTest, FailuresAreReportedAndLeaveNothingBehind) {
  const std::string missing = dir.file("missing.vdlda");
  const std::string out = dir.file("out.vdlda");
  TVocabularyBuilder st(missing, out, 1);
  int doneReports = 0;
  // A failed run still sends its one done report, so a caller waiting for it is not left hanging.
  st.SetOnProgress([&](int, bool done, uint32_t) { doneReports += done; });
  EXPECT_FALSE(st.Execute());
  EXPECT_TRUE(st.Failed());
  EXPECT_FALSE(st.ErrorText().empty());
  EXPECT_EQ(doneReports, 1);
  EXPECT_FALSE(std::filesystem::exists(out));

  // Not a corpus: the copy made for the run is removed again.
  const std::string junk = dir.file("junk.vdlda");
  test::WriteFile(junk, "garbage");
  TVocabularyBuilder st2(junk, out, 1);
  EXPECT_FALSE(st2.Execute());
  EXPECT_FALSE(std::filesystem::exists(out));
}

TEST_F(VocabularyTest, AStoppedRunLeavesTheInputAsItWasAndNoCopy) {
  const std::string in = dir.file("big.vdlda");
  MakeCorpus(in, std::vector<std::string>(600, "{a} {b}"));
  const std::string original = test::ReadFile(in);
  // An empty name means processing in place. Both passes use the same input, so the second also
  // depends on the first having restored it: a word map left behind would be reused.
  for (const std::string out : {std::string(), dir.file("copy.vdlda")}) {
    TVocabularyBuilder st(in, out, 1);
    int doneReports = 0;
    // Stopped as soon as the first documents are written.
    st.SetOnProgress([&](int, bool done, uint32_t) {
      doneReports += done;
      // Cancel is called from an intermediate report, so the corpus must be large enough to cause
      // at least one before the final report; otherwise the run would simply succeed.
      if (!done) st.Cancel();
    });
    EXPECT_FALSE(st.Execute());
    EXPECT_TRUE(st.Cancelled());
    EXPECT_EQ(st.ErrorText(), kStoppedText);
    EXPECT_EQ(doneReports, 1);
    EXPECT_EQ(test::ReadFile(in), original) << "in place: the partial section is cut off again";
    if (!out.empty()) EXPECT_FALSE(std::filesystem::exists(out));
  }
}

TEST_F(VocabularyTest, FreqCalcFileHoldsTheWordMap) {
  const std::string fn = dir.file("c.vdlda");
  MakeCorpus(fn, {"{a} {b} {a}", "{b} {c;d}"});
  TVocabularyBuilder st(fn, "", 1);
  ASSERT_TRUE(st.Execute());
  const std::string grid = FreqCalcFilePath().string();
  // The default path follows the work folder that SetUp put in place.
  EXPECT_EQ(grid, dir.file("freq_calc.bin"));
  long long total = 0;
  ASSERT_TRUE(WriteFreqCalcFile(grid, st.WordMap(), &total));
  // The total is the sum of the frequencies, 2 + 2 + 1, not the number of rows.
  EXPECT_EQ(total, 5);
  TFGStreamData fg;
  ASSERT_TRUE(fg.OpenDataFile(grid, true));
  ASSERT_EQ(fg.ColCount(), 3);
  ASSERT_EQ(fg.RowCount(), 3);
  EXPECT_EQ(fg.ColumnGetCapt(0), "Word");
  EXPECT_EQ(fg.ColumnGetCapt(1), "Freq");
  EXPECT_EQ(fg.ColumnGetCapt(2), "TF-IDF");
  // Columns are looked up by their internal name, which is not the caption "TF-IDF" shown to the
  // user.
  EXPECT_EQ(fg.GetColByName("ColTFIDF"), 2);
  EXPECT_EQ(fg.ColumnGetType(0), fgcText);
  EXPECT_EQ(fg.ColumnGetSize(0), 64);
  EXPECT_EQ(fg.GetDataAsText(0, 2), "c;d");
  EXPECT_EQ(fg.GetDataAsInt(1, 0), 2);
  // Cell access takes the column first and then the row. Row 2 is "c;d": one of three distinct
  // words, found in one of two documents.
  EXPECT_DOUBLE_EQ(fg.GetDataAsDouble(2, 2), (1.0 / 3.0) * std::log(2.0));
  fg.CloseDataFile();

  const std::string csv = dir.file("dict.csv");
  // The CSV is made from the grid file, not from the word map in memory. Weights are written with
  // five decimals: a has 2/3 * ln 2 = 0.46210.
  ASSERT_TRUE(WriteFreqCalcCsv(grid, csv));
  std::string text = test::ReadFile(csv);
  // Rows without header, values verbatim (the semicolon stays).
  EXPECT_EQ(text.substr(0, text.find("\r\n") + 2), "\"a\";\"2\";\"0.46210\";\r\n");
  EXPECT_NE(text.find("\"c;d\";\"1\";\"0.23105\";\r\n"), std::string::npos);
}

// The counting cuts lemmas out first and lower-cases them afterwards; that
// equals lower-casing the whole text first only while lower-casing neither
// changes nor produces a brace, a terminator or a blank.
TEST(LemmaExtraction, LowerCasingKeepsTheDelimiters) {
  // The parameter is unsigned because plain char may be signed; Cyrillic bytes such as 0xE0 would
  // then be negative and pass for blanks.
  auto special = [](unsigned char c) { return c <= 32 || c == '{' || c == '}' || c == '.' || c == '?' || c == '|'; };
  for (int c = 0; c < 256; ++c) {
    const unsigned char b = static_cast<unsigned char>(c);
    const unsigned char l = static_cast<unsigned char>(Cp1251Lower(std::string(1, static_cast<char>(b)))[0]);
    if (special(b)) EXPECT_EQ(l, b) << c;
    // Covers the other direction too: an ordinary byte must not turn into a delimiter.
    EXPECT_EQ(special(l), special(b)) << c;
  }
}

TEST(LemmaExtraction, SameLemmasAsExtractLemmas) {
  const std::vector<std::string> cases = {"мыла{мыть|мыло} раму{рама}",
                                          "qwerty{qwerty??}",
                                          "no braces",
                                          "{00000}",
                                          "",
                                          "{",
                                          "{abc",
                                          "x{ab}",
                                          "{ a }{}{.}{b.c}",
                                          "{a}{b}",
                                          "}{x",
                                          "{{y}",
                                          "a{b|c}d{e?}f{ g }",
                                          "{  }z"};
  for (const auto& c : cases) {
    std::vector<std::string> mine;
    // Each view is copied into a string of its own, so the list does not depend on how long the
    // viewed text lives. The expected lists come from ExtractLemmas, so a new case needs only its
    // text.
    ForEachLemma(c, [&](std::string_view l) { mine.emplace_back(l); });
    EXPECT_EQ(mine, ExtractLemmas(c)) << "text: " << c;
  }
}

}  // namespace
}  // namespace vardex

namespace vardex {
namespace {

// vardex-cli merge (from a CSV document file), vocab, select-words and
// stopwords, one after the other; the result reads back as the steps say.
TEST(VocabularyCli, VocabThenStopwords) {
  const std::string cli = std::string(VARDEX_BIN_DIR) + "/vardex-cli";
  if (!std::filesystem::exists(cli)) GTEST_SKIP() << "vardex-cli not built";
  test::TempDir dir;
  // Windows-1251: "Мама мыла раму" / "мама{мама} мыла{мыть} раму{рама}".
  test::WriteFile(dir.file("a.csv"),
                  "\"\xCC\xE0\xEC\xE0 \xEC\xFB\xEB\xE0\";\"\xCC\xE0\xEC\xE0{\xEC\xE0\xEC\xE0} "
                  "\xEC\xFB\xEB\xE0{\xEC\xFB\xF2\xFC|\xEC\xFB\xEB\xEE}\";\"author\"\r\n"
                  "\"x\";\"\xEC\xE0\xEC\xE0{\xEC\xE0\xEC\xE0} cat{cat}\";\"b\"\r\n");
  std::filesystem::create_directories(dir.path() / "work");
  test::CliOptions options;
  // The tool gets its work folder through the environment; this test does not use the fixture and
  // its override.
  options.env = {{"VARDEX_WORK_DIR", (dir.path() / "work").string()}};
  auto run = [&](const std::vector<std::string>& args) { return test::RunCli(args, options).exit_code; };
  ASSERT_EQ(run({"merge", dir.file("m.vdlda"), dir.file("a.csv")}), 0);
  ASSERT_EQ(run({"vocab", dir.file("m.vdlda"), "--out", dir.file("v.vdlda"), "--threads", "2", "--freq-csv",
                 dir.file("f.csv")}),
            0);
  // The word grid goes beside the processed corpus, not into the program's folder.
  EXPECT_TRUE(std::filesystem::exists(dir.file("freq_calc.bin")));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "work" / "freq_calc.bin"));
  // мама is in both documents, hence frequency 2 and weight 2/3 * ln(2/2) = 0. The 23 bytes are
  // exactly the first row with its line end, at one byte per Cyrillic letter.
  EXPECT_EQ(test::ReadFile(dir.file("f.csv")).substr(0, 23), "\"\xEC\xE0\xEC\xE0\";\"2\";\"0.00000\";\r\n");
  ASSERT_EQ(run({"vocab", dir.file("v.vdlda"), "--grid", dir.file("grid.bin")}), 0);
  EXPECT_TRUE(std::filesystem::exists(dir.file("grid.bin")));
  ASSERT_EQ(run({"select-words", dir.file("v.vdlda"), "--low", "1", "--up", "100", "--out", dir.file("sw.txt")}), 0);
  // These bounds leave out мама and list the two words of frequency 1 in word map order. The same
  // file then serves as the stop list.
  EXPECT_EQ(test::ReadFile(dir.file("sw.txt")), "\xEC\xFB\xF2\xFC\r\ncat\r\n");
  ASSERT_EQ(
      run({"stopwords", dir.file("v.vdlda"), dir.file("s.vdlda"), "--list", dir.file("sw.txt"), "--threads", "2"}), 0);
  EXPECT_NE(run({"stopwords", dir.file("missing.vdlda"), dir.file("t.vdlda"), "--list", dir.file("sw.txt")}), 0);

  const uint32_t mama = WordId("\xEC\xE0\xEC\xE0");
  auto bags = ReadBags(dir.file("s.vdlda"));
  ASSERT_EQ(bags.size(), 2u);
  // Removing мыть and cat leaves one мама in each bag, and both documents keep their numbers.
  EXPECT_EQ(bags[0], (Bag{0, {mama}}));
  EXPECT_EQ(bags[1], (Bag{1, {mama}}));
  auto wm = ReadWordMap(dir.file("s.vdlda"));
  ASSERT_EQ(wm.size(), 1u);
  EXPECT_EQ(wm[0].wfuID, mama);
  EXPECT_EQ(wm[0].wfFreq, 2);
  EXPECT_EQ(wm[0].wfTFIDF, 0.0);
  // The vocabulary step's own output still holds all three words.
  EXPECT_EQ(ReadWordMap(dir.file("v.vdlda")).size(), 3u);
}

}  // namespace
}  // namespace vardex
