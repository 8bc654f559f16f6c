// Failure injection, as SQLite tests its I/O: every command that writes a
// file runs with its N-th write, rename or close failing (platform/
// write_faults.h), for N = 1, 2, 3 ... until a run meets no injected failure.
// After every trial:
//   - the inputs are as they were (a file changed in place is either as it
//     was or the clean run's result),
//   - every output is absent or byte for byte the clean run's,
//   - no temporary or lock file is left,
//   - a run that met a failure ends with a non-zero status and one "Error:"
//     line, "no space left on ..." for a full disk, never a library text,
//     unless everything it writes came out whole anyway.
// The writes fail in two ways: a disk that stays full (ENOSPC from the N-th
// write on) and a passing error (EIO at the N-th only). The whole pipeline
// writes too much to try every N: it is tried at every N up to 40 and at a
// growing stride after that.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "run_cli.h"
#include "test_support.h"

namespace vardex {
namespace {

namespace fs = std::filesystem;

// The files the commands read, made once by the tools themselves.
class Fixtures {
public:
  static Fixtures& Get() {
    static Fixtures f;
    return f;
  }
  std::string Dir() const { return m_dir.path().string(); }
  std::string File(const std::string& name) const { return (m_dir.path() / name).string(); }
  bool Ok() const { return m_error.empty(); }
  const std::string& Error() const { return m_error; }
  // Every file with its bytes, to see that a trial changed none of them.
  std::map<std::string, std::string> Snapshot() const {
    std::map<std::string, std::string> s;
    for (const auto& e : fs::recursive_directory_iterator(m_dir.path()))
      if (e.is_regular_file()) s[e.path().string()] = test::ReadFile(e.path());
    return s;
  }

private:
  Fixtures() {
    const fs::path texts = m_dir.path() / "texts";
    fs::create_directories(texts);
    const fs::path sample = fs::path(VARDEX_TEST_DATA_DIR) / "sample";
    for (const char* name : {"ru_001.txt", "ru_002.txt", "ru_011.txt", "en_001.txt", "en_002.txt", "en_011.txt"})
      fs::copy_file(sample / name, texts / name);
    fs::copy_file(sample / "metadata.csv", texts / "metadata.csv");
    const std::string out = (m_dir.path() / "p").string();
    Run({"pipeline", "--folder", texts.string(), "--out-dir", out, "--seed", "1", "--topics", "2", "--iters", "30",
         "--hdp-iters", "2", "--no-stability", "--threads", "1"});
    // The files the commands below read, beside the pipeline's own.
    for (const char* name : {"corpus_clean.vdlda", "corpus_clean_phi.bin", "corpus_clean_theta.bin",
                             "vd_phi_sort_3.bin", "vd_theta_sort_4.bin", "corpus_clean.ldac", "sentiment_dict.bin",
                             "corpus.vdlda", "stopwords.txt", "freq_calc.bin", "corpus_clean.lex"})
      if (fs::exists(fs::path(out) / name)) fs::copy_file(fs::path(out) / name, m_dir.path() / name);
    fs::remove_all(out);
    test::WriteFile(m_dir.path() / "words.txt", "market\nрынок\nprice\n");
    test::WriteFile(m_dir.path() / "topics.txt", "1\n2\n");
    test::WriteFile(m_dir.path() / "sent.csv", "word;CNT1;CNT2;CNT3;CNT4\r\ngood;2;0;0;0\r\nbad;-2;0;0;0\r\n");
    test::WriteFile(m_dir.path() / "bad.txt", "telegram\n");
    test::WriteFile(m_dir.path() / "a.csv", "word;Topic 1;Topic 2\nmarket;0.5;0.1\nprice;0.3;0.2\nsea;0.2;0.7\n");
    test::WriteFile(m_dir.path() / "b.csv", "word;Topic 1;Topic 2\nmarket;0.1;0.6\nprice;0.2;0.3\nsea;0.7;0.1\n");
    // A sorted Theta without the scores the pipeline gave its own.
    Run({"sort", "--task", "1", File("corpus_clean_theta.bin"), File("theta_sorted.bin")});
    const fs::path map = sample / "map";
    for (const char* name : {"regions.dbf", "regions.shp", "regions.shx", "regions.cpg", "regions_match.dbf"})
      if (fs::exists(map / name)) fs::copy_file(map / name, m_dir.path() / name);
    for (const char* name : {"corpus_clean.vdlda", "corpus_clean_phi.bin", "vd_theta_sort_4.bin", "regions.dbf"})
      if (!fs::exists(m_dir.path() / name)) m_error += std::string(name) + " was not made; ";
  }
  void Run(const std::vector<std::string>& args) {
    test::CliOptions o;
    o.env.emplace_back("VARDEX_DATA_DIR", VARDEX_TEST_DATA_DIR);
    o.env.emplace_back("VARDEX_WORK_DIR", m_dir.path().string());
    const test::CliResult r = test::RunCli(args, o);
    if (r.exit_code != 0) m_error += test::JoinArgs(args) + ": " + r.all() + "; ";
  }
  test::TempDir m_dir;
  std::string m_error;
};

struct Case {
  std::string name;
  // {F}: a fixture file follows ({F}corpus_clean.vdlda); {T}: the trial folder.
  std::vector<std::string> args;
  std::vector<std::string> outputs;  // under {T}; compared with the clean run's
  std::vector<std::string> inPlace;  // fixtures copied into {T} first, changed in place
  std::vector<std::string> unequal;  // outputs whose bytes differ from run to run (logs with times)
  bool sampled = false;              // N tried at every value up to 40, then at a growing stride
};

std::vector<Case> Cases() {
  return {
      // One analyser at a time: documents are stored in the order their analysers finish.
      {"import",
       {"import", "--folder", "{F}texts", "--out", "{T}c.vdlda", "--lang", "en", "--slots", "1"},
       {"c.vdlda"}},
      {"vocab",
       {"vocab", "{F}corpus.vdlda", "--out", "{T}v.vdlda", "--grid", "{T}freq.bin", "--freq-csv", "{T}f.csv"},
       {"v.vdlda", "freq.bin", "f.csv"}},
      {"stopwords", {"stopwords", "{F}corpus_clean.vdlda", "{T}s.vdlda", "--list", "{F}words.txt"}, {"s.vdlda"}},
      {"merge", {"merge", "{T}m.vdlda", "{F}corpus.vdlda", "{F}corpus_clean.vdlda"}, {"m.vdlda"}},
      {"export-ldac", {"export-ldac", "{F}corpus_clean.vdlda", "{T}e.ldac"}, {"e.ldac", "e.ids", "e.lex"}},
      {"export-pellux", {"export-pellux", "{F}corpus_clean.vdlda", "{T}e.txt"}, {"e.txt", "e.lex"}},
      {"export-table",
       {"export-table", "lemmatized", "{F}corpus_clean.vdlda", "{T}t.csv", "--threads", "1"},
       {"t.csv"}},
      {"export-table-matrix",
       {"export-table", "matrix-csv", "{F}corpus_clean.vdlda", "{T}m.csv", "--words", "{F}words.txt"},
       {"m.csv"}},
      {"repair",
       {"repair", "bad-ids", "{F}corpus_clean.vdlda", "{T}r.vdlda", "--list", "{F}bad.txt", "--field", "3"},
       {"r.vdlda"}},
      {"filter-short",
       {"filter-short", "{T}corpus_clean.vdlda", "--threshold", "3"},
       {"corpus_clean_we.vdlda"},
       {"corpus_clean.vdlda"}},
      {"artm-dicts",
       {"artm-dicts", "{T}corpus_clean.vdlda", "{T}d.dwdict", "--fields", "2", "--lang", "en"},
       {"d.dwdict", "corpus_clean_bigartm.vdlda"},
       {"corpus_clean.vdlda"}},
      {"sentiment-dict", {"sentiment-dict", "{F}sent.csv", "{T}sd.bin", "--lang", "en-utf"}, {"sd.bin"}},
      {"lda",
       {"lda", "{T}corpus_clean.vdlda", "--topics", "2", "--iters", "20", "--savestep", "5", "--threads", "1"},
       {"corpus_clean_phi.bin", "corpus_clean_theta.bin"},
       {"corpus_clean.vdlda"}},
      {"artm",
       {"artm", "{T}corpus_clean.vdlda", "--topics", "2", "--iters", "3", "--savestep", "1", "--threads", "1"},
       {"corpus_clean_phi.bin", "corpus_clean_theta.bin"},
       {"corpus_clean.vdlda"}},
      {"hdp",
       {"hdp", "{F}corpus_clean.ldac", "{T}", "--max-iter", "4", "--save-step", "2", "--seed", "3"},
       {"final.info", "final.counts", "final.topics", "final.beta", "final.pi", "final.ds.csv", "iter@00002.info",
        "iter@00004.topics", "train.log"},
       {},
       {"train.log"}},
      {"sort", {"sort", "--task", "0", "{F}corpus_clean_phi.bin", "{T}s.bin"}, {"s.bin"}},
      {"export-results-1",
       {"export-results", "--mode", "1", "{F}vd_theta_sort_4.bin", "{T}x.csv", "--corpus", "{F}corpus_clean.vdlda"},
       {"x.csv"}},
      {"export-results-0", {"export-results", "--mode", "0", "{F}corpus_clean_phi.bin", "{T}x.csv"}, {"x.csv"}},
      {"table-export", {"table", "export", "{F}corpus_clean_theta.bin", "{T}x.csv"}, {"x.csv"}},
      {"sentiment-words",
       {"sentiment", "words", "{T}vd_phi_sort_3.bin", "--dict", "{F}sentiment_dict.bin"},
       {},
       {"vd_phi_sort_3.bin"}},
      {"sentiment-docs",
       {"sentiment", "docs", "{T}theta_sorted.bin", "--dict", "{F}sentiment_dict.bin", "--corpus",
        "{F}corpus_clean.vdlda", "--topics", "{T}ts.csv", "--documents", "{T}dp.csv", "--resamples", "20"},
       {"ts.csv", "dp.csv"},
       {"theta_sorted.bin"}},
      {"crosstab",
       {"crosstab", "{F}vd_theta_sort_4.bin", "--corpus", "{F}corpus_clean.vdlda", "--field", "1", "--sentiment",
        "{F}sentiment_dict.bin", "--out", "{T}x.csv", "--png", "{T}x.png"},
       {"x.csv", "x.png"}},
      {"timeline",
       {"timeline", "{F}vd_theta_sort_4.bin", "--corpus", "{F}corpus_clean.vdlda", "--csv", "{T}t.csv", "--png",
        "{T}t.png"},
       {"t.csv", "t.png"}},
      {"map-export",
       {"map-export", "{F}corpus_clean_theta.bin", "{T}regions.dbf", "--topic", "1", "--docs", "5", "--region-field",
        "2", "--png", "{T}map.png"},
       {"map.png"},
       {"regions.dbf", "regions.shp", "regions.shx", "regions.cpg"}},
      {"overview",
       {"overview", "{F}corpus_clean_phi.bin", "{F}corpus_clean_theta.bin", "{F}corpus_clean.vdlda", "--out-dir",
        "{T}ov"},
       {"ov/topics.csv", "ov/map.png"}},
      {"topics",
       {"topics", "{T}corpus_clean_phi.bin", "--label", "1=first"},
       {"corpus_clean_phi_labels.txt"},
       {"corpus_clean_phi.bin"}},
      {"word-distances",
       {"word-distances", "{F}corpus_clean.vdlda", "--phi-sorted", "{F}vd_phi_sort_3.bin", "--theta-sorted",
        "{F}vd_theta_sort_4.bin", "--topic", "1", "--words", "8", "--docs", "5", "--out-dir", "{T}wd"},
       {"wd/wordsdocsdist.bin", "wd/wordsdist.bin"}},
      {"words-docs",
       {"words-docs", "{F}vd_theta_sort_4.bin", "{F}corpus_clean.vdlda", "{F}topics.txt", "{F}words.txt", "{T}w.csv",
        "--threads", "1"},
       {"w.csv"}},
      {"compare",
       {"compare", "{F}a.csv", "{F}b.csv", "--out-dir", "{T}c", "--threads", "1"},
       {"c/first_solution.bin", "c/second_solution.bin", "c/joint_dic.bin", "c/kl_matrix.csv", "c/topic_to_topic.txt",
        "c/jaccard.csv", "c/one_to_one.csv"}},
      {"select-words",
       {"select-words", "{F}freq_calc.bin", "--low", "1", "--up", "50", "--out", "{T}sel.txt"},
       {"sel.txt"}},
      {"pipeline",
       {"pipeline", "--folder", "{F}texts", "--out-dir", "{T}p", "--seed", "1", "--topics", "2", "--iters", "10",
        "--hdp-iters", "1", "--no-stability", "--threads", "1", "--slots", "1"},
       {"p/corpus_clean.vdlda", "p/corpus_clean_phi.bin", "p/corpus_clean_theta.bin", "p/vd_phi_sort_3.bin",
        "p/vd_theta_sort_4.csv", "p/project.vdproj", "p/corpus_clean.ldac", "p/hdp/final.info", "p/topics.txt"},
       {},
       {"p/project.vdproj"},  // names the files by the trial's folder
       true},
  };
}

std::vector<std::string> Expand(const Case& c, const std::string& trial) {
  std::vector<std::string> args;
  for (std::string a : c.args) {
    for (size_t p; (p = a.find("{F}")) != std::string::npos;) a.replace(p, 3, Fixtures::Get().Dir() + "/");
    for (size_t p; (p = a.find("{T}")) != std::string::npos;) a.replace(p, 3, trial + "/");
    args.push_back(a);
  }
  return args;
}

struct Trial {
  test::CliResult r;
  std::string dir;
  bool injected = false;
};

class WriteFailures : public ::testing::TestWithParam<Case> {
protected:
  // One run of the case in a fresh folder of `work`, with fault as VARDEX_FAULT (empty: none).
  Trial RunIn(const Case& c, const std::string& fault) {
    Trial t;
    t.dir = (m_work.path() / ("t" + std::to_string(m_trials++))).string();
    fs::create_directories(t.dir);
    for (const std::string& f : c.inPlace) fs::copy_file(Fixtures::Get().File(f), fs::path(t.dir) / f);
    test::CliOptions o;
    o.env.emplace_back("VARDEX_DATA_DIR", VARDEX_TEST_DATA_DIR);
    o.env.emplace_back("VARDEX_WORK_DIR", (m_work.path() / "workdir").string());
    const std::string report = (m_work.path() / ("report" + std::to_string(m_trials))).string();
    if (!fault.empty()) {
      o.env.emplace_back("VARDEX_FAULT", fault);
      o.env.emplace_back("VARDEX_FAULT_REPORT", report);
    }
    fs::create_directories(m_work.path() / "workdir");
    t.r = test::RunCli(Expand(c, t.dir), o);
    t.injected = fs::exists(report);
    return t;
  }

  // Every file of a folder (relative names).
  static std::map<std::string, std::string> Files(const std::string& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(dir))
      if (e.is_regular_file()) files[fs::relative(e.path(), dir).string()] = test::ReadFile(e.path());
    return files;
  }

  test::TempDir m_work;
  int m_trials = 0;
};

TEST_P(WriteFailures, EveryFailureLeavesWholeOutputsOrNone) {
  const Case& c = GetParam();
  ASSERT_TRUE(test::CliBuilt());
  ASSERT_TRUE(Fixtures::Get().Ok()) << Fixtures::Get().Error();
  const auto inputs = Fixtures::Get().Snapshot();

  const Trial clean = RunIn(c, "");
  ASSERT_EQ(clean.r.exit_code, 0) << test::JoinArgs(Expand(c, clean.dir)) << "\n" << clean.r.all();
  const auto cleanFiles = Files(clean.dir);
  for (const std::string& out : c.outputs) ASSERT_TRUE(cleanFiles.count(out)) << c.name << ": no " << out;
  std::map<std::string, std::string> original;
  for (const std::string& f : c.inPlace) original[f] = test::ReadFile(Fixtures::Get().File(f));

  struct Kind {
    const char* op;
    const char* how;
  };
  const Kind kinds[] = {{"write", "ENOSPC:persistent"}, {"write", "EIO"}, {"rename", "EIO"}, {"close", "EIO"}};
  int failures = 0;
  for (const Kind& k : kinds) {
    int n = 1;
    for (;; n = c.sampled && n >= 40 ? n + n / 8 : n + 1) {
      ASSERT_LT(n, 5000) << c.name << ": no end of the " << k.op << " operations";
      const std::string fault = std::string(k.op) + ":" + std::to_string(n) + ":" + k.how;
      const Trial t = RunIn(c, fault);
      const std::string what =
          c.name + " with " + fault + " (exit " + std::to_string(t.r.exit_code) + ")\n" + t.r.all();
      // No temporary or lock file anywhere.
      for (const auto& e : fs::recursive_directory_iterator(t.dir)) {
        const std::string name = e.path().filename().string();
        EXPECT_TRUE(name.find(".part") == std::string::npos && name.find(".lock") == std::string::npos &&
                    name != ".vardex-lock")
            << what << ": left " << e.path();
      }
      // Outputs: absent or the clean run's; files changed in place: as they
      // were, or the clean run's.
      const auto files = Files(t.dir);
      bool whole = true;
      for (const std::string& out : c.outputs) {
        auto it = files.find(out);
        if (it == files.end()) {
          whole = false;
          continue;
        }
        if (std::find(c.unequal.begin(), c.unequal.end(), out) != c.unequal.end()) continue;
        EXPECT_EQ(it->second == cleanFiles.at(out), true) << what << ": " << out << " differs from the clean run's";
      }
      for (const std::string& f : c.inPlace) {
        const std::string now = files.count(f) ? files.at(f) : std::string();
        const bool asBefore = now == original[f];
        const bool asClean = cleanFiles.count(f) && now == cleanFiles.at(f);
        EXPECT_TRUE(asBefore || asClean) << what << ": " << f << " is neither as before nor the clean result";
        if (!asClean) whole = false;
      }
      if (!t.injected) {
        // Past the last operation: a clean run.
        EXPECT_EQ(t.r.exit_code, 0) << what;
        EXPECT_TRUE(whole) << what;
        break;
      }
      ++failures;
      if (t.r.exit_code == 0) {
        // A failure the command may survive (it wrote again, or the file was
        // a log): only when everything came out whole.
        EXPECT_TRUE(whole) << what << ": exit 0 without its outputs";
      } else {
        EXPECT_NE(t.r.err.find("Error"), std::string::npos) << what;
        for (const char* bad : {"Cannot write the file.", "basic_filebuf", "std::bad_alloc", "what():"})
          EXPECT_EQ(t.r.all().find(bad), std::string::npos) << what;
      }
      if (::testing::Test::HasFailure()) return;  // one clear failure, not hundreds
      fs::remove_all(t.dir);
    }
  }
  EXPECT_GT(failures, 0) << c.name << ": no operation of it failed: it does not write through the one writer";
  std::printf("%s: %d trials with an injected failure\n", c.name.c_str(), failures);
  RecordProperty("trials", failures);
  EXPECT_EQ(Fixtures::Get().Snapshot(), inputs) << c.name << " changed a fixture";
}

// The disk-full message names the file.
TEST(WriteFailuresMessage, ADiskFullSaysNoSpaceLeftOnTheFile) {
  ASSERT_TRUE(Fixtures::Get().Ok()) << Fixtures::Get().Error();
  test::TempDir dir;
  test::CliOptions o;
  o.env.emplace_back("VARDEX_FAULT", "write:1:ENOSPC:persistent");
  const test::CliResult r =
      test::RunCli({"sort", "--task", "0", Fixtures::Get().File("corpus_clean_phi.bin"), dir.file("s.bin")}, o);
  EXPECT_NE(r.exit_code, 0);
  EXPECT_NE(r.err.find("no space left on"), std::string::npos) << r.all();
  EXPECT_NE(r.err.find("s.bin"), std::string::npos) << r.all();
  EXPECT_FALSE(fs::exists(dir.file("s.bin")));
}

INSTANTIATE_TEST_SUITE_P(Commands, WriteFailures, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           std::string n = info.param.name;
                           for (char& ch : n)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

}  // namespace
}  // namespace vardex
