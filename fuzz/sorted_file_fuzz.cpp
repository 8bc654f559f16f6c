// A sorted result file (one text column per topic, cells "label:probability")
// through the code of the commands that read one, as sorted Phi and as
// sorted Theta: export-results modes 1 to 4 and 6, the word and document
// sentiment passes (which rewrite it), the topic sentiment, timeline,
// word-distances and words-docs.
#include <cstdint>
#include <string>

#include "analysis/word_distances.h"
#include "result_fixtures.h"
#include "results/result_export.h"
#include "results/result_grid.h"
#include "results/sentiment_views.h"
#include "results/timeline.h"
#include "results/words_docs_export.h"
#include "scratch_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static vardex::fuzz::ScratchFile file(".bin");
  static vardex::fuzz::ResultFixtures good;
  using namespace vardex;
  const std::string& sorted = file.Path();
  std::string error;

  file.Write(data, size);
  for (ExportLayout layout :
       {ExportLayout::SortedThetaTexts, ExportLayout::SortedThetaMetadata, ExportLayout::SortedThetaNumbers,
        ExportLayout::SortedPhi, ExportLayout::SortedPhiSentiment}) {
    TResultTable table;
    if (!table.Open(sorted, ExportModeInputKind(ExportLayoutNumber(layout)), error)) continue;
    table.SetHeaderTexts(SortedHeaderTexts(table.ColCount()));
    ExportToExcel72(table, good.out + "/sorted.csv", good.corpus, 100, layout, 0.001);
  }

  for (bool documents : {true, false}) {
    TimelineRequest rq;
    rq.sortedFile = sorted;
    rq.documents = documents;
    rq.corpus = good.corpus;
    rq.topic = 1;
    rq.count = 50;
    rq.period = documents ? TimelinePeriod::Month : TimelinePeriod::Year;
    BuildTimeline(rq);
  }

  AvgDistParams p;
  p.words = 20;
  p.docs = 10;
  p.window = 5;
  CalcAverageDist(good.corpus, sorted, good.sortedTheta, p, good.out);
  CalcAverageDist(good.corpus, good.sortedPhi, sorted, p, good.out);

  TWordsDocsExport words(good.out + "/words.csv", sorted, good.corpus, good.topics, good.words, 100, 0);
  words.SetThreads(2);
  words.Execute();

  TSentimentDictionary dict;
  if (dict.Load(good.dict, error)) {
    AddWordSentiment(sorted, dict);
    file.Write(data, size);
    AddDocumentSentiment(sorted, dict, good.corpus);
    std::vector<TopicSentiment> topics;
    ReadTopicSentiment(sorted, -1, topics, error);
  }
  return 0;
}
