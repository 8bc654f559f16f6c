// vardex-cli pipeline (--folder DIR | --csv FILE) --out-dir DIR [--lang ru|en|auto]
//   [--codepage utf|ansi] [--topics K] [--iters N] [--seed N] [--threads N]
//   [--alpha A] [--beta B] [--stopwords FILE]... [--hdp-iters N] [--top-words N]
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

#include "cli/command_registry.h"
#include "pipeline/pipeline.h"
#include "platform/log.h"
#include "platform/paths.h"

namespace vardex::cli {
namespace {

namespace fs = std::filesystem;

// The default stop-word lists: the "stopwords" folder of the program's
// shared files ($VARDEX_DATA_DIR, a build tree or an installed tree).
std::string FindStopWordDir() { return FindDataFile("stopwords").string(); }

void RunPipelineCommand(PipelineOptions o) {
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
  if (!r.ok) Fail(r.failedStep + ": " + r.error);
}

Registrar reg([](CLI::App& root) {
  auto o = std::make_shared<PipelineOptions>();
  CLI::App* cmd = root.add_subcommand(
      "pipeline",
      "The whole analysis: import, vocabulary, stop words, Gibbs LDA, a project file (project.vdproj), sorted "
      "results and their exports, LDA-C export and HDP, into one folder");
  auto* folder = cmd->add_option("--folder", o->folder, "folder of .txt files (with an optional metadata.csv)");
  auto* csv = cmd->add_option("--csv", o->csv, "CSV file: header, then text;field1;...;field20 per line");
  folder->excludes(csv);
  cmd->add_option("--out-dir", o->outDir, "output folder (created when missing)")->required();
  cmd->add_option("--lang", o->lang,
                  "ru (mystem), en (porterstem) or auto: each file by its letters, a mixed folder with both "
                  "analysers")
      ->check(CLI::IsMember({"ru", "en", "auto"}))
      ->capture_default_str();
  cmd->add_option("--codepage", o->codepage, "encoding of the sources: utf (UTF-8) or ansi (Windows-1251)")
      ->check(CLI::IsMember({"utf", "ansi"}))
      ->capture_default_str();
  cmd->add_option("--topics", o->topics, "LDA topics")->check(CLI::PositiveNumber)->capture_default_str();
  cmd->add_option("--iters", o->iters, "LDA Gibbs sweeps")->check(CLI::PositiveNumber)->capture_default_str();
  cmd->add_option("--seed", o->seed, "seed of the LDA engine (and of HDP)")->capture_default_str();
  cmd->add_option("--threads", o->threads,
                  "threads of the vocabulary, stop-word and LDA steps (0 = one per processor)")
      ->check(CLI::NonNegativeNumber)
      ->capture_default_str();
  cmd->add_option("--alpha", o->alpha, "LDA alpha")->check(CLI::PositiveNumber)->capture_default_str();
  cmd->add_option("--beta", o->beta, "LDA beta")->check(CLI::PositiveNumber)->capture_default_str();
  cmd->add_option("--stopwords", o->stopWordFiles,
                  "stop-word list, one word per line (repeatable; default: the bundled lists of the languages "
                  "found)");
  cmd->add_option("--hdp-iters", o->hdpIters, "HDP sweeps (0: initial assignment only)")
      ->check(CLI::NonNegativeNumber)
      ->capture_default_str();
  cmd->add_option("--top-words", o->topWords, "words shown per topic")->check(CLI::PositiveNumber)->capture_default_str();
  cmd->add_option("--artm-fields", o->artmFields,
                  "also run ARTM with the metadata dictionaries of these fields (1-20, comma-separated, at most five)")
      ->delimiter(',')
      ->check(CLI::Range(1, 20));
  cmd->add_option("--artm-date-field", o->artmDateField, "the ARTM field that holds dates (0: none)")
      ->check(CLI::Range(0, 20));
  cmd->add_option("--artm-iters", o->artmIters, "ARTM iterations")->check(CLI::PositiveNumber)->capture_default_str();
  cmd->add_option("--map", o->mapFile,
                  "also put a topic on a map: a copy of this map table (.dbf, with its shapefile) in <out>/map gets "
                  "the topic's probability per region, as the QQIS button does");
  cmd->add_option("--map-match", o->mapMatchFile, "regions matching table (.dbf) of the map step");
  cmd->add_option("--map-topic", o->mapTopic, "topic of the map step")->check(CLI::PositiveNumber)->capture_default_str();
  cmd->add_option("--map-docs", o->mapDocs, "most probable documents summed by the map step")
      ->check(CLI::PositiveNumber)
      ->capture_default_str();
  cmd->add_option("--map-region-field", o->mapRegionField, "metadata field of the regions (1-20)")
      ->check(CLI::Range(1, 20))
      ->capture_default_str();
  cmd->add_option("--analyser-dir", o->analyserDir, "folder of the mystem, porterstem and fastcpusort programs");
  cmd->add_flag("!--no-stability", o->stability,
                "skip the second LDA run (seed + 1) that measures how stable the topics are");
  cmd->callback([o, folder, csv] {
    if (folder->count() + csv->count() != 1) {
      Fail("Give exactly one source: --folder DIR or --csv FILE");
      return;
    }
    PipelineOptions opts = *o;
    opts.hdpSeed = static_cast<uint32_t>(opts.seed);
    RunPipelineCommand(opts);
  });
});

}  // namespace
}  // namespace vardex::cli
