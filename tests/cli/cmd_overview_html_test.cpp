// vardex-cli overview --html: one self-contained page that Chromium (Debian's
// chromium, headless) renders offline, its slider moved to a lambda giving
// the same most relevant words as the program's own ranking.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "analysis/topic_model_files.h"
#include "analysis/topic_overview.h"
#include "models/lda_corpus_fixture.h"
#include "run_cli.h"
#include "test_support.h"

namespace vardex {
namespace {
namespace fs = std::filesystem;

// Returns an empty string when neither path exists; the rendering test takes that as its reason to
// skip.
std::string Chromium() {
  for (const char* p : {"/usr/bin/chromium", "/usr/bin/chromium-browser"})
    if (fs::exists(p)) return p;
  return "";
}

// The texts of the elements <span class="word"> in document order.
std::vector<std::string> BarWords(const std::string& dom) {
  std::vector<std::string> out;
  const std::string open = "<span class=\"word\">";
  // Each round steps past the opening tag and takes the text up to the next "<", so <span
  // class="word">goal</span> gives "goal". Entities are not decoded, which does not matter for the
  // fixture's plain words.
  for (size_t p = dom.find(open); p != std::string::npos; p = dom.find(open, p)) {
    p += open.size();
    out.push_back(dom.substr(p, dom.find('<', p) - p));
  }
  return out;
}

std::pair<int, int> PngSize(const std::string& png) {
  // Anything too short or without the PNG signature gives 0 by 0, which fails the caller's
  // comparison instead of reading out of range.
  if (png.size() < 24 || png.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return {0, 0};
  auto be = [&](size_t at) {
    int v = 0;
    // Big-endian, one byte at a time: 1200 is stored as 00 00 04 B0, which is 4 * 256 + 176.
    for (size_t i = 0; i < 4; ++i) v = v * 256 + static_cast<unsigned char>(png[at + i]);
    return v;
  };
  return {be(16), be(20)};
}

// Runs the whole chain for each test: train a model, name a topic, write the page. The tests then
// compare that page with a ranking computed directly from the same files.
class OverviewHtml : public ::testing::Test {
protected:
  void SetUp() override {
    if (!test::CliBuilt()) GTEST_SKIP() << "vardex-cli not built";
    corpus = dir.file("c.vdlda");
    test::WriteLdaCorpus(corpus);
    test::CliResult r = test::RunCli(
        {"lda", corpus, "--topics", "4", "--iters", "60", "--savestep", "0", "--threads", "1", "--seed", "3"});
    ASSERT_EQ(r.exit_code, 0) << r.all();
    phi = dir.file("c_phi.bin");
    theta = dir.file("c_theta.bin");
    // The label has to be stored before the overview is written, because the page takes it from
    // there. Its <, & and > test the escaping.
    r = test::RunCli({"topics", phi, "--label", "2=<Sport & Co>"});
    ASSERT_EQ(r.exit_code, 0) << r.all();
    html = dir.file("report.html");
    r = test::RunCli({"overview", phi, theta, corpus, "--html", html});
    ASSERT_EQ(r.exit_code, 0) << r.all();
    EXPECT_NE(r.out.find("Wrote " + html + "\n"), std::string::npos) << r.out;
  }
  // The page's DOM after its script ran, opened at `hash`.
  std::string Dom(const std::string& hash) const {
    // The fragment carries lambda and topic to the page's script, so no slider has to be moved by
    // hand.
    const test::ProgramResult r = test::RunProgram(
        Chromium(), {"--headless", "--no-sandbox", "--disable-gpu", "--dump-dom", "file://" + html + hash}, "");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return r.out;
  }
  // The reference ranking, computed by the library from the same three files the page was made
  // from. Here k counts from 0.
  std::vector<std::string> Expected(int k, double lambda) const {
    TopicModel m;
    std::string error;
    EXPECT_TRUE(LoadLdaTopicModel(phi, theta, corpus, m, error)) << error;
    const TopicOverview o = BuildTopicOverview(m);
    std::vector<std::string> words;
    for (const RankedWord& w : TopWordsByRelevance(m, o.wordProb, k, lambda, kOverviewTopWords))
      words.push_back(m.words[static_cast<size_t>(w.word)]);
    return words;
  }
  test::TempDir dir;
  std::string corpus, phi, theta, html;
};

TEST_F(OverviewHtml, TheFileNeedsNothingFromOutside) {
  const std::string page = test::ReadFile(html);
  ASSERT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
  // Plain text search, so even an address that is never loaded, such as an XML namespace, would
  // fail the test.
  for (const char* outside : {"<script src", "<link", "@import", "url(", "@font-face", "<img", "https:", "http:"})
    EXPECT_EQ(page.find(outside), std::string::npos) << outside;
  EXPECT_NE(page.find("&lt;Sport &amp; Co&gt;"), std::string::npos);  // the label, escaped in the list
  // Without an output option the command has nothing to write and must refuse.
  const test::CliResult none = test::RunCli({"overview", phi, theta, corpus});
  EXPECT_NE(none.exit_code, 0);
  EXPECT_NE(none.err.find("give --out-dir DIR, --html FILE.html or both"), std::string::npos) << none.all();
}

TEST_F(OverviewHtml, ChromiumRendersItAndTheSliderRanksTheWords) {
  if (Chromium().empty())
    GTEST_SKIP() << "chromium is missing: install it (scripts/install-deps.sh) to open the page headless";
  struct Case {
    const char* hash;
    int topic;  // from 0
    double lambda;
    const char* title;
  };
  // The fragment counts topics from 1 and the topic member from 0, so topic=2 goes with 1. The
  // empty fragment checks what the page shows at first: topic 1 at lambda 0.60.
  const Case cases[] = {
      {"", 0, 0.6, "Topic 1: most relevant words (\xCE\xBB = 0.60)"},
      {"#lambda=1&topic=2", 1, 1.0, "Topic 2 \xE2\x80\x94 <Sport & Co>: most relevant words (\xCE\xBB = 1.00)"},
      {"#lambda=0&topic=2", 1, 0.0, "Topic 2 \xE2\x80\x94 <Sport & Co>: most relevant words (\xCE\xBB = 0.00)"},
      {"#lambda=0.35&topic=4", 3, 0.35, "Topic 4: most relevant words (\xCE\xBB = 0.35)"},
  };
  std::vector<std::vector<std::string>> shown;
  for (const Case& c : cases) {
    const std::string dom = Dom(c.hash);
    const std::vector<std::string> words = BarWords(dom);
    shown.push_back(words);
    EXPECT_EQ(words, Expected(c.topic, c.lambda)) << c.hash;
    // Equality alone would also hold if both lists were too short.
    EXPECT_EQ(words.size(), static_cast<size_t>(kOverviewTopWords)) << c.hash;
    std::string title = c.title;
    // The ampersand must be replaced first, or the "&" of a fresh "&lt;" would be escaped again.
    // Searching on from behind each replacement keeps the loop from finding the "&" in "&amp;"
    // forever. "<Sport & Co>" becomes "&lt;Sport &amp; Co&gt;".
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"&", "&amp;"}, {"<", "&lt;"}, {">", "&gt;"}})
      for (size_t p = title.find(from); p != std::string::npos; p = title.find(from, p + to.size()))
        title.replace(p, from.size(), to);
    EXPECT_NE(dom.find("<div id=\"barsTitle\">" + title + "</div>"), std::string::npos) << c.hash;
    EXPECT_NE(dom.find("<circle"), std::string::npos);
  }
  // Lambda 1 and 0 rank topic 2's words differently.
  EXPECT_NE(shown[1], shown[2]);

  const std::string shot = dir.file("report.png");
  const test::ProgramResult r =
      test::RunProgram(Chromium(),
                       {"--headless", "--no-sandbox", "--disable-gpu", "--hide-scrollbars", "--window-size=1200,800",
                        "--screenshot=" + shot, "file://" + html + "#lambda=0.3&topic=2"},
                       "");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // The picture must have exactly the requested window size.
  EXPECT_EQ(PngSize(test::ReadFile(shot)), std::make_pair(1200, 800));
}

}  // namespace
}  // namespace vardex
