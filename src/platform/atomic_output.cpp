/*
 * Renames a finished temporary file to its final name or removes it. Either outcome sets m_done,
 * after which a second Commit repeats the first answer and Discard, also the destructor's, does
 * nothing. The writer must have closed its file before Commit.
 */
#include "platform/atomic_output.h"

#include <filesystem>

#include "platform/output_io.h"
#include "platform/paths.h"

namespace vardex {
namespace fs = std::filesystem;

TAtomicOutput::TAtomicOutput(std::string finalName)
    : m_final(std::move(finalName)), m_temp(TemporarySiblingName(m_final)) {}

TAtomicOutput::~TAtomicOutput() { Discard(); }

bool TAtomicOutput::Commit(std::string* error) {
  if (m_done) {
    if (!m_committed && error) *error = WriteErrorText(m_final);
    return m_committed;
  }
  std::error_code ec;
  if (!OutRename(m_temp, m_final, ec)) {
    if (error) *error = RenameErrorText(m_final, ec);
    // A failed rename also ends the object: the temporary file goes and Commit cannot be tried
    // again.
    Discard();
    return false;
  }
  m_done = true;
  m_committed = true;
  return true;
}

void TAtomicOutput::Discard() {
  if (m_done) return;
  m_done = true;
  std::error_code ec;
  fs::remove(m_temp, ec);
}

bool CommitInOrder(const std::vector<TAtomicOutput*>& outputs, std::string* error) {
  for (TAtomicOutput* out : outputs) {
    std::error_code ec;
    // Outputs already committed are passed over, or their new files would be deleted here.
    if (out && !out->Committed() && !fs::is_directory(out->FinalName(), ec)) fs::remove(out->FinalName(), ec);
  }
  bool ok = true;
  for (TAtomicOutput* out : outputs) {
    if (!out) continue;
    if (ok)
      ok = out->Commit(error);
    else
      out->Discard();
  }
  return ok;
}

}  // namespace vardex
