// The state of one pipeline run, shared by its steps. Every step is a
// function of its own file (pipeline_steps.h) that reads what the steps
// before it left here, writes its files into the output folder, reports its
// lines and records what it wrote. A step that fails calls Fail() and returns
// false; the files of the steps before it stay.
#pragma once
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "corpus/word_and_freq.h"
#include "corpus/word_forms.h"
#include "pipeline/pipeline.h"

namespace vardex {

class PipelineRun {
public:
  PipelineRun(const PipelineOptions& o, const PipelineObserver& obs, PipelineResult& r) : o(o), obs(obs), r(r) {}

  const PipelineOptions& o;
  const PipelineObserver& obs;
  PipelineResult& r;

  // ---- What the steps leave for the ones after them ----
  bool utf = true;                              // the sources are UTF-8
  std::string lang;                             // "ru", "en" or "auto"
  std::vector<std::filesystem::path> txtFiles;  // the folder's ".txt" files, in name order
  std::filesystem::path corpus;                 // step 1: texts, lemmas, metadata
  std::filesystem::path vocab;                  // step 2.2: with word map and bags of words
  std::filesystem::path clean;                  // step 3: without the stop words
  std::filesystem::path phi, theta;             // the LDA step's column data files
  std::filesystem::path ldac;                   // the LDA-C export of `clean`
  std::vector<TWordAndFreq> wordMap;            // word map of `clean`
  TWordForms forms;                             // the words of `clean` as people read them

  // The languages the texts hold, for the stop-word and sentiment lists (a
  // corpus of both gets both).
  bool HasRussian() const { return lang == "ru" || r.russianWords > 0 || (lang != "en" && r.englishWords == 0); }
  bool HasEnglish() const { return lang == "en" || r.englishWords > 0; }

  // ---- Reporting ----
  // Progress of the current step, 0..100.
  void Progress(int percent) const;
  // A warning or side note, shown at once.
  void Note(const std::string& text) const;
  // A line of the step's report (UTF-8, no line end).
  void Report(const std::string& line);
  // Records the failure of the current step; always false.
  bool Fail(const std::string& text);
  // Records a file written, with a short description (a file recorded
  // before gets the new description).
  void AddFile(const std::filesystem::path& p, const std::string& what);
  // A file name in the output folder.
  std::filesystem::path Out(const std::string& name) const;

  // ---- Used by the runner ----
  void BeginStep(int step, int steps, const std::string& title);
  // Hands the step's lines to the observer and the result, with its elapsed
  // time when `timed`.
  void EndStep(bool timed);
  const std::string& Title() const { return title_; }

private:
  std::string title_;
  std::vector<std::string> lines_;
  std::chrono::steady_clock::time_point start_{};
};

}  // namespace vardex
