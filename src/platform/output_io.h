// The writes of output files. Every whole-file write of the program goes
// through these calls (TAtomicOutput names the files; these write, close,
// copy and rename them), so that:
//   - one hook can make any of them fail (platform/write_faults.h), and
//   - a failure has one message naming the file and the reason, "no space
//     left on F" for a full disk (WriteErrorText).
// The calls set errno on failure like the system calls they wrap, and keep
// the last error of any of them for WriteErrorText.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>
#include <system_error>

namespace vardex {

// All of len bytes at the file position / at offset. False (errno set) on failure.
bool OutWrite(int fd, const void* data, size_t len);
bool OutPWrite(int fd, const void* data, size_t len, int64_t offset);
// Closes a file that was written: false (errno set) when the close reports
// an error (a write that failed late, on a full disk or a network file
// system). The descriptor is closed in every case.
bool OutClose(int fd);
// Renames from to to (replacing to). False, with ec, on failure.
bool OutRename(const std::string& from, const std::string& to, std::error_code& ec);
// Copies the file from to to (created or truncated) through the calls
// above. False, with the message in error, on failure (to is then removed).
bool OutCopyFile(const std::string& from, const std::string& to, std::string* error = nullptr);

// A C stream over these calls ("wb": created or truncated; "r+b": an
// existing file, read and written; "ab": appended to), with a 64 KiB buffer;
// fclose reports a failed write or close. Null (errno set) when the file
// cannot be opened.
std::FILE* OpenOutputStream(const std::string& path, const char* mode = "wb");

// A C++ output stream over these calls, for writers that format with <<:
// created or truncated; fails (its failbit set) at the first failed write;
// Close() writes what is buffered, closes and tells whether every write and
// the close succeeded.
class TOutputStream : public std::ostream {
public:
  explicit TOutputStream(const std::string& path);
  ~TOutputStream() override;
  TOutputStream(const TOutputStream&) = delete;
  TOutputStream& operator=(const TOutputStream&) = delete;
  bool is_open() const;
  bool Close();

private:
  class Buf;
  std::unique_ptr<Buf> m_buf;
};

// The errno of the last failed write, close, copy or rename (0: none yet).
int LastWriteError();
// Records the errno of an output that could not be created, for WriteErrorText.
void NoteWriteError(int err);
// One message for a failed write of `file`: "no space left on F" (disk or
// quota full), "F cannot be written: <reason>" otherwise; the reason is that
// of err, or of LastWriteError() when err is 0.
std::string WriteErrorText(const std::string& file, int err = 0);
// The same for a rename that failed with ec.
std::string RenameErrorText(const std::string& file, const std::error_code& ec);

}  // namespace vardex
