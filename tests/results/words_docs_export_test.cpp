// The word-document export: slots, the black lists, the list order that
// does not depend on threads, and `vardex-cli words-docs`.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "corpus/binary_doc.h"
#include "corpus/semicolon_export.h"
#include "platform/progress.h"
#include "result_fixtures.h"
#include "results/result_export.h"
#include "results/sorted_cell.h"
#include "results/words_docs_export.h"
#include "run_cli.h"

namespace vardex {
namespace {

// Checks the word-document export by writing a corpus, a sorted Theta file and lists of topics and
// words into a temporary folder, running the worker and reading its CSV back. The results are held
// against rows written out by hand and against a plain sequential model of the same search,
// compared byte for byte. A document given to one word is closed to the words after it, so the
// order of the word list shapes the output and runs with several threads must respect it.
struct Doc {
  std::string orig, lem;
};

// The position in the list becomes the corpus id, counted from 0, while Theta labels count from 1:
// docs[4] is the document a cell calls 5.
void WriteDocs(const std::string& file, const std::vector<Doc>& docs) {
  TBinaryDoc w(file, true);
  for (size_t i = 0; i < docs.size(); ++i) w.AddDocuments(static_cast<int>(i), docs[i].orig, docs[i].lem, nullptr, 0);
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\n";
  return s;
}

// The export as one thread does it, word after word, literally: the
// reference the multi-threaded worker must match byte for byte.
std::string Reference(const std::vector<std::vector<std::string>>& theta, const std::vector<Doc>& docs,
                      const std::vector<int>& topics, const std::vector<std::string>& words, int rowCount) {
  std::string out = "\"Word\";";
  for (int i = 1; i <= 9; ++i)
    out += "\"Doc " + std::to_string(i) + "(origin)\";\"Doc " + std::to_string(i) + "(lematized)\";";
  out += "\r\n";
  // Lives across the whole word loop: a document marked here, for its letters i or by an earlier
  // word, stays closed to every later word.
  std::vector<char> black(docs.size() + 1, 0);
  const FormatSettings fs = SystemFormatSettings();
  for (const auto& w : words) {
    // A doc of -1 marks an unused slot. Its probability of 0 is also the bar to beat, so a cell
    // with probability 0 never gets a slot.
    struct Slot {
      int doc = -1;
      double prob = 0;
      std::string text;
    } slots[9];
    // The length of the first column bounds the scan of every column, so no other column may be
    // shorter than it.
    const int rows = std::min<int>(rowCount, theta.empty() ? 0 : static_cast<int>(theta[0].size()));
    // Rows outside, topics inside: row 0 of each chosen topic is seen before row 1 of any. This
    // order decides which of two equal probabilities comes first.
    for (int r = 0; r < rows; ++r) {
      for (size_t k = 0; k < theta.size(); ++k) {
        if (std::find(topics.begin(), topics.end(), static_cast<int>(k) + 1) == topics.end()) continue;
        SortedCell c = SplitSortedCell(theta[k][static_cast<size_t>(r)]);
        int d = 0;
        // A label that is no integer, like the x of "x:0.4", is passed over and the scan goes on.
        if (!TryParseInt(c.label, d)) continue;
        const int i = d - 1;
        if (i < 0 || i >= static_cast<int>(docs.size())) continue;
        if (!black[static_cast<size_t>(i)]) {
          // Ten or more letters i close the document for good, whether or not it contains the
          // current word.
          if (CountLettersI(docs[static_cast<size_t>(i)].lem) > 9) black[static_cast<size_t>(i)] = 1;
        }
        // The braces are part of the search, so "{war|peace}" matches neither "war" nor "peace".
        if (black[static_cast<size_t>(i)] || docs[static_cast<size_t>(i)].lem.find("{" + w + "}") == std::string::npos)
          continue;
        const double p = ParseProbabilityOrZero(c.prob, fs);
        for (int s = 0; s < 9; ++s) {
          // The strict comparison puts a newcomer behind its equals: with 0.5 and 0.5 in place, a
          // third 0.5 lands in slot 2 and a 0.4 after it in slot 3.
          if (slots[s].prob < p) {
            // Shifting runs from the last slot upwards so that no entry is overwritten before it
            // is copied; the ninth entry drops out.
            for (int m = 8; m > s; --m) slots[m] = slots[m - 1];
            slots[s] = {i, p, WordsDocsCleanText(docs[static_cast<size_t>(i)].orig)};
            break;
          }
        }
      }
    }
    out += "\"" + w + "\";";
    // Unused slots are written too, which keeps each row at 19 fields, and the second field of
    // every pair stays empty.
    for (const auto& s : slots) out += "\"" + s.text + "\";\"\";";
    out += "\r\n";
    // Marked only once the word is finished, so one document can fill several slots of the same
    // word when several topics list it.
    for (const auto& s : slots)
      if (s.doc >= 0) black[static_cast<size_t>(s.doc)] = 1;
  }
  return out;
}

class WordsDocs : public ::testing::Test {
protected:
  // Each run writes to the same output path, so the text is returned for comparing one run with
  // the next.
  std::string Run(int threads, int rows = 100) {
    TWordsDocsExport worker(out, theta, corpus, topics, words, rows, 0.001);
    worker.SetThreads(threads);
    EXPECT_TRUE(worker.Execute()) << worker.Error();
    EXPECT_EQ(worker.Progress(), 100);
    return test::ReadFile(out);
  }
  test::TempDir dir;
  // These initializers use dir, so it has to stay declared above them.
  std::string corpus = dir.file("c.vdlda");
  std::string theta = dir.file("vd_theta_sort_4.bin");
  std::string topics = dir.file("topics.txt");
  std::string words = dir.file("words.txt");
  std::string out = dir.file("wd.csv");
};

TEST_F(WordsDocs, NineSlotsByProbabilityEachDocumentForOneWordNeverTenI) {
  std::vector<Doc> docs = {
      {"Doc zero; \"war\"\r\n\xABx\xBB", "{war} {army}"},
      {"one", "{war}"},
      {"two", "{peace}"},
      {"three", "{war|peace}"},
      {"four", "iiiiiIiiii {war}"},  // ten letters i: never listed
      {"five", "{peace} {war}"},
  };
  WriteDocs(corpus, docs);
  // For "war", row 0 offers document 5, which is closed, then document 1 with 0.5. Row 1 adds
  // documents 1 and 6 with 0.5 each, row 2 document 2 with 0.4, and row 3 documents 6 and 2 with
  // 0.3. That gives zero, zero, five, one, five, one.
  ASSERT_TRUE(test::WriteSorted(theta, {{"5:0.9", "1:0.5", "2:0.4", "6:0.3", "4:0.2", "3:0.1"},
                                        {"1:0.5", "6:0.5", "x:0.4", "2:0.3", "3:0.2", "5:0.1"}}));
  test::WriteFile(topics, "1\r\n2\r\n");
  test::WriteFile(words, Lines({"war", "peace", "war"}));
  const std::string text = Run(2);
  auto rows = test::ParseCsv(text);
  ASSERT_EQ(rows.size(), 4u);
  for (const auto& row : rows) EXPECT_EQ(row.size(), 19u);
  EXPECT_EQ(rows[0][1], "Doc 1(origin)");
  EXPECT_EQ(rows[0][18], "Doc 9(lematized)");
  const std::string zero = "Doc zero   war    x ";
  // war: document 1 twice (two topics), equal probabilities in scan order.
  std::vector<std::string> war = {"war", zero, "", zero, "", "five", "", "one", "", "five", "", "one", ""};
  war.resize(19);
  EXPECT_EQ(rows[1], war);
  // peace: document 6 went to "war" before; "{war|peace}" is no "{peace}".
  std::vector<std::string> peace = {"peace", "two", "", "two", ""};
  peace.resize(19);
  EXPECT_EQ(rows[2], peace);
  std::vector<std::string> again = {"war"};
  again.resize(19);
  EXPECT_EQ(rows[3], again);  // every document of "war" is taken
  EXPECT_EQ(text.find("four"), std::string::npos);
  EXPECT_EQ(text, Reference({{"5:0.9", "1:0.5", "2:0.4", "6:0.3", "4:0.2", "3:0.1"},
                             {"1:0.5", "6:0.5", "x:0.4", "2:0.3", "3:0.2", "5:0.1"}},
                            docs, {1, 2}, {"war", "peace", "war"}, 100));
  // Only the rows asked for are searched.
  rows = test::ParseCsv(Run(1, 1));
  EXPECT_EQ(rows[1][1], zero);  // row 0, topic 2: document 1
  EXPECT_EQ(rows[1][3], "");
}

// Forty words drawn from twelve must repeat, and a repeated word finds only the documents its
// earlier turns left over. A worker that let words finish out of list order would therefore fill
// different slots.
TEST_F(WordsDocs, OutputIsTheSingleThreadOneInListOrderForAnyThreadCount) {
  std::mt19937 rng(11);
  const std::vector<std::string> vocab = {"a", "b", "c", "d", "e", "f", "g", "h", "k", "m", "n", "o"};
  std::vector<Doc> docs;
  for (int i = 0; i < 300; ++i) {
    Doc d{"text " + std::to_string(i), ""};
    for (int w = 0; w < 4; ++w) d.lem += "x{" + vocab[rng() % vocab.size()] + "} ";
    // Documents 0, 37, 74 and so on up to 296 get ten letters i. The vocabulary has no "i", so no
    // other document comes near the limit.
    if (i % 37 == 0) d.lem += "iiiiiiiiii";
    docs.push_back(d);
  }
  WriteDocs(corpus, docs);
  std::vector<std::vector<std::string>> cells(5);
  for (auto& col : cells) {
    // With 50 possible probabilities over 120 rows, ties are certain, which puts the scan order to
    // the test. Only 80 of these rows are searched below.
    for (int r = 0; r < 120; ++r)
      col.push_back(std::to_string(rng() % 300 + 1) + ":" + std::to_string(static_cast<double>(rng() % 50) / 100.0));
  }
  ASSERT_TRUE(test::WriteSorted(theta, cells));
  test::WriteFile(topics, "2\n4\n5\n");
  std::vector<std::string> list;
  for (int i = 0; i < 40; ++i) list.push_back(vocab[rng() % vocab.size()]);
  test::WriteFile(words, Lines(list));
  const std::string one = Run(1, 80);
  EXPECT_EQ(one, Run(4, 80));
  EXPECT_EQ(one, Reference(cells, docs, {2, 4, 5}, list, 80));
}

TEST_F(WordsDocs, FailuresWriteNoFile) {
  WriteDocs(corpus, {{"x", "{a}"}});
  ASSERT_TRUE(test::WriteSorted(theta, {{"1:0.5"}}));
  test::WriteFile(words, "a\n");
  test::WriteFile(topics, "1\nabc\n");
  TWordsDocsExport worker(out, theta, corpus, topics, words, 10, 0);
  EXPECT_FALSE(worker.Execute());
  EXPECT_EQ(worker.Error(), "'abc' is not a valid integer value");
  EXPECT_FALSE(std::filesystem::exists(out));
  test::WriteFile(topics, "1\n");
  TWordsDocsExport missing(out, theta, dir.file("none.vdlda"), topics, words, 10, 0);
  EXPECT_FALSE(missing.Execute());
  EXPECT_FALSE(std::filesystem::exists(out));
  // A stopped export reports the stop and leaves nothing either.
  TWordsDocsExport stopped(out, theta, corpus, topics, words, 10, 0);
  // The stop comes before Execute, so starting the worker must not clear the request.
  stopped.Stop();
  EXPECT_FALSE(stopped.Execute());
  EXPECT_TRUE(stopped.Stopped());
  EXPECT_EQ(stopped.Error(), kStoppedText);
  EXPECT_FALSE(std::filesystem::exists(out));
  // The four entries are the corpus, the Theta file, the topics and the words.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 4) << "temporary files left";
}

// Ids past the size given to the constructor must be stored, while asking about a larger id that
// was never added, such as 5000, must simply answer no.
TEST(LockedIdSet, HoldsIdsAndGrowsBeyondItsCapacity) {
  TLockedIdSet list(16);
  EXPECT_FALSE(list.IsInList(3));
  list.Add(3);
  list.Add(16);
  list.Add(1000);  // beyond the capacity
  list.Add(-1);    // no id
  EXPECT_TRUE(list.IsInList(3));
  EXPECT_TRUE(list.IsInList(16));
  EXPECT_TRUE(list.IsInList(1000));
  EXPECT_FALSE(list.IsInList(4));
  EXPECT_FALSE(list.IsInList(-1));
  EXPECT_FALSE(list.IsInList(5000));
}

TEST_F(WordsDocs, CliWritesTheSameFile) {
  const std::string cli = std::string(VARDEX_BIN_DIR) + "/vardex-cli";
  if (!std::filesystem::exists(cli)) GTEST_SKIP() << "vardex-cli is not built";
  // Both documents contain "b", which is listed first and takes them in order of probability, 0.5
  // before 0.25. Nothing is left for "a".
  WriteDocs(corpus, {{"first", "{a} {b}"}, {"second", "{b}"}});
  ASSERT_TRUE(test::WriteSorted(theta, {{"2:0.5", "1:0.25"}}));
  test::WriteFile(topics, "1\n");
  test::WriteFile(words, "b\na\n");
  const test::CliResult r =
      test::RunCli({"words-docs", theta, corpus, topics, words, out, "--rows", "5", "--threads", "2"});
  ASSERT_EQ(r.exit_code, 0) << r.all();
  auto rows = test::ParseCsv(test::ReadFile(out));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1][0], "b");
  EXPECT_EQ(rows[1][1], "second");
  EXPECT_EQ(rows[1][3], "first");
  EXPECT_EQ(rows[2][0], "a");
  EXPECT_EQ(rows[2][1], "");  // "first" went to "b"
}

}  // namespace
}  // namespace vardex
