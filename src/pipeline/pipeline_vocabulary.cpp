// Step 2.2: word identifiers, frequencies, TF-IDF and bags of words, and the
// word grid file; with collocations, frequent word pairs joined first.
#include <algorithm>

#include "pipeline/pipeline_run.h"
#include "pipeline/pipeline_steps.h"
#include "platform/codepage.h"
#include "platform/format_settings.h"
#include "prep/stop_words.h"
#include "prep/vocabulary.h"

namespace vardex {
namespace fs = std::filesystem;

namespace {

// The stop words of step 3 as a filter of the lemmas that may form a pair:
// the given lists, else the bundled lists of both languages.
bool PairFilter(PipelineRun& run, TLemmaFilter& filter) {
  // Given files replace the bundled ones. Unlike step 3, this takes both bundled lists whatever
  // languages the texts hold, and passes over a missing one without a note.
  std::vector<std::string> files = run.o.stopWordFiles;
  if (files.empty() && !run.o.stopWordDir.empty())
    for (const char* l : {"ru.txt", "en.txt"}) {
      std::error_code ec;
      const fs::path f = fs::path(run.o.stopWordDir) / l;
      if (fs::exists(f, ec)) files.push_back(f.string());
    }
  // Words already held in run.stopWordList are added to those of the files, not used instead of
  // them. Repeats do not matter here, as the words only serve to exclude lemmas.
  std::vector<std::string> words = run.stopWordList ? *run.stopWordList : std::vector<std::string>();
  for (const auto& f : files) {
    std::vector<std::string> list;
    if (!LoadStopWordFile(f, list)) return run.Fail("cannot read the stop-word list " + f);
    words.insert(words.end(), list.begin(), list.end());
  }
  filter = LemmaFilterExcluding(words);
  return true;
}

}  // namespace

// Builds run.vocab from run.corpus and fills the word counts of the report. Word pairs come from
// one of two sources: a set already in run.joinedPairs, or a search with the collocation settings.
// With neither, no pairs are set up.
bool PipelineVocabulary(PipelineRun& run) {
  run.vocab = run.Out("corpus_vocab.vdlda");
  TVocabularyBuilder stage(run.corpus.string(), run.vocab.string(), run.o.threads);
  stage.SetGridFile(run.Out(kFreqCalcFileName).string());
  stage.SetOnProgress([&](int percent, bool done, uint32_t) {
    if (!done) run.Progress(percent);
  });
  TCollocationSettings pairs;
  pairs.enabled = run.o.collocations;
  pairs.npmi = run.o.collocationNpmi;
  pairs.minCount = run.o.collocationMinCount;
  const bool takenOver = run.joinedPairs.has_value();
  // A set taken over wins over the settings: it is applied even with collocations switched off,
  // and no stop-word list is read for it.
  if (takenOver) {
    stage.SetJoinedPairs(*run.joinedPairs);
  } else if (pairs.enabled) {
    TLemmaFilter filter;
    if (!PairFilter(run, filter)) return false;
    stage.SetCollocations(pairs, filter);
  }
  if (!stage.Execute()) return run.Fail(stage.ErrorText());
  // Must follow Execute, which settles the pairs. Without collocations or a set taken over,
  // run.joinedPairs stays empty and the report below leaves out its line about pairs.
  if (pairs.enabled || takenOver) run.joinedPairs = stage.JoinedPairs();
  run.AddFile(run.vocab, "corpus with word map and bag-of-words");
  const fs::path freq = run.Out(kFreqCalcFileName);
  long long total = 0;
  if (!WriteFreqCalcFile(freq.string(), stage.WordMap(), &total, &stage.JoinedPairs()))
    return run.Fail("cannot write the word grid file " + freq.string());
  run.AddFile(freq, "word grid: words, frequencies, TF-IDF");
  run.r.totalWords = total;
  run.r.uniqueWords = stage.WordAndFreqCount();
  run.Report("Step 2.2, vocabulary:");
  run.Report("  words in documents: " + std::to_string(run.r.totalWords) +
             ", distinct words: " + std::to_string(run.r.uniqueWords));
  if (run.joinedPairs) {
    const auto& list = run.joinedPairs->Pairs();
    run.r.collocations = static_cast<int>(list.size());
    std::string line = "  word pairs joined: " + std::to_string(list.size());
    line += takenOver ? " (those of the model's corpus)"
                      : " (npmi at least " + FormatFixed(pairs.npmi, 2) + ", met at least " +
                            std::to_string(pairs.minCount) + " times)";
    // Only the first ten pairs are spelled out: with 12 pairs the line gives the count 12, ten
    // examples and then ", ...".
    for (size_t i = 0; i < list.size() && i < 10; ++i) {
      // As people read it: the pair as its words are most often written.
      std::string shown = Cp1251ToUtf8(stage.WordForms().Shown(list[i].word));
      // The underscore is ASCII, so replacing it byte by byte cannot damage the UTF-8 text around
      // it.
      std::replace(shown.begin(), shown.end(), '_', ' ');
      line += (i == 0 ? ": " : ", ") + shown;
    }
    if (list.size() > 10) line += ", ...";
    run.Report(line);
  }
  return true;
}

}  // namespace vardex
