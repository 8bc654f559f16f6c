// The bundled sentiment word lists through the real analysers, and the check
// set: every list word gets a lemma, at least 3,000 lemmas per language, no
// lemma with both signs; the sign of the polarity of the 200 Russian and 200
// English check texts against their known feeling, with and without negation.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "run_cli.h"
#include "test_support.h"

namespace vardex {
namespace {

namespace fs = std::filesystem;

const fs::path kSentimentData = fs::path(VARDEX_TEST_DATA_DIR) / "sentiment";

bool ProgramsBuilt() {
  for (const char* p : {"vardex-cli", "mystem", "porterstem"})
    if (!fs::exists(fs::path(VARDEX_BIN_DIR) / p)) return false;
  return true;
}

struct ListCase {
  const char* file;
  const char* lang;  // sentiment-dict
  const char* importLang;
};
const ListCase kLists[] = {{"ru.csv", "ru-utf", "ru"}, {"en.csv", "en-utf", "en"}};

TEST(BundledSentimentLists, EveryWordHasALemmaAndNoLemmaBothSigns) {
  if (!ProgramsBuilt()) GTEST_SKIP() << "the analysers are not built";
  test::TempDir dir;
  for (const ListCase& c : kLists) {
    const test::CliResult r = test::RunCli(
        {"sentiment-dict", (kSentimentData / c.file).string(), dir.file("d.bin"), "--lang", c.lang, "--list"});
    ASSERT_EQ(r.exit_code, 0) << c.file << ": " << r.all();
    // "word -> lemma (identifier): CNT1 CNT2 CNT3 CNT4"
    const std::regex line(R"(^(\S+) -> (\S*) \((\d+)\): (-?\d+) (\d+) (\d+) (\d+)$)");
    std::map<std::string, std::set<int>> signs;
    int entries = 0;
    std::istringstream in(r.out);
    std::string text;
    while (std::getline(in, text)) {
      std::smatch m;
      if (!std::regex_match(text, m, line)) continue;
      ++entries;
      const int cnt1 = std::stoi(m[4]), cnt2 = std::stoi(m[5]), cnt3 = std::stoi(m[6]), pos = std::stoi(m[7]);
      EXPECT_FALSE(m[2].str().empty()) << c.file << ": " << text;
      EXPECT_TRUE(cnt1 >= -3 && cnt1 <= 3 && cnt1 != 0) << text;
      EXPECT_EQ(cnt2, cnt1 > 0 ? cnt1 : 0) << text;
      EXPECT_EQ(cnt3, cnt1 < 0 ? -cnt1 : 0) << text;
      EXPECT_TRUE(pos >= 1 && pos <= 4) << text;
      signs[m[2]].insert(cnt1 > 0 ? 1 : -1);
    }
    EXPECT_GE(entries, 3000) << c.file;
    EXPECT_GE(signs.size(), 3000u) << c.file << ": distinct lemmas";
    for (const auto& [lemma, s] : signs) EXPECT_EQ(s.size(), 1u) << c.file << ": " << lemma << " is both";
  }
}

// The accuracies "N.NNNN (R of T)" of one line of "sentiment check".
double Accuracy(const std::string& out, const std::string& rules, bool polar) {
  const std::string head = "Accuracy of the sign, " + rules + ": ";
  const size_t at = out.find(head);
  if (at == std::string::npos) return -1;
  const std::string rest = out.substr(at + head.size(), out.find('\n', at) - at - head.size());
  const size_t p = polar ? rest.find("texts: ") + 7 : 0;
  return std::stod(rest.substr(p));
}

TEST(SentimentCheckSet, TheSignOfThePolarityAgainstTheKnownFeeling) {
  if (!ProgramsBuilt()) GTEST_SKIP() << "the analysers are not built";
  test::TempDir dir;
  for (const ListCase& c : kLists) {
    const std::string corpus = dir.file(std::string(c.importLang) + ".vdlda"), dict = dir.file("d.bin");
    test::CliResult r = test::RunCli({"sentiment-dict", (kSentimentData / c.file).string(), dict, "--lang", c.lang});
    ASSERT_EQ(r.exit_code, 0) << r.all();
    r = test::RunCli({"import", "--csv", (kSentimentData / "eval" / c.file).string(), "--out", corpus, "--lang",
                      c.importLang, "--analyser-dir", VARDEX_BIN_DIR});
    ASSERT_EQ(r.exit_code, 0) << r.all();
    r = test::RunCli({"sentiment", "check", corpus, "--dict", dict});
    ASSERT_EQ(r.exit_code, 0) << r.all();
    std::cout << c.file << ":\n" << r.out;
    EXPECT_NE(r.out.find("Sentiment check: 200 labelled documents"), std::string::npos) << r.out;
    const double plain = Accuracy(r.out, "dictionary only", false);
    const double full = Accuracy(r.out, "with negation and intensifiers", false);
    const double polarPlain = Accuracy(r.out, "dictionary only", true);
    const double polarFull = Accuracy(r.out, "with negation and intensifiers", true);
    // The floors sit a few points under what the lists reach, so that a list
    // change that costs accuracy is seen.
    EXPECT_GE(full, 0.85) << c.file;
    EXPECT_GE(polarFull, 0.85) << c.file;
    EXPECT_GE(plain, 0.80) << c.file;
    // Negation mends what the dictionary alone gets wrong ("не понравилось").
    EXPECT_GE(full - plain, 0.02) << c.file;
    EXPECT_GT(polarFull, polarPlain) << c.file;
  }
}

}  // namespace
}  // namespace vardex
