// vardex-cli pipeline (--folder DIR | --csv FILE) --out-dir DIR [--lang ru|en|auto]
//   [--codepage utf|ansi] [--topics K] [--iters N] [--seed N] [--threads N]
//   [--alpha A] [--beta B] [--stopwords FILE]... [--hdp-iters N] [--top-words N]
//   [--apply-to FOLDER|CSV] [--collocations [--npmi X] [--min-count N]]
// The whole analysis of a folder or CSV source: import and lemmatization,
// vocabulary, stop words, a seeded Gibbs LDA run, the LDA-C export and an HDP
// run, every file in one output folder. Progress on standard error; the
// counts and topics of each step on standard output as soon as the step ends,
// with its elapsed time, then the files written.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "cli/cli_status.h"
#include "cli/commands/pipeline.h"
#include "cli/option_text.h"
#include "pipeline/pipeline.h"
#include "platform/log.h"
#include "platform/paths.h"

namespace vardex::cli {
namespace {

namespace fs = std::filesystem;

// The default stop-word lists: the "stopwords" folder of the program's
// shared files ($VARDEX_DATA_DIR, a build tree or an installed tree).
std::string FindStopWordDir() { return FindDataFile("stopwords").string(); }

}  // namespace

void RunPipelineCommand(PipelineOptions o) {
  // Options that depend on each other, before anything runs.
  if (!o.mapFile.empty() && o.mapTopic > o.topics)
    return FailOption("--map-topic", "topic " + std::to_string(o.mapTopic) + " does not exist: the LDA run has " +
                                         std::to_string(o.topics) + " topics (--topics)");
  if (o.mapFile.empty() && !o.mapMatchFile.empty())
    return FailOption("--map-match", "a matching table needs a map (--map)");
  o.hdpSeed = static_cast<uint32_t>(o.seed);
  o.stopWordDir = FindStopWordDir();
  const bool tty = ::isatty(2) != 0;
  int lastPercent = -1;
  std::string stepTitle;
  PipelineObserver obs;
  bool haveLog = false;
  int savedStdout = -1;
  obs.onStep = [&](int step, int steps, const std::string& title) {
    // The step log (import and analyser lines) goes into the output folder
    // once the checks have found it writable.
    if (step == 1) haveLog = OpenLog(fs::path(o.outDir) / "log.txt");
    // The HDP library reports the corpus it reads on standard output; that
    // goes to standard error with the progress, so that standard output
    // holds the report alone.
    if (title == "HDP" && savedStdout < 0) {
      std::fflush(stdout);
      savedStdout = ::dup(1);
      if (savedStdout >= 0) ::dup2(2, 1);
    }
    if (tty && lastPercent >= 0) std::cerr << "\n";
    stepTitle = "[" + std::to_string(step) + "/" + std::to_string(steps) + "] " + title;
    std::cerr << stepTitle << (tty ? "" : "\n");
    std::cerr.flush();
    lastPercent = tty ? 0 : -1;
  };
  obs.onProgress = [&](int percent) {
    if (tty) {
      if (percent == lastPercent) return;
      lastPercent = percent;
      std::cerr << "\r" << stepTitle << " " << percent << "%";
      std::cerr.flush();
    } else if (percent / 25 > lastPercent / 25 || lastPercent < 0) {
      // Not a terminal: a line per quarter.
      lastPercent = percent;
      std::cerr << "  " << percent << "%\n";
    }
  };
  auto restoreStdout = [&] {
    if (savedStdout < 0) return;
    std::fflush(stdout);
    ::dup2(savedStdout, 1);
    ::close(savedStdout);
    savedStdout = -1;
  };
  // The report goes out line by line as each step ends, so that a
  // redirected run shows how far it got.
  obs.onReport = [&](const std::string& line) {
    restoreStdout();
    if (tty && lastPercent >= 0) std::cerr << "\n";
    if (tty) lastPercent = -1;
    std::cout << line << "\n";
    std::cout.flush();
  };
  obs.onNote = [&](const std::string& text) {
    if (tty && lastPercent >= 0) std::cerr << "\n";
    std::cerr << "Warning: " << text << "\n";
    if (tty) lastPercent = -1;
  };

  PipelineResult r = RunPipeline(o, obs);
  restoreStdout();
  if (tty && lastPercent >= 0) std::cerr << "\n";
  if (haveLog) {
    CloseLog();
    r.files.emplace_back((fs::path(o.outDir) / "log.txt").string(), "log of the steps");
  }
  std::cout << FormatPipelineTail(r, o);
  std::cout.flush();
  if (!r.ok) {
    Fail(r.failedStep + ": " + r.error);
  } else if (!r.importLosses.empty()) {
    // The run went on with what it had, but it lost documents on the way.
    std::string text = "the import lost documents: ";
    for (size_t i = 0; i < r.importLosses.size(); ++i) text += (i ? "; " : "") + r.importLosses[i];
    Fail(text);
  }
}

}  // namespace vardex::cli
