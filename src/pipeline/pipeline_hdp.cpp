// The HDP step: the HDP library on the LDA-C export, and the largest topics
// of its final snapshot.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "corpus_tools/bow_export.h"
#include "hdp/kestrel.h"
#include "models/hdp_results.h"
#include "pipeline/pipeline_run.h"
#include "pipeline/pipeline_steps.h"
#include "platform/atomic_output.h"
#include "platform/codepage.h"
#include "platform/message_queue.h"
#include "platform/notify.h"
#include "platform/text_trim.h"

namespace vardex {
namespace fs = std::filesystem;
namespace {

// Why the library refused to start, found by the same checks it makes.
std::string StartRefusal(const fs::path& input, const fs::path& dir) {
  std::error_code ec;
  // The length is tested first, in bytes: 499 passes, 500 does not. If no check explains the
  // refusal, the last return still names both paths.
  if (input.string().size() >= 500 || dir.string().size() >= 500)
    return "the path of the LDA-C file or of the output folder is 500 bytes or longer";
  if (!fs::is_regular_file(input, ec)) return "the LDA-C file " + input.string() + " is missing";
  if (::access(input.c_str(), R_OK) != 0) return "cannot read the LDA-C file " + input.string();
  // Creating files in a folder needs both write and search permission.
  if (!fs::is_directory(dir, ec) || ::access(dir.c_str(), W_OK | X_OK) != 0)
    return "cannot write into the HDP output folder " + dir.string();
  return "the HDP library refused to start (input " + input.string() + ", output " + dir.string() + ")";
}

// Blank lines are skipped and a trailing carriage return is cut. A file that cannot be opened
// gives an empty string.
std::string LastLine(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string line, last;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) last = line;
  }
  return last;
}

// The HDP topics of every document by its number: the document numbers of
// the LDA-C lines (".ids") joined with the library's per-document topics.
bool WriteDocumentTable(PipelineRun& run, const fs::path& docTopics, const fs::path& table, int& rows) {
  std::ifstream ids(LdacIdsName(run.ldac.string()), std::ios::binary);
  std::ifstream topics(docTopics, std::ios::binary);
  // Rows go to a temporary name, and the table gets its real name only on Commit, so the early
  // return below commits nothing.
  TAtomicOutput tableOut(table.string());
  std::ofstream out(tableOut.TempName(), std::ios::binary | std::ios::trunc);
  if (!ids || !topics || !out) return false;
  out << "document;tokens;topic;topic tokens;topics\r\n";
  std::string idLine, line;
  rows = 0;
  // The files are joined by line position, so both must list the documents in the same order; the
  // shorter one ends the table.
  while (std::getline(ids, idLine) && std::getline(topics, line)) {
    std::istringstream ss(line);
    int count = 0;
    // The leading number is read only to get past it. For document 12 the line "2 4:7 9:3" gives a
    // total of 10 and main topic 4 with 7 tokens, written as "12;10;4;7;4:7 9:3".
    ss >> count;
    long long total = 0;
    int best = -1, bestN = 0;
    std::string pairs, pair;
    while (ss >> pair) {
      const size_t colon = pair.find(':');
      if (colon == std::string::npos) continue;
      const int k = std::atoi(pair.c_str()), n = std::atoi(pair.c_str() + colon + 1);
      total += n;
      // The strict comparison keeps the first topic on a tie, and a topic with 0 tokens is never
      // chosen.
      if (n > bestN) best = k, bestN = n;
      pairs += (pairs.empty() ? "" : " ") + pair;
    }
    out << TrimBlanks(idLine) << ';' << total << ';';
    if (best >= 0)
      out << best << ';' << bestN;
    else
      out << ';';
    // Without a main topic both of its fields stay empty, but the separators keep the row at five
    // columns.
    out << ';' << pairs << "\r\n";
    ++rows;
  }
  // Closing first flushes the buffer, so a late write error is seen before the table is committed.
  out.close();
  return out && tableOut.Commit();
}

}  // namespace

bool PipelineHdp(PipelineRun& run) {
  const fs::path dir = run.Out("hdp");
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return run.Fail("cannot create the HDP output folder " + dir.string() + ": " + ec.message());
  MessageQueue queue;
  // Both settings apply to the next start, so they must come before hdpStartInference. If the
  // start is refused, the document topics setting is put back to 0 so that it does not carry over
  // to a later run.
  hdpSetNextSeed(run.o.hdpSeed);
  hdpSetNextDocTopics(1);
  if (hdpStartInference(run.ldac.string().c_str(), dir.string().c_str(), run.o.hdpIters, -1, 0, 0.01, 1.0, 1.0, 1.0,
                        1.0, 1.0, 1.0, 0, queue.Target()) != 0) {
    hdpSetNextDocTopics(0);
    return run.Fail(StartRefusal(run.ldac, dir));
  }
  const fs::path log = dir / "train.log";
  Message end;
  // Waits in slices of 200 ms so that progress can be refreshed in between. Only a WM_HDPCALC
  // message with a nonzero lParam ends the loop; others are dropped.
  for (;;) {
    auto m = queue.Wait(std::chrono::milliseconds(200));
    if (m && m->msg == WM_HDPCALC && m->lParam != 0) {
      end = *m;
      break;
    }
    if (run.o.hdpIters > 0) {
      // The log is reopened each round because the library is still adding to it. One line is
      // taken off the count: with 200 iterations, 51 lines mean 50 sweeps, or 25 percent. A
      // missing or empty log gives 0.
      std::ifstream in(log, std::ios::binary);
      const long long lines = std::count(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(), '\n');
      run.Progress(static_cast<int>(100 * std::max(0LL, lines - 1) / run.o.hdpIters));
    }
  }
  hdpFreeInference();
  run.r.hdpSweeps = static_cast<int>(end.wParam);
  run.AddFile(log, "HDP training log, one line per sweep");
  // The first call, without a buffer, gives the length, and one byte is added for the terminator.
  // The second fills the text and the resize cuts it to the returned length, so an empty string
  // means no error. Negative results count as 0.
  std::string why(static_cast<size_t>(std::max(0, hdpLastError(nullptr, 0))) + 1, '\0');
  why.resize(static_cast<size_t>(std::max(0, hdpLastError(why.data(), static_cast<int32_t>(why.size())))));
  if (!why.empty()) return run.Fail("HDP ended early after " + std::to_string(run.r.hdpSweeps) + " sweeps: " + why);
  // No error text is not enough for success: the snapshot must exist too. The last log line is
  // added as a hint.
  if (!fs::exists(dir / "final.info", ec)) {
    const std::string last = LastLine(log);
    return run.Fail("HDP wrote no final snapshot into " + dir.string() +
                    (last.empty() ? std::string() : " (last line of train.log: " + last + ")"));
  }

  // The final snapshot: topic count and the largest topics' words.
  std::ifstream info(dir / "final.info");
  std::string line;
  int size_vocab = 0;
  while (std::getline(info, line)) {
    // Both keys are 11 characters long, so the number is read from offset 11.
    if (line.rfind("num_topics:", 0) == 0) run.r.hdpTopics = std::atoi(line.c_str() + 11);
    if (line.rfind("size_vocab:", 0) == 0) size_vocab = std::atoi(line.c_str() + 11);
  }
  // Reading an opened file to its end sets eof; a file that could not be opened never reaches it.
  if (!info.eof() && run.r.hdpTopics == 0)
    return run.Fail("cannot read " + (dir / "final.info").string() + ": " + std::strerror(errno));
  run.AddFile(dir / "final.info", "HDP final snapshot (.info .counts .topics .beta .pi .ds.csv)");
  // At most 8 words per topic are loaded, even if more top words are asked for.
  const HdpTopicSummary summary =
      LoadHdpFinalTopics(dir.string(), HdpWordListFor(run.ldac.string()), std::min(run.o.topWords, 8));
  if (!summary.ok) return run.Fail(summary.error);
  std::vector<std::pair<long long, std::vector<std::string>>> list;
  for (const HdpTopic& t : summary.topics) {
    std::vector<std::string> words;
    // The shown form is looked up first with the word as loaded; conversion to UTF-8 comes last.
    for (const auto& w : t.words) words.push_back(Cp1251ToUtf8(run.forms.Shown(w)));
    list.emplace_back(t.tokens, std::move(words));
  }
  (void)size_vocab;
  // Largest topics first; the stable sort keeps the loaded order among equal counts. The report
  // below relies on this when it calls the rest smaller.
  std::stable_sort(list.begin(), list.end(), [](auto& a, auto& b) { return a.first > b.first; });
  for (auto& [n, words] : list) run.r.hdpTopTopics.emplace_back(static_cast<int>(n), std::move(words));
  run.Progress(100);
  if (run.r.hdpTopics > 0) {
    run.Report("HDP: " + std::to_string(run.r.hdpTopics) + " topics after " + std::to_string(run.r.hdpSweeps) +
               " sweeps (seed " + std::to_string(run.o.hdpSeed) + ")");
    char buf[32];
    // Only the report is cut to ten; the result keeps the whole list. With 14 topics, ten lines
    // are followed by a note about 4 more.
    for (size_t i = 0; i < run.r.hdpTopTopics.size() && i < 10; ++i) {
      std::snprintf(buf, sizeof buf, "  %5d tokens:", run.r.hdpTopTopics[i].first);
      std::string line = buf;
      for (const auto& w : run.r.hdpTopTopics[i].second) line += " " + w;
      run.Report(line);
    }
    if (run.r.hdpTopTopics.size() > 10)
      run.Report("  (" + std::to_string(run.r.hdpTopTopics.size() - 10) + " smaller topics not shown)");
  }
  int rows = 0;
  const fs::path table = dir / "documents.csv";
  // Runs even when no topics were reported, and a failure here still fails the whole step.
  if (!WriteDocumentTable(run, dir / "final.doctopics", table, rows))
    return run.Fail("cannot write the HDP topics by document number into " + table.string());
  run.AddFile(table, "HDP topics of every document by its number (main topic first)");
  run.Report("  topics by document number: " + std::to_string(rows) + " documents in hdp/documents.csv");
  return true;
}

}  // namespace vardex
