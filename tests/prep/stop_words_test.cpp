// Frequency selection, stop-word lists and step 3, and the corpus that step
// 2.2 followed by step 3 leaves, read back byte by byte.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>

#include "column_data_damage.h"
#include "corpus/binary_doc.h"
#include "corpus/fg_stream_data.h"
#include "corpus/word_id.h"
#include "platform/codepage.h"
#include "platform/format_settings.h"
#include "platform/paths.h"
#include "prep/lemmatize_batch.h"
#include "prep/lemmatizer.h"
#include "prep/stop_words.h"
#include "prep/vocabulary.h"
#include "test_support.h"

namespace vardex {
namespace {

using test::TempDir;
namespace fs = std::filesystem;

// Document numbers are the indexes in lem, starting at 0. The file has only lemma texts, without
// bags or a word map, until the vocabulary step has run over it. A failed assertion leaves this
// helper but not the test that called it.
void MakeCorpus(const std::string& fn, const std::vector<std::string>& lem) {
  TBinaryDoc doc(fn, true);
  for (size_t i = 0; i < lem.size(); ++i) ASSERT_TRUE(doc.AddDocuments(static_cast<int>(i), "o", lem[i], nullptr, 0));
}

// A word is selected when its frequency is at most low or at least up, both bounds included. With
// 3 and 7, w3 and w7 are selected at the edges; with 0 and 11 nothing qualifies. The result keeps
// the order of the rows.
TEST(FrequencySelection, BoundsTable) {
  const std::vector<TWordFreqRow> rows = {{"w10", 10}, {"w7", 7}, {"w3", 3}, {"w1", 1}};
  struct Case {
    double low, up;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {0, 7, {"w10", "w7"}},
      {2, 100, {"w1"}},
      {3, 7, {"w10", "w7", "w3", "w1"}},
      {0, 11, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(SelectWordsByFrequency(rows, c.low, c.up), c.want) << c.low << " " << c.up;
}

// The two bounds are tested independently, so crossed bounds are not refused. With low 5 and up 3,
// the 4 of "a" meets both and is listed twice in a row, while the 9 of "b" meets only the upper
// one.
TEST(FrequencySelection, WordMeetingBothBoundsIsListedTwice) {
  EXPECT_EQ(SelectWordsByFrequency({{"a", 4}, {"b", 9}}, 5, 3), (std::vector<std::string>{"a", "a", "b"}));
}

// The decimal separator comes from the system format settings, which hold for the whole process.
// They are switched to the Russian format for "2,5" and to the English one afterwards. Bad text is
// quoted in the message.
TEST(FrequencySelection, BoundsUseTheRegionalFormatAndNameBadText) {
  double v = 0;
  std::string err;
  FormatSettings ru = FormatSettingsForLocale("ru_RU");
  SetSystemFormatSettings(ru);
  EXPECT_TRUE(ParseFrequencyBound("2,5", v, err));
  EXPECT_DOUBLE_EQ(v, 2.5);
  EXPECT_FALSE(ParseFrequencyBound("seven", v, err));
  EXPECT_NE(err.find("'seven'"), std::string::npos);
  SetSystemFormatSettings(FormatSettingsForLocale("en_US"));
  EXPECT_TRUE(ParseFrequencyBound("7", v, err));
  EXPECT_DOUBLE_EQ(v, 7);
}

// A word grid file is written whole: one cut short (or claiming rows it does
// not hold) is not read, so its claim sizes no memory.
TEST(FrequencySelection, ACutShortWordGridFileIsNotRead) {
  test::TempDir dir;
  const std::string file = dir.file("freq_calc.bin");
  {
    TFGStreamData fg;
    ASSERT_TRUE(fg.CreateNewDataFile(file, 2, 2));
    ASSERT_TRUE(fg.ColumnAdd(fgcText, 16, "Word", "Word"));
    ASSERT_TRUE(fg.ColumnAdd(fgcInt, 4, "Freq", "Freq"));
    // The column comes first and the row second in these calls: (0, 1) is the word of the second
    // row and (1, 1) its frequency.
    ASSERT_TRUE(fg.WriteText(0, 0, "alpha") && fg.WriteInt(1, 0, 7));
    ASSERT_TRUE(fg.WriteText(0, 1, "beta") && fg.WriteInt(1, 1, 3));
    fg.CloseDataFile();
  }
  std::vector<TWordFreqRow> rows;
  ASSERT_TRUE(ReadFreqCalcRows(file, rows));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].word, "beta");
  EXPECT_EQ(rows[1].freq, 3);
  // The first bad copy is read into a vector that still holds the two good rows, so the check for
  // empty rows shows that a failed read also clears what the caller had before.
  for (const std::string& bad : test::CutShortCopies(file)) {
    EXPECT_FALSE(ReadFreqCalcRows(bad, rows)) << bad;
    EXPECT_TRUE(rows.empty()) << bad;
  }
}

// Saving ends every word with CRLF, also the last, so the empty third word is a bare CRLF in the
// file. Loading gives it back as an empty line, but adds no further line for the final line end.
TEST(StopWordList, SaveAndLoad) {
  TempDir dir;
  const std::string fn = dir.file("list.txt");
  ASSERT_TRUE(SaveWordList(fn, {"\xEC\xE0\xEC\xE0", "b ", ""}));
  EXPECT_EQ(test::ReadFile(fn), "\xEC\xE0\xEC\xE0\r\nb \r\n\r\n");
  std::vector<std::string> lines;
  ASSERT_TRUE(LoadWordList(fn, lines));
  EXPECT_EQ(lines, (std::vector<std::string>{"\xEC\xE0\xEC\xE0", "b ", ""}));
  // LF and a lone CR end a line as CRLF does, and "z" without any line end still counts as a line.
  test::WriteFile(fn, "x\ny\rz");
  ASSERT_TRUE(LoadWordList(fn, lines));
  EXPECT_EQ(lines, (std::vector<std::string>{"x", "y", "z"}));
  EXPECT_FALSE(LoadWordList(dir.file("missing.txt"), lines));
}

// The input has the bags the, cat, the / the / dog, cat. The vocabulary step is given an empty
// output name and leaves its result in the input file itself, which the tests then read as a
// finished corpus.
class StopWordsRemoverTest : public ::testing::Test {
protected:
  void SetUp() override {
    SetWorkDirOverride(dir.path());
    in = dir.file("in.vdlda");
    MakeCorpus(in, {"{the} {cat} {the}", "{the}", "{dog} {cat}"});
    TVocabularyBuilder st(in, "", 1);
    ASSERT_TRUE(st.Execute());
  }
  void TearDown() override { SetWorkDirOverride({}); }

  // A bag pairs the document's number with its word identifiers in text order, repeats included,
  // so comparing bags also checks order and count.
  struct Result {
    std::vector<std::pair<int, std::vector<uint32_t>>> bags;
    std::vector<TWordAndFreq> wm;
  };
  // The first and next calls move through the documents and give the size that the following read
  // needs. A document of size 0 is not read, but is kept as an empty bag, so document counts stay
  // comparable.
  static Result Read(const std::string& fn) {
    Result r;
    TBinaryDoc doc(fn, false);
    int n = doc.GetLDADocumentsBinaryCount();
    for (int i = 0; i < n; ++i) {
      int id = 0, size = 0;
      EXPECT_TRUE(i == 0 ? doc.GetLDADocumentBinaryFirst(id, size) : doc.GetLDADocumentBinaryNext(id, size));
      std::vector<uint32_t> w(static_cast<size_t>(size));
      if (size) EXPECT_TRUE(doc.GetLDADocumentBinary(w.data(), size));
      r.bags.emplace_back(id, w);
    }
    int w = doc.GetLDAWordmapBinarySize();
    r.wm.resize(static_cast<size_t>(std::max(0, w)));
    if (w > 0) EXPECT_TRUE(doc.GetLDAWordmapBinary(r.wm.data(), w));
    return r;
  }
  // Always takes the fixture's input and keeps the error text in the fixture for the caller's
  // message. It expects exactly one final report, also when the run fails.
  bool Run(const std::vector<std::string>& sw, const std::string& out, int threads = 2) {
    TStopWordsRemover st(in, out, sw, threads);
    int doneReports = 0;
    st.SetOnProgress([&](int, bool done, uint32_t) { doneReports += done; });
    bool ok = st.Execute();
    EXPECT_EQ(doneReports, 1);
    error = st.ErrorText();
    return ok;
  }

  TempDir dir;
  std::string in, error;
};

// The word map of the input is in the order the, cat, dog. Without "the", its entries 1 and 2 must
// become entries 0 and 1 byte for byte, which shows that frequencies and weights are not computed
// anew.
TEST_F(StopWordsRemoverTest, RemovesListedWordsFromBagsAndWordMap) {
  const std::string out = dir.file("out.vdlda");
  const Result before = Read(in);
  ASSERT_TRUE(Run({"the"}, out)) << error;
  Result r = Read(out);
  const uint32_t cat = WordId("cat"), dog = WordId("dog");
  ASSERT_EQ(r.bags.size(), 3u);
  EXPECT_EQ(r.bags[0], (std::pair<int, std::vector<uint32_t>>{0, {cat}}));
  EXPECT_EQ(r.bags[1], (std::pair<int, std::vector<uint32_t>>{1, {}}));  // all stop words: 0 words
  EXPECT_EQ(r.bags[2], (std::pair<int, std::vector<uint32_t>>{2, {dog, cat}}));
  // The remaining entries keep frequencies and weights of the full corpus.
  ASSERT_EQ(r.wm.size(), 2u);
  EXPECT_EQ(std::memcmp(&r.wm[0], &before.wm[1], sizeof(TWordAndFreq)), 0);
  EXPECT_EQ(std::memcmp(&r.wm[1], &before.wm[2], sizeof(TWordAndFreq)), 0);
  // Texts are untouched, the input unchanged.
  TBinaryDoc doc(out, false);
  std::string text;
  ASSERT_TRUE(doc.GetDocument(0, text));
  EXPECT_EQ(text, "{the} {cat} {the}");
  EXPECT_EQ(Read(in).wm.size(), 3u);
}

// Stop words are compared exactly as given, neither lowered nor trimmed. That is why blank-padded
// "the " and " cat" miss their words, and a list prepared elsewhere must already be in the
// vocabulary's form.
TEST_F(StopWordsRemoverTest, CapitalsAndTrailingSpacesRemoveNothing) {
  const std::string out = dir.file("out.vdlda");
  ASSERT_TRUE(Run({"The", "the ", " cat"}, out));
  Result r = Read(out), b = Read(in);
  EXPECT_EQ(r.bags, b.bags);
  EXPECT_EQ(r.wm.size(), 3u);
}

TEST_F(StopWordsRemoverTest, EmptyListKeepsEverything) {
  const std::string out = dir.file("out.vdlda");
  ASSERT_TRUE(Run({}, out, 1));
  EXPECT_EQ(test::ReadFile(out), test::ReadFile(in));
}

// The run has to finish reading before the old file is replaced. Afterwards the third bag holds
// only "dog", and the word map has lost one of its three entries.
TEST_F(StopWordsRemoverTest, OutputMayNameTheInput) {
  ASSERT_TRUE(Run({"cat"}, in));
  Result r = Read(in);
  ASSERT_EQ(r.bags.size(), 3u);
  EXPECT_EQ(r.bags[2].second, std::vector<uint32_t>{WordId("dog")});
  EXPECT_EQ(r.wm.size(), 2u);
}

// This corpus never went through the vocabulary step, so it has no bags or word map to filter. The
// run still succeeds, and "a" stays in the text although it is listed.
TEST_F(StopWordsRemoverTest, InputWithoutSectionGivesAnUnchangedCopy) {
  const std::string plain = dir.file("plain.vdlda");
  MakeCorpus(plain, {"{a}"});
  const std::string out = dir.file("out.vdlda");
  TStopWordsRemover st(plain, out, {"a"}, 1);
  ASSERT_TRUE(st.Execute());
  EXPECT_EQ(test::ReadFile(out), test::ReadFile(plain));
}

// One run cannot read its input, the other cannot create its output. The folder is then searched
// for names with ".part", so that a temporary file left by either failure is noticed too.
TEST_F(StopWordsRemoverTest, FailuresLeaveNoOutput) {
  const std::string out = dir.file("out.vdlda");
  TStopWordsRemover st(dir.file("missing.vdlda"), out, {"a"}, 1);
  EXPECT_FALSE(st.Execute());
  EXPECT_FALSE(st.ErrorText().empty());
  EXPECT_FALSE(std::filesystem::exists(out));
  // An output in a folder that does not exist.
  EXPECT_FALSE(Run({"the"}, dir.file("no/such/folder/out.vdlda")));
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    EXPECT_EQ(e.path().filename().string().find(".part"), std::string::npos) << e.path();
}

// Reads little-endian integers from a byte string.
struct ByteReader {
  // Only a reference is held, so the string must outlive the reader. The reads advance pos without
  // checking the length; the caller has to know that enough bytes follow.
  const std::string& s;
  size_t pos = 0;
  int32_t I32() {
    int32_t v;
    std::memcpy(&v, s.data() + pos, 4);
    pos += 4;
    return v;
  }
  int64_t I64() {
    int64_t v;
    std::memcpy(&v, s.data() + pos, 8);
    pos += 8;
    return v;
  }
};

TEST_F(StopWordsRemoverTest, AStoppedRunLeavesNoOutput) {
  const std::string out = dir.file("out.vdlda");
  TStopWordsRemover st(in, out, {"the"}, 1);
  st.Cancel();  // before it starts: it ends at its first check
  int doneReports = 0;
  st.SetOnProgress([&](int, bool done, uint32_t) { doneReports += done; });
  EXPECT_FALSE(st.Execute());
  EXPECT_EQ(st.ErrorText(), kStoppedText);
  EXPECT_EQ(doneReports, 1);
  // The name is searched for as a part of the file name, so a temporary file made from the
  // output's name would be found as well as the output itself.
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    EXPECT_EQ(e.path().filename().string().find("out.vdlda"), std::string::npos) << e.path();
}

// Walks the file by hand instead of through TBinaryDoc, so an error shared by writer and reader
// cannot hide. The order is signature, index offset, index, marker, number of bags, the bags,
// number of words and the word entries.
TEST_F(StopWordsRemoverTest, VocabularyThenStopWordsFileReadsBackAsTheFormatDescribes) {
  const std::string out = dir.file("out.vdlda");
  ASSERT_TRUE(Run({"dog"}, out));
  const std::string bytes = test::ReadFile(out);
  ASSERT_EQ(bytes.substr(0, 8), "Vardexv3");
  ByteReader r{bytes, 8};
  const int64_t indexOffs = r.I64();
  r.pos = static_cast<size_t>(indexOffs);
  // The index starts with its length in bytes, not its number of records: three documents of 40
  // bytes give 120. Skipping that many bytes leads to the marker in front of the bags.
  const int32_t n = r.I32();
  ASSERT_EQ(n, 3 * 40);
  r.pos += static_cast<size_t>(n);
  EXPECT_EQ(r.I32(), 0);  // marker
  ASSERT_EQ(r.I32(), 3);  // B
  const std::vector<std::vector<std::string>> want = {{"the", "cat", "the"}, {"the"}, {"cat"}};
  for (int d = 0; d < 3; ++d) {
    EXPECT_EQ(r.I32(), d);
    const int32_t s = r.I32();
    ASSERT_EQ(s, static_cast<int32_t>(want[static_cast<size_t>(d)].size()));
    for (int k = 0; k < s; ++k)
      EXPECT_EQ(static_cast<uint32_t>(r.I32()), WordId(want[static_cast<size_t>(d)][static_cast<size_t>(k)]));
  }
  const int32_t W = r.I32();
  ASSERT_EQ(W, 2);
  // Two entries of 96 bytes must end the file exactly. This also makes sure that the bytes copied
  // next are there.
  ASSERT_EQ(bytes.size(), r.pos + 96u * 2);
  TWordAndFreq e[2];
  std::memcpy(e, bytes.data() + r.pos, sizeof e);
  EXPECT_EQ(e[0].wfuID, WordId("the"));
  EXPECT_EQ(e[0].wfFreq, 3);
  // The word is stored with its length in the first byte and its text from the second on, so 3 is
  // followed by "the".
  EXPECT_EQ(e[0].wfWord[0], 3);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(e[0].wfWord + 1), 3), "the");
  // The logarithm takes 3 documents over the 2 that hold the word. The first factor follows the
  // frequency: 3/3 for "the" gives about 0.405, 2/3 for "cat" about 0.270. Removing "dog" changes
  // neither.
  EXPECT_DOUBLE_EQ(e[0].wfTFIDF, (3.0 / 3) * std::log(3.0 / 2));
  EXPECT_EQ(e[1].wfuID, WordId("cat"));
  EXPECT_EQ(e[1].wfFreq, 2);
  EXPECT_DOUBLE_EQ(e[1].wfTFIDF, (2.0 / 3) * std::log(3.0 / 2));
}

// --- both forms: the listed word and its lemma ------------------------------------------

class StopWordsBothFormsTest : public ::testing::Test {
protected:
  void SetUp() override {
    const fs::path bin(VARDEX_BIN_DIR);
    if (!fs::exists(bin / "mystem") || !fs::exists(bin / "porterstem")) GTEST_SKIP() << "the analysers are not built";
    SetAnalyserDir(bin);
    in = dir.file("in.vdlda");
    // Stems and lemmas beside unstemmed words (what a Latin word read by
    // mystem, or a Russian one by porterstem, leaves in a vocabulary).
    MakeCorpus(in, {Utf8ToCp1251("{this} {thi} {is} {ar} {являться} {является} {the} {cat}")});
    TVocabularyBuilder vocab(in, "", 1);
    ASSERT_TRUE(vocab.Execute()) << vocab.ErrorText();
  }
  void TearDown() override { SetAnalyserDir({}); }
  // Returns the words left in the word map, turned into UTF-8 so that they can be compared with
  // plain literals. As a set it says nothing about their order.
  std::set<std::string> Kept(const std::string& out) {
    TBinaryDoc doc(out, false);
    std::vector<TWordAndFreq> wm(static_cast<size_t>(doc.GetLDAWordmapBinarySize()));
    EXPECT_TRUE(doc.GetLDAWordmapBinary(wm.data(), static_cast<int>(wm.size())));
    std::set<std::string> words;
    for (const auto& w : wm) words.insert(Cp1251ToUtf8(GetWordText(w)));
    return words;
  }
  TempDir dir;
  std::string in;
};

// Five of the eight words go: "this" and "является" as written, and "thi", "ar" and "являться" as
// lemmas of listed words. "are" is not in the corpus itself, yet it removes its stem "ar".
TEST_F(StopWordsBothFormsTest, AListedWordRemovesItsLemmaToo) {
  const std::vector<std::string> list = {"this", "are", Utf8ToCp1251("является"), "The"};
  TStopWordsRemover both(in, dir.file("both.vdlda"), list, 1);
  ASSERT_TRUE(both.Execute()) << both.ErrorText();
  EXPECT_TRUE(both.Notes().empty());
  EXPECT_EQ(both.LemmaForms(), 3);  // thi, ar, являться ("The", with a capital, is matched as written only)
  EXPECT_EQ(Kept(dir.file("both.vdlda")), (std::set<std::string>{"is", "the", "cat"}));

  TStopWordsRemover written(in, dir.file("written.vdlda"), list, 1);
  // With lemma matching off, which has to be set before Execute, the same list removes only "this"
  // and "является"; their lemmas stay in the vocabulary.
  written.SetMatchLemmas(false);
  ASSERT_TRUE(written.Execute());
  EXPECT_EQ(written.LemmaForms(), 0);
  EXPECT_EQ(Kept(dir.file("written.vdlda")), (std::set<std::string>{"thi", "is", "ar", "являться", "the", "cat"}));
}

// Missing analysers do not fail the run. "cat" and "this" still match as written, "thi" stays, and
// the single note names English, the only language in this list.
TEST_F(StopWordsBothFormsTest, WithoutTheAnalysersTheWordsMatchAsWrittenAndTheRunSaysSo) {
  SetAnalyserDir(dir.path() / "no-analysers");
  TStopWordsRemover st(in, dir.file("out.vdlda"), {"this", "cat"}, 1);
  ASSERT_TRUE(st.Execute()) << st.ErrorText();
  ASSERT_EQ(st.Notes().size(), 1u);
  EXPECT_NE(st.Notes()[0].find("English stop words are matched as written only"), std::string::npos) << st.Notes()[0];
  EXPECT_EQ(Kept(dir.file("out.vdlda")).count("thi"), 1u);
}

TEST_F(StopWordsBothFormsTest, TheBundledListsHoldBothForms) {
  // Every word of a bundled list comes with the lemma or stem its analyser
  // gives it, and the Russian list has "это".
  for (const auto& [name, stemid] : {std::pair{"en.txt", kStemEnglish}, std::pair{"ru.txt", kStemRussian}}) {
    std::vector<std::string> list;
    ASSERT_TRUE(LoadWordList((fs::path(VARDEX_TEST_DATA_DIR) / "stopwords" / name).string(), list)) << name;
    const std::set<std::string> listed(list.begin(), list.end());
    std::vector<std::string> outputs;
    std::string error;
    // Each listed word is passed as a text of its own, so outputs, and the lemmas taken from them,
    // have the same index as the list. The loop below depends on this.
    ASSERT_TRUE(LemmatizeTexts(stemid, list, outputs, &error)) << error;
    std::vector<std::string> lemmas;
    for (const auto& out : outputs) lemmas.push_back(Cp1251Lower(ExtractLemmas(out)[0]));
    // The stems listed for other words are no words to stem again.
    const std::set<std::string> stems(lemmas.begin(), lemmas.end());
    // A listed stem such as "thi" is in the list for the sake of "this"; stemming it again could
    // give a form that nobody listed. Words for which the analyser gives no lemma are passed over
    // as well.
    for (size_t i = 0; i < list.size(); ++i) {
      if (stems.count(list[i]) || lemmas[i] == kNoLemmasMarker) continue;
      EXPECT_TRUE(listed.count(lemmas[i])) << name << ": " << list[i] << " -> " << lemmas[i];
    }
    if (stemid == kStemEnglish) {
      for (const char* w : {"is", "are", "this", "its", "thi", "ar"}) EXPECT_TRUE(listed.count(w)) << w;
    } else {
      EXPECT_TRUE(listed.count(Utf8ToCp1251("это")));
    }
  }
}

}  // namespace
}  // namespace vardex
