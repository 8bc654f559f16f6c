// Every command gives the same answer under C.UTF-8, en_US.UTF-8 and
// ru_RU.UTF-8: the sample's whole pipeline (ARTM with the date field
// included) runs under each, with VARDEX_LOCALE unset, and every output file
// is the same byte for byte. The corpus files hold their documents in the
// order the analysers finished them, so they are compared document by
// document and their bag-of-words section byte for byte; the log's lines
// carry the time of day, and HDP's training log the seconds elapsed.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "corpus/binary_doc.h"
#include "run_cli.h"
#include "test_support.h"

namespace vardex {
namespace {

namespace fs = std::filesystem;

const char* const kLocales[] = {"C.UTF-8", "en_US.UTF-8", "ru_RU.UTF-8"};

// Every file below `dir`, by its path relative to it.
std::map<std::string, std::string> Files(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) files[fs::relative(e.path(), dir).string()] = test::ReadFile(e.path());
  return files;
}

// A corpus as its documents by number and the bytes of its bag-of-words section.
std::string CorpusContent(const fs::path& file) {
  TBinaryDoc doc(file.string(), false);
  std::map<int, std::string> docs;
  for (const auto& rec : doc.Index()) {
    std::string orig, lem, meta;
    EXPECT_TRUE(doc.GetOrigDocument(rec.docid, orig, meta));
    EXPECT_TRUE(doc.GetDocument(rec.docid, lem));
    docs[rec.docid] = orig + '\0' + lem + '\0' + meta;
  }
  std::string out;
  for (const auto& [id, text] : docs) out += std::to_string(id) + ':' + text + '\n';
  return out + test::ReadFile(file).substr(static_cast<size_t>(doc.LDAOffset()));
}

// HDP's training log less its first column, the seconds elapsed.
std::string WithoutElapsedColumn(const std::string& log) {
  std::string out;
  size_t at = 0;
  while (at < log.size()) {
    size_t end = log.find('\n', at);
    if (end == std::string::npos) end = log.size();
    const size_t tab = log.find('\t', at);
    out += log.substr(tab < end ? tab : at, end - (tab < end ? tab : at)) + '\n';
    at = end + 1;
  }
  return out;
}

// The report less the lines that tell elapsed times.
std::string WithoutTimes(const std::string& report) {
  std::string out, line;
  for (char c : report) {
    if (c != '\n') {
      line += c;
      continue;
    }
    if (line.find("time: ") == std::string::npos) out += line + '\n';
    line.clear();
  }
  return out + line;
}

bool LocaleInstalled(const std::string& locale) { return std::setlocale(LC_ALL, locale.c_str()) != nullptr; }

TEST(CliLocales, TheSamplePipelineGivesTheSameFilesUnderEveryLocale) {
  if (!test::CliBuilt()) GTEST_SKIP() << "vardex-cli not built";
  for (const char* l : kLocales)
    if (!LocaleInstalled(l)) GTEST_SKIP() << l << " is not installed (scripts/install-deps.sh installs it)";
  std::setlocale(LC_ALL, "C");
  test::TempDir tmp;
  const fs::path out = tmp.path() / "out";
  std::map<std::string, std::map<std::string, std::string>> runs;
  std::map<std::string, std::string> reports;
  for (const char* locale : kLocales) {
    test::CliOptions options;
    options.unset = {"VARDEX_LOCALE", "LC_NUMERIC", "LC_TIME", "LC_CTYPE", "LC_COLLATE"};
    options.env = {{"LC_ALL", locale}, {"LANG", locale}};
    const std::vector<std::string> args = {"pipeline",
                                           "--folder",
                                           std::string(VARDEX_TEST_DATA_DIR) + "/sample",
                                           "--out-dir",
                                           out.string(),
                                           "--seed",
                                           "1",
                                           "--iters",
                                           "200",
                                           "--hdp-iters",
                                           "5",
                                           "--no-stability",
                                           "--artm-fields",
                                           "1,2",
                                           "--artm-date-field",
                                           "1",
                                           "--artm-iters",
                                           "20"};
    const test::CliResult r = test::RunCli(args, options);
    ASSERT_EQ(r.exit_code, 0) << locale << ":\n" << r.all();
    reports[locale] = WithoutTimes(r.out);
    // The sample's timelines have their dates (dd.MM.yyyy in its metadata) under every locale.
    EXPECT_NE(r.out.find("Timelines: documents by month of the date in metadata field 1"), std::string::npos)
        << locale << ":\n"
        << r.out;
    auto& files = runs[locale];
    files = Files(out);
    files.erase("log.txt");
    ASSERT_TRUE(files.count("hdp/train.log")) << locale;
    files["hdp/train.log"] = WithoutElapsedColumn(files["hdp/train.log"]);
    for (auto& [name, bytes] : files)
      if (name.size() > 6 && name.compare(name.size() - 6, 6, ".vdlda") == 0) bytes = CorpusContent(out / name);
    // The command's own reading of the run's output: a timeline with dates.
    const test::CliResult tl =
        test::RunCli({"timeline", (out / "vd_theta_sort_4.bin").string(), "--corpus",
                      (out / "corpus_clean.vdlda").string(), "--topic", "1", "--count", "100", "--period", "month",
                      "--date-field", "1", "--csv", (out / "timeline_again.csv").string()},
                     options);
    EXPECT_EQ(tl.exit_code, 0) << locale << ":\n" << tl.all();
    files["timeline_again.csv"] = test::ReadFile(out / "timeline_again.csv");
    files["timeline stdout"] = tl.out;
    fs::remove_all(out);
  }
  const auto& base = runs[kLocales[0]];
  EXPECT_GT(base.size(), 40u);
  EXPECT_NE(base.at("timeline_again.csv").find("2024"), std::string::npos) << base.at("timeline_again.csv");
  for (const char* locale : {kLocales[1], kLocales[2]}) {
    EXPECT_EQ(reports[locale], reports[kLocales[0]]) << locale;
    const auto& other = runs[locale];
    ASSERT_EQ(other.size(), base.size()) << locale;
    for (const auto& [name, bytes] : base) {
      ASSERT_TRUE(other.count(name)) << name << " missing under " << locale;
      EXPECT_TRUE(other.at(name) == bytes) << name << " differs under " << locale;
    }
  }
}

}  // namespace
}  // namespace vardex
