/*
 * Turns a word list into a binary dictionary of lemma identifiers and scores.
 * TSentimentDictBuilder::Run reads the list, parses it into m_entries, sends the words to one
 * analyser process, assigns the lemmas found in its output and writes the columns. Words and
 * lemmas are matched by line position alone, so the order of m_entries must not change between
 * feeding and assigning. Execute wraps Run and turns exceptions and cancellation into an error
 * text before the final progress report. Cancel may come from another thread and reaches the
 * process through m_proc under m_procMutex.
 */
#include "prep/sentiment_dict.h"

#include <charconv>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "corpus/fg_stream_data.h"
#include "corpus/word_id.h"
#include "platform/atomic_output.h"
#include "platform/codepage.h"
#include "platform/log.h"
#include "platform/output_io.h"
#include "platform/process.h"
#include "platform/progress.h"
#include "platform/text_trim.h"
#include "prep/lemmatizer.h"
#include "prep/vocabulary.h"

namespace vardex {
namespace {

// A field as a spreadsheet writes it: blanks around it, maybe quoted.
std::string_view CleanField(std::string_view f) {
  // Blanks inside the quotes go as well: a quoted " good " becomes good. A lone quote character is
  // kept, hence the size test. The result is a view into the caller's text.
  f = TrimBlanks(f);
  if (f.size() >= 2 && f.front() == '"' && f.back() == '"') f = TrimBlanks(f.substr(1, f.size() - 2));
  return f;
}

// std::from_chars accepts no leading plus sign, so one is taken off first. The whole field must be
// used up: "+3" gives 3, "1.5" fails at the point, and 3000000000 fails because it does not fit 32
// bits.
bool ParseScore(std::string_view f, int32_t& v) {
  if (!f.empty() && f.front() == '+') f.remove_prefix(1);
  if (f.empty() || f.front() == '+') return false;
  auto [p, ec] = std::from_chars(f.data(), f.data() + f.size(), v);
  return ec == std::errc() && p == f.data() + f.size();
}

// The lines of a text: line ends CR LF, LF or CR.
template <class Fn>
void ForEachLine(std::string_view text, Fn&& fn) {
  size_t start = 0;
  int number = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    fn(++number, text.substr(start, end - start));
    if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
    start = end + 1;
  }
}

// Both arrays are in the order of the values array in WriteSentDictionary; a change to one needs
// the same change in the others.
constexpr const char* kColumnNames[5] = {"Col_WCRC32", "Col_CNT1", "Col_CNT2", "Col_CNT3", "Col_CNT4"};
constexpr const char* kColumnCaptions[5] = {"Word", "CNT1", "CNT2", "CNT3", "CNT4"};

}  // namespace

// ---- language options --------------------------------------------------------------

bool SentDictLanguageRun(int option, TSentLangRun& run) {
  switch (option) {
    case kSentLangRussianUtf:
      run = {kCodePageUtf, kStemRussian, "-c -wl -e utf-8"};
      return true;
    case kSentLangRussianAnsi:
      run = {kCodePageAnsi, kStemRussian, "-c -wl"};
      return true;
    case kSentLangEnglishUtf:
      run = {kCodePageUtf, kStemEnglish, " -e utf-8"};
      return true;
    case kSentLangEnglishAnsi:
      run = {kCodePageAnsi, kStemEnglish, ""};
      return true;
    default:
      return false;
  }
}

std::string SentDictCommandLine(int option) {
  TSentLangRun run;
  if (!SentDictLanguageRun(option, run)) return {};
  return AnalyserPath(run.stemid).string() + " " + run.params;
}

bool ParseSentDictLanguage(std::string_view name, int& option) {
  // The position in this array is the option number, so the order must follow the kSentLang
  // constants. An unknown name leaves option untouched.
  static const char* kNames[] = {"ru-utf", "ru-ansi", "en-utf", "en-ansi"};
  for (int i = 0; i < 4; ++i)
    if (name == kNames[i]) {
      option = i;
      return true;
    }
  return false;
}

const std::vector<std::string>& SentDictLanguageCaptions() {
  static const std::vector<std::string> captions = {"Russian (UTF)", "Russian (Ansi)", "English (UTF)",
                                                    "English (Ansi)"};
  return captions;
}

// ---- the word list ---------------------------------------------------------------------

TSentLineKind ParseSentWordLine(std::string_view line, TSentDictEntry& e, std::string& badField) {
  // field counts only non-empty fields: good;;2;"-1" gives the word good, cnt1 2 and cnt2 -1.
  // After a bad score, e keeps what was read before it.
  e = TSentDictEntry{};
  int field = 0;
  size_t start = 0;
  // Without a further separator, start ends up one past the line's size, which stops the loop.
  // Stopping at five fields also means that text after the fourth score is never parsed as a
  // number.
  while (start <= line.size() && field < 5) {
    size_t end = line.find(';', start);
    if (end == std::string_view::npos) end = line.size();
    const std::string_view f = CleanField(line.substr(start, end - start));
    start = end + 1;
    if (f.empty()) continue;  // two separators in a row shift nothing
    if (field == 0) {
      e.wrd = std::string(f);
    } else {
      int32_t v = 0;
      if (!ParseScore(f, v)) {
        badField = std::string(f);
        return TSentLineKind::BadScore;
      }
      int32_t* scores[4] = {&e.cnt1, &e.cnt2, &e.cnt3, &e.cnt4};
      *scores[field - 1] = v;
    }
    ++field;
  }
  return field == 0 ? TSentLineKind::NoWord : TSentLineKind::Entry;
}

bool ParseSentWordList(std::string_view text, const std::string& listName, std::vector<TSentDictEntry>& entries,
                       std::string& error) {
  entries.clear();
  entries.reserve(30000);
  bool ok = true;
  ForEachLine(text, [&](int number, std::string_view line) {
    // ForEachLine cannot be stopped from here, so after an error the remaining lines are passed
    // over and the first message stands.
    if (!ok || number == 1) return;  // the header line
    TSentDictEntry e;
    std::string bad;
    switch (ParseSentWordLine(line, e, bad)) {
      case TSentLineKind::NoWord:
        return;
      case TSentLineKind::BadScore:
        error = "Line " + std::to_string(number) + " of " + listName + ": the score \"" + Cp1251ToUtf8(bad) +
                "\" is not an integer.";
        ok = false;
        return;
      case TSentLineKind::Entry:
        break;
    }
    // Also drops a line that holds a word without scores, as missing scores are 0.
    if (e.cnt1 == 0) return;
    // Example: well-known is fed as well.
    if (const size_t dash = e.wrd.find('-'); dash != std::string::npos) e.wrd.resize(dash);
    entries.push_back(std::move(e));
  });
  if (!ok) entries.clear();
  return ok;
}

// ---- lemmas ----------------------------------------------------------------------------

std::string FirstCorpusLemma(std::string_view analysed8bit) {
  // found is set even when the first item is the marker for no lemmas, so a later item never takes
  // its place and the result stays empty.
  std::string lemma;
  bool found = false;
  ForEachLemma(analysed8bit, [&](std::string_view raw) {
    if (found) return;
    found = true;
    if (raw != kNoLemmasMarker) lemma = Cp1251Lower(raw);
  });
  return lemma;
}

void AssignSentLemmas(std::vector<TSentDictEntry>& entries, std::string_view analyserOutput, int page) {
  // i moves on for every output line, also for a blank one. If the second of three lines is blank,
  // the second entry stays without a lemma and the third still gets its own.
  size_t i = 0;
  ForEachLine(analyserOutput, [&](int, std::string_view line) {
    if (i >= entries.size()) return;
    TSentDictEntry& e = entries[i++];
    e.lemwrd.clear();
    e.crc32 = 0;
    if (TrimBlanks(line).empty()) return;
    e.lemwrd = FirstCorpusLemma(ConvertAnalyserOutput(line, page));
    if (!e.lemwrd.empty()) e.crc32 = WordId(e.lemwrd);
  });
  // Output that ends early must not leave lemmas from a former call in the remaining entries.
  for (; i < entries.size(); ++i) {
    entries[i].lemwrd.clear();
    entries[i].crc32 = 0;
  }
}

// ---- the dictionary file ---------------------------------------------------------------

bool WriteSentDictionary(const std::string& fileName, const std::vector<TSentDictEntry>& entries, std::string& error) {
  // The inner block ends before Commit so that d is gone by the time the file is renamed. The
  // error returns inside it skip Commit.
  TAtomicOutput out(fileName);
  const int rows = static_cast<int>(entries.size());
  {
    TFGStreamData d;
    if (!d.CreateNewDataFile(out.TempName(), 5, rows, 0)) {
      error = WriteErrorText(fileName);
      return false;
    }
    for (int c = 0; c < 5; ++c) d.ColumnAdd(fgcInt, 4, kColumnNames[c], kColumnCaptions[c]);
    std::vector<int32_t> column(entries.size());
    // With no entries nothing is written here, and the file still gets its five column
    // definitions.
    for (int c = 0; c < 5 && rows > 0; ++c) {
      for (size_t r = 0; r < entries.size(); ++r) {
        const TSentDictEntry& e = entries[r];
        // The identifier is unsigned but the column is signed, so the same 32 bits are stored:
        // 0xFFFFFFFF appears as -1. Readers must cast back before comparing.
        const int32_t values[5] = {static_cast<int32_t>(e.crc32), e.cnt1, e.cnt2, e.cnt3, e.cnt4};
        column[r] = values[c];
      }
      if (!d.WriteColumnInt(c, 0, column.data(), column.size())) {
        error = WriteErrorText(fileName);
        return false;
      }
    }
    if (!d.CloseDataFile()) {
      error = WriteErrorText(fileName);
      return false;
    }
  }
  std::string why;
  if (!out.Commit(&why)) {
    error = why;
    return false;
  }
  return true;
}

// ---- the worker -----------------------------------------------------------------------

TSentimentDictBuilder::TSentimentDictBuilder(std::string txtin, std::string binout, int stemid)
    : m_txtin(std::move(txtin)), m_binout(std::move(binout)) {
  // An option outside 0..3 falls back to Russian UTF-8; the second call then fills run for the
  // option actually chosen.
  TSentLangRun run;
  m_option = SentDictLanguageRun(stemid, run) ? stemid : kSentLangRussianUtf;
  SentDictLanguageRun(m_option, run);
  m_page = run.page;
  m_stemid = run.stemid;
  m_mystempar = run.params;
}

// Waits for the work to end but does not cancel it; call Cancel() first for a quick end. The
// thread uses this object, and destroying a joinable std::thread would end the program.
TSentimentDictBuilder::~TSentimentDictBuilder() { Wait(); }

// Call Wait() before a second Start(), because assigning to a joinable std::thread ends the
// program. Failed(), ErrorText() and Entries() are not locked, so read them from other threads
// only once Done() is true or Wait() has returned.
void TSentimentDictBuilder::Start() {
  m_thread = std::thread([this] { Execute(); });
}

void TSentimentDictBuilder::Wait() {
  if (m_thread.joinable()) m_thread.join();
}

// The flag is set before the lock is taken, while Run registers the process before testing the
// flag. So either this call finds the process and kills it, or Run sees the flag and does so
// itself.
void TSentimentDictBuilder::Cancel() {
  m_cancel = true;
  std::lock_guard lock(m_procMutex);
  if (m_proc) m_proc->Kill();
}

int TSentimentDictBuilder::EntriesWithoutLemma() const {
  int n = 0;
  for (const auto& e : m_entries) n += e.crc32 == 0 ? 1 : 0;
  return n;
}

bool TSentimentDictBuilder::Fail(std::string text) {
  m_failed = true;
  m_error = std::move(text);
  return false;
}

// m_done is set first, so the callback already sees Done() as true. It runs on the working thread
// and must not call Wait() after Start(), since a thread cannot join itself.
void TSentimentDictBuilder::Report(int percent, bool done) {
  if (done) m_done = true;
  if (fOnProgress) fOnProgress(percent, done);
}

bool TSentimentDictBuilder::Execute() {
  bool ok = false;
  // An exception that left the thread function would end the program, so it becomes an ordinary
  // failure.
  try {
    ok = Run();
  } catch (const std::exception& e) {
    ok = Fail(std::string("Sentiment dictionary: ") + e.what());
  }
  // Run returns a bare false when cancelled and relies on this to supply the text. It also
  // replaces errors that the killed analyser caused. A Cancel() that comes after the dictionary
  // was written leaves the success as it is.
  if (!ok && m_cancel) {
    m_failed = true;
    m_error = kStoppedText;
  }
  WriteLog(ok ? "Sentiment dictionary " + m_binout + ": " + std::to_string(m_entries.size()) + " entries"
              : "Sentiment dictionary " + m_binout + " failed: " + m_error);
  Report(100, true);
  return ok;
}

bool TSentimentDictBuilder::Run() {
  const std::string listName = std::filesystem::path(m_txtin).filename().string();
  std::string text;
  {
    std::ifstream in(m_txtin, std::ios::binary);
    if (!in) return Fail("Cannot read " + m_txtin + ".");
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) return Fail("Cannot read " + m_txtin + ".");
    text = ss.str();
  }
  m_lines = 0;
  ForEachLine(text, [&](int number, std::string_view) { m_lines = number; });
  if (!ParseSentWordList(text, listName, m_entries, m_error)) return Fail(m_error);
  text.clear();
  Report(10, false);
  if (m_cancel) return false;

  // One analyser for all words, one word per line; the output is read while
  // the input is written.
  std::string output;
  // An empty list starts no analyser and still yields a dictionary with no rows.
  if (!m_entries.empty()) {
    std::string input;
    for (const auto& e : m_entries) {
      input += e.wrd;
      input += '\n';
    }
    // Stands after the last line break, so if it is copied to the output it lands beyond the
    // entries, where AssignSentLemmas ignores it.
    input += '\x1A';
    TChildProcess proc;
    std::string why;
    WriteLog("Sentiment dictionary: " + SentDictCommandLine(m_option));
    if (!StartAnalyser(proc, m_stemid, m_mystempar, &why))
      return Fail("The analyser " + AnalyserPath(m_stemid).string() + " could not be started" +
                  (why.empty() ? "." : ": " + why));
    {
      std::lock_guard lock(m_procMutex);
      m_proc = &proc;
    }
    if (m_cancel) proc.Kill();
    const auto r = proc.Communicate(input, output, std::chrono::steady_clock::now() + AnalyserTimeLimit());
    // Stays empty when the exchange did not finish or the process has not exited ten seconds
    // later; both cases end in a kill and a wait.
    std::optional<int> status;
    if (r == TChildProcess::IoResult::Finished) status = proc.WaitFor(std::chrono::seconds(10));
    if (!status) {
      proc.Kill();
      proc.Wait();
    }
    {
      // Must happen before proc goes out of scope, or Cancel() could call into a destroyed object.
      std::lock_guard lock(m_procMutex);
      m_proc = nullptr;
    }
    // Tested before r, because a killed analyser would otherwise be reported as a failure of its
    // own.
    if (m_cancel) return false;
    if (r == TChildProcess::IoResult::TimedOut) return Fail("The analyser did not finish in time.");
    if (r != TChildProcess::IoResult::Finished) return Fail("The analyser's output could not be read.");
    // A process that delivered its output but had to be killed for not exiting has no status here,
    // and its output is still used.
    if (status && !proc.ExitedNormally() && *status != -1)
      return Fail("The analyser " + AnalyserPath(m_stemid).string() + " failed.");
  }
  Report(80, false);
  AssignSentLemmas(m_entries, output, m_page);
  // The last test of the flag: a later Cancel() does not interrupt the writing.
  if (m_cancel) return false;
  std::string error;
  if (!WriteSentDictionary(m_binout, m_entries, error)) return Fail(error);
  return true;
}

}  // namespace vardex
