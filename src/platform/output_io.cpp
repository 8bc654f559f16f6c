/*
 * Wraps the system calls that write, close, rename and copy output files, and builds a C stream
 * and a C++ stream on top of them. The wrappers consult InjectedFault before or beside the real
 * call, and their failures pass through Failed, which records the error for later messages and
 * sets errno. Both streams remember a failed write for good and report it when they are closed, so
 * the result of the close tells whether the file is whole.
 */
#include "platform/output_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/write_faults.h"

namespace vardex {
namespace {

// One value for the whole process: with several threads it holds whichever failure came last, and
// a call that succeeds does not reset it.
std::atomic<int> g_lastError{0};

bool Failed(int err) {
  g_lastError = err;
  errno = err;
  return false;
}

// The cookie of a C stream: its descriptor, and whether a write failed.
// A stream whose write failed once stays failed: glibc would otherwise write
// its buffer again at the next flush, and a passing failure would leave a
// file whose bytes no caller ever checked.
struct Cookie {
  int fd = -1;
  bool failed = false;
};

ssize_t CookieRead(void* c, char* buf, size_t size) {
  for (;;) {
    const ssize_t n = ::read(static_cast<Cookie*>(c)->fd, buf, size);
    if (n >= 0 || errno != EINTR) return n;
  }
}

ssize_t CookieWrite(void* c, const char* buf, size_t size) {
  auto* cookie = static_cast<Cookie*>(c);
  if (!cookie->failed && OutWrite(cookie->fd, buf, size)) return static_cast<ssize_t>(size);
  // 0, not -1: glibc takes the count as written bytes; a short write is its
  // error of the stream, and fflush and fclose report it.
  cookie->failed = true;
  return 0;
}

int CookieSeek(void* c, off64_t* pos, int whence) {
  const off_t r = ::lseek(static_cast<Cookie*>(c)->fd, static_cast<off_t>(*pos), whence);
  if (r < 0) return -1;
  *pos = r;
  return 0;
}

// Runs from fclose after glibc has flushed its buffer through CookieWrite, so the failed flag
// already covers the last bytes. The close stands first in the condition so that it happens even
// after a failed write.
int CookieClose(void* c) {
  auto* cookie = static_cast<Cookie*>(c);
  const bool ok = OutClose(cookie->fd) && !cookie->failed;
  delete cookie;
  return ok ? 0 : EOF;
}

}  // namespace

// Loops because write may take fewer bytes than asked: if 60 of 100 are taken, the next round
// offers the other 40. The fault hook is asked once per call, not once per round.
bool OutWrite(int fd, const void* data, size_t len) {
  if (const int err = InjectedFault(FaultOp::Write)) return Failed(err);
  const char* p = static_cast<const char*>(data);
  while (len > 0) {
    const ssize_t n = ::write(fd, p, len);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Failed(errno);
    }
    // A zero count sets no errno and retrying might never end, so it is reported as EIO.
    if (n == 0) return Failed(EIO);
    p += n;
    len -= static_cast<size_t>(n);
  }
  return true;
}

bool OutPWrite(int fd, const void* data, size_t len, int64_t offset) {
  if (const int err = InjectedFault(FaultOp::Write)) return Failed(err);
  const char* p = static_cast<const char*>(data);
  while (len > 0) {
    const ssize_t n = ::pwrite(fd, p, len, static_cast<off_t>(offset));
    if (n < 0) {
      if (errno == EINTR) continue;
      return Failed(errno);
    }
    if (n == 0) return Failed(EIO);
    p += n;
    len -= static_cast<size_t>(n);
    // pwrite does not move the file position, so the offset must advance together with the data.
    offset += n;
  }
  return true;
}

bool OutClose(int fd) {
  if (fd < 0) return true;
  const int injected = InjectedFault(FaultOp::Close);
  // The real close happens even when a fault is injected, so a simulated failure leaks no
  // descriptor.
  const int r = ::close(fd);
  if (injected) return Failed(injected);
  // Linux has released the descriptor even when close reports EINTR. Closing again could hit a
  // file another thread has just opened under the same number.
  if (r != 0 && errno != EINTR) return Failed(errno);
  return true;
}

bool OutRename(const std::string& from, const std::string& to, std::error_code& ec) {
  ec.clear();
  if (const int err = InjectedFault(FaultOp::Rename)) {
    ec = std::error_code(err, std::generic_category());
    return Failed(err);
  }
  std::filesystem::rename(from, to, ec);
  if (ec) return Failed(ec.value());
  return true;
}

bool OutCopyFile(const std::string& from, const std::string& to, std::string* error) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    if (error) *error = "cannot read " + from + ": " + std::strerror(errno);
    return false;
  }
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (out < 0) {
    // Saved at once, since the close that follows may change errno.
    const int err = errno;
    ::close(in);
    if (error) *error = WriteErrorText(to, err);
    g_lastError = err;
    return false;
  }
  std::vector<char> buf(size_t{1} << 20);
  bool ok = true;
  // Stays 0 when reading fails, so the message about the source is not replaced below by one about
  // the target.
  int err = 0;
  for (;;) {
    const ssize_t n = ::read(in, buf.data(), buf.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      if (error) *error = "cannot read " + from + ": " + std::strerror(errno);
      ok = false;
      break;
    }
    if (n == 0) break;
    if (!OutWrite(out, buf.data(), static_cast<size_t>(n))) {
      err = errno;
      ok = false;
      break;
    }
  }
  ::close(in);
  // The target is closed in every case, but a close error counts only if the copy went well until
  // then; the first failure is the one reported.
  if (!OutClose(out) && ok) {
    err = errno;
    ok = false;
  }
  if (!ok) {
    if (err != 0 && error) *error = WriteErrorText(to, err);
    std::error_code ec;
    std::filesystem::remove(to, ec);
  }
  return ok;
}

std::FILE* OpenOutputStream(const std::string& path, const char* mode) {
  const std::string m = mode ? mode : "wb";
  int flags = O_CLOEXEC;
  if (m[0] == 'w')
    flags |= O_WRONLY | O_CREAT | O_TRUNC;
  else if (m[0] == 'a')
    flags |= O_WRONLY | O_CREAT | O_APPEND;
  else
    flags |= m.find('+') != std::string::npos ? O_RDWR : O_RDONLY;
  const int fd = ::open(path.c_str(), flags, 0666);
  if (fd < 0) {
    g_lastError = errno;
    return nullptr;
  }
  auto* cookie = new Cookie{fd};
  const cookie_io_functions_t io{CookieRead, CookieWrite, CookieSeek, CookieClose};
  std::FILE* f = ::fopencookie(cookie, m.c_str(), io);
  // After success the stream owns the cookie and the descriptor, and fclose releases both through
  // CookieClose. Here no stream exists, so they are released by hand.
  if (!f) {
    const int err = errno;
    ::close(fd);
    delete cookie;
    errno = err;
    return nullptr;
  }
  std::setvbuf(f, nullptr, _IOFBF, 1 << 16);
  return f;
}

// --- TOutputStream ---------------------------------------------------------------

class TOutputStream::Buf : public std::streambuf {
public:
  // A failed open leaves m_fd at -1, which IsOpen reports and Flush treats as a failed write.
  explicit Buf(const std::string& path) : m_buf(1 << 16) {
    m_fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (m_fd < 0) g_lastError = errno;
    setp(m_buf.data(), m_buf.data() + m_buf.size());
  }
  ~Buf() override { Close(); }
  bool IsOpen() const { return m_fd >= 0; }
  bool Close() {
    if (m_fd < 0) return m_ok && !m_closed;
    Flush();
    m_ok = OutClose(m_fd) && m_ok;
    m_fd = -1;
    m_closed = true;
    return m_ok;
  }
  bool Ok() const { return m_ok; }

protected:
  // Called when the buffer is full. Flush resets the buffer, so the character that did not fit
  // goes to its start.
  int_type overflow(int_type ch) override {
    if (!Flush()) return traits_type::eof();
    if (!traits_type::eq_int_type(ch, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(ch);
      pbump(1);
    }
    return traits_type::not_eof(ch);
  }
  int sync() override { return Flush() ? 0 : -1; }

private:
  bool Flush() {
    const size_t n = static_cast<size_t>(pptr() - pbase());
    // Once a write has failed, later data is dropped and not written behind a gap. The buffer is
    // reset all the same, so the writer can go on without overrunning it.
    if (n > 0 && m_ok) m_ok = m_fd >= 0 && OutWrite(m_fd, pbase(), n);
    setp(m_buf.data(), m_buf.data() + m_buf.size());
    return m_ok;
  }
  std::vector<char> m_buf;
  int m_fd = -1;
  bool m_ok = true;
  bool m_closed = false;
};

TOutputStream::TOutputStream(const std::string& path) : std::ostream(nullptr), m_buf(std::make_unique<Buf>(path)) {
  // The base class was built with a null buffer, which sets badbit, and rdbuf clears the state.
  // The failbit for a failed open must therefore be set after this call.
  rdbuf(m_buf.get());
  if (!m_buf->IsOpen()) setstate(std::ios::failbit);
}

// The destructor of Buf closes once more and finds the descriptor already at -1. A failure here
// reaches no one, so a writer that needs the outcome calls Close itself.
TOutputStream::~TOutputStream() { m_buf->Close(); }

bool TOutputStream::is_open() const { return m_buf->IsOpen(); }

bool TOutputStream::Close() {
  flush();
  const bool ok = m_buf->Close() && !fail();
  if (!ok) setstate(std::ios::failbit);
  return ok;
}

// --- messages ---------------------------------------------------------------------

int LastWriteError() { return g_lastError.load(); }

void NoteWriteError(int err) { g_lastError = err; }

std::string WriteErrorText(const std::string& file, int err) {
  if (err == 0) err = g_lastError.load();
  if (err == ENOSPC || err == EDQUOT) return "no space left on " + file;
  if (err == 0) return file + " cannot be written";
  return file + " cannot be written: " + std::strerror(err);
}

std::string RenameErrorText(const std::string& file, const std::error_code& ec) {
  if (ec.value() == ENOSPC || ec.value() == EDQUOT) return "no space left on " + file;
  return file + " cannot be written: " + ec.message();
}

}  // namespace vardex
