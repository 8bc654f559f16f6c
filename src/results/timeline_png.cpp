/*
 * Draws a timeline as a PNG by running a separate chart program on a temporary text file of
 * points. RenderTimelinePng finds the program, writes the chart with WriteTimelineChartFile,
 * starts the child and waits for it under a time limit; ReadTimelineChartFile parses the same
 * format back. Writer and reader must change together, along with the signature line they share.
 * The only shared state is the configured program path, guarded by a mutex.
 */
#include "results/timeline_png.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/output_io.h"
#include "platform/paths.h"
#include "platform/process.h"

namespace vardex {
namespace fs = std::filesystem;
namespace {

// Guards g_program, which SetChartProgram may change while another thread renders.
std::mutex g_mutex;
fs::path g_program;

// The reader compares the whole first line with this text, so a changed number makes it refuse
// files written before.
constexpr const char* kSignature = "vardex-timeline 1";
// A chart never takes long; a program that hangs is ended.
constexpr auto kChartTimeLimit = std::chrono::seconds(60);

// The chart file holds one entry per line. Without this, a title containing a line break followed
// by "point 1 1 1" would add a point to the chart.
std::string OneLine(std::string s) {
  for (char& c : s)
    if (c == '\r' || c == '\n') c = ' ';
  return s;
}

}  // namespace

void SetChartProgram(const fs::path& program) {
  std::lock_guard lock(g_mutex);
  g_program = program;
}

// Returns a copy taken under the lock, so a later SetChartProgram can't affect a rendering already
// under way.
fs::path ChartProgram() {
  {
    std::lock_guard lock(g_mutex);
    if (!g_program.empty()) return g_program;
  }
  // A variable that is set but empty counts as not set.
  if (const char* env = std::getenv("VARDEX_CHART_PROGRAM"); env && *env) return env;
  return ExecutableDir() / "vardex-chart";
}

bool WriteTimelineChartFile(const std::string& fileName, const TimelineChart& chart, std::string& error) {
  TOutputStream f(fileName);
  if (!f) {
    error = WriteErrorText(fileName);
    return false;
  }
  f << kSignature << "\n"
    << "period " << TimelinePeriodName(chart.period) << "\n"
    << "width " << chart.width << "\n"
    << "height " << chart.height << "\n"
    << "title " << OneLine(chart.title) << "\n"
    << "empty " << OneLine(chart.emptyText) << "\n";
  // The longest line needs 65 bytes: 20 characters for the day, 24 for the sum, 11 for the count,
  // the rest for the word, blanks, line end and terminator.
  char buf[96];
  for (const TimelineBucket& b : chart.buckets) {
    // 17 significant digits bring a double back unchanged when it is read.
    std::snprintf(buf, sizeof buf, "point %lld %.17g %d\n", static_cast<long long>(b.startDay), b.sum, b.entries);
    f << buf;
  }
  if (!f.Close()) {
    error = WriteErrorText(fileName);
    return false;
  }
  return true;
}

// A wrong signature leaves chart untouched; after that it is reset, so a later failure leaves it
// partly filled. Unknown keys are skipped, and missing ones keep the defaults of TimelineChart.
bool ReadTimelineChartFile(const std::string& fileName, TimelineChart& chart, std::string& error) {
  std::ifstream f(fileName, std::ios::binary);
  std::string line;
  if (!f || !std::getline(f, line) || line != kSignature) {
    error = fileName + " is no timeline chart file.";
    return false;
  }
  chart = TimelineChart{};
  while (std::getline(f, line)) {
    const size_t sp = line.find(' ');
    // Without a blank the whole line is the key and the value is empty.
    const std::string key = line.substr(0, sp);
    const std::string value = sp == std::string::npos ? std::string() : line.substr(sp + 1);
    if (key == "period") {
      if (!ParseTimelinePeriod(value, chart.period)) {
        error = "Unknown period \"" + value + "\" in " + fileName + ".";
        return false;
      }
    } else if (key == "width") {
      chart.width = std::atoi(value.c_str());
    } else if (key == "height") {
      chart.height = std::atoi(value.c_str());
    } else if (key == "title") {
      chart.title = value;
    } else if (key == "empty") {
      chart.emptyText = value;
    } else if (key == "point") {
      TimelineBucket b;
      long long day = 0;
      if (std::sscanf(value.c_str(), "%lld %lg %d", &day, &b.sum, &b.entries) != 3) {
        error = "A bad point line in " + fileName + ": " + value;
        return false;
      }
      b.startDay = day;
      chart.buckets.push_back(b);
    }
  }
  // Also catches sizes that are not numbers, since atoi gives 0 for them.
  if (chart.width < 100 || chart.width > 10000 || chart.height < 100 || chart.height > 10000) {
    error = "The picture size in " + fileName + " is out of range.";
    return false;
  }
  return true;
}

bool RenderTimelinePng(const TimelineChart& chart, const std::string& pngFile, std::string& error) {
  const fs::path program = ChartProgram();
  std::error_code ec;
  if (!fs::exists(program, ec)) {
    error = "The chart program " + program.string() + " is missing.";
    return false;
  }
  std::string points = (TempDir() / "vardex-timeline-XXXXXX").string();
  // mkstemp replaces the six X in place, hence the writable buffer, and creates the file so that
  // no other process gets the same name. Only the name is needed, so the descriptor is closed at
  // once.
  const int fd = ::mkstemp(points.data());
  if (fd < 0) {
    error = "Cannot create a temporary file in " + TempDir().string() + ".";
    return false;
  }
  ::close(fd);
  // Deletes the points file on every way out of the function, after the child has been waited for.
  // The error_code form is used because a destructor must not throw.
  struct Remove {
    std::string f;
    ~Remove() {
      std::error_code e;
      fs::remove(f, e);
    }
  } removePoints{points};
  if (!WriteTimelineChartFile(points, chart, error)) return false;
  TChildProcess proc;
  TChildProcess::Options opt;
  // Puts the program's error messages into output, from which the error text is taken below.
  opt.stderrToStdout = true;
  std::string why;
  if (!proc.Start(program, {"--points", points, "--out", pngFile}, opt, &why)) {
    error = "The chart program " + program.string() + " could not be started" + (why.empty() ? "." : ": " + why);
    return false;
  }
  std::string output;
  const auto r = proc.Communicate({}, output, std::chrono::steady_clock::now() + kChartTimeLimit);
  if (r != TChildProcess::IoResult::Finished) {
    // The child is ended first and then waited for, so that it does not remain as a zombie.
    proc.Kill();
    proc.Wait();
    error = "The chart program did not finish in time.";
    return false;
  }
  proc.Wait();
  if (!proc.ExitedNormally()) {
    while (!output.empty() && static_cast<unsigned char>(output.back()) <= ' ') output.pop_back();
    // Output of nothing but blanks was stripped to empty above and gets the general message
    // instead.
    error = output.empty() ? "The chart program failed." : OneLine(output);
    return false;
  }
  return true;
}

}  // namespace vardex
