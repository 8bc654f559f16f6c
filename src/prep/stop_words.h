// Frequency filtering and stop words: selecting words of the word grid by
// frequency bounds, the stop-word list files, and step 3 (TStopWordsRemover), which
// writes a copy of a corpus whose bag-of-words documents and word map no
// longer contain the listed words.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_set>
#include <vector>

#include "prep/vocabulary.h"

namespace vardex {

// One row of the word grid: the word (8-bit text) and its frequency.
struct TWordFreqRow {
  std::string word;
  int32_t freq = 0;
};

// Reads a frequency bound typed by the user (a decimal number in the
// regional format). On failure error receives the message naming the text.
bool ParseFrequencyBound(std::string_view text, double& value, std::string& error);

// The selection rule of the frequency filter, row by row from the first: a
// word whose frequency is >= up is taken, then, if its frequency is <= low,
// taken (again). A word that meets both bounds is listed twice.
std::vector<std::string> SelectWordsByFrequency(const std::vector<TWordFreqRow>& rows, double low, double up);

// The rows of a word grid file ("freq_calc.bin": column 0 the word, column 1
// the frequency). False when the file cannot be opened or is cut short.
bool ReadFreqCalcRows(const std::string& fileName, std::vector<TWordFreqRow>& rows);
// The rows of a corpus file's word map. False when it cannot be opened.
bool ReadWordMapRows(const std::string& corpusFile, std::vector<TWordFreqRow>& rows, std::string& error);

// Writes lines of 8-bit text, each followed by CR LF, replacing the file.
bool SaveWordList(const std::string& fileName, const std::vector<std::string>& words);
// Reads the lines of a text file (line breaks CR LF, LF or CR; a final line
// break does not start another line) as 8-bit text: a UTF-8 file is
// converted, a Windows-1251 file taken as it is. False when it cannot be read.
bool LoadWordList(const std::string& fileName, std::vector<std::string>& lines);

// Step 3. Configure, then Start() or Execute(). Progress: (percent, false, 0)
// while it works, then exactly one (0, true, 0), also after a failure
// (Failed(), ErrorText()). The output is written under a temporary name next
// to it and renamed when complete, so a failed run leaves no output and an
// output equal to the input is safe.
//
// Both forms: a listed word removes the word written so and, when it is one
// word in small letters, also its lemma or stem as the analyser of its
// letters gives it ("this" also removes "thi", "является" "являться"), so a
// list of plain words works on stemmed and lemmatized vocabularies alike.
// The analysers read all listed words in one run per language; without
// them the words match as written only (Notes() says so).
class TStopWordsRemover {
public:
  // stopwords: 8-bit texts, compared as they are (no trimming, no case
  // change). thrds 0 = one thread per processor.
  TStopWordsRemover(std::string infname, std::string outfname, std::vector<std::string> stopwords, int thrds);
  ~TStopWordsRemover();
  TStopWordsRemover(const TStopWordsRemover&) = delete;
  TStopWordsRemover& operator=(const TStopWordsRemover&) = delete;

  void SetOnProgress(TWordFreqCounterProgress handler) { fOnProgress = std::move(handler); }
  // Whether listed words also remove their lemmas (default true).
  void SetMatchLemmas(bool on) { m_matchLemmas = on; }
  void Start();
  void Wait();
  bool Execute();
  // From any thread: the run stops at its next batch of records and ends as
  // a failure with kStoppedText; its temporary output is removed.
  void Cancel() { m_cancel.store(true); }
  bool Cancelled() const { return m_cancel.load(); }

  bool Failed() const { return m_failed; }
  const std::string& ErrorText() const { return m_error; }
  int DocumentsWritten() const { return m_docs; }
  long long WordsRemoved() const { return m_removed; }
  int WordMapKept() const { return m_wmKept; }
  int WordMapRemoved() const { return m_wmRemoved; }
  // Listed words whose lemma differs from them and is removed too.
  int LemmaForms() const { return m_lemmaForms; }
  // What the user should know about the run (the analysers missing).
  const std::vector<std::string>& Notes() const { return m_notes; }

private:
  bool Run(const std::string& tmpName);
  // The identifiers of the lemmas of the listed words (see above).
  void AddLemmaIds(std::unordered_set<uint32_t>& ids);
  bool Fail(std::string text);
  void Report(int percent, bool done);

  std::string infname, outfname;
  std::vector<std::string> stopwords;
  int m_thrds;
  TWordFreqCounterProgress fOnProgress;
  std::thread m_thread;
  std::string m_error;
  bool m_failed = false, m_Done = false;
  int m_progress = -1;
  int m_docs = 0, m_wmKept = 0, m_wmRemoved = 0;
  long long m_removed = 0;
  bool m_matchLemmas = true;
  int m_lemmaForms = 0;
  std::vector<std::string> m_notes;
  std::atomic<bool> m_cancel{false};
};

}  // namespace vardex
