// Analyser runs: the outside morphological analyser ("mystem" for Russian,
// "porterstem" for English) runs as a child process that receives a document
// on its standard input and writes the analysed text (each word followed by
// its analysis in braces, lemma first) to its standard output.
#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "corpus/metadata.h"
#include "platform/process.h"
#include "prep/language_route.h"

namespace vardex {

// Marker of a document without lemmas.
inline constexpr char kNoLemmasMarker[] = "{00000}";
// Code page indexes of the step 1 group.
inline constexpr int kCodePageUtf = 0;
inline constexpr int kCodePageAnsi = 1;
// Stem engine indexes. Automatic: every word goes to the analyser of its
// letters, Cyrillic to mystem, Latin to porterstem (prep/language_route.h).
inline constexpr int kStemRussian = 0;
inline constexpr int kStemEnglish = 1;
inline constexpr int kStemAuto = 2;

// --- process-wide settings of the runs ------------------------------------------
// Number of analysers that may run at once (default 2, at least 1).
void SetAnalyserSlotLimit(int slots);
int AnalyserSlotLimit();
// Time an analyser may take before it is ended and its document reported
// missing (default 600 s; it guards against analysers that never close
// their output).
void SetAnalyserTimeLimit(std::chrono::milliseconds limit);
std::chrono::milliseconds AnalyserTimeLimit();
// Folder of the analyser programs: ExecutableDir() unless replaced here or by
// the environment variable VARDEX_ANALYSER_DIR. An empty path restores the default.
void SetAnalyserDir(const std::filesystem::path& dir);
std::filesystem::path AnalyserDir();
// "mystem" (stem engine 0), "porterstem" (1) or "mystem + porterstem" (automatic).
std::string AnalyserName(int stemid);
// The analysers a stem engine index runs (both for kStemAuto).
std::vector<int> AnalysersOf(int stemid);
std::filesystem::path AnalyserPath(int stemid);

// The process-wide count of running analysers.
class TAnalyserSlots {
public:
  // Waits until fewer than the limit run, then counts this one.
  static void Acquire();
  static void Release();
  static int InUse();
};

// A read-only view over memory it does not own. A write copies at most the
// bytes that fit between the position and the end and never grows the buffer.
class TBorrowedMemoryStream {
public:
  void SetPointer(const void* ptr, size_t size) {
    m_ptr = static_cast<const char*>(ptr);
    m_size = size;
    m_pos = 0;
  }
  size_t Read(void* buf, size_t count);
  size_t Write(const void* buf, size_t count);
  size_t Size() const { return m_size; }
  size_t Position() const { return m_pos; }
  void Seek(size_t pos) { m_pos = pos > m_size ? m_size : pos; }
  const char* Memory() const { return m_ptr; }
  std::string_view View() const { return std::string_view(m_ptr ? m_ptr : "", m_size); }

private:
  const char* m_ptr = nullptr;
  size_t m_size = 0;
  size_t m_pos = 0;
};

// Runs a function on the corpus writer's thread (the GUI thread in the
// program, the main thread in vardex-cli) and returns after it has run.
using TSyncCall = std::function<void(const std::function<void()>&)>;

// Result handler: called once per document on the writer's thread; the
// streams are valid only during the call. pdata may be null.
using TOnAnalysedDocument = std::function<void(void* sender, int docid, TBorrowedMemoryStream& origdoc,
                                               TBorrowedMemoryStream& lemdoc, const TDocMetaData* pdata)>;

// One analyser run for one document.
struct TAnalyserRun {
  int32_t docid = 0;
  std::unique_ptr<TChildProcess> hprocess;  // the analyser and its two pipes
  std::string inst;                         // the document text to feed
  std::string orig;                         // the original text, 8-bit, when given apart (hasOrig)
  bool hasOrig = false;
  std::string outst;                     // the analyser output as received
  std::atomic<int>* thrd_cnt = nullptr;  // live reader count of the import
  const TDocMetaData* pdata = nullptr;   // metadata record, or none
  int32_t pdatalen = 0;                  // size of the record in memory
  bool holdsSlot = false;                // the run counts in the analyser slots
  // A document of both languages (prep/language_route.h): the analyser the
  // run started reads the Russian pieces (inst), a second one the English
  // pieces after it, in the same slot, and the outputs are joined in text order.
  std::shared_ptr<const TLanguageRoute> route;
  std::string routeInput;   // the English pieces
  std::string routeParams;  // the parameter text of the second analyser
};

// Converts analyser bytes of the given code page into the stored form:
// 8-bit text, ASCII capitals lowered, "{00000}" when empty.
std::string ConvertAnalyserOutput(std::string_view out, int code_page);
// The original text in 8-bit form (decoded from UTF-8 with code page 0).
std::string ConvertOriginalText(std::string_view in, int code_page);

// The reader of one run: feeds the document, reads the output until the
// analyser closes it (or the time limit ends the analyser), gives the slot
// back and delivers the result on the writer's thread.
class TAnalyserReader {
public:
  // Counts itself in mi->thrd_cnt.
  TAnalyserReader(std::unique_ptr<TAnalyserRun> mi, int my_page);
  // Gives the count back.
  ~TAnalyserReader();
  TAnalyserReader(const TAnalyserReader&) = delete;
  TAnalyserReader& operator=(const TAnalyserReader&) = delete;

  TOnAnalysedDocument fOnMystemAnsiReady;
  TSyncCall fSynchronize;  // none: the handler runs on the reader's thread
  // Called (on the reader's thread) instead of the result handler when the
  // analyser ran out of time, crashed or failed; the text says why.
  std::function<void(int docid, const std::string& why)> fOnFailed;
  // Watched while the analyser runs and checked before delivery: a
  // cancelled import ends its analysers and delivers nothing.
  const std::atomic<bool>* fCancelled = nullptr;

  void Execute();

private:
  std::unique_ptr<TAnalyserRun> m_mi;
  int code_page;
  std::string m_origstr, m_ansistr;
  TBorrowedMemoryStream m_origms, m_ansims;
};

// Starts the analyser for stem engine stemid with the parameter text split
// into arguments (no shell), stdin and stdout on pipes, at a lower priority.
bool StartAnalyser(TChildProcess& proc, int stemid, const std::string& params, std::string* error);

// Runs one analyser synchronously on text ("-c -wl"; code page and
// parameters have no effect) and returns its raw output; empty when it
// cannot be started or fails.
std::string LemmatizeText(int stemid, int code_page, const std::string& params, const std::string& text);

// The lemmas of an analysed text in text order: the text after each "{" up
// to the first ".", "?", "|" or "}", trimmed; "{00000}" when there are none.
std::vector<std::string> ExtractLemmas(const std::string& s);

}  // namespace vardex
