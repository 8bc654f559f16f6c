#include "platform/run_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>

namespace vardex {
namespace {

namespace fs = std::filesystem;

struct HeldLock {
  int fd = -1;
  int count = 0;
};

// The lock files this process holds: a POSIX lock belongs to the process,
// and closing any descriptor of its file would release it, so each is
// opened once and counted.
std::mutex g_mutex;
std::map<std::string, HeldLock>& Registry() {
  static std::map<std::string, HeldLock> held;
  return held;
}

std::string LockFileOf(const std::string& place) {
  std::error_code ec;
  const fs::path p = fs::absolute(place, ec).lexically_normal();
  if (fs::is_directory(p, ec)) return (p / ".vardex-lock").string();
  return (p.parent_path() / ("." + p.filename().string() + ".lock")).string();
}

flock WholeFile(short type) {
  flock fl{};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = 0;
  fl.l_len = 0;
  return fl;
}

}  // namespace

bool TRunLock::Acquire(const std::string& place, std::string& error) {
  Release();
  const std::string file = LockFileOf(place);
  std::lock_guard lock(g_mutex);
  auto& registry = Registry();
  if (auto it = registry.find(file); it != registry.end()) {
    ++it->second.count;
    m_lockFile = file;
    return true;
  }
  for (int attempt = 0; attempt < 20; ++attempt) {
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
      error = "cannot lock " + place + " for this run: " + std::strerror(errno);
      return false;
    }
    flock fl = WholeFile(F_WRLCK);
    if (::fcntl(fd, F_SETLK, &fl) != 0) {
      const int err = errno;
      flock who = WholeFile(F_WRLCK);
      const bool known = (err == EACCES || err == EAGAIN) && ::fcntl(fd, F_GETLK, &who) == 0 && who.l_type != F_UNLCK;
      ::close(fd);
      if (err == EACCES || err == EAGAIN) {
        if (!known) continue;  // released meanwhile: try again
        error = place + " is in use by another run (process " + std::to_string(who.l_pid) +
                "): wait for it to end, or choose another place";
      } else {
        error = "cannot lock " + place + " for this run: " + std::strerror(err);
      }
      return false;
    }
    // The holder before us may have removed the file between our open and
    // our lock: the lock counts only on the file that still has the name.
    struct stat a {
    }, b{};
    if (::fstat(fd, &a) != 0 || ::stat(file.c_str(), &b) != 0 || a.st_ino != b.st_ino || a.st_dev != b.st_dev) {
      ::close(fd);
      continue;
    }
    // The holder's process id in the file too, for a person who looks.
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) == 0) {
      [[maybe_unused]] const ssize_t w = ::pwrite(fd, pid.data(), pid.size(), 0);
    }
    registry[file] = HeldLock{fd, 1};
    m_lockFile = file;
    return true;
  }
  error = "cannot lock " + place + " for this run: its lock file keeps changing";
  return false;
}

void TRunLock::Release() {
  if (m_lockFile.empty()) return;
  std::lock_guard lock(g_mutex);
  auto& registry = Registry();
  auto it = registry.find(m_lockFile);
  if (it != registry.end() && --it->second.count == 0) {
    // Removed while still locked, so that a run waiting to open it sees the
    // name gone and makes a new one.
    ::unlink(m_lockFile.c_str());
    ::close(it->second.fd);
    registry.erase(it);
  }
  m_lockFile.clear();
}

long TRunLock::Holder(const std::string& place) {
  const std::string file = LockFileOf(place);
  std::lock_guard lock(g_mutex);
  // A descriptor of a file this process holds must not be opened and closed:
  // the close would release the lock.
  if (Registry().count(file)) return static_cast<long>(::getpid());
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  flock who = WholeFile(F_WRLCK);
  long pid = 0;
  if (::fcntl(fd, F_GETLK, &who) == 0 && who.l_type != F_UNLCK) pid = who.l_pid;
  ::close(fd);
  return pid;
}

}  // namespace vardex
