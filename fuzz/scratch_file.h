// The readers under test take a file name, so a fuzz target hands them its
// input through one scratch file per process (in TMPDIR), rewritten for every
// input and removed at exit.
#pragma once
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace vardex::fuzz {

class ScratchFile {
public:
  explicit ScratchFile(const char* suffix) {
    const char* tmp = std::getenv("TMPDIR");
    m_path = std::string(tmp && *tmp ? tmp : "/tmp") + "/vardex-fuzz-XXXXXX" + suffix;
    const int fd = mkstemps(m_path.data(), static_cast<int>(std::strlen(suffix)));
    if (fd < 0) std::abort();
    close(fd);
  }
  ~ScratchFile() { unlink(m_path.c_str()); }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  // Replaces the file's contents with the input; the path to hand on.
  const std::string& Write(const uint8_t* data, size_t size) {
    const int fd = open(m_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) std::abort();
    for (size_t done = 0; done < size;) {
      const ssize_t n = write(fd, data + done, size - done);
      if (n <= 0) std::abort();
      done += static_cast<size_t>(n);
    }
    close(fd);
    return m_path;
  }
  const std::string& Path() const { return m_path; }

private:
  std::string m_path;
};

}  // namespace vardex::fuzz
