// The HDP step: the HDP library on the LDA-C export, and the largest topics
// of its final snapshot.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "app/pipeline_run.h"
#include "app/pipeline_steps.h"
#include "hdp/kestrel.h"
#include "models/hdp_results.h"
#include "platform/codepage.h"
#include "platform/message_queue.h"
#include "platform/notify.h"

namespace vardex {
namespace fs = std::filesystem;

// Runs the HDP library on the run's LDA-C export and turns its final snapshot into the run's
// results. The library is started with a message queue as its target; a loop then waits for the
// end message while the growing training log supplies the progress. After that, the snapshot files
// in the hdp folder give the topic count and the words, which are sorted by token count and
// reported. A failed step ends the function through run.Fail.
bool PipelineHdp(PipelineRun& run) {
  const fs::path dir = run.Out("hdp");
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return run.Fail("cannot create the HDP output folder " + dir.string() + ": " + ec.message());
  MessageQueue queue;
  hdpSetNextSeed(run.o.hdpSeed);
  if (hdpStartInference(run.ldac.string().c_str(), dir.string().c_str(), run.o.hdpIters, -1, 0, 0.01, 1.0, 1.0, 1.0,
                        1.0, 1.0, 1.0, 0, queue.Target()) != 0)
    return run.Fail("the HDP library refused to start (input " + run.ldac.string() + ", output " + dir.string() + ")");
  const fs::path log = dir / "train.log";
  Message end;
  for (;;) {
    auto m = queue.Wait(std::chrono::milliseconds(200));
    // A message with lParam 0 does not end the wait; only one with a nonzero lParam does, and its
    // wParam becomes the sweep count below.
    if (m && m->msg == WM_HDPCALC && m->lParam != 0) {
      end = *m;
      break;
    }
    if (run.o.hdpIters > 0) {
      std::ifstream in(log, std::ios::binary);
      const long long lines = std::count(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(), '\n');
      // One line is taken off the newline count, so 51 lines of a 200-sweep run give 100 * 50 /
      // 200 = 25 percent. A log that does not exist yet counts 0 lines, and the max keeps the
      // result from going negative.
      run.Progress(static_cast<int>(100 * std::max(0LL, lines - 1) / run.o.hdpIters));
    }
  }
  hdpFreeInference();
  run.r.hdpSweeps = static_cast<int>(end.wParam);
  run.AddFile(log, "HDP training log, one line per sweep");

  // The final snapshot: topic count and the largest topics' words.
  std::ifstream info(dir / "final.info");
  std::string line;
  int size_vocab = 0;
  while (std::getline(info, line)) {
    if (line.rfind("num_topics:", 0) == 0) run.r.hdpTopics = std::atoi(line.c_str() + 11);
    if (line.rfind("size_vocab:", 0) == 0) size_vocab = std::atoi(line.c_str() + 11);
  }
  // A file that could not be opened never reaches end of file, which tells it from one that was
  // read through.
  if (!info.eof() && run.r.hdpTopics == 0) return run.Fail("cannot read " + (dir / "final.info").string());
  run.AddFile(dir / "final.info", "HDP final snapshot (.info .counts .topics .beta .pi .ds.csv)");
  const HdpTopicSummary summary =
      LoadHdpFinalTopics(dir.string(), HdpWordListFor(run.ldac.string()), std::min(run.o.topWords, 8));
  if (!summary.ok) return run.Fail(summary.error);
  std::vector<std::pair<long long, std::vector<std::string>>> list;
  for (const HdpTopic& t : summary.topics) {
    std::vector<std::string> words;
    for (const auto& w : t.words) words.push_back(Cp1251ToUtf8(w));
    list.emplace_back(t.tokens, std::move(words));
  }
  (void)size_vocab;
  // The sort is stable, so topics with equal token counts keep the order of the summary.
  std::stable_sort(list.begin(), list.end(), [](auto& a, auto& b) { return a.first > b.first; });
  for (auto& [n, words] : list) run.r.hdpTopTopics.emplace_back(static_cast<int>(n), std::move(words));
  run.Progress(100);
  if (run.r.hdpTopics > 0) {
    run.Report("HDP: " + std::to_string(run.r.hdpTopics) + " topics after " + std::to_string(run.r.hdpSweeps) +
               " sweeps (seed " + std::to_string(run.o.hdpSeed) + ")");
    char buf[32];
    for (size_t i = 0; i < run.r.hdpTopTopics.size() && i < 10; ++i) {
      std::snprintf(buf, sizeof buf, "  %5d tokens:", run.r.hdpTopTopics[i].first);
      std::string line = buf;
      for (const auto& w : run.r.hdpTopTopics[i].second) line += " " + w;
      run.Report(line);
    }
    if (run.r.hdpTopTopics.size() > 10)
      run.Report("  (" + std::to_string(run.r.hdpTopTopics.size() - 10) + " smaller topics not shown)");
  }
  return true;
}

}  // namespace vardex
