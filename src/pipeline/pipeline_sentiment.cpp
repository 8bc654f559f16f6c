// The sentiment and timeline step: the sentiment dictionary of the corpus's
// languages built from the bundled word lists (data/sentiment), Theta sorted
// as the sorted-documents window sorts it, the document sentiment pass over
// it, the polarity of every topic (a CSV table, and a report line beside the
// topic's words), of every document (a CSV table) and one month timeline per
// topic (a PNG picture and its points as CSV).
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "models/model_files.h"
#include "pipeline/pipeline_run.h"
#include "pipeline/pipeline_steps.h"
#include "platform/format_settings.h"
#include "platform/log.h"
#include "platform/paths.h"
#include "prep/sentiment_dict.h"
#include "results/corpus_polarity.h"
#include "results/document_polarity_table.h"
#include "results/result_sorter.h"
#include "results/sentiment_modifiers.h"
#include "results/sentiment_views.h"
#include "results/timeline.h"
#include "results/timeline_png.h"
#include "results/topic_polarity.h"

namespace vardex {
namespace fs = std::filesystem;

namespace {

constexpr int kTimelineDocuments = 100;

// Builds one dictionary from the word lists of the corpus's languages.
bool BuildDictionary(PipelineRun& run, const fs::path& out, int& words) {
  const fs::path dir = FindDataFile("sentiment");
  if (dir.empty()) return run.Fail("the sentiment word lists (data/sentiment) are not found");
  std::vector<std::pair<std::string, int>> lists;
  if (run.HasRussian()) lists.emplace_back("ru.csv", kSentLangRussianUtf);
  if (run.HasEnglish()) lists.emplace_back("en.csv", kSentLangEnglishUtf);
  std::vector<TSentDictEntry> all;
  std::string names;
  for (const auto& [name, option] : lists) {
    const fs::path list = dir / name;
    // The worker writes a dictionary of its own list; the step keeps the entries.
    const fs::path part = run.Out("sentiment_dict_" + fs::path(name).stem().string() + ".part.bin");
    TSentimentDictBuilder w(list.string(), part.string(), option);
    const bool ok = w.Execute();
    std::error_code ec;
    fs::remove(part, ec);
    if (!ok) return run.Fail("sentiment dictionary from " + list.string() + ": " + w.ErrorText());
    all.insert(all.end(), w.Entries().begin(), w.Entries().end());
    names += (names.empty() ? "" : " + ") + list.string();
  }
  std::string error;
  if (!WriteSentDictionary(out.string(), all, error)) return run.Fail(error);
  words = static_cast<int>(all.size());
  run.AddFile(out, "sentiment dictionary of " + names);
  return true;
}

// The metadata field of the documents' dates: the first field (1..20) in
// which a date of the scanned documents reads (in any common form). False
// when none.
bool FindDates(TimelineRequest rq, int& field) {
  for (int k = 1; k <= 20; ++k) {
    rq.dateField = k;
    if (BuildTimeline(rq).dated > 0) {
      field = k;
      return true;
    }
  }
  return false;
}

// "03.2024" for a day of March 2024.
std::string MonthText(int64_t day) {
  const DateTime d = CivilFromDays(day);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d.%04d", d.month, d.year);
  return buf;
}

}  // namespace

bool PipelineSentiment(PipelineRun& run) {
  const fs::path dict = run.Out("sentiment_dict.bin");
  int words = 0;
  if (!BuildDictionary(run, dict, words)) return false;
  run.Progress(20);

  const TModelFileNames names = ModelFileNamesFor(run.clean.string());
  // The sorter and the chart program live with the analysers when their folder is given.
  fs::path sorter;
  if (!run.o.analyserDir.empty()) {
    sorter = fs::path(run.o.analyserDir) / "fastcpusort";
    std::error_code ec;
    if (fs::exists(fs::path(run.o.analyserDir) / "vardex-chart", ec))
      SetChartProgram(fs::path(run.o.analyserDir) / "vardex-chart");
  }
  const std::string failure = RunSortAndWait(1, names.theta, names.thetaSort, {}, sorter);
  if (!failure.empty()) return run.Fail("sorting Theta: " + failure);
  run.AddFile(names.thetaSort, "sorted Theta: the documents of every topic by probability, with their sentiment");
  run.Progress(40);

  TSentimentDictionary d;
  std::string error;
  if (!d.Load(dict.string(), error)) return run.Fail(error);
  const SentimentPassResult pass = AddDocumentSentiment(names.thetaSort, d, run.clean.string());
  if (!pass.ok) return run.Fail("document sentiment: " + pass.error);
  TSentimentModifiers mods;
  if (!mods.LoadDefault(error)) return run.Fail(error);
  TCorpusPolarity polarity(d, mods);
  if (!polarity.Open(run.clean.string(), error)) return run.Fail(error);
  std::vector<TopicPolarity> topics;
  // Every listed document counts, by its probability (as in the sorted-documents window).
  TopicPolarityRequest prq;
  prq.sortedTheta = names.thetaSort;
  if (!ReadTopicPolarity(prq, polarity, topics, error)) return run.Fail(error);
  const fs::path table = run.Out("topic_sentiment.csv");
  if (!WriteTopicPolarityCsv(table.string(), topics, error)) return run.Fail(error);
  run.AddFile(table, std::string("polarity of every topic (") + kTopicPolarityHeader + ")");
  const fs::path docTable = run.Out("document_polarity.csv");
  const DocumentPolarityTableResult docs = WriteDocumentPolarityCsv(docTable.string(), run.clean.string(), d, mods);
  if (!docs.ok) return run.Fail(docs.error);
  run.AddFile(docTable, std::string("polarity of every document (") + kDocumentPolarityHeader + ")");
  run.Progress(60);

  std::ostringstream head;
  head << "Sentiment: " << words << " dictionary words, " << pass.matched << " of " << pass.cells
       << " document cells with a score. Topic polarity: the probability-weighted mean of the documents' polarity "
          "(P - N) / (P + N) of the strengths of their dictionary words, a negation within "
       << mods.window << " words flipping a word's sign; low and high: the bootstrap 95 % interval (" << prq.resamples
       << " resamples); coverage: the mean share of dictionary words; documents: the effective "
          "number of documents behind the mean";
  run.Report(head.str());
  run.Report("  topic  polarity      low     high  coverage  documents  words");
  char buf[128];
  for (const TopicPolarity& t : topics) {
    std::snprintf(buf, sizeof buf, "  %5d  %8s %8s %8s  %8s  %9d ", t.topic, FormatPolarity(t.polarity).c_str(),
                  FormatPolarity(t.low).c_str(), FormatPolarity(t.high).c_str(), FormatPolarity(t.coverage).c_str(),
                  t.documents);
    std::string line = buf;
    if (t.topic - 1 < static_cast<int>(run.r.topics.size()))
      for (const auto& w : run.r.topics[static_cast<size_t>(t.topic - 1)]) line += " " + w.word;
    run.Report(line);
  }

  // One month timeline per topic.
  TimelineRequest rq;
  rq.sortedFile = names.thetaSort;
  rq.corpus = run.clean.string();
  rq.count = kTimelineDocuments;
  rq.period = TimelinePeriod::Month;
  int field = 0;
  if (!FindDates(rq, field)) {
    run.Report("Timelines: no document of the topics' " + std::to_string(kTimelineDocuments) +
               " most probable ones carries a date in its metadata; no timeline drawn");
    return true;
  }
  rq.dateField = field;
  run.Report("Timelines: documents by month of the date in metadata field " + std::to_string(field) + ", the " +
             std::to_string(kTimelineDocuments) + " most probable documents of each topic");
  bool pictures = true;
  for (size_t k = 0; k < topics.size(); ++k) {
    rq.topic = static_cast<int>(k) + 1;
    const TimelineResult tl = BuildTimeline(rq);
    if (!tl.ok) return run.Fail(tl.error);
    const std::string stem = "timeline_topic_" + std::to_string(rq.topic);
    const fs::path csv = run.Out(stem + ".csv");
    if (!WriteTimelineCsv(csv.string(), tl.buckets, error)) return run.Fail(error);
    run.AddFile(csv, "points of the month timeline of topic " + std::to_string(rq.topic) + " (period;value)");
    // The busiest month, as a picture's description.
    const TimelineBucket* top = nullptr;
    for (const TimelineBucket& b : tl.buckets)
      if (!top || b.sum > top->sum) top = &b;
    std::string line = "  Topic " + std::to_string(rq.topic) + ": " + std::to_string(tl.dated) +
                       " dated documents in " + std::to_string(tl.buckets.size()) + " months";
    if (top)
      line += " (" + MonthText(tl.buckets.front().startDay) + " - " + MonthText(tl.buckets.back().startDay) +
              "), the most in " + MonthText(top->startDay) + ": " + FormatFixed(top->sum, 3) + " (" +
              std::to_string(top->entries) + " documents)";
    if (pictures) {
      TimelineChart chart;
      chart.title = TimelineTitle(rq);
      chart.emptyText = TimelineEmptyText(rq);
      chart.period = rq.period;
      chart.buckets = tl.buckets;
      const fs::path png = run.Out(stem + ".png");
      if (RenderTimelinePng(chart, png.string(), error)) {
        run.AddFile(png, "month timeline of topic " + std::to_string(rq.topic) + " (picture)");
      } else {
        // The points are there; the pictures need the chart program of the GUI build.
        run.Note("No timeline pictures: " + error);
        pictures = false;
      }
    }
    run.Report(line);
    run.Progress(60 + static_cast<int>(40 * (k + 1) / topics.size()));
  }
  return true;
}

}  // namespace vardex
