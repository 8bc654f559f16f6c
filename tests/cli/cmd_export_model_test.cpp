// vardex-cli export-model and export-ldac --zero-based --utf8: the files are
// read by the tools they are for (gensim from Debian's python3-gensim, and
// the shape pyLDAvis.prepare takes), and every word id names the right word
// of a corpus of Cyrillic words.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "models/lda_corpus_fixture.h"
#include "platform/codepage.h"
#include "run_cli.h"
#include "test_support.h"

namespace vardex {
namespace {
namespace fs = std::filesystem;

// Given both to the lda run and to the check script. The tests also count on 10 words for each
// topic, 40 in all.
constexpr int kTopics = 4;
// SetUp does not pass this to the corpus: it has to agree with the number of documents the fixture
// writes when the spec leaves it alone.
constexpr int kDocuments = 40;
// A full path, so that the system's Python with its packaged gensim is used and not whichever one
// comes first on PATH.
const std::string kPython = "/usr/bin/python3";

bool HasGensim() {
  // Both modules are in one import, so the exit code is non-zero when either of them is missing.
  const test::ProgramResult r = test::RunProgram(kPython, {"-c", "import gensim, numpy"}, "");
  return r.exit_code == 0;
}

std::string CheckScript() { return (fs::path(VARDEX_CLI_TEST_DIR) / "model_exchange_check.py").string(); }

class CmdExportModel : public ::testing::Test {
protected:
  void SetUp() override {
    if (!test::CliBuilt()) GTEST_SKIP() << "vardex-cli not built";
    corpus = dir.file("c.vdlda");
    test::LdaCorpusSpec spec;
    spec.prefix = Utf8ToCp1251("т");     // words "т<k>w<i>"
    spec.unknownIds = {12345u, 67890u};  // identifiers outside the word map
    test::WriteLdaCorpus(corpus, spec);
    // One thread and a fixed seed keep the model the same from run to run. No output names are
    // given: the command puts its files beside the corpus, under the names set below.
    const test::CliResult r = test::RunCli({"lda", corpus, "--topics", std::to_string(kTopics), "--iters", "80",
                                            "--savestep", "0", "--threads", "1", "--seed", "3"});
    ASSERT_EQ(r.exit_code, 0) << r.all();
    phi = dir.file("c_phi.bin");
    theta = dir.file("c_theta.bin");
  }
  // Runs the check script in the mode named by the first argument. GTEST_SKIP in here leaves only
  // this method: the calling test goes on with its next steps and is reported as skipped unless
  // one of them fails.
  void Check(const std::vector<std::string>& args) const {
    if (!HasGensim()) {
      // CI installs python3-gensim (scripts/install-deps.sh); a machine without it cannot check.
      GTEST_SKIP() << kPython << " has no gensim and numpy: install python3-gensim (scripts/install-deps.sh)";
    }
    std::vector<std::string> all = {CheckScript()};
    all.insert(all.end(), args.begin(), args.end());
    const test::ProgramResult r = test::RunProgram(kPython, all, "");
    EXPECT_EQ(r.exit_code, 0) << test::JoinArgs(all) << "\n" << r.out << r.err;
    // The whole standard output is compared, so anything printed besides the OK fails the test as
    // well.
    EXPECT_EQ(r.out, "OK\n");
  }
  test::TempDir dir;
  std::string corpus, phi, theta;
};

TEST_F(CmdExportModel, GensimReadsTheCorpusAndTheModelWithTheRightWordForEveryId) {
  const std::string out = dir.file("gensim");
  const test::CliResult r = test::RunCli({"export-model", phi, theta, corpus, "--format", "gensim", out});
  ASSERT_EQ(r.exit_code, 0) << r.all();
  // The 40 words are 4 topics of 10. The two identifiers outside the word map add nothing to them.
  EXPECT_NE(r.out.find("Exported 4 topics, 40 words, 40 documents\n"), std::string::npos) << r.out;
  for (const char* f : {"corpus.lda-c", "corpus.lda-c.vocab", "topic_word.npy", "doc_topic.npy"})
    EXPECT_TRUE(fs::exists(fs::path(out) / f)) << f;
  // The vocabulary is UTF-8; ids are 0-based lines of it.
  const std::string vocab = test::ReadFile(fs::path(out) / "corpus.lda-c.vocab");
  // rfind from position 0 can match only at the start. The literal is UTF-8, so a Windows-1251
  // list would already differ in its first byte.
  EXPECT_EQ(vocab.rfind("т", 0), 0u) << vocab.substr(0, 20);
  Check({"gensim", out, "т", std::to_string(kTopics)});
}

TEST_F(CmdExportModel, MalletAndLdavisFiles) {
  const std::string mallet = dir.file("mallet");
  test::CliResult r = test::RunCli({"export-model", phi, theta, corpus, "--format", "mallet", mallet});
  ASSERT_EQ(r.exit_code, 0) << r.all();
  Check({"mallet", mallet, "т", std::to_string(kTopics)});
  // For this format the last argument names a single JSON file, where gensim takes a directory.
  const std::string json = dir.file("vis.json");
  r = test::RunCli({"export-model", phi, theta, corpus, "--format", "ldavis", json});
  ASSERT_EQ(r.exit_code, 0) << r.all();
  Check({"ldavis", json, "т", std::to_string(kTopics)});
}

TEST_F(CmdExportModel, RefusesFilesOfAnotherRunAndWritesNothing) {
  const std::string other = dir.file("other.vdlda");
  test::LdaCorpusSpec spec;
  // The model was fitted on 40 documents, so its Theta cannot belong to a corpus of 12.
  spec.documents = 12;
  test::WriteLdaCorpus(other, spec);
  const std::string out = dir.file("x");
  const test::CliResult r = test::RunCli({"export-model", phi, theta, other, "--format", "gensim", out});
  EXPECT_NE(r.exit_code, 0);
  EXPECT_NE(r.err.find("they are not of one model run"), std::string::npos) << r.all();
  // The mismatch has to be found before the output directory is made.
  EXPECT_FALSE(fs::exists(out));
  // Here the files do belong together, and the unknown format name is the only reason to refuse.
  const test::CliResult bad = test::RunCli({"export-model", phi, theta, corpus, "--format", "lda", out});
  EXPECT_NE(bad.exit_code, 0);
}

TEST_F(CmdExportModel, LdacForGensimIsZeroBasedWithAUtf8WordList) {
  const std::string ldac = dir.file("c.ldac");
  test::CliResult r = test::RunCli({"export-ldac", corpus, ldac, "--zero-based", "--utf8"});
  ASSERT_EQ(r.exit_code, 0) << r.all();
  // The word list is not named on the command line: it takes the name of the output with the
  // extension .lex.
  const std::string lex = dir.file("c.lex");
  const std::string words = test::ReadFile(lex);
  // A carriage return would end up as part of every word for a reader that splits at line feeds
  // only.
  EXPECT_EQ(words.find('\r'), std::string::npos);
  EXPECT_EQ(words.substr(0, words.find('\n')), "т0w0");
  // Document 3 holds two identifiers outside the word map: left out, and
  // the line's count says so.
  std::istringstream lines(test::ReadFile(ldac));
  // A line is a count followed by that many index:frequency pairs. In "2 0:3 5:1" the count is 2
  // and two pairs follow.
  int line = 0;
  for (std::string text; std::getline(lines, text); ++line) {
    std::istringstream in(text);
    int count = 0, pairs = 0;
    in >> count;
    for (std::string pair; in >> pair; ++pairs) {
      // The index is the part before the colon. The valid range is 0 to 39, so a one-based file
      // would fail here at its last word, 40.
      const int index = std::stoi(pair.substr(0, pair.find(':')));
      EXPECT_TRUE(index >= 0 && index < kTopics * 10) << "line " << line << ": " << text;
    }
    // A count that still included the words left out would disagree with the number of pairs.
    EXPECT_EQ(count, pairs) << "line " << line << ": " << text;
  }
  // Every document keeps its line, or the line numbers would no longer match the documents.
  EXPECT_EQ(line, kDocuments);
  Check({"ldac", ldac, lex, "т", std::to_string(kTopics), std::to_string(kDocuments)});

  // The program's own layout is unchanged: 1-based, Windows-1251 word list.
  r = test::RunCli({"export-ldac", corpus, dir.file("own.ldac")});
  ASSERT_EQ(r.exit_code, 0) << r.all();
  // Six bytes: the word takes four in Windows-1251, then come CR and LF. In UTF-8 the word alone
  // would take five.
  EXPECT_EQ(test::ReadFile(dir.file("own.lex")).substr(0, 6), Utf8ToCp1251("т0w0") + "\r\n");
  // The spaces on both sides keep the search from matching a pair such as 10:1.
  EXPECT_NE(test::ReadFile(dir.file("own.ldac")).find(" 0:1 "), std::string::npos);  // the unknown identifiers
}

}  // namespace
}  // namespace vardex
