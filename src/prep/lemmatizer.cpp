/*
 * Starts analyser processes, feeds them text and turns their output into the stored form.
 * TAnalyserReader takes over a run whose process is already started; its Execute feeds the text,
 * has RunSecondLanguage add the English part of a mixed document, releases the slot, converts the
 * output and delivers it or reports the failure. LemmatizeText is the plain blocking way, without
 * slot or conversion. The slot count and its limit share g_slotMutex, the time limit and the
 * folder g_settingsMutex. holdsSlot in the run records that a slot is still to be given back.
 */
#include "prep/lemmatizer.h"

#include <sys/wait.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/codepage.h"
#include "platform/log.h"
#include "platform/paths.h"
#include "platform/text_trim.h"

namespace vardex {
namespace {

constexpr int kAnalyserNice = 5;  // "below normal"
// After an analyser has closed its output it is given this long to exit
// before it is ended (its output is complete by then).
constexpr auto kExitGrace = std::chrono::seconds(10);

std::mutex g_settingsMutex;
// Read by the wait in Acquire, so g_slotMutex guards it, not the mutex above.
int g_slotLimit = 2;
std::chrono::milliseconds g_timeLimit = std::chrono::seconds(600);
std::filesystem::path g_analyserDir;

std::mutex g_slotMutex;
std::condition_variable g_slotCv;
int g_slotsInUse = 0;

std::string DescribeStatus(int status) {
  if (status == -1) return "unknown exit status";
  if (WIFSIGNALED(status)) return std::string("killed by signal ") + std::to_string(WTERMSIG(status));
  if (WIFEXITED(status)) return "exit code " + std::to_string(WEXITSTATUS(status));
  return "abnormal end";
}

}  // namespace

void SetAnalyserSlotLimit(int slots) {
  {
    std::lock_guard lock(g_slotMutex);
    g_slotLimit = std::max(1, slots);
  }
  // A higher limit can let several waiters go at once. A lower one ends no running analyser;
  // Acquire just blocks until enough slots are back.
  g_slotCv.notify_all();
}

int AnalyserSlotLimit() {
  std::lock_guard lock(g_slotMutex);
  return g_slotLimit;
}

void SetAnalyserTimeLimit(std::chrono::milliseconds limit) {
  std::lock_guard lock(g_settingsMutex);
  // Zero or less would put the deadline at or before the start of a run, so 1 ms is the least.
  g_timeLimit = limit.count() > 0 ? limit : std::chrono::milliseconds(1);
}

std::chrono::milliseconds AnalyserTimeLimit() {
  std::lock_guard lock(g_settingsMutex);
  return g_timeLimit;
}

void SetAnalyserDir(const std::filesystem::path& dir) {
  std::lock_guard lock(g_settingsMutex);
  g_analyserDir = dir;
}

std::filesystem::path AnalyserDir() {
  {
    std::lock_guard lock(g_settingsMutex);
    if (!g_analyserDir.empty()) return g_analyserDir;
  }
  // Reached when no folder was set, so SetAnalyserDir wins over the variable; an empty variable
  // counts as unset.
  if (const char* env = std::getenv("VARDEX_ANALYSER_DIR"); env && *env) return env;
  return ExecutableDir();
}

std::string AnalyserName(int stemid) {
  return stemid == kStemEnglish ? "porterstem" : stemid == kStemAuto ? "mystem + porterstem" : "mystem";
}

std::vector<int> AnalysersOf(int stemid) {
  if (stemid == kStemAuto) return {kStemRussian, kStemEnglish};
  return {stemid == kStemEnglish ? kStemEnglish : kStemRussian};
}

// Expects a single engine: for kStemAuto the name is a label for two programs, so split the index
// with AnalysersOf first.
std::filesystem::path AnalyserPath(int stemid) { return AnalyserDir() / AnalyserName(stemid); }

void TAnalyserSlots::Acquire() {
  std::unique_lock lock(g_slotMutex);
  g_slotCv.wait(lock, [] { return g_slotsInUse < g_slotLimit; });
  ++g_slotsInUse;
}

void TAnalyserSlots::Release() {
  {
    std::lock_guard lock(g_slotMutex);
    // A surplus Release cannot push the count below zero, which would let more analysers run than
    // the limit.
    if (g_slotsInUse > 0) --g_slotsInUse;
  }
  g_slotCv.notify_one();
}

int TAnalyserSlots::InUse() {
  std::lock_guard lock(g_slotMutex);
  return g_slotsInUse;
}

// --- TBorrowedMemoryStream ---------------------------------------------------------

size_t TBorrowedMemoryStream::Read(void* buf, size_t count) {
  // m_pos never exceeds m_size (SetPointer, Seek and both copies keep to that), so the subtraction
  // cannot wrap.
  size_t n = std::min(count, m_size - m_pos);
  if (n) std::memcpy(buf, m_ptr + m_pos, n);
  m_pos += n;
  return n;
}

size_t TBorrowedMemoryStream::Write(const void* buf, size_t count) {
  size_t n = std::min(count, m_size - m_pos);
  if (n) std::memcpy(const_cast<char*>(m_ptr) + m_pos, buf, n);
  m_pos += n;
  return n;
}

// --- conversions ------------------------------------------------------------------

std::string ConvertOriginalText(std::string_view in, int code_page) {
  return code_page == kCodePageUtf ? Utf8ToCp1251(in) : std::string(in);
}

std::string ConvertAnalyserOutput(std::string_view out, int code_page) {
  std::string s = ConvertOriginalText(out, code_page);
  // Just A to Z change; the Cyrillic letters of Windows-1251 lie above 0x7F and pass through.
  for (auto& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  if (s.empty()) s = kNoLemmasMarker;
  return s;
}

// --- starting analysers ------------------------------------------------------------

bool StartAnalyser(TChildProcess& proc, int stemid, const std::string& params, std::string* error) {
  TChildProcess::Options opt;
  opt.niceIncrement = kAnalyserNice;
  // Whatever the analyser prints on stderr lands in its output text as well.
  opt.stderrToStdout = true;
  opt.pipeSize = 0x100000;
  return proc.Start(AnalyserPath(stemid), SplitCommandLine(params), opt, error);
}

// --- TAnalyserReader ------------------------------------------------------------

TAnalyserReader::TAnalyserReader(std::unique_ptr<TAnalyserRun> mi, int my_page)
    : m_mi(std::move(mi)), code_page(my_page) {
  if (m_mi && m_mi->thrd_cnt) m_mi->thrd_cnt->fetch_add(1);
}

TAnalyserReader::~TAnalyserReader() {
  // Kept aside because the run that holds this pointer is destroyed before the count drops; by
  // then the pipes are closed.
  std::atomic<int>* cnt = m_mi ? m_mi->thrd_cnt : nullptr;
  // Covers a reader whose Execute did not run; Execute clears holdsSlot when it releases the slot
  // itself.
  if (m_mi && m_mi->holdsSlot) TAnalyserSlots::Release();
  m_mi.reset();  // ends an analyser that still runs, closes the pipes
  if (cnt) {
    cnt->fetch_sub(1);
    cnt->notify_all();
  }
}

// Meant to run once, as it moves the text and the output out of the run. A run found cancelled
// ends without a callback.
void TAnalyserReader::Execute() {
  TAnalyserRun& mi = *m_mi;
  std::string why;
  bool ok = false;
  if (mi.hprocess && mi.hprocess->Started()) {
    // The text is needed afterwards only when no original was given apart;
    // otherwise it is fed as it is (a large document is not held twice).
    std::string input = mi.hasOrig ? std::move(mi.inst) : mi.inst;
    input += '\x1A';  // end-of-input marker for the analyser
    // Room for the usual output (the text with its analyses) from the start:
    // a large output then does not pass through ever larger copies.
    mi.outst.reserve(std::min(input.size() * 3, input.size() + (size_t{1} << 30)));
    // One deadline covers both the exchange and the wait for the exit below; a second analyser
    // gets a fresh one in RunAnalyserOnce.
    auto deadline = std::chrono::steady_clock::now() + AnalyserTimeLimit();
    auto r = mi.hprocess->Communicate(input, mi.outst, deadline, fCancelled);
    input.clear();
    input.shrink_to_fit();
    if (r == TChildProcess::IoResult::Stopped) {
      // The import was stopped: the analyser is ended, nothing is delivered.
      mi.hprocess->Kill();
      mi.hprocess->Wait();
      if (mi.holdsSlot) {
        // Cleared so that the destructor does not give the same slot back again.
        mi.holdsSlot = false;
        TAnalyserSlots::Release();
      }
      return;
    }
    if (r == TChildProcess::IoResult::Finished) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      // With a limit of 600 s, output complete after 595 s leaves 5 s to exit, and after 100 s the
      // full 10; a deadline just passed gives 0, not a negative wait.
      auto wait = std::clamp(left, std::chrono::milliseconds(0),
                             std::chrono::duration_cast<std::chrono::milliseconds>(kExitGrace));
      auto st = mi.hprocess->WaitFor(wait);
      if (!st) {
        // Output complete, but the analyser does not end: end it, keep the result.
        mi.hprocess->Kill();
        mi.hprocess->Wait();
        ok = true;
      } else if (mi.hprocess->ExitedNormally() || *st == -1) {
        ok = true;
      } else {
        why = DescribeStatus(*st);
      }
    } else {
      mi.hprocess->Kill();
      mi.hprocess->Wait();
      why = r == TChildProcess::IoResult::TimedOut ? "time limit exceeded" : "pipe error";
    }
  } else {
    why = "not started";
  }
  // A document of both languages: its English pieces in the same slot.
  if (ok && mi.route) ok = RunSecondLanguage(mi, fCancelled, why);
  // The analyser is done with: give its slot back before the result travels.
  if (mi.holdsSlot) {
    mi.holdsSlot = false;
    TAnalyserSlots::Release();
  }
  if (!ok) {
    // A stop during the second analyser arrives here as a failure; it is a cancel, so fOnFailed is
    // not called.
    if (fCancelled && fCancelled->load()) return;
    if (fOnFailed) fOnFailed(mi.docid, why);
    return;
  }
  // Without hasOrig, inst was copied into the input, not moved, and is still whole. In a routed
  // run it holds just the Russian pieces, so there the original has to come apart in orig.
  m_origstr = mi.hasOrig ? std::move(mi.orig) : ConvertOriginalText(mi.inst, code_page);
  mi.inst.clear();
  mi.inst.shrink_to_fit();
  // ConvertAnalyserOutput, within the output itself.
  m_ansistr = std::move(mi.outst);
  if (code_page == kCodePageUtf) Utf8ToCp1251InPlace(m_ansistr);
  for (auto& c : m_ansistr)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  if (m_ansistr.empty()) m_ansistr = kNoLemmasMarker;
  // Set after the last change to both strings, since an edit could move their buffers from under
  // the streams.
  m_origms.SetPointer(m_origstr.data(), m_origstr.size());
  m_ansims.SetPointer(m_ansistr.data(), m_ansistr.size());
  if (fCancelled && fCancelled->load()) return;
  if (!fOnMystemAnsiReady) return;
  // Captures by reference, which holds because fSynchronize returns after the call has run.
  auto deliver = [&] { fOnMystemAnsiReady(this, mi.docid, m_origms, m_ansims, mi.pdata); };
  if (fSynchronize)
    fSynchronize(deliver);
  else
    deliver();
}

// --- LemmatizeText ------------------------------------------------------------------

std::string LemmatizeText(int stemid, int /*code_page*/, const std::string& /*params*/, const std::string& text) {
  TChildProcess proc;
  // Failure and an empty output look the same to the caller: both give an empty string.
  if (!StartAnalyser(proc, stemid, "-c -wl", nullptr)) return {};
  std::string out;
  std::string input = text;
  input += '\x1A';
  auto r = proc.Communicate(input, out, std::chrono::steady_clock::now() + AnalyserTimeLimit());
  if (r != TChildProcess::IoResult::Finished) {
    proc.Kill();
    proc.Wait();
    return {};
  }
  auto st = proc.WaitFor(std::chrono::duration_cast<std::chrono::milliseconds>(kExitGrace));
  if (st && !proc.ExitedNormally() && *st != -1) return {};
  return out;
}

// --- ExtractLemmas --------------------------------------------------------------------

std::vector<std::string> ExtractLemmas(const std::string& s) {
  std::vector<std::string> lemmas;
  const size_t L = s.size();
  // Positions are 1-based as in the description of the format; at(k) is s[k].
  auto at = [&](size_t k) -> char { return (k >= 1 && k <= L) ? s[k - 1] : '\0'; };
  size_t j = 1;
  for (;;) {
    while (j < L && at(j) != '{') ++j;
    // at gives '\0' past the end, so an empty text, or j at L + 1, stops here.
    if (at(j) != '{') break;
    size_t i = j + 1;
    while (i < L) {
      char c = at(i);
      if (c == '.' || c == '?' || c == '|' || c == '}') break;
      ++i;
    }
    if (i > j + 1) {
      // j is 1-based, so as a 0-based offset it is the byte after the brace: "cats{cat}" has j = 5
      // and i = 9, and substr(5, 3) gives "cat".
      std::string_view lemma = TrimBlanks(std::string_view(s).substr(j, i - j - 1));
      if (!lemma.empty()) lemmas.emplace_back(lemma);
    }
    // The search goes on after the stop character, so in "{a|b}" the b, with no brace before it,
    // is passed over.
    j = i + 1;
  }
  if (lemmas.empty()) lemmas.emplace_back(kNoLemmasMarker);
  return lemmas;
}

}  // namespace vardex
