// An output file that only ever appears complete: the writer writes to a
// temporary name in the same folder (TemporarySiblingName) and Commit()
// renames it to the final name; an output that is not committed is removed
// when the object goes. A file of the final name that existed before stays
// untouched until the new one replaces it whole. Every writer of the program
// goes through this one class (or its naming helper), and writes, closes,
// copies and renames through platform/output_io.h (one failure-injection
// hook, one message for a full disk). Working files that a killed or failed
// run left beside a name are removed when the next run writes that name.
#pragma once
#include <string>
#include <vector>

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
  bool Committed() const { return m_committed; }

private:
  std::string m_final, m_temp;
  bool m_done = false;
  bool m_committed = false;
};

// Commits a set of outputs that belong together: first the files an earlier
// run left under their names are removed (folders are left alone), then the
// outputs are renamed in the order given, the one a reader checks first (the
// one that makes the set look present) last. A run killed halfway thus
// leaves part of the new set without that file, never old files beside new
// ones. Stops at the first failure (the remaining ones are discarded).
bool CommitInOrder(const std::vector<TAtomicOutput*>& outputs, std::string* error = nullptr);

}  // namespace vardex
