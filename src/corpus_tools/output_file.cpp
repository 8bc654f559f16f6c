/*
 * Checks the output name before m_out is constructed from it, so a refused name throws before the
 * atomic output exists, and turns a failed commit into an exception.
 */
#include "corpus_tools/output_file.h"

#include <filesystem>
#include <stdexcept>

namespace vardex {

namespace fs = std::filesystem;

std::string OutputFile::Checked(std::string finalName, const std::string& source) {
  if (finalName.empty()) throw std::runtime_error("no output file name");
  std::error_code ec;
  if (fs::is_directory(finalName, ec)) throw std::runtime_error(finalName + " is a folder");
  // Compares the files themselves, not the spelling of the names, so a link to the source is
  // refused too.
  if (!source.empty() && fs::exists(finalName, ec) && fs::equivalent(finalName, source, ec))
    throw std::runtime_error("the output file " + finalName + " is the source file itself");
  return finalName;
}

OutputFile::OutputFile(std::string finalName, const std::string& source)
    : m_out(Checked(std::move(finalName), source)) {}

OutputFile::~OutputFile() = default;

void OutputFile::Commit() {
  std::string error;
  if (!m_out.Commit(&error)) throw std::runtime_error(error);
}

}  // namespace vardex
