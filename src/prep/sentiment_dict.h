// The sentiment dictionary builder: a word list (a CSV file of words with
// four integer scores) becomes a binary sentiment dictionary, a column data
// file keyed by the word identifier of each word's lemma, so that the
// sentiment views can match its entries against the word identifiers of a
// corpus without lemmatizing again.
//
// Every word goes to one run of the analyser of its language. The lemma of a
// word is the one the import and the vocabulary step would store for it: the
// analyser output is converted as the import converts it, the first lemma is
// cut out as the vocabulary cuts lemmas out of a lemmatized text, and it is
// lower-cased as the vocabulary lower-cases it. So a dictionary word and the
// same word in a corpus get the same identifier.
//
// The words are fed one per line and the analyser's output (which copies
// every non-letter) is split at the same line breaks, so an entry of several
// words or of no letters never shifts the lemmas of the entries after it. The
// input is written while the output is read, so lists of any size work.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace vardex {

class TChildProcess;

// One dictionary entry.
struct TSentDictEntry {
  std::string wrd;     // the word as fed to the analyser (8-bit or UTF-8 as in the list)
  std::string lemwrd;  // its lemma, 8-bit text (empty when the analyser gave none)
  uint32_t crc32 = 0;  // word identifier of the lemma (0 without a lemma)
  int32_t cnt1 = 0, cnt2 = 0, cnt3 = 0, cnt4 = 0;
};

// The language options of csbdInpLang.
inline constexpr int kSentLangRussianUtf = 0;
inline constexpr int kSentLangRussianAnsi = 1;
inline constexpr int kSentLangEnglishUtf = 2;
inline constexpr int kSentLangEnglishAnsi = 3;

// What a language option runs: the code page index (0 UTF-8, 1 8-bit), the
// stem engine (0 mystem, 1 porterstem) and the parameter text.
struct TSentLangRun {
  int page = 0;
  int stemid = 0;
  std::string params;
};
// False for an option outside 0..3.
bool SentDictLanguageRun(int option, TSentLangRun& run);
// The command line of an option as it is logged: the analyser's path, one
// space and the parameter text ("English (UTF)": ".../porterstem  -e utf-8").
std::string SentDictCommandLine(int option);
// The option of a language name of the command line: "ru-utf", "ru-ansi",
// "en-utf", "en-ansi". False for another name.
bool ParseSentDictLanguage(std::string_view name, int& option);
// The captions of the options, in order.
const std::vector<std::string>& SentDictLanguageCaptions();

// One line of a word list (without its line end). Fields are separated by
// ";"; each is trimmed of blanks (and of one pair of surrounding double
// quotes); empty fields are skipped; the first non-empty field is the word,
// the next four the scores CNT1..CNT4 (decimal integers; missing ones are 0);
// further fields are ignored.
enum class TSentLineKind {
  Entry,    // e holds the word and its scores
  NoWord,   // nothing but separators and blanks: skipped
  BadScore  // a score is not a decimal integer: badField holds it
};
TSentLineKind ParseSentWordLine(std::string_view line, TSentDictEntry& e, std::string& badField);

// The entries of a word list: the first line is a header and skipped; an
// entry is kept when its CNT1 is not 0; its wrd is the word cut before its
// first "-". False, with a message naming the line in error, when a score is
// not an integer.
bool ParseSentWordList(std::string_view text, const std::string& listName, std::vector<TSentDictEntry>& entries,
                       std::string& error);

// Gives each entry its lemma and identifier from the analyser's output of
// the fed words (one line per entry, in order; lines beyond the entries are
// ignored; an entry without a line or without a lemma keeps crc32 0 and an
// empty lemma). page: the code page index of the run.
void AssignSentLemmas(std::vector<TSentDictEntry>& entries, std::string_view analyserOutput, int page);

// The corpus form of the first lemma of an analysed text (what the vocabulary
// step would identify it by), or empty when the text holds no lemma.
std::string FirstCorpusLemma(std::string_view analysed8bit);

// Writes the dictionary: 5 fgcInt columns "Col_WCRC32"/"Word",
// "Col_CNT1".."Col_CNT4"/"CNT1".."CNT4", one row per entry in input order,
// column by column, under a temporary name renamed when complete.
bool WriteSentDictionary(const std::string& fileName, const std::vector<TSentDictEntry>& entries, std::string& error);

// The worker of the step. Configure, then Start() (own thread) or Execute().
// Progress: (percent, false) at the stages of the work, then exactly one
// (100, true), also after a failure (Failed(), ErrorText()).
class TSentimentDictBuilder {
public:
  using TProgress = std::function<void(int progress, bool done)>;

  // stemid: the language option 0..3 (sets code page, analyser and parameters).
  TSentimentDictBuilder(std::string txtin, std::string binout, int stemid);
  ~TSentimentDictBuilder();
  TSentimentDictBuilder(const TSentimentDictBuilder&) = delete;
  TSentimentDictBuilder& operator=(const TSentimentDictBuilder&) = delete;

  TProgress fOnProgress;

  void Start();
  void Wait();
  // The work on the calling thread; true on success.
  bool Execute();
  // From any thread: ends the analyser and the step (a failure with
  // kStoppedText; nothing is written).
  void Cancel();
  bool Cancelled() const { return m_cancel.load(); }

  bool Done() const { return m_done.load(); }
  bool Failed() const { return m_failed; }
  const std::string& ErrorText() const { return m_error; }
  // The entries written (after Execute).
  const std::vector<TSentDictEntry>& Entries() const { return m_entries; }
  int EntriesWithoutLemma() const;
  int LinesRead() const { return m_lines; }

  int m_option = 0;  // language option 0..3
  int m_page = 0;    // code page index
  int m_stemid = 0;  // stem engine index
  std::string m_txtin, m_binout, m_mystempar;

private:
  bool Run();
  bool Fail(std::string text);
  void Report(int percent, bool done);

  std::vector<TSentDictEntry> m_entries;
  int m_lines = 0;
  bool m_failed = false;
  std::string m_error;
  std::atomic<bool> m_done{false};
  std::atomic<bool> m_cancel{false};
  std::mutex m_procMutex;
  TChildProcess* m_proc = nullptr;  // the running analyser (under m_procMutex)
  std::thread m_thread;
};

}  // namespace vardex
