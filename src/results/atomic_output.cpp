/*
 * Lets a writer fill a hidden temporary file that Commit renames to the final name, while Discard
 * or the destructor removes it when no commit took place.
 */
#include "results/atomic_output.h"

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <random>

namespace vardex {
namespace fs = std::filesystem;

TAtomicOutput::TAtomicOutput(std::string finalName) : m_final(std::move(finalName)) {
  static std::atomic<unsigned> counter{0};
  std::random_device rd;
  const fs::path out(m_final);
  // The temporary name lies in the target's own directory because a rename cannot cross file
  // systems. Process id, counter and random number keep concurrent writers apart.
  m_temp = (out.parent_path() / ("." + out.filename().string() + ".part" + std::to_string(::getpid()) + "-" +
                                 std::to_string(counter++) + "-" + std::to_string(rd() % 1000000)))
               .string();
}

TAtomicOutput::~TAtomicOutput() { Discard(); }

bool TAtomicOutput::Commit(std::string* error) {
  std::error_code ec;
  fs::rename(m_temp, m_final, ec);
  if (ec) {
    if (error) *error = "cannot write " + m_final + ": " + ec.message();
    Discard();
    return false;
  }
  m_done = true;
  return true;
}

void TAtomicOutput::Discard() {
  if (m_done) return;
  m_done = true;
  std::error_code ec;
  fs::remove(m_temp, ec);
}

}  // namespace vardex
