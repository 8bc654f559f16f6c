// An output file that only ever appears complete: the writer writes to a
// temporary name in the same folder and Commit() renames it to the final
// name; an output that is not committed is removed when the object goes.
#pragma once
#include <string>

namespace vardex {

class TAtomicOutput {
public:
  explicit TAtomicOutput(std::string finalName);
  ~TAtomicOutput();  // removes the temporary file unless committed
  TAtomicOutput(const TAtomicOutput&) = delete;
  TAtomicOutput& operator=(const TAtomicOutput&) = delete;

  const std::string& FinalName() const { return m_final; }
  // ".<name>.part<pid>-<n>" beside the final name.
  const std::string& TempName() const { return m_temp; }
  // Renames the temporary file to the final name (replacing an existing
  // file). False, with a message in error, when that fails.
  bool Commit(std::string* error = nullptr);
  // Removes the temporary file now.
  void Discard();

private:
  std::string m_final, m_temp;
  bool m_done = false;
};

}  // namespace vardex
