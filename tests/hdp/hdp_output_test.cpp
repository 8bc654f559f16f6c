// The snapshot files and the training log of the HDP library, byte for byte.
#include <gtest/gtest.h>

#include <clocale>

#include "hdp/hdp_output.h"
#include "test_support.h"

using namespace vardex::hdp;
using vardex::test::ReadFile;
using vardex::test::TempDir;

namespace {

// Two topics: topic 0 holds three tokens of word 7 and one of word 0 (the
// zero first in token order), topic 1 two tokens of word 2. V = 8.
struct Fixture {
  HdpState state;
  std::vector<DocState> docs;
  Fixture() {
    state.eta = 0.01;
    state.gamma = 1.5;
    state.alpha = 0.25;
    state.size_vocab = 8;
    state.num_topics = 2;
    // The arrays have one slot more than num_topics. The files must follow num_topics, or a third
    // row would appear in .counts and .beta.
    state.topic_counts = {4, 2, 0};
    state.topic_tables = {2, 1, 0};
    state.pi = {0.5, 0.125, 0.0};
    // The mass left over: 1 - 0.5 - 0.125. It becomes the last line of the .pi file.
    state.pi_left = 0.375;
    state.word_topics.assign(8, {});
    // The lists hold pairs of topic and count and must agree with the tokens below: topic 0 has 1
    // + 3 = 4 tokens, topic 1 has 2, as in topic_counts.
    state.word_topics[0] = {{0, 1}};
    state.word_topics[2] = {{1, 2}};
    state.word_topics[7] = {{0, 3}};
    DocState a;
    // The documents are stored out of the order of their ids, and word 0 is the first token
    // stored.
    a.doc_id = 1;
    a.tokens = {{0, 1, 0}, {7, 1, 0}, {2, 1, 1}};
    a.length = 3;
    DocState b;
    b.doc_id = 0;
    b.tokens = {{7, 1, 0}, {2, 1, 1}, {7, 1, 0}};
    b.length = 3;
    docs = {a, b};
    state.num_docs = 2;
    // The state points at the member docs, so a fixture must be used where it was built: a copy
    // would still point at the documents of the original.
    state.doc_states = &docs;
  }
};

}  // namespace

TEST(HdpOutput, SnapshotFilesByteForByte) {
  TempDir dir;
  Fixture f;
  const std::string base = dir.file("final");
  ASSERT_TRUE(WriteSnapshot(f.state, base, true));
  EXPECT_EQ(ReadFile(base + ".info"),
            "eta: 0.010000\r\ngamma: 1.500000\r\nalpha: 0.250000\r\nsize_vocab: 8\r\nnum_topics: 2\r\n");
  EXPECT_EQ(ReadFile(base + ".counts"), "4\r\n2\r\n");
  // One row per topic with a column for each of the 8 words, zeros included.
  EXPECT_EQ(ReadFile(base + ".topics"), "1 0 0 0 0 0 0 3\r\n0 0 2 0 0 0 0 0\r\n");
  EXPECT_EQ(ReadFile(base + ".beta"), "2\r\n1\r\n");
  EXPECT_EQ(ReadFile(base + ".pi"), "0.500000\r\n0.125000\r\n0.375000\r\n");
  // The column of topic 0 is 7, 7, 7, 0: word 0 goes last; topic 1 gets empty cells below its end.
  EXPECT_EQ(ReadFile(base + ".ds.csv"),
            "\"0\";\"1\";\r\n"
            "\"7\";\"2\";\r\n"
            "\"7\";\"2\";\r\n"
            "\"7\";\"\";\r\n"
            "\"0\";\"\";\r\n");
}

TEST(HdpOutput, PeriodicSnapshotHasNoTable) {
  TempDir dir;
  Fixture f;
  ASSERT_TRUE(WriteSnapshot(f.state, dir.file("iter@00005"), false));
  // The same five files as in a final snapshot; the flag false leaves out only the table.
  for (const char* ext : {".info", ".counts", ".topics", ".beta", ".pi"})
    EXPECT_TRUE(std::filesystem::exists(dir.file(std::string("iter@00005") + ext))) << ext;
  EXPECT_FALSE(std::filesystem::exists(dir.file("iter@00005.ds.csv")));
}

TEST(HdpOutput, EmptyModelFiles) {
  TempDir dir;
  HdpState s;
  s.size_vocab = 0;
  s.num_topics = 0;
  s.pi_left = 1.0;
  std::vector<DocState> none;
  // The list of documents is empty but present, as the state holds only a pointer to it.
  s.doc_states = &none;
  ASSERT_TRUE(WriteSnapshot(s, dir.file("final"), true));
  EXPECT_EQ(ReadFile(dir.file("final.counts")), "");
  EXPECT_EQ(ReadFile(dir.file("final.topics")), "");
  EXPECT_EQ(ReadFile(dir.file("final.beta")), "");
  EXPECT_EQ(ReadFile(dir.file("final.pi")), "1.000000\r\n");
  EXPECT_EQ(ReadFile(dir.file("final.ds.csv")), "\r\n");
}

TEST(HdpOutput, LogLinesUseAPointWhateverTheLocale) {
  TempDir dir;
  // A process locale with a decimal comma must not change the files.
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  // The text is copied because a later setlocale call may overwrite the string it returned.
  const std::string saved = old ? old : "C";
  std::setlocale(LC_NUMERIC, "ru_RU.UTF-8");
  TextOut log;
  ASSERT_TRUE(log.Open(dir.file("train.log")));
  WriteLogHeader(log);
  // The average is computed by the writer: -5123.4567 / 1000 gives -5.12346 at five decimals,
  // while the likelihood itself is rounded to three.
  WriteLogLine(log, 3, 12, 7, 1.25, 0.5, 1000, -5123.4567);
  // A word count of zero must give an average of 0.00000 without a division.
  WriteLogLine(log, 0, 1, 0, 1.0, 1.0, 0, 0.0);
  // The log is closed before it is read back, so that all its text has reached the file.
  log.Close();
  // The locale belongs to the whole process, and the next test compares with snprintf, which
  // follows it.
  std::setlocale(LC_NUMERIC, saved.c_str());
  EXPECT_EQ(ReadFile(dir.file("train.log")),
            "time\titer\tnum.topics\tgamma\talpha\t\tword.count\tlikelihood\tavg.likelihood\r\n"
            "3\t12\t7\t\t1.25000\t0.50000\t\t1000\t\t-5123.457\t-5.12346\r\n"
            "0\t1\t0\t\t1.00000\t1.00000\t\t0\t\t0.000\t0.00000\r\n");
}

TEST(HdpOutput, FixedFormatMatchesPrintf) {
  // The small values round to zero at both precisions, and -0.0000004 must keep its sign there:
  // printf gives "-0.00000". 0.1234565 lies close to a tie at six decimals, where the result
  // depends on its exact binary value.
  for (double v : {0.0, 1.0, -1.5, 0.1234565, 2.5e-7, 123456.789, -0.0000004}) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.5f", v);
    EXPECT_EQ(FormatFixed(v, 5), buf) << v;
    std::snprintf(buf, sizeof buf, "%f", v);
    EXPECT_EQ(FormatFixed(v, 6), buf) << v;
  }
}
