// The LDA-C reader of the HDP library.
#include <gtest/gtest.h>

#include <cstdio>

#include "hdp/hdp_corpus.h"
#include "hdp/hdp_sampler.h"
#include "test_support.h"

using vardex::hdp::Corpus;
using vardex::test::TempDir;
using vardex::test::WriteFile;

namespace {

// Reads `text` as an LDA-C file; the reader's standard-output lines go to `printed`.
Corpus ReadText(const std::string& text, std::string* printed = nullptr) {
  TempDir dir;
  WriteFile(dir.file("in.ldac"), text);
  std::FILE* out = std::tmpfile();
  Corpus c;
  EXPECT_TRUE(c.Read(dir.file("in.ldac"), 0, out));
  if (printed) {
    std::rewind(out);
    char buf[4096];
    size_t n = std::fread(buf, 1, sizeof buf, out);
    printed->assign(buf, n);
  }
  std::fclose(out);
  return c;
}

std::vector<int32_t> TokenWords(const vardex::hdp::DocState& ds) {
  std::vector<int32_t> w;
  for (const auto& t : ds.tokens) w.push_back(t.word);
  return w;
}

}  // namespace

TEST(HdpCorpus, TwoDocumentsExpandInFileOrder) {
  Corpus c = ReadText("2 0:3 5:1\n1 2:2\n");
  EXPECT_EQ(c.num_docs, 2);
  EXPECT_EQ(c.size_vocab, 6);
  EXPECT_EQ(c.num_total_words, 6);
  EXPECT_EQ(c.docs[0]->id, 0);
  EXPECT_EQ(c.docs[1]->id, 1);
  EXPECT_EQ(c.docs[0]->length, 2);
  EXPECT_TRUE(c.read_problem.empty());

  gsl_rng* rng = gsl_rng_alloc(gsl_rng_taus);
  vardex::hdp::HdpSampler s(0.01, 1, 1, c.size_vocab, rng);
  s.SetupDocStates(c);
  ASSERT_EQ(s.doc_states().size(), 2u);
  EXPECT_EQ(TokenWords(s.doc_states()[0]), (std::vector<int32_t>{0, 0, 0, 5}));
  EXPECT_EQ(TokenWords(s.doc_states()[1]), (std::vector<int32_t>{2, 2}));
  EXPECT_EQ(s.doc_states()[0].length, 4);
  for (const auto& t : s.doc_states()[0].tokens) {
    EXPECT_EQ(t.topic, -1);
    EXPECT_EQ(t.count, 1);
  }
  gsl_rng_free(rng);
}

TEST(HdpCorpus, EmptyFilePrintsZeros) {
  std::string printed;
  Corpus c = ReadText("", &printed);
  EXPECT_EQ(c.num_docs, 0);
  EXPECT_EQ(c.size_vocab, 0);
  EXPECT_EQ(c.num_total_words, 0);
  EXPECT_NE(printed.find("Reading data from "), std::string::npos);
  EXPECT_NE(printed.find("number of docs  : 0\nnumber of terms : 0\nnumber of total words : 0\n"), std::string::npos);
}

TEST(HdpCorpus, LineBreaksCarryNoMeaning) {
  Corpus one = ReadText("3 1:2 4:1 2:5\r\n");
  Corpus two = ReadText("3 1:2\r\n 4:1\n2:5");
  ASSERT_EQ(one.num_docs, 1);
  ASSERT_EQ(two.num_docs, 1);
  EXPECT_EQ(one.docs[0]->words, two.docs[0]->words);
  EXPECT_EQ(one.docs[0]->counts, two.docs[0]->counts);
  EXPECT_EQ(two.num_total_words, 8);
}

TEST(HdpCorpus, ExportStyleFileWithEmptyLinesAndZeroEntryDocument) {
  // Identifiers counted from 1, empty lines of short documents, a document of 0 entries.
  Corpus c = ReadText("2 3:1 1:2 \r\n\r\n\r\n0\r\n1 9:1 \r\n");
  EXPECT_EQ(c.num_docs, 3);
  EXPECT_EQ(c.size_vocab, 10);
  EXPECT_EQ(c.docs[1]->length, 0);
  EXPECT_EQ(c.docs[1]->total, 0);
  EXPECT_EQ(c.num_total_words, 4);
}

TEST(HdpCorpus, StopsAtTheFirstTokenItCannotConsume) {
  struct Case {
    const char* text;
    int docs;  // documents kept
  };
  const Case cases[] = {
      {"1 1:1\n2 3:1 x:1\n1 2:2\n", 1},  // not a number
      {"1 1:1\n1 -3:2\n", 1},            // negative identifier
      {"1 1:1\n1 3:-2\n", 1},            // negative count
      {"1 1:1\n-1\n", 1},                // negative entry count
      {"1 1:1\n1 12345678901:1\n", 1},   // longer than the 10-character field
      {"1 1:1\n1 9999999999:1\n", 1},    // does not fit 32 bits
      {"1 1:1\n1 2147483647:1\n", 1},    // vocabulary size would not fit
      {"1 1:1\n1 3 4\n", 1},             // no colon
      {"2 1:1 2:2\n2 1:1\n", 1},         // document cut short by the end of the file
      {"abc\n", 0},
      {"1 1:2000000000\n1 1:2000000000\n", 1},  // corpus total would not fit
  };
  for (const Case& k : cases) {
    Corpus c = ReadText(k.text);
    EXPECT_EQ(c.num_docs, k.docs) << k.text;
    EXPECT_FALSE(c.read_problem.empty()) << k.text;
  }
}

TEST(HdpCorpus, ScanfLikeFields) {
  // White space is allowed after the colon (as "%10d" skips it), a plus sign is accepted.
  Corpus c = ReadText("2 1: 3 +2:1");
  ASSERT_EQ(c.num_docs, 1);
  EXPECT_TRUE(c.read_problem.empty());
  EXPECT_EQ(c.docs[0]->counts, (std::vector<int32_t>{3, 1}));
  EXPECT_EQ(c.size_vocab, 3);
}

TEST(HdpCorpus, MissingFileIsReported) {
  Corpus c;
  EXPECT_FALSE(c.Read("/nonexistent/dir/file.ldac"));
  EXPECT_EQ(c.num_docs, 0);
}

// The check the GUI and vardex-cli run before a run: an input that cannot
// give a model is refused with the reason.
TEST(HdpCorpus, CheckRefusesInputsARunCannotUse) {
  TempDir dir;
  struct Case {
    const char* name;
    std::string content;  // "-" = no file
    bool ok;
    const char* reasonPart;
  };
  const std::string corpusHead = std::string("Vardexv3") + std::string(8, '\0') + "binary";
  const Case cases[] = {
      {"good.ldac", "2 1:3 5:1 \r\n1 2:2 \r\n\r\n", true, ""},
      {"missing.ldac", "-", false, "does not exist"},
      {"corpus.vdlda", corpusHead, false, "not an LDA-C file"},
      {"empty.ldac", "", false, "no documents"},
      {"blank.ldac", "\r\n\r\n", false, "no documents"},
      {"nowords.ldac", "0 \r\n0 \r\n", false, "no words"},
      {"damaged.ldac", "1 1:2 \r\n2 3:1 x\r\n", false, "at byte 14, after 1 documents"},
  };
  for (const Case& c : cases) {
    const std::string path = dir.file(c.name);
    if (c.content != "-") WriteFile(path, c.content);
    const vardex::hdp::LdaCCheck check = vardex::hdp::CheckLdaCFile(path);
    EXPECT_EQ(check.ok, c.ok) << c.name << ": " << check.reason;
    if (!c.ok) {
      EXPECT_NE(check.reason.find(c.reasonPart), std::string::npos) << c.name << ": " << check.reason;
    }
  }
  const vardex::hdp::LdaCCheck good = vardex::hdp::CheckLdaCFile(dir.file("good.ldac"));
  EXPECT_EQ(good.documents, 2);
  EXPECT_EQ(good.words, 6);
  EXPECT_EQ(good.vocabulary, 6);
  EXPECT_EQ(vardex::hdp::CheckLdaCFile(dir.path().string()).reason, "it is a folder, not a file");
}
