// Kills vardex-cli with SIGKILL at seeded random moments while it writes and
// checks what a crash leaves behind: every output either does not exist or
// reads back whole (the same as the output of an uninterrupted run of the same
// command), no leftover holds the name of an output, and no input changed.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "corpus/binary_doc.h"
#include "corpus/fg_stream_data.h"
#include "platform/run_lock.h"
#include "test_support.h"

namespace vardex {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The corpus of the steps: copies of one imported corpus, merged (each step
// then runs a few tenths of a second).
constexpr int kCopies = 12;

// VARDEX_KILL_TEST_CLI names another build's program (to see what the test
// finds in it); by default the one of this build.
std::string Cli() {
  const char* other = std::getenv("VARDEX_KILL_TEST_CLI");
  return other && *other ? other : std::string(VARDEX_BIN_DIR) + "/vardex-cli";
}

// Starts vardex-cli in `dir` as the leader of a process group of its own (the
// analysers and the sorter it starts belong to the group and die with it).
pid_t Start(const fs::path& dir, const fs::path& scratch, const std::vector<std::string>& args) {
  std::vector<std::string> store{Cli()};
  store.insert(store.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : store) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setpgid(0, 0);
    if (::chdir(dir.c_str()) != 0) ::_exit(127);
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::setenv("VARDEX_WORK_DIR", scratch.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", scratch.c_str(), 1);
    ::setenv("TMPDIR", scratch.c_str(), 1);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  if (pid > 0) ::setpgid(pid, pid);
  return pid;
}

int WaitExit(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs to the end; the exit code and the time it took.
int RunWhole(const fs::path& dir, const fs::path& scratch, const std::vector<std::string>& args, double* seconds) {
  const auto t0 = Clock::now();
  const int rc = WaitExit(Start(dir, scratch, args));
  if (seconds) *seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  return rc;
}

// How an output is compared with the one of the uninterrupted run.
enum class Kind {
  Bytes,          // byte for byte
  Corpus,         // a corpus file that opens and holds the same documents (any order), bags and word map
  CorpusBytes,    // a corpus file that opens and is byte for byte the same
  DataFile,       // a column data file that opens, is as long as its header says, and is the same
  ModelFile,      // a column data file of a model written at every save step: opens, whole, same shape
  HdpFolder,      // an HDP output folder: every snapshot set with a description is whole and the same
  QualityReport,  // a report whose last column (seconds) differs between runs: the same but for it
};

struct Output {
  std::string name;
  Kind kind;
  // A file (or folder) of the setup folder put in the output's place before
  // the run: an older output the run must replace whole or leave as it was.
  std::string previous = {};
};

struct Command {
  std::string label;
  std::vector<std::string> args;
  std::vector<std::string> inputs;   // files of the setup folder the command reads
  std::vector<std::string> inPlace;  // inputs the command replaces whole (old or new content)
  std::vector<Output> outputs;
  std::vector<std::string> folders;  // empty folders the command needs
  // Outputs that belong together, the one a reader opens first in front:
  // when it exists, the others are of the same run (all new or all old).
  std::vector<std::string> set = {};
};

// The documents of a corpus keyed by number, its bag-of-words records and
// word map; throws when the file does not open.
std::string CorpusContent(const fs::path& file) {
  TBinaryDoc doc(file.string(), false);
  std::map<int, std::string> docs;
  for (const auto& rec : doc.Index()) {
    std::string orig, lem, meta;
    if (!doc.GetOrigDocument(rec.docid, orig, meta) || !doc.GetLemDocument(rec.docid, lem, meta))
      throw std::runtime_error("document " + std::to_string(rec.docid) + " cannot be read");
    docs[rec.docid] = orig + '\x01' + lem + '\x01' + meta;
  }
  std::ostringstream out;
  for (const auto& [id, text] : docs) out << id << '\x02' << text << '\x03';
  const int n = doc.GetLDADocumentsBinaryCount();
  std::vector<uint32_t> words;
  for (int k = 0; k < n; ++k) {
    int docid = 0, size = 0;
    if (!(k == 0 ? doc.GetLDADocumentBinaryFirst(docid, size) : doc.GetLDADocumentBinaryNext(docid, size)))
      throw std::runtime_error("bag-of-words record " + std::to_string(k) + " cannot be read");
    words.resize(static_cast<size_t>(size));
    if (size > 0 && !doc.GetLDADocumentBinary(words.data(), size))
      throw std::runtime_error("the words of record " + std::to_string(k) + " cannot be read");
    out << docid << ':';
    for (uint32_t w : words) out << w << ',';
  }
  const int w = doc.GetLDAWordmapBinarySize();
  std::vector<TWordAndFreq> map(static_cast<size_t>(std::max(w, 0)));
  if (w > 0 && !doc.GetLDAWordmapBinary(map.data(), w)) throw std::runtime_error("the word map cannot be read");
  out << '|' << std::string(reinterpret_cast<const char*>(map.data()), map.size() * sizeof(TWordAndFreq));
  return out.str();
}

// Opens a column data file with the program's reader; the size its header
// and descriptors give (the reader itself accepts a file cut short).
int64_t DataFileExtent(const fs::path& file, TFGStreamData& fg) {
  if (!fg.OpenDataFile(file.string(), true)) return -1;
  int64_t row = 0;
  for (int c = 0; c < fg.ColCount(); ++c) row += fg.ColumnGetSize(c);
  const auto& h = fg.HeaderInfo();
  if (h.RecSize > 0) return 12 + int64_t{h.ColCount} * h.RowCount * h.RecSize;
  return 12 + int64_t{139} * h.ColCount + row * h.RowCount;
}

bool IsTemporaryOf(const std::string& leftover, const std::set<std::string>& names) {
  for (const auto& n : names) {
    if (leftover.rfind("." + n + ".part", 0) == 0) return true;
    // A model run killed before it completed: its working files (the next
    // load of the corpus removes them), the result itself untouched.
    if (leftover == n + ".run" || leftover.rfind("." + n + ".run.part", 0) == 0) return true;
  }
  return false;
}

// The lock file of a run on the folder or on one of its files, which a killed
// run cannot remove; it must hold no lock once its holder is dead (the next
// run takes it over and removes it).
bool IsFreeLockFileOf(const fs::path& dir, const std::string& leftover, const std::set<std::string>& names) {
  std::string place;
  if (leftover == ".vardex-lock") {
    place = dir.string();
  } else {
    for (const auto& n : names)
      if (leftover == "." + n + ".lock") place = (dir / n).string();
  }
  return !place.empty() && TRunLock::Holder(place) == 0;
}

class CrashKillTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    s_root = new test::TempDir;
    Prepare();
  }
  static void TearDownTestSuite() {
    delete s_root;
    s_root = nullptr;
  }

  static fs::path SetupDir() { return s_root->path() / "setup"; }
  static fs::path Scratch() { return s_root->path() / "scratch"; }

  // The inputs every command starts from, made by uninterrupted runs.
  static void Prepare() {
    fs::create_directories(SetupDir());
    fs::create_directories(Scratch());
    // A CSV export of 150 short texts of made-up words, frequent and rare
    // ones; the corpus of the steps is kCopies copies of it.
    std::mt19937 rng(7);
    const char* syl[] = {"ka", "lo", "mi", "ra", "ti", "su", "no", "vi", "da", "pa", "ro", "shi"};
    std::vector<std::string> words;
    for (int i = 0; i < 1500; ++i) {
      std::string w;
      const int n = 2 + static_cast<int>(rng() % 3);
      for (int k = 0; k < n; ++k) w += syl[rng() % 12];
      words.push_back(w);
    }
    std::string csv = "text;author\n";
    for (int d = 0; d < 150; ++d) {
      const int n = 40 + static_cast<int>(rng() % 120);
      for (int i = 0; i < n; ++i) {
        csv += (i ? " " : "");
        csv += (rng() % 2) ? words[rng() % 200] : words[rng() % words.size()];
      }
      csv += ";a" + std::to_string(d % 7) + "\n";
    }
    test::WriteFile(SetupDir() / "docs.csv", csv);

    auto run = [](std::vector<std::string> args) {
      const int rc = RunWhole(SetupDir(), Scratch(), args, nullptr);
      if (rc != 0) s_setupError += args[0] + " ended with " + std::to_string(rc) + "; ";
      return rc == 0;
    };
    std::vector<std::string> merge{"merge", "m.vdlda"};
    for (int i = 0; i < kCopies; ++i) merge.push_back("c.vdlda");
    fs::create_directories(SetupDir() / "h-old");
    const bool ok =
        run({"import", "--csv", "docs.csv", "--out", "c.vdlda", "--lang", "en"}) && run(merge) &&
        run({"vocab", "m.vdlda", "--out", "v.vdlda", "--grid", "grid.bin", "--freq-csv", "f.csv", "--threads", "2"}) &&
        run({"select-words", "v.vdlda", "--low", "3", "--up", "2000", "--out", "sw.txt"}) &&
        run({"stopwords", "v.vdlda", "s.vdlda", "--list", "sw.txt"}) && run({"export-ldac", "s.vdlda", "out.ldac"}) &&
        run({"lda", "s.vdlda", "--topics", "10", "--iters", "8", "--savestep", "4", "--threads", "1", "--seed", "1"}) &&
        // Older outputs of other runs, put in the place of the outputs.
        run({"vocab", "c.vdlda", "--out", "old_v.vdlda", "--grid", "old_grid.bin", "--freq-csv", "old_f.csv"}) &&
        run({"export-ldac", "v.vdlda", "old.ldac"}) &&
        run({"artm-dicts", "v.vdlda", "old.dwdict", "--fields", "1", "--lang", "en"}) &&
        run({"hdp", "old.ldac", "h-old", "--max-iter", "4", "--save-step", "2", "--seed", "2"});
    if (!ok) return;
    // Words that stay after the stop words: the list of the word filter.
    std::istringstream freq(test::ReadFile(SetupDir() / "f.csv"));
    std::string keep;
    int kept = 0;
    for (std::string line; kept < 6 && std::getline(freq, line);) {
      // "word";"freq";"weight";
      const size_t a = line.find("\";\""), b = line.find("\";\"", a + 3);
      if (a == std::string::npos || b == std::string::npos) continue;
      const int f = std::atoi(line.substr(a + 3, b - a - 3).c_str());
      if (f > 3 && f < 2000) {
        keep += line.substr(1, a - 1) + "\r\n";
        ++kept;
      }
    }
    test::WriteFile(SetupDir() / "keep.txt", keep);
    if (kept == 0) s_setupError += "no word for the word filter; ";
  }

  // Copies the inputs of a command into a new folder.
  // With `old`, the older outputs are put in place first.
  static fs::path NewRunFolder(const Command& c, const std::string& name, bool old) {
    const fs::path dir = s_root->path() / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const auto& in : c.inputs) fs::copy_file(SetupDir() / in, dir / in);
    for (const auto& f : c.folders) fs::create_directories(dir / f);
    if (old)
      for (const auto& o : c.outputs)
        if (!o.previous.empty())
          fs::copy(SetupDir() / o.previous, dir / o.name,
                   fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    return dir;
  }

  // Runs the command whole once, then kills it `kills` times at random
  // moments of its running time and checks each state left behind.
  static void KillAtRandom(const Command& c, int kills, unsigned seed) {
    const fs::path ref = NewRunFolder(c, c.label + "-whole", false);
    double seconds = 0;
    ASSERT_EQ(RunWhole(ref, Scratch(), c.args, &seconds), 0) << c.label << " failed without being killed";
    std::printf("%s: %.2f s\n", c.label.c_str(), seconds);
    for (const auto& o : c.outputs) ASSERT_TRUE(fs::exists(ref / o.name)) << c.label << ": no " << o.name;

    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> moment(0.02, 1.0);
    for (int k = 0; k < kills; ++k) {
      SCOPED_TRACE(c.label + ", kill " + std::to_string(k));
      // Every other kill finds an older output in place.
      const bool old = k % 2 == 1;
      const fs::path dir = NewRunFolder(c, c.label + "-kill" + std::to_string(k), old);
      const double delay = moment(rng) * seconds;
      const pid_t pid = Start(dir, Scratch(), c.args);
      ASSERT_GT(pid, 0);
      std::this_thread::sleep_for(std::chrono::duration<double>(delay));
      ::kill(-pid, SIGKILL);
      const int rc = WaitExit(pid);
      ++s_kills;
      if (rc == -1) ++s_killedMidway;
      Check(c, ref, dir, rc, old);
      fs::remove_all(dir);
    }
    fs::remove_all(ref);
  }

  // 'N' when `got` is the whole run's output, 'O' when it is the older one
  // put in its place, '?' otherwise.
  // 'B' when the older output is the same as the new one.
  static char Version(const fs::path& got, const fs::path& want, const Output& o, bool old) {
    const std::string bytes = test::ReadFile(got);
    const bool isNew = bytes == test::ReadFile(want);
    const bool isOld = old && !o.previous.empty() && bytes == Cached(SetupDir() / o.previous);
    return isNew ? (isOld ? 'B' : 'N') : isOld ? 'O' : '?';
  }

  // The setup folder's files, read once.
  static const std::string& Cached(const fs::path& file) {
    static std::map<std::string, std::string> cache;
    auto it = cache.find(file.string());
    if (it == cache.end()) it = cache.emplace(file.string(), test::ReadFile(file)).first;
    return it->second;
  }

  static void Check(const Command& c, const fs::path& ref, const fs::path& dir, int rc, bool old) {
    std::set<std::string> known;
    for (const auto& in : c.inputs) known.insert(in);
    for (const auto& f : c.folders) known.insert(f);
    for (const auto& o : c.outputs) known.insert(o.name);

    // Inputs: unchanged, or (replaced whole) the new content.
    for (const auto& in : c.inputs) {
      const std::string now = test::ReadFile(dir / in);
      const bool replaced = std::find(c.inPlace.begin(), c.inPlace.end(), in) != c.inPlace.end();
      if (replaced && now == test::ReadFile(ref / in)) continue;
      EXPECT_TRUE(now == Cached(SetupDir() / in)) << in << " changed";
    }
    // Outputs: absent or whole.
    for (const auto& o : c.outputs) {
      const fs::path got = dir / o.name, want = ref / o.name;
      if (!fs::exists(got)) {
        EXPECT_NE(rc, 0) << "a finished run left no " << o.name;
        continue;
      }
      switch (o.kind) {
        case Kind::Bytes:
          EXPECT_NE(Version(got, want, o, old), '?') << o.name << " is neither the whole new nor the old output";
          break;
        case Kind::CorpusBytes:
          // Byte for byte one of the two, and it opens with the reader.
          EXPECT_NE(Version(got, want, o, old), '?') << o.name << " is neither the whole new nor the old output";
          try {
            TBinaryDoc doc(got.string(), false);
            EXPECT_GT(doc.GetDocumentCount(), 0) << o.name;
          } catch (const std::exception& e) {
            ADD_FAILURE() << o.name << " exists but does not open: " << e.what();
          }
          break;
        case Kind::Corpus:
          try {
            EXPECT_TRUE(CorpusContent(got) == CorpusContent(want)) << o.name << " holds other documents";
          } catch (const std::exception& e) {
            ADD_FAILURE() << o.name << " exists but does not read back: " << e.what();
          }
          break;
        case Kind::DataFile:
        case Kind::ModelFile: {
          TFGStreamData fg, fw;
          const int64_t extent = DataFileExtent(got, fg);
          ASSERT_GE(extent, 0) << o.name << " exists but does not open";
          EXPECT_EQ(extent, static_cast<int64_t>(fs::file_size(got))) << o.name << " is cut short";
          ASSERT_GE(DataFileExtent(want, fw), 0);
          if (o.kind == Kind::DataFile || rc == 0) {
            EXPECT_NE(Version(got, want, o, old), '?') << o.name << " is neither the whole new nor the old output";
          } else {
            EXPECT_EQ(fg.ColCount(), fw.ColCount()) << o.name;
            EXPECT_EQ(fg.RowCount(), fw.RowCount()) << o.name;
          }
          break;
        }
        case Kind::QualityReport: {
          auto withoutSeconds = [](const std::string& text) {
            std::string out;
            std::istringstream in(text);
            for (std::string line; std::getline(in, line);) out += line.substr(0, line.rfind(';')) + "\n";
            return out;
          };
          EXPECT_EQ(withoutSeconds(test::ReadFile(got)), withoutSeconds(test::ReadFile(want))) << o.name;
          break;
        }
        case Kind::HdpFolder:
          CheckHdpFolder(got, want, old && !o.previous.empty() ? SetupDir() / o.previous : fs::path());
          break;
      }
    }
    // A set whose first file exists is of one run.
    if (!c.set.empty() && fs::exists(dir / c.set[0])) {
      auto version = [&](const std::string& name) {
        for (const auto& o : c.outputs)
          if (o.name == name) return fs::exists(dir / name) ? Version(dir / name, ref / name, o, old) : '-';
        return '?';
      };
      const char first = version(c.set[0]);
      for (size_t i = 1; i < c.set.size(); ++i) {
        const char v = version(c.set[i]);
        if (v == 'B' || first == 'B') continue;  // the same in both runs
        EXPECT_EQ(v, first) << c.set[i] << " is not of the run that wrote " << c.set[0];
      }
    }
    // Nothing else but the temporary files of the outputs (hidden, never
    // under an output's own name).
    for (const auto& e : fs::directory_iterator(dir)) {
      const std::string name = e.path().filename().string();
      if (known.count(name)) continue;
      EXPECT_TRUE(IsTemporaryOf(name, known) || IsFreeLockFileOf(dir, name, known)) << "unexpected file " << name;
    }
  }

  // Every snapshot whose description (".info", what a reader opens first)
  // exists is whole and of one run; every part present is the whole run's
  // or the older run's file.
  static void CheckHdpFolder(const fs::path& got, const fs::path& want, const fs::path& old) {
    auto version = [&](const std::string& name) {
      if (!fs::exists(got / name)) return '-';
      const std::string bytes = test::ReadFile(got / name);
      if (fs::exists(want / name) && bytes == test::ReadFile(want / name)) return 'N';
      if (!old.empty() && fs::exists(old / name) && bytes == test::ReadFile(old / name)) return 'O';
      return '?';
    };
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(want)) names.insert(e.path().filename().string());
    if (!old.empty())
      for (const auto& e : fs::directory_iterator(old)) names.insert(e.path().filename().string());
    for (const auto& e : fs::directory_iterator(got)) {
      const std::string name = e.path().filename().string();
      if (name == "train.log") continue;  // the running log, written line by line
      if (!names.count(name)) {
        EXPECT_TRUE(IsTemporaryOf(name, names) || IsFreeLockFileOf(got, name, names)) << "unexpected file hdp/" << name;
        continue;
      }
      const char v = version(name);
      EXPECT_NE(v, '?') << "hdp/" << name << " is neither the whole new nor the old file";
      const size_t dot = name.rfind(".info");
      if (dot != std::string::npos && dot + 5 == name.size()) {
        const std::string base = name.substr(0, dot);
        std::vector<std::string> parts{".counts", ".topics", ".beta", ".pi"};
        if (base == "final") parts.push_back(".ds.csv");
        for (const auto& part : parts)
          EXPECT_EQ(version(base + part), v) << "hdp/" << name << " beside a " << part << " of another run";
      }
    }
  }

  static test::TempDir* s_root;
  static std::string s_setupError;
  static int s_kills, s_killedMidway;
};

test::TempDir* CrashKillTest::s_root = nullptr;
std::string CrashKillTest::s_setupError;
int CrashKillTest::s_kills = 0;
int CrashKillTest::s_killedMidway = 0;

TEST_F(CrashKillTest, KilledStepsLeaveWholeOutputsOrNoneAndInputsUntouched) {
  ASSERT_TRUE(s_setupError.empty()) << "the inputs could not be made: " << s_setupError;
  std::vector<std::string> merge{"merge", "merged.vdlda"};
  for (int i = 0; i < kCopies; ++i) merge.push_back("c.vdlda");
  const std::vector<Command> commands = {
      {"import",
       {"import", "--csv", "docs.csv", "--out", "c.vdlda", "--lang", "en"},
       {"docs.csv"},
       {},
       // The CSV header's names, the fields' captions, go beside the corpus (before it).
       {{"c.vdlda", Kind::Corpus}, {"c_fields.txt", Kind::Bytes}},
       {}},
      {"merge", merge, {"c.vdlda"}, {}, {{"merged.vdlda", Kind::CorpusBytes, "old_v.vdlda"}}, {}},
      {"vocab",
       {"vocab", "m.vdlda", "--out", "v.vdlda", "--grid", "grid.bin", "--freq-csv", "f.csv", "--threads", "2"},
       {"m.vdlda"},
       {},
       {{"v.vdlda", Kind::CorpusBytes, "old_v.vdlda"},
        {"grid.bin", Kind::DataFile, "old_grid.bin"},
        {"f.csv", Kind::Bytes, "old_f.csv"}},
       {},
       {"grid.bin", "v.vdlda"}},
      {"vocab-in-place",
       {"vocab", "m.vdlda", "--grid", "grid.bin"},
       {"m.vdlda"},
       {"m.vdlda"},
       {{"grid.bin", Kind::DataFile, "old_grid.bin"}},
       {}},
      {"select-words",
       {"select-words", "v.vdlda", "--low", "3", "--up", "2000", "--out", "sw.txt"},
       {"v.vdlda"},
       {},
       {{"sw.txt", Kind::Bytes, "keep.txt"}},
       {}},
      {"stopwords",
       {"stopwords", "v.vdlda", "s.vdlda", "--list", "sw.txt"},
       {"v.vdlda", "sw.txt"},
       {},
       {{"s.vdlda", Kind::CorpusBytes, "old_v.vdlda"}},
       {}},
      {"filter-short",
       {"filter-short", "s.vdlda", "--threshold", "60"},
       {"s.vdlda"},
       {},
       {{"s_we.vdlda", Kind::CorpusBytes, "old_v.vdlda"}},
       {}},
      {"filter-words",
       {"filter-words", "s.vdlda", "--words", "keep.txt", "--ansi"},
       {"s.vdlda", "keep.txt"},
       {},
       {{"s_ww.vdlda", Kind::CorpusBytes, "old_v.vdlda"}},
       {}},
      {"export-ldac",
       {"export-ldac", "s.vdlda", "out.ldac"},
       {"s.vdlda"},
       {},
       {{"out.ldac", Kind::Bytes, "old.ldac"},
        {"out.ids", Kind::Bytes, "old.ids"},
        {"out.lex", Kind::Bytes, "old.lex"}},
       {},
       {"out.ldac", "out.ids", "out.lex"}},
      {"artm-dicts",
       {"artm-dicts", "s.vdlda", "d.dwdict", "--fields", "1", "--lang", "en"},
       {"s.vdlda"},
       {},
       {{"d.dwdict", Kind::Bytes, "old.dwdict"}, {"s_bigartm.vdlda", Kind::CorpusBytes, "v_bigartm.vdlda"}},
       {},
       {"d.dwdict", "s_bigartm.vdlda"}},
      {"export-table",
       {"export-table", "originals", "s.vdlda", "orig.csv"},
       {"s.vdlda"},
       {},
       {{"orig.csv", Kind::Bytes, "docs.csv"}},
       {}},
      {"export-matrix",
       {"export-table", "matrix-csv", "s.vdlda", "mat.csv"},
       {"s.vdlda"},
       {},
       {{"mat.csv", Kind::Bytes, "docs.csv"}},
       {}},
      {"export-results",
       {"export-results", "--mode", "5", "s_theta.bin", "th.csv", "--corpus", "s.vdlda"},
       {"s_theta.bin", "s.vdlda"},
       {},
       {{"th.csv", Kind::Bytes, "docs.csv"}},
       {}},
      {"sort",
       {"sort", "--task", "1", "s_theta.bin", "sorted.bin"},
       {"s_theta.bin"},
       {},
       {{"sorted.bin", Kind::DataFile, "old_grid.bin"}},
       {}},
      {"lda",
       {"lda", "s.vdlda", "--topics", "10", "--iters", "9", "--savestep", "3", "--threads", "1", "--seed", "1",
        "--report", "quality.csv"},
       {"s.vdlda"},
       {},
       {{"s_phi.bin", Kind::ModelFile},
        {"s_theta.bin", Kind::ModelFile},
        {"s_phi_model.txt", Kind::Bytes},
        {"quality.csv", Kind::QualityReport}},
       {}},
      {"hdp",
       {"hdp", "out.ldac", "h", "--max-iter", "6", "--save-step", "2", "--seed", "1"},
       {"out.ldac"},
       {},
       {{"h", Kind::HdpFolder, "h-old"}},
       {"h"}},
  };
  unsigned seed = 20261215;
  for (const auto& c : commands) {
    KillAtRandom(c, 4, seed++);
    if (HasFatalFailure()) return;
  }
  std::printf("%d kills, %d of them before the command ended\n", s_kills, s_killedMidway);
  // Most kills must land while the command still runs, or the test shows nothing.
  EXPECT_GT(s_killedMidway, s_kills / 2);
}

}  // namespace
}  // namespace vardex
