#include "corpus_tools/output_file.h"

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <random>
#include <stdexcept>

namespace vardex {

namespace fs = std::filesystem;

OutputFile::OutputFile(std::string finalName, const std::string& source) : m_final(std::move(finalName)) {
  if (m_final.empty()) throw std::runtime_error("no output file name");
  std::error_code ec;
  if (fs::is_directory(m_final, ec)) throw std::runtime_error(m_final + " is a folder");
  if (!source.empty() && fs::exists(m_final, ec) && fs::equivalent(m_final, source, ec))
    throw std::runtime_error("the output file " + m_final + " is the source file itself");
  static std::atomic<unsigned> counter{0};
  std::random_device rd;
  const fs::path p(m_final);
  m_temp = (p.parent_path() / ("." + p.filename().string() + ".part" + std::to_string(::getpid()) + "-" +
                               std::to_string(counter++) + "-" + std::to_string(rd() % 1000000)))
               .string();
}

OutputFile::~OutputFile() {
  if (!m_committed) {
    std::error_code ec;
    fs::remove(m_temp, ec);
  }
}

void OutputFile::Commit() {
  std::error_code ec;
  fs::rename(m_temp, m_final, ec);
  if (ec) throw std::runtime_error("cannot write " + m_final + ": " + ec.message());
  m_committed = true;
}

}  // namespace vardex
