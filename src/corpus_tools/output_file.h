// An output file that exists only when it is complete: the writer fills a
// temporary file in the same folder, and Commit renames it to the final name.
// A writer that fails, throws or is stopped leaves nothing behind (the
// destructor removes the temporary file), and a file of the final name that
// existed before stays untouched until the new one replaces it whole.
#pragma once
#include <string>

#include "platform/atomic_output.h"

namespace vardex {

class OutputFile {
public:
  // Throws std::runtime_error when the final name is empty, names a folder,
  // or is the same file as `source` (a step never overwrites its input).
  explicit OutputFile(std::string finalName, const std::string& source = {});
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  const std::string& FinalName() const { return m_out.FinalName(); }
  // The temporary name to write to ("." + name + ".part" + a unique suffix).
  const std::string& TempName() const { return m_out.TempName(); }
  // Renames the temporary file to the final name; throws on failure.
  void Commit();

private:
  static std::string Checked(std::string finalName, const std::string& source);
  TAtomicOutput m_out;
};

}  // namespace vardex
