// The sentiment dictionary builder: the word list rules, the lemmas taken from
// the analyser's output, the worker with the stand-in analyser and with the
// real ones, and the identifiers of dictionary words against the identifiers
// the import and the vocabulary step give the same words in a corpus.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "corpus/binary_doc.h"
#include "corpus/fg_stream_data.h"
#include "corpus/word_id.h"
#include "platform/codepage.h"
#include "prep/lemmatizer.h"
#include "prep/sentiment_dict.h"
#include "run_cli.h"
#include "standin_env.h"
#include "test_support.h"

namespace vardex {
namespace {

namespace fs = std::filesystem;

// The tests write Cyrillic as UTF-8, while the lemmas and the text given to WordId are in code
// page 1251, so an expected lemma or word passes through here before it is compared.
std::string A(const char* utf8) { return Utf8ToCp1251(utf8); }

// One dictionary row: the word's identifier from column 0 and its four scores from columns 1 to 4.
// The defaulted comparison lets a test compare whole vectors of rows, and so their order too.
struct DictRow {
  uint32_t id;
  int32_t c1, c2, c3, c4;
  bool operator==(const DictRow&) const = default;
};

// Gives an empty vector both for a dictionary without rows and for a file that cannot be opened;
// in the second case cols keeps its old value. A test that expects no rows must therefore open the
// file itself.
std::vector<DictRow> ReadDictionary(const std::string& file, int* cols = nullptr) {
  TFGStreamData d;
  std::vector<DictRow> rows;
  if (!d.OpenDataFile(file, true)) return rows;
  if (cols) *cols = d.ColCount();
  for (int r = 0; r < d.RowCount(); ++r)
    rows.push_back({static_cast<uint32_t>(d.GetDataAsInt(0, r)), d.GetDataAsInt(1, r), d.GetDataAsInt(2, r),
                    d.GetDataAsInt(3, r), d.GetDataAsInt(4, r)});
  return rows;
}

// The kind is compared for each line. The word and scores of the rows that expect NoWord or
// BadScore are only fillers, because the loop goes on to the next case before looking at them.
TEST(SentimentWordList, LineRules) {
  struct Case {
    const char* line;
    TSentLineKind kind;
    const char* word;
    int c1, c2, c3, c4;
  } cases[] = {
      {"хороший;5;0;1;0", TSentLineKind::Entry, "хороший", 5, 0, 1, 0},
      {"хороший;;5;0;1;0", TSentLineKind::Entry, "хороший", 5, 0, 1, 0},        // an empty field shifts nothing
      {"good;2", TSentLineKind::Entry, "good", 2, 0, 0, 0},                     // missing scores are 0
      {" \"bad\" ; -1 ;0;1;3;99;x", TSentLineKind::Entry, "bad", -1, 0, 1, 3},  // blanks, quotes, extra fields
      {";;; ", TSentLineKind::NoWord, "", 0, 0, 0, 0},
      {"", TSentLineKind::NoWord, "", 0, 0, 0, 0},
      {"word;1;x", TSentLineKind::BadScore, "", 0, 0, 0, 0},
      {"word;1.5", TSentLineKind::BadScore, "", 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    TSentDictEntry e;
    std::string bad;
    const TSentLineKind kind = ParseSentWordLine(c.line, e, bad);
    ASSERT_EQ(kind, c.kind) << c.line;
    if (kind != TSentLineKind::Entry) continue;
    EXPECT_EQ(e.wrd, c.word) << c.line;
    EXPECT_EQ((std::vector<int>{e.cnt1, e.cnt2, e.cnt3, e.cnt4}), (std::vector<int>{c.c1, c.c2, c.c3, c.c4})) << c.line;
  }
}

// The first list mixes CRLF and LF and ends without a line break, so the word "last" also shows
// that an unfinished final line counts. Its first line is taken as the header and gives no entry.
TEST(SentimentWordList, HeaderZeroScoresHyphensAndBadLines) {
  std::vector<TSentDictEntry> e;
  std::string error;
  ASSERT_TRUE(ParseSentWordList("word;CNT1;CNT2;CNT3;CNT4\r\nхороший;5;0;1;0\r\nстол;0;1;1;1\r\n\r\nиз-за;-1\nlast;2",
                                "list.csv", e, error));
  ASSERT_EQ(e.size(), 3u);  // CNT1 = 0 gives no entry; the empty line is skipped
  EXPECT_EQ(e[0].wrd, "хороший");
  EXPECT_EQ(e[1].wrd, "из");  // looked up without the part after the hyphen
  EXPECT_EQ(e[1].cnt1, -1);
  EXPECT_EQ(e[2].wrd, "last");

  ASSERT_TRUE(ParseSentWordList("word;CNT1;CNT2;CNT3;CNT4\r\n", "list.csv", e, error));
  EXPECT_TRUE(e.empty());

  EXPECT_FALSE(ParseSentWordList("header\nok;1\nbad;one;2\n", "list.csv", e, error));
  EXPECT_EQ(error, "Line 3 of list.csv: the score \"one\" is not an integer.");
  EXPECT_TRUE(e.empty());
}

// Lemmas are matched to entries by position alone: output line i belongs to entry i. A line
// without a lemma must still use up its place, or the words after it would get their neighbours'
// lemmas.
TEST(SentimentWordList, LemmasFromTheAnalysersLines) {
  std::vector<TSentDictEntry> e(5);
  // One line per fed word: several words take the first lemma, no letters no
  // lemma, capitals are lowered as the vocabulary lowers them, and the
  // entries beyond the output get nothing.
  const std::string out = "Хорошие{хороший}\nне{не} очень{очень}\n123\nМосква{Москва}\n";
  AssignSentLemmas(e, out, kCodePageUtf);
  EXPECT_EQ(e[0].lemwrd, A("хороший"));
  EXPECT_EQ(e[0].crc32, WordId(A("хороший")));
  EXPECT_EQ(e[1].lemwrd, A("не"));
  EXPECT_EQ(e[2].lemwrd, "");
  EXPECT_EQ(e[2].crc32, 0u);
  EXPECT_EQ(e[3].lemwrd, A("москва"));
  EXPECT_EQ(e[4].crc32, 0u);

  // 8-bit output is taken as it is; alternatives and guesses are cut off.
  std::vector<TSentDictEntry> f(2);
  AssignSentLemmas(f, A("мыла{мыть|мыло}\r\nqwerty{qwerty??}\r\n"), kCodePageAnsi);
  EXPECT_EQ(f[0].lemwrd, A("мыть"));
  EXPECT_EQ(f[1].lemwrd, "qwerty");
}

// Checks how an option number becomes analyser, code page and parameters, and how the option's
// text becomes the number. Numbers and names outside the known set are refused with false.
TEST(SentimentWordList, LanguageOptions) {
  TSentLangRun run;
  ASSERT_TRUE(SentDictLanguageRun(kSentLangRussianUtf, run));
  EXPECT_EQ(run.params, "-c -wl -e utf-8");
  EXPECT_EQ(run.stemid, kStemRussian);
  ASSERT_TRUE(SentDictLanguageRun(kSentLangEnglishAnsi, run));
  EXPECT_EQ(run.page, kCodePageAnsi);
  EXPECT_EQ(run.params, "");
  EXPECT_FALSE(SentDictLanguageRun(4, run));
  // The analyser, the separating space and the parameter text's own leading space.
  EXPECT_EQ(SentDictCommandLine(kSentLangEnglishUtf), AnalyserPath(kStemEnglish).string() + "  -e utf-8");
  int option = -1;
  EXPECT_TRUE(ParseSentDictLanguage("en-ansi", option));
  EXPECT_EQ(option, kSentLangEnglishAnsi);
  EXPECT_FALSE(ParseSentDictLanguage("de-utf", option));
}

class SentDictWorker : public ::testing::Test {
protected:
  // Writes the list, runs the builder over it and returns what Execute returned. Success or
  // failure, it expects exactly one final progress report and Done() to be true, so the tests that
  // use it check this as well.
  bool Run(const std::string& list, int option, std::string* error = nullptr) {
    test::WriteFile(dir.file("list.csv"), list);
    TSentimentDictBuilder w(dir.file("list.csv"), dir.file("dict.bin"), option);
    int reports = 0, doneReports = 0;
    w.fOnProgress = [&](int, bool done) {
      ++reports;
      doneReports += done ? 1 : 0;
    };
    const bool ok = w.Execute();
    EXPECT_EQ(doneReports, 1);
    EXPECT_TRUE(w.Done());
    if (error) *error = w.ErrorText();
    return ok;
  }
  test::TempDir dir;
};

TEST_F(SentDictWorker, StandinAnalyserRowsInInputOrder) {
  test::StandinAnalysers an;
  ASSERT_TRUE(Run("word;CNT1;CNT2;CNT3;CNT4\nGood;2;2;0;3\nzero;0;1;1;1\nbad-ly;-1;0;1;4\n;;\n", kSentLangEnglishUtf));
  int cols = 0;
  const auto rows = ReadDictionary(dir.file("dict.bin"), &cols);
  EXPECT_EQ(cols, 5);
  EXPECT_EQ(rows, (std::vector<DictRow>{{WordId("good"), 2, 2, 0, 3}, {WordId("bad"), -1, 0, 1, 4}}));
  // The English option runs porterstem with its parameter text.
  EXPECT_NE(an.Args().find("[-e] [utf-8]"), std::string::npos) << an.Args();
  // The file is opened a second time because ReadDictionary returns only values. Names, captions
  // and types are stored in the file too, and a change to them would alter the dictionary format.
  TFGStreamData d;
  ASSERT_TRUE(d.OpenDataFile(dir.file("dict.bin"), true));
  EXPECT_EQ(d.ColumnGetName(0), "Col_WCRC32");
  EXPECT_EQ(d.ColumnGetCapt(0), "Word");
  EXPECT_EQ(d.ColumnGetName(4), "Col_CNT4");
  EXPECT_EQ(d.ColumnGetType(3), fgcInt);
}

// A list without entries is a success, not an error: the file is still created with its five
// columns. It is opened directly here, so that a missing file cannot pass for an empty one.
TEST_F(SentDictWorker, HeaderOnlyListGivesAnEmptyDictionary) {
  test::StandinAnalysers an;
  ASSERT_TRUE(Run("word;CNT1;CNT2;CNT3;CNT4\r\n", kSentLangRussianUtf));
  TFGStreamData d;
  ASSERT_TRUE(d.OpenDataFile(dir.file("dict.bin"), true));
  EXPECT_EQ(d.ColCount(), 5);
  EXPECT_EQ(d.RowCount(), 0);
}

// Both blocks use the same dict.bin path in one folder. The first fails while the list is parsed,
// the second when the analyser is started, and neither may leave a dictionary behind.
TEST_F(SentDictWorker, FailuresWriteNothing) {
  {
    test::StandinAnalysers an;
    std::string error;
    EXPECT_FALSE(Run("w\nok;1\nbad;zwei\n", kSentLangRussianUtf, &error));
    EXPECT_EQ(error, "Line 3 of list.csv: the score \"zwei\" is not an integer.");
    EXPECT_FALSE(fs::exists(dir.file("dict.bin")));
  }
  {
    test::StandinAnalysers none(false);  // no analyser programs
    std::string error;
    EXPECT_FALSE(Run("w\nok;1\n", kSentLangRussianUtf, &error));
    EXPECT_NE(error.find("could not be started"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(dir.file("dict.bin")));
  }
}

TEST_F(SentDictWorker, LargeListsAreFedWhileTheOutputIsRead) {
  // Input and output both far beyond the pipes' buffers.
  test::StandinAnalysers an;
  std::string list = "word;CNT1\n";
  const int n = 60000;  // 1.6 MB in, more out
  // The score i % 5 - 2 runs through -2, -1, 0, 1, 2, and the 0 is replaced by 1. With CNT1 = 0 a
  // fifth of the words would give no entry, and the row count could not equal n.
  for (int i = 0; i < n; ++i)
    list += "word" + std::to_string(i) + "abcdefghijklmnop;" + std::to_string(i % 5 - 2 ? i % 5 - 2 : 1) + "\n";
  ASSERT_TRUE(Run(list, kSentLangEnglishUtf));
  const auto rows = ReadDictionary(dir.file("dict.bin"));
  // The count shows that no word was lost between the pipes, and the identifier of the last row
  // shows that the end of the output still lines up with the end of the input.
  ASSERT_EQ(rows.size(), static_cast<size_t>(n));
  EXPECT_EQ(rows.back().id, WordId("word" + std::to_string(n - 1) + "abcdefghijklmnop"));
}

// --- the real analysers ---------------------------------------------------------

// The identifiers of a corpus's word map after import and vocabulary.
std::set<uint32_t> CorpusWordIds(const fs::path& folder, const std::string& lang, const std::string& corpus) {
  // If either command fails, the set is returned empty, and the caller checks for that before it
  // compares anything.
  std::set<uint32_t> ids;
  if (test::RunCli(
          {"import", "--folder", folder.string(), "--out", corpus, "--lang", lang, "--analyser-dir", VARDEX_BIN_DIR})
          .exit_code != 0)
    return ids;
  if (test::RunCli({"vocab", corpus, "--grid", corpus + ".grid"}).exit_code != 0) return ids;
  TBinaryDoc doc(corpus, false);
  std::vector<TWordAndFreq> wm(static_cast<size_t>(doc.GetLDAWordmapBinarySize()));
  if (!wm.empty()) doc.GetLDAWordmapBinary(wm.data(), static_cast<int>(wm.size()));
  for (const auto& w : wm) ids.insert(w.wfuID);
  return ids;
}

// A dictionary is only of use if its identifiers equal those in a corpus. The lists therefore hold
// other forms than the texts, such as "defeats" against "defeat" and "ошибку" against "ошибка",
// which meet only through the same lemma or stem.
TEST_F(SentDictWorker, DictionaryWordsGetTheIdentifiersOfTheSameWordsInACorpus) {
  for (const char* p : {"mystem", "porterstem", "vardex-cli"})
    if (!fs::exists(fs::path(VARDEX_BIN_DIR) / p)) GTEST_SKIP() << p << " not built";
  SetAnalyserDir(VARDEX_BIN_DIR);
  struct Lang {
    int option;
    const char* cliLang;
    const char* text;
    const char* list;
  } langs[] = {
      {kSentLangRussianUtf, "ru",
       "Хорошие новости: из-за дождя наши проиграли, это ужасная ошибка тренера. Москва рада победе.",
       "word;CNT1\nхорошие;1\nновость;1\nиз-за;-1\nпроиграли;-1\nужасный;-2\nошибку;-1\nМосква;1\nпобеда;2\n"},
      {kSentLangEnglishUtf, "en",
       "Good news: the team won wonderfully, despite terrible mistakes and a painful defeat.",
       "word;CNT1\ngood;1\nwonderfully;2\nterrible;-2\nmistake;-1\npainful;-1\ndefeats;-1\n"},
  };
  for (const Lang& l : langs) {
    const fs::path folder = dir.path() / l.cliLang;
    fs::create_directories(folder);
    test::WriteFile(folder / "1.txt", l.text);
    const std::set<uint32_t> corpus = CorpusWordIds(folder, l.cliLang, dir.file(std::string(l.cliLang) + ".vdlda"));
    ASSERT_FALSE(corpus.empty()) << l.cliLang;
    ASSERT_TRUE(Run(l.list, l.option)) << l.cliLang;
    const auto rows = ReadDictionary(dir.file("dict.bin"));
    ASSERT_FALSE(rows.empty());
    // The test goes one way: dictionary identifiers must be in the corpus, while the corpus also
    // holds words that the list lacks. Identifier 0 is refused separately, since it marks an entry
    // that got no lemma.
    for (const DictRow& r : rows) {
      EXPECT_NE(r.id, 0u) << l.cliLang;
      EXPECT_TRUE(corpus.count(r.id)) << l.cliLang << ": a dictionary identifier " << r.id << " is not in the corpus";
    }
  }
  // The hyphenated word is looked up as its first part.
  test::WriteFile(dir.file("h.csv"), "word;CNT1\nиз-за;-1\n");
  // The builder is used directly instead of through Run, because the lemma is not stored in the
  // dictionary file and can be seen only in the builder's Entries().
  TSentimentDictBuilder w(dir.file("h.csv"), dir.file("h.bin"), kSentLangRussianUtf);
  ASSERT_TRUE(w.Execute());
  ASSERT_EQ(w.Entries().size(), 1u);
  EXPECT_EQ(w.Entries()[0].lemwrd, A("из"));
  EXPECT_EQ(w.Entries()[0].crc32, WordId(A("из")));
  SetAnalyserDir({});
}

}  // namespace
}  // namespace vardex
