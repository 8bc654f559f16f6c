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
#include "results/timeline_png.h"
#include "results/topic_polarity.h"

namespace vardex {
namespace fs = std::filesystem;

namespace {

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
  return PipelineTimelines(run, names.thetaSort, run.clean, run.o.outDir, static_cast<int>(topics.size()), 60, 100);
}

}  // namespace vardex
