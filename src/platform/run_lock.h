// TRunLock: one run at a time on a place it writes, an output folder or a
// file it changes in place (a corpus, a sorted file, a map table). A second
// run refuses with the process id of the one that holds the place. The lock
// is a POSIX record lock on a lock file, ".vardex-lock" in a folder or
// ".<name>.lock" beside a file, which the system releases when its holder
// ends, crash and kill included; the file itself is removed on release.
// Within one process a place may be locked more than once (the locks nest).
#pragma once
#include <string>

namespace vardex {

class TRunLock {
public:
  TRunLock() = default;
  ~TRunLock() { Release(); }
  TRunLock(const TRunLock&) = delete;
  TRunLock& operator=(const TRunLock&) = delete;

  // Takes the lock of `place` (an existing folder or file; for a file that
  // does not exist yet, its name). False, with the message in error ("P is
  // in use by another run (process 1234)"), when another process holds it or
  // the lock file cannot be made.
  bool Acquire(const std::string& place, std::string& error);
  void Release();
  bool Held() const { return !m_lockFile.empty(); }

  // The process holding the lock of place, or 0 when none does.
  static long Holder(const std::string& place);

private:
  std::string m_lockFile;
};

}  // namespace vardex
