// vardex-cli lda-engine on a small corpus file with a bag-of-words section.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "corpus/binary_doc.h"
#include "corpus/word_and_freq.h"
#include "crc32lib.h"
#include "run_cli.h"
#include "test_support.h"

namespace vardex {
namespace {

std::string Word(int topic, int i) { return "t" + std::to_string(topic) + "w" + std::to_string(i); }
// The corpus and its word map both take their identifiers from here, so a word in a document is
// always found in the map. The identifier is the CRC-32 of the word's bytes.
uint32_t Id(const std::string& w) { return crc32get(0, w.data(), w.size()); }

// 80 documents, each of 50 words of one of 4 topics (10 words each), and one
// identifier that is not in the word map.
void WriteCorpus(const std::string& path, bool withBags) {
  {
    // The inner block closes the file before it is opened again below. The first opening creates
    // it, the second adds to it.
    TBinaryDoc bd(path, true);
    for (int d = 0; d < 80; ++d) ASSERT_TRUE(bd.AddDocuments(d, "orig", "lem", nullptr, 0));
  }
  // Stopping here leaves a file with documents but without a bag-of-words section, which the
  // command has to refuse as the old format.
  if (!withBags) return;
  TBinaryDoc bd(path, false);
  // A fixed seed gives the same draws on each run. Another standard library may map them to other
  // words, so the tests check the topic of a word and not which word it is.
  std::mt19937 rng(5);
  std::uniform_int_distribution<int> pick(0, 9);
  for (int d = 0; d < 80; ++d) {
    std::vector<uint32_t> ids;
    // The topics take turns by document number, which gives each of them 20 documents.
    for (int i = 0; i < 50; ++i) ids.push_back(Id(Word(d % 4, pick(rng))));
    // The extra token makes the total 80 x 50 + 1 = 4001. It is not added to the word map below,
    // so the command has to report one identifier as left unconverted.
    if (d == 7) ids.push_back(0xDEADBEEFu);
    ASSERT_TRUE(bd.AddLDADocumentBinary(ids.data(), static_cast<int>(ids.size()), d));
  }
  std::vector<TWordAndFreq> wm;
  // All 40 words go in, whether or not they were drawn. The 100 is the same for each and is not
  // counted from the documents.
  for (int t = 0; t < 4; ++t)
    for (int i = 0; i < 10; ++i) wm.push_back(MakeWordAndFreq(Id(Word(t, i)), 100, Word(t, i)));
  ASSERT_TRUE(bd.AddLDAWordmapBinary(wm.data(), static_cast<int>(wm.size())));
}

// vardex-cli lda-engine with these arguments; what it prints (both streams) is added to `out`.
int RunCli(std::vector<std::string> args, std::string& out) {
  args.insert(args.begin(), "lda-engine");
  // The test:: prefix is needed: this function has the same name as the helper it calls.
  const test::CliResult r = test::RunCli(args);
  out += r.all();
  return r.exit_code;
}

// Returns the first line that begins with head, without its line feed, or an empty string when
// there is none.
std::string LineStarting(const std::string& out, const std::string& head) {
  // The line feed in front keeps head from matching in the middle of a line; it also means that
  // the very first line of the output is not found.
  const size_t at = out.find("\n" + head);
  if (at == std::string::npos) return {};
  // In "a\nTopic 1: x\n" the match is at 1 and the next line feed at 12, so 12 - 1 - 1 = 10
  // characters are taken from position 2. On a last line without a line feed the length becomes
  // very large and substr stops at the end.
  return out.substr(at + 1, out.find('\n', at + 1) - at - 1);
}

TEST(CmdLdaEngine, PrintsTopicsAndSpeed) {
  test::TempDir dir;
  const std::string corpus = dir.file("c.vdlda");
  WriteCorpus(corpus, true);
  // Two ways of writing an entry, with spaces and with semicolons, both placing a word in topic 2.
  // The third word is not in the map, so it gives a warning and the count stays at 2.
  test::WriteFile(dir.file("fixed.txt"), "# seed words\nt0w0 2\nt0w1;0;2\nnothere 1\n");
  std::string out;
  ASSERT_EQ(RunCli({corpus, "-K", "4", "--iters", "100", "--alpha", "0.1", "--beta", "0.01", "--threads", "2", "--seed",
                    "3", "--top", "5", "--fixed", dir.file("fixed.txt")},
                   out),
            0)
      << out;
  EXPECT_NE(out.find("Documents: 80\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Words in the word map: 40\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Tokens: 4001\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Word identifiers not in the word map (left unconverted): 1\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Fixed words: 2\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\"nothere\" is not in the word map"), std::string::npos) << out;
  // Every topic's top words come from one generated topic; the seeded words' topic is topic 2.
  for (int k = 1; k <= 4; ++k) {
    // The colon is part of the search, so topic 1 could not be taken for topic 10.
    const std::string line = LineStarting(out, "Topic " + std::to_string(k) + ":");
    ASSERT_FALSE(line.empty()) << out;
    // Skips the colon and the space: "Topic 2: t0w1" gives "t0", the generated topic of the first
    // word.
    const std::string first = line.substr(line.find(':') + 2, 2);  // "tN"
    size_t count = 0;
    // Counts the words of the line that come from that same generated topic. With --top 5 a count
    // of 5 means that no word of another topic is among them.
    for (size_t at = line.find(first + "w"); at != std::string::npos; at = line.find(first + "w", at + 1)) ++count;
    EXPECT_EQ(count, 5u) << line;
    // Sampling may number the topics in any order. Only topic 2 is known beforehand, because the
    // fixed words hold it.
    if (k == 2) EXPECT_EQ(first, "t0") << line;
  }
  EXPECT_NE(out.find("Time per iteration: "), std::string::npos) << out;
  EXPECT_NE(out.find("Tokens per second: "), std::string::npos) << out;
  // With an asymmetric alpha re-estimated every 5 sweeps, the topics stay apart.
  std::string out2;
  // No fixed words this time, so the loop below checks only that topics do not mix and expects no
  // particular number for any of them.
  ASSERT_EQ(RunCli({corpus, "-K", "4", "--iters", "60", "--alpha", "0.1", "--beta", "0.01", "--seed", "3", "--top", "5",
                    "--optimize-alpha", "5"},
                   out2),
            0)
      << out2;
  for (int k = 1; k <= 4; ++k) {
    const std::string line = LineStarting(out2, "Topic " + std::to_string(k) + ":");
    ASSERT_FALSE(line.empty()) << out2;
    const std::string first = line.substr(line.find(':') + 2, 2);
    size_t count = 0;
    for (size_t at = line.find(first + "w"); at != std::string::npos; at = line.find(first + "w", at + 1)) ++count;
    EXPECT_EQ(count, 5u) << line;
  }
}

TEST(CmdLdaEngine, Failures) {
  test::TempDir dir;
  const std::string old = dir.file("old.vdlda");
  WriteCorpus(old, false);
  const std::string good = dir.file("c.vdlda");
  WriteCorpus(good, true);
  // The last field is where the topic number belongs, and "x" is not one. The upper end of the
  // range in the message is the 4 given with -K.
  test::WriteFile(dir.file("bad.txt"), "t0w0 1 x\n");
  // The old file fails by its contents, the others by an option on a good corpus. The last case
  // needs an engine that does load, so that the refusal comes from what the engine can do and not
  // from a missing file.
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{old, "-K", "4"}, "This file has old format; it is not supported."},
      {{good, "-K", "4", "--fixed", dir.file("bad.txt")}, "\"x\" is not a topic number from 0 to 4."},
      {{good, "-K", "4", "--engine", dir.file("none.so")}, "Error on loading GIBBS LDA DLL: file not found."},
      {{good, "-K", "4", "--optimize-alpha", "5", "--engine",
        std::string(VARDEX_TEST_FIXTURE_DIR) + "/libengine_fixture_v2001.so"},
       "This engine cannot optimise alpha."},
  };
  for (const auto& c : cases) {
    // A new string for each case, since RunCli appends and an earlier message could otherwise be
    // found again.
    std::string out;
    EXPECT_NE(RunCli(c.args, out), 0) << test::JoinArgs(c.args);
    EXPECT_NE(out.find(c.message), std::string::npos) << out;
  }
}

}  // namespace
}  // namespace vardex
