// The exported entries of libbigartmdll.so; the fit is in artm_engine.cpp.
#include "bigartmdll.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "artm_engine.h"
#include "platform/codepage.h"

namespace {

// Turns the C and the C++ entry into the same EngineCall, runs it through RunEngine and passes the
// result to Finish, which stores the message bigartmGetLastError hands out. That message is one
// string for the whole process, guarded by this mutex, so a later call on another thread replaces
// it. The entries differ in their input: bigartmCalc converts UTF-16 and marks ethnonym 0 as
// missing, while Run takes UTF-8 and leaves that flag false.
std::mutex g_errorMutex;
std::string g_lastError;

void SetLastError(const std::string& text) {
  std::lock_guard lock(g_errorMutex);
  g_lastError = text;
}

// Zero-terminated UTF-16 to UTF-8 (a lone surrogate becomes U+FFFD).
std::string Utf16ToUtf8(const char16_t* s) {
  std::string out;
  if (!s) return out;
  for (size_t i = 0; s[i]; ++i) {
    char32_t cp = s[i];
    // s[i] is not zero here, so s[i + 1] is at worst the terminator, which fails the range test.
    // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
    if (cp >= 0xD800 && cp < 0xDC00 && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp < 0xE000) {
      cp = 0xFFFD;
    }
    vardex::AppendUtf8(out, cp);
  }
  return out;
}

// A stopped run is not a failure, so it clears the message just as success does.
int32_t Finish(int32_t rc, const std::string& error) {
  SetLastError(rc == BIGARTM_OK || rc == BIGARTM_STOPPED ? std::string() : error);
  return rc;
}

}  // namespace

extern "C" {

int32_t bigartmCalc(const VdNotifyTarget* hwnd, vardex::Event* stopEvent, const char16_t* command, int32_t M, int32_t V,
                    int32_t K, int32_t niters, int32_t savestep, const int32_t* lengths, const int32_t* const* docs,
                    int32_t dictCount, const char16_t* const* dictNames, int32_t nEthnonyms, const int32_t* ethnonyms) {
  bigartm::EngineCall call;
  call.target = hwnd;
  call.stop = stopEvent;
  call.command = Utf16ToUtf8(command);
  call.K = K;
  call.niters = niters;
  call.savestep = savestep;
  call.zeroEthnonymIsMissing = true;
  call.input.M = M;
  call.input.V = V;
  call.input.lengths = lengths;
  call.input.docs = docs;
  // Checked before the counts are used to read the arrays below.
  if (dictCount < 0 || nEthnonyms < 0 || (nEthnonyms > 0 && !ethnonyms))
    return Finish(BIGARTM_BAD_ARGUMENTS, "invalid arguments: dictionary count " + std::to_string(dictCount) +
                                             ", ethnonyms " + std::to_string(nEthnonyms));
  for (int32_t n = 0; n < dictCount; ++n)
    call.input.dictNames.push_back(dictNames && dictNames[n] ? Utf16ToUtf8(dictNames[n])
                                                             : "dict" + std::to_string(n + 1));
  if (nEthnonyms > 0) call.input.ethnonyms.assign(ethnonyms, ethnonyms + nEthnonyms);
  std::string error;
  const int32_t rc = bigartm::RunEngine(call, error);
  return Finish(rc, error);
}

int32_t bigartmGetLastError(char* buffer, int32_t size) {
  std::lock_guard lock(g_errorMutex);
  if (buffer && size > 0) {
    // One byte is kept for the zero: size 8 and a message of 20 bytes copy 7. The return value is
    // still 20, so a call with a null buffer tells the size needed.
    const size_t n = std::min<size_t>(g_lastError.size(), static_cast<size_t>(size) - 1);
    std::memcpy(buffer, g_lastError.data(), n);
    buffer[n] = '\0';
  }
  return static_cast<int32_t>(g_lastError.size());
}

void bigartmGetRunStats(BigArtmRunStats* stats) {
  if (stats) *stats = bigartm::LastRunStats();
}

}  // extern "C"

namespace bigartm {

int32_t Run(const VdNotifyTarget* target, vardex::Event* stop, const std::string& command, int K, int niters,
            int savestep, const RunInput& input, std::string* error) {
  EngineCall call;
  call.target = target;
  call.stop = stop;
  call.command = command;
  call.K = K;
  call.niters = niters;
  call.savestep = savestep;
  // Copies the vectors but only the pointers lengths and docs, so the caller's arrays must outlive
  // the run.
  call.input = input;
  std::string why;
  const int32_t rc = RunEngine(call, why);
  if (error) *error = rc == BIGARTM_OK || rc == BIGARTM_STOPPED ? std::string() : why;
  return Finish(rc, why);
}

}  // namespace bigartm
