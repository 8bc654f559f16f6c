// The whole analysis in one run, without the GUI: import and lemmatization of
// a folder or CSV source, vocabulary and bag-of-words, stop-word removal, a
// seeded Gibbs LDA run through the engine library, the sorted Phi and Theta
// with their word and document exports, the LDA-C export and an HDP run. Every step writes its own file into one output
// folder and leaves the files of the steps before it untouched when it fails.
//
// Both languages: with language "auto" (the default) every word goes to the
// analyser of its letters, Cyrillic words to mystem and Latin ones to
// porterstem, in one import, whatever the documents mix; the stop-word and
// sentiment lists of both languages are used when both occur. The topics
// then often come out per language (the two vocabularies share no words),
// which is why the default topic count is twice the usual five.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "prep/column_choice.h"

namespace vardex {

struct PipelineOptions {
  std::string folder;            // a folder of ".txt" files (with an optional metadata.csv) ...
  std::string csv;               // ... or a CSV source or a workbook (.xlsx, .ods) (exactly one of the two)
  TColumnChoice columns;         // the text, date and field columns of a CSV source or workbook, by header name
  int sheet = 0;                 // the workbook's sheet (from 0)
  std::string outDir;            // created when missing
  std::string lang = "auto";     // "ru", "en" or "auto" (each word by its letters)
  std::string codepage = "utf";  // "utf" or "ansi"
  int topics = 10;
  int iters = 1000;
  uint64_t seed = 1;
  int threads = 1;   // counting threads and engine threads (0 = one per processor)
  double alpha = 0;  // 0: SuggestedGibbsPriors(topics)
  double beta = 0;
  // Stop-word lists (one word per line, UTF-8 or 8-bit). Empty: the default
  // lists of the languages found, from stopWordDir.
  std::vector<std::string> stopWordFiles;
  std::string stopWordDir;  // folder of ru.txt / en.txt
  // Runs LDA a second time with seed + 1 and matches the topics of both runs.
  bool stability = true;
  int hdpIters = 100;
  uint32_t hdpSeed = 1;
  int topWords = 10;
  // Where the programs live (the analysers and the sorter; empty: the
  // defaults of the analyser runs, ExecutableDir()/fastcpusort and
  // ExecutableDir()/libgibbsldacore.so).
  std::string analyserDir;
  std::string engineFile;
  // The ARTM step (after Gibbs LDA, only when artmFields is not empty): the
  // metadata dictionaries of these fields (1 .. 20, at most five; artmDateField
  // holds dates) and an ARTM run with `topics` topics on the corpus copy.
  std::vector<int> artmFields;
  int artmDateField = 0;
  int artmIters = 100;
  // The map step (only when mapFile is set): a copy of the map layer (its
  // .dbf and the shapefile beside it) in the output folder's "map" folder
  // receives topic mapTopic summed over the mapDocs most probable documents
  // of every region of metadata field mapRegionField; mapMatchFile, when
  // set, translates the documents' region names into the map's.
  std::string mapFile, mapMatchFile;
  int mapTopic = 1;
  int mapDocs = 100;
  int mapRegionField = 2;
  // The step that applies the model to new texts (only when applyTo is set):
  // a folder of ".txt" files or a CSV source prepared as the source was (the
  // same analysers, stop words and vocabulary), its documents placed in the
  // LDA model's topics (vardex-cli infer), and their Theta, topic table and
  // timelines written into the output folder's "apply" folder.
  std::string applyTo;
  // Step 2.2 joins frequent word pairs into one word (prep/collocation_finder.h):
  // pairs of lemmas met at least collocationMinCount times with an npmi of at
  // least collocationNpmi; a stop word (of the lists step 3 removes) joins none.
  bool collocations = false;
  double collocationNpmi = 0.5;
  int collocationMinCount = 20;
  // The topic table by period and field (crosstab.csv and its heat maps):
  // written when the documents are dated or crosstabField names a field (0
  // the author, 1..20; -1 none).
  int crosstabField = -1;
  std::string crosstabPeriod = "month";  // week, month, quarter or year
};

// One most probable word of a topic (UTF-8) with its probability.
struct PipelineTopicWord {
  std::string word;
  double prob = 0;
};

struct PipelineResult {
  bool ok = false;
  std::string failedStep;  // title of the step that failed
  std::string error;       // what went wrong (one sentence)

  // Step 1
  int sourceFiles = 0;                           // ".txt" files of the folder (0 for a CSV source)
  long long russianWords = 0, englishWords = 0;  // words in Cyrillic and in Latin letters
  int mixedDocuments = 0;                        // documents of both languages (automatic language)
  std::string analysers;                         // "mystem", "porterstem" or "mystem + porterstem"
  int documents = 0;                             // documents in the corpus
  int documentsMissing = 0;                      // analyser failures and unreadable files
  int badRecords = 0;
  // What the imports lost (documents missing, documents without lemmas),
  // one sentence per import; a run with a loss ends with a failure status
  // after its last step.
  std::vector<std::string> importLosses;
  // Step 2.2
  long long totalWords = 0;
  int uniqueWords = 0;
  int collocations = 0;  // word pairs joined (with collocations)
  // Step 3
  int stopWords = 0;
  long long wordsRemoved = 0;
  int vocabularyKept = 0;
  // LDA
  int ldaDocuments = 0, ldaVocabulary = 0, ldaIterations = 0;
  std::vector<std::vector<PipelineTopicWord>> topics;
  // Topic stability: the one-to-one matching of the LDA topics with those of
  // the run with seed + 1 (similarity in percent, Jaccard index of the top words).
  struct StabilityPair {
    int topic1 = 0, topic2 = 0;
    double similarity = 0, jaccard = 0;
  };
  std::vector<StabilityPair> stability;
  // ARTM
  std::vector<std::pair<std::string, int>> artmDictionaries;  // name, tokens
  // LDA-C
  int ldacLines = 0;
  // Applying the model to new texts
  int applyDocuments = 0;
  long long applyTokens = 0, applyTokensSkipped = 0;
  // HDP
  int hdpSweeps = 0;
  int hdpTopics = 0;
  std::vector<std::pair<int, std::vector<std::string>>> hdpTopTopics;  // tokens, top words (largest topics)

  // The files written, in order, with a short description each.
  std::vector<std::pair<std::string, std::string>> files;
  // The report lines of the steps that ran (UTF-8), in order.
  std::vector<std::string> report;
};

// How the run reports while it works (all calls come from the calling thread).
struct PipelineObserver {
  std::function<void(int step, int steps, const std::string& title)> onStep;
  std::function<void(int percent)> onProgress;
  std::function<void(const std::string& text)> onNote;  // warnings and side notes
  // Each line of the report as soon as its step has ended (the step's counts,
  // then its elapsed time).
  std::function<void(const std::string& line)> onReport;
};

// Counts the Cyrillic and Latin letters of a text (UTF-8 when utf, else
// Windows-1251).
std::pair<long long, long long> CountCyrillicLatin(std::string_view text, bool utf);

// Reads a stop-word list: one word per line, trimmed; empty lines dropped.
// A file that is valid UTF-8 with non-ASCII bytes is converted to the
// 8-bit code page of the corpus text. False when it cannot be read.
bool LoadStopWordFile(const std::string& file, std::vector<std::string>& words);

// Runs every step; stops at the first failing one.
PipelineResult RunPipeline(const PipelineOptions& options, const PipelineObserver& observer = {});

// The text a person reads: the report lines of the steps, then the files
// written and the failure, if any (FormatPipelineTail alone gives the last
// two, for a caller that printed the lines as they came).
std::string FormatPipelineReport(const PipelineResult& result, const PipelineOptions& options);
std::string FormatPipelineTail(const PipelineResult& result, const PipelineOptions& options);

}  // namespace vardex
