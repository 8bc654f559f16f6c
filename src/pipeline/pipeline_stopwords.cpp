// Step 3: the default or given stop-word lists, removed into a new corpus.
#include <algorithm>

#include "pipeline/pipeline_run.h"
#include "pipeline/pipeline_steps.h"
#include "prep/stop_words.h"

namespace vardex {
namespace fs = std::filesystem;

// Merges the lists into one set of words, saves it as stopwords.txt and has TStopWordsRemover turn
// run.vocab into run.clean. The vocabulary step must have set run.vocab before this one starts.
bool PipelineStopWords(PipelineRun& run) {
  std::vector<std::string> files = run.o.stopWordFiles;
  // Files given in the options replace the defaults as a whole: with a single file named, neither
  // ru.txt nor en.txt is added.
  if (files.empty()) {
    std::vector<std::string> langs;
    // The lists of the languages the texts hold (a corpus of both gets both).
    if (run.HasRussian()) langs.push_back("ru");
    if (run.HasEnglish()) langs.push_back("en");
    for (const auto& l : langs) {
      const fs::path f = fs::path(run.o.stopWordDir) / (l + ".txt");
      std::error_code ec;
      // A default list that is absent only gives a note, while a file that made it into the list
      // and cannot be loaded fails the step below.
      if (!run.o.stopWordDir.empty() && fs::exists(f, ec))
        files.push_back(f.string());
      else
        run.Note("no default stop-word list " + l + ".txt found; its stop words stay in the corpus");
    }
  }
  std::vector<std::string> words;
  for (const auto& f : files) {
    std::vector<std::string> list;
    if (!LoadStopWordFile(f, list)) return run.Fail("cannot read the stop-word list " + f);
    words.insert(words.end(), list.begin(), list.end());
  }
  // std::unique drops only equal neighbours, so the sort has to come first. A word found in two
  // lists is then saved once and counted once in run.r.stopWords.
  std::sort(words.begin(), words.end());
  words.erase(std::unique(words.begin(), words.end()), words.end());
  run.r.stopWords = static_cast<int>(words.size());
  const fs::path listFile = run.Out("stopwords.txt");
  if (!SaveWordList(listFile.string(), words)) return run.Fail("cannot write " + listFile.string());
  run.AddFile(listFile, "the stop words removed (8-bit text, one per line)");

  run.clean = run.Out("corpus_clean.vdlda");
  TStopWordsRemover stage(run.vocab.string(), run.clean.string(), words, run.o.threads);
  stage.SetOnProgress([&](int percent, bool done, uint32_t) {
    if (!done) run.Progress(percent);
  });
  if (!stage.Execute()) return run.Fail(stage.ErrorText());
  for (const auto& note : stage.Notes()) run.Note(note);
  run.AddFile(run.clean, "corpus without the stop words");
  std::string formsError;
  // The forms are read again from the corpus just written, so run.forms belongs to run.clean and
  // not to the corpus before the removal.
  if (!run.forms.ReadFile(run.clean.string(), &formsError))
    return run.Fail("cannot read the word forms of " + run.clean.string() + ": " + formsError);
  run.r.wordsRemoved = stage.WordsRemoved();
  run.r.vocabularyKept = stage.WordMapKept();
  run.Report("Step 3, stop words:");
  run.Report("  stop words listed: " + std::to_string(run.r.stopWords) + " (and " + std::to_string(stage.LemmaForms()) +
             " lemmas of them), words removed: " + std::to_string(run.r.wordsRemoved) +
             ", distinct words kept: " + std::to_string(run.r.vocabularyKept));
  return true;
}

}  // namespace vardex
