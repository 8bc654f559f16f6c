// Step 2.2: vocabulary and bag-of-words. Turns the lemmatized texts of a
// corpus file into its bag-of-words form: every lemma gets its word
// identifier, every document the list of the identifiers of its lemmas in
// text order, and the corpus a word map (identifier, text, frequency, TF-IDF)
// sorted by descending frequency. Both are appended to the corpus file's
// bag-of-words section; the word map is also what the word grid shows
// through "freq_calc.bin".
//
// Counting is done in one pass with hash tables and one final sort. The word
// map comes out exactly as an incrementally kept, frequency-ordered list
// would order it when the documents are counted one after another in number
// order: frequency descending, and among equal frequencies the word that
// reached that frequency first (that is, whose last occurrence came first).
// Beside the counts, the written form of every lemma is counted
// (prep/surface_forms.h), and the forms people see are stored after the word
// map (corpus/word_forms.h).
// The result does not depend on the number of threads: documents are counted
// in chunks whose positions are fixed by the document numbers, and the
// bag-of-words records are written in document-number order.
#pragma once
#include <atomic>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "corpus/word_and_freq.h"
#include "corpus/word_forms.h"
#include "platform/progress.h"
#include "platform/text_trim.h"

namespace vardex {

// Progress report of the preparation workers: (percent, done, result count).
// Called on the worker's thread; the GUI forwards it to its own thread.
using TWordFreqCounterProgress = std::function<void(int progress, bool done, uint32_t exitcode)>;

// Name of the word grid's column data file.
inline constexpr const char* kFreqCalcFileName = "freq_calc.bin";
// WorkDir() / "freq_calc.bin".
std::filesystem::path FreqCalcFilePath();

// Calls fn(lemma) for every lemma of an analysed text, in text order: the
// text after each "{" up to the first ".", "?", "|" or "}" (the last
// character of the text never ends a lemma unless it is one of those),
// trimmed of bytes 0..32, empty lemmas dropped; "{00000}" when there is none.
// The same lemmas as ExtractLemmas, without allocating.
template <typename Fn>
void ForEachLemma(std::string_view s, Fn&& fn) {
  const size_t L = s.size();
  const char* p = s.data();
  size_t j = 0;
  bool any = false;
  while (j < L) {
    const void* brace = std::memchr(p + j, '{', L - j);
    if (!brace) break;
    j = static_cast<size_t>(static_cast<const char*>(brace) - p);
    size_t i = j + 1;
    while (i + 1 < L && p[i] != '.' && p[i] != '?' && p[i] != '|' && p[i] != '}') ++i;
    if (i > j + 1) {
      const std::string_view lemma = TrimBlanks(std::string_view(p + j + 1, i - j - 1));
      if (!lemma.empty()) {
        any = true;
        fn(lemma);
      }
    }
    j = i + 1;
  }
  if (!any) fn(std::string_view("{00000}"));
}

// Writes the word map as the word grid's column data file: 3 columns
// ("ColWord"/"Word" text 64, "ColFreq"/"Freq" int, "ColTFIDF"/"TF-IDF"
// double), one row per entry in word-map order. totalFreq receives the sum
// of the frequencies. False when the file cannot be written.
bool WriteFreqCalcFile(const std::string& fileName, const std::vector<TWordAndFreq>& wordMap,
                       long long* totalFreq = nullptr);

// Writes the word grid's file as the dictionary export does: every row as
// "word";"freq";"tf-idf"; (display texts, no replacement, no header), CR LF.
bool WriteFreqCalcCsv(const std::string& freqCalcFile, const std::string& csvFile);

// The vocabulary worker. Configure, then Start() (own thread) or Execute()
// (caller's thread). The progress handler receives (percent, false, 0)
// while counting (0-50 %) and weighting (50-100 %), then exactly one
// (0, true, exitcode) report, also after a failure (see Failed()).
class TVocabularyBuilder {
public:
  // thrds 0 = one thread per processor. An output name that is empty or
  // equal to the input (letter case ignored) processes the input in place;
  // otherwise the input is copied to outfname and the copy is processed.
  // Either way the work is done on a copy under a temporary name that
  // replaces the result whole at the end, so the input is never changed
  // and a killed run leaves the old file as it was.
  TVocabularyBuilder(std::string infname, std::string outfname, int thrds);
  ~TVocabularyBuilder();  // waits for a started run
  TVocabularyBuilder(const TVocabularyBuilder&) = delete;
  TVocabularyBuilder& operator=(const TVocabularyBuilder&) = delete;

  void SetOnProgress(TWordFreqCounterProgress handler) { fOnProgress = std::move(handler); }
  // The word grid file that a recount makes stale and removes (default
  // FreqCalcFilePath(), the program's own; vardex-cli keeps its grid elsewhere).
  void SetGridFile(const std::string& file) { m_gridFile = file; }
  void Start();
  void Wait();
  // Runs the step; false on failure (ErrorText() tells why). A failure leaves
  // no bag-of-words section behind in a processed input and removes a copy
  // made for the run.
  bool Execute();
  // From any thread: the run stops at its next chunk of documents and ends
  // as a failure with kStoppedText (nothing of it is left behind).
  void Cancel() { m_cancel.store(true); }
  bool Cancelled() const { return m_cancel.load(); }

  bool Failed() const { return m_failed; }
  const std::string& ErrorText() const { return m_error; }
  // The existing word map of the file was reused (no recount).
  bool Reused() const { return m_reused; }
  // The file that received the bag-of-words section.
  const std::string& WorkFileName() const { return m_workName; }

  uint32_t exitcode() const { return m_exitcode; }
  int WordAndFreqCount() const { return static_cast<int>(m_wordMap.size()); }
  TWordAndFreq GetWordAndFreq(int index) const { return m_wordMap.at(static_cast<size_t>(index)); }
  const std::vector<TWordAndFreq>& WordMap() const { return m_wordMap; }
  // The forms people see for the words (prep/surface_forms.h), written after
  // the word map; read back when the result was reused.
  const TWordForms& WordForms() const { return m_forms; }
  // Number of bag-of-words records written (0 when reused).
  int DocumentsWritten() const { return m_docsWritten; }
  // Sum of the frequencies of the word map.
  long long TotalWords() const;
  int Threads() const { return thrds; }

private:
  void Report(int percent, bool done);
  bool Count(const std::string& fname);
  bool Fail(std::string text);

  std::string infname, outfname;
  int thrds;
  TWordFreqCounterProgress fOnProgress;
  std::thread m_thread;
  std::vector<TWordAndFreq> m_wordMap;
  TWordForms m_forms;
  std::string m_workName, m_error;
  uint32_t m_exitcode = 0;
  int m_docsWritten = 0;
  int m_lastPercent = -1;
  bool m_failed = false, m_reused = false;
  std::atomic<bool> m_cancel{false};
  std::string m_gridFile;
};

}  // namespace vardex
