// Step 2.2: word identifiers, frequencies, TF-IDF and bags of words, and the
// word grid file.
#include "pipeline/pipeline_run.h"
#include "pipeline/pipeline_steps.h"
#include "prep/vocabulary.h"

namespace vardex {
namespace fs = std::filesystem;

bool PipelineVocabulary(PipelineRun& run) {
  run.vocab = run.Out("corpus_vocab.vdlda");
  TVocabularyBuilder stage(run.corpus.string(), run.vocab.string(), run.o.threads);
  stage.SetGridFile(run.Out(kFreqCalcFileName).string());
  stage.SetOnProgress([&](int percent, bool done, uint32_t) {
    if (!done) run.Progress(percent);
  });
  if (!stage.Execute()) return run.Fail(stage.ErrorText());
  run.AddFile(run.vocab, "corpus with word map and bag-of-words");
  const fs::path freq = run.Out(kFreqCalcFileName);
  long long total = 0;
  if (!WriteFreqCalcFile(freq.string(), stage.WordMap(), &total))
    return run.Fail("cannot write the word grid file " + freq.string());
  run.AddFile(freq, "word grid: words, frequencies, TF-IDF");
  run.r.totalWords = total;
  run.r.uniqueWords = stage.WordAndFreqCount();
  run.Report("Step 2.2, vocabulary:");
  run.Report("  words in documents: " + std::to_string(run.r.totalWords) +
             ", distinct words: " + std::to_string(run.r.uniqueWords));
  return true;
}

}  // namespace vardex
