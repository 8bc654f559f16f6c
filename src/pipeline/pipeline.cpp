/*
 * Runs the analysis as a fixed table of steps that share one PipelineRun. RunPipeline checks the
 * input, picks the enabled steps and calls each between BeginStep and EndStep, stopping at the
 * first that returns false. Steps pass their outcome through the run context: report lines are
 * buffered until the step ends, while files and the failure go straight into the result. The
 * format functions at the end turn that result into text.
 */
#include "pipeline/pipeline.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "pipeline/pipeline_run.h"
#include "pipeline/pipeline_steps.h"
#include "platform/codepage.h"
#include "platform/text_trim.h"

namespace vardex {
namespace fs = std::filesystem;

namespace {

// The numbered steps, in the order they run.
const PipelineStep kPipelineSteps[] = {
    {"Import and lemmatization", PipelineImport},
    {"Vocabulary and bag-of-words", PipelineVocabulary},
    {"Stop words", PipelineStopWords},
    {"Gibbs LDA", PipelineLda},
    {"Project file", PipelineProject},
    {"Topic overview", PipelineTopicOverview},
    // Before the sorted results: loading a corpus into the model data clears
    // the sorted files of its folder, and the ARTM copy lives in this one.
    {"ARTM with metadata", PipelineArtm, PipelineArtmEnabled},
    {"Sorted results and exports", PipelineResults},
    {"Sentiment and timelines", PipelineSentiment},
    {"Topics by period and field", PipelineCrosstab},
    {"Topic on a map", PipelineMapExport, PipelineMapExportEnabled},
    {"Topic stability", PipelineStability, PipelineStabilityEnabled},
    {"LDA-C export", PipelineLdacExport},
    {"HDP", PipelineHdp},
};

}  // namespace

// ---- The run context ----------------------------------------------------------

void PipelineRun::Progress(int percent) const {
  if (obs.onProgress) obs.onProgress(std::clamp(percent, 0, 100));
}

void PipelineRun::Note(const std::string& text) const {
  if (obs.onNote) obs.onNote(text);
}

void PipelineRun::Report(const std::string& line) { lines_.push_back(line); }

// Returns false so that a step can fail with a single "return run.Fail(...)". The step is named by
// the title BeginStep stored.
bool PipelineRun::Fail(const std::string& text) {
  r.failedStep = title_;
  r.error = text;
  return false;
}

// Files are matched by their exact path text, so two spellings of one path make two entries.
void PipelineRun::AddFile(const fs::path& p, const std::string& what) {
  // A file a later step rewrites keeps its place in the list, with the later
  // description.
  for (auto& [file, description] : r.files)
    if (file == p.string()) {
      description = what;
      return;
    }
  r.files.emplace_back(p.string(), what);
}

fs::path PipelineRun::Out(const std::string& name) const { return fs::path(o.outDir) / name; }

void PipelineRun::BeginStep(int step, int steps, const std::string& title) {
  title_ = title;
  lines_.clear();
  start_ = std::chrono::steady_clock::now();
  // Step 0 marks unnumbered work such as the input check: it still sets the title for Fail but is
  // not announced to the observer.
  if (step > 0 && obs.onStep) obs.onStep(step, steps, title);
}

void PipelineRun::EndStep(bool timed) {
  if (timed) {
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    char buf[64];
    std::snprintf(buf, sizeof buf, "  time: %.2f s", s);
    // A step that reported nothing gets its title as a heading, so that the time line does not
    // stand alone.
    if (lines_.empty()) lines_.push_back(title_ + ":");
    lines_.push_back(buf);
  }
  for (auto& line : lines_) {
    // The observer must see the line before the next statement moves its text into the result.
    if (obs.onReport) obs.onReport(line);
    r.report.push_back(std::move(line));
  }
  lines_.clear();
}

// ---- Helpers shared by the steps ----------------------------------------------

bool PipelineReadWholeFile(const std::string& file, std::string& text) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  text = ss.str();
  return !in.bad();
}

std::pair<long long, long long> CountCyrillicLatin(std::string_view text, bool utf) {
  long long cyr = 0, lat = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // ASCII letters have the same bytes in both encodings, and no byte of a multi-byte UTF-8
    // character falls into this range.
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
      ++lat;
    } else if (utf) {
      // U+0400..U+04FF: lead bytes 0xD0..0xD3.
      if (c >= 0xD0 && c <= 0xD3 && i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80) {
        ++cyr;
        // Skips the trail byte, so a two-byte letter counts once: 0xD0 0x96 adds 1 to cyr.
        ++i;
      }
    } else if (c >= 0xC0 || c == 0xA8 || c == 0xB8) {
      ++cyr;
    }
  }
  return {cyr, lat};
}

bool LoadStopWordFile(const std::string& file, std::vector<std::string>& words) {
  std::string text;
  if (!PipelineReadWholeFile(file, text)) return false;
  text = TextFileTo8Bit(text);
  // The list is replaced, not extended, and stays as it was when the file cannot be read.
  words.clear();
  size_t start = 0;
  // A last line without a line end is still taken: nl then becomes text.size(), and start moves
  // one past it, which ends the loop.
  while (start <= text.size()) {
    // Either character ends a line, so "\r\n" yields an extra empty line, which is dropped below.
    size_t nl = text.find_first_of("\r\n", start);
    if (nl == std::string::npos) nl = text.size();
    std::string w(TrimBlanks(std::string_view(text).substr(start, nl - start)));
    if (!w.empty()) words.push_back(std::move(w));
    start = nl + 1;
  }
  return true;
}

PipelineResult RunPipeline(const PipelineOptions& options, const PipelineObserver& observer) {
  PipelineResult result;
  PipelineRun run(options, observer, result);
  run.BeginStep(0, 0, "Checking the source and the output folder");
  // A failed check returns before any numbered step starts, with its reason already in the result.
  const bool checked = PipelineCheckInput(run);
  run.EndStep(false);
  if (!checked) return result;
  // Disabled steps are dropped before numbering, so the observer sees no gaps: of the 14 steps in
  // the table three are conditional, and with none of them enabled the count is 11.
  std::vector<const PipelineStep*> steps;
  for (const auto& s : kPipelineSteps)
    if (!s.enabled || s.enabled(options)) steps.push_back(&s);
  const int count = static_cast<int>(steps.size());
  for (int i = 0; i < count; ++i) {
    run.BeginStep(i + 1, count, steps[static_cast<size_t>(i)]->title);
    const bool ok = steps[static_cast<size_t>(i)]->run(run);
    // Runs for a failed step too, so the lines it had reported are not lost; only a successful
    // step gets a time line.
    run.EndStep(ok);
    if (!ok) return result;
  }
  // Set only here, after the last step, so each early return leaves ok false.
  result.ok = true;
  return result;
}

std::string FormatPipelineTail(const PipelineResult& r, const PipelineOptions& o) {
  std::ostringstream s;
  // Files are listed after a failure as well, since those of the finished steps are still there.
  // Paths are shown relative to the output folder: "out/apply/a.csv" under "out" becomes
  // "apply/a.csv".
  if (!r.files.empty()) {
    s << "Files in " << o.outDir << ":\n";
    for (const auto& [file, what] : r.files)
      s << "  " << fs::path(file).lexically_relative(o.outDir).string() << "  - " << what << "\n";
  }
  if (!r.ok) s << "FAILED at \"" << r.failedStep << "\": " << r.error << "\n";
  return s.str();
}

std::string FormatPipelineReport(const PipelineResult& r, const PipelineOptions& o) {
  std::string s;
  for (const auto& line : r.report) s += line + "\n";
  return s + FormatPipelineTail(r, o);
}

}  // namespace vardex
