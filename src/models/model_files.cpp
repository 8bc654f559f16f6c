/*
 * Derives result file names from a corpus or matrix name and replaces files through a temporary
 * sibling. Name handling is plain text work, while the file operations use error codes and report
 * failure by their return value. A whole-file copy goes to the temporary name first and is then
 * renamed, so an interrupted copy leaves the target as it was.
 */
#include "models/model_files.h"

#include "platform/paths.h"

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <system_error>

namespace vardex {

namespace {
// Position just after the last path separator or drive colon (0 when none).
size_t NameStart(std::string_view name) {
  // Both separator styles and the colon count, so names written in Windows form are split the same
  // way.
  const size_t sep = name.find_last_of("/\\:");
  return sep == std::string_view::npos ? 0 : sep + 1;
}
}  // namespace

std::string ReplaceExtension(std::string_view name, std::string_view ending) {
  const size_t start = NameStart(name);
  const size_t dot = name.rfind('.');
  // A point inside the folder part does not count: "a.b/c" with "_phi.bin" becomes
  // "a.b/c_phi.bin", not "a_phi.bin".
  std::string out(dot != std::string_view::npos && dot >= start ? name.substr(0, dot) : name);
  out += ending;
  return out;
}

std::string FolderOf(std::string_view name) { return std::string(name.substr(0, NameStart(name))); }

bool IsValidSweepTemplate(const std::string& templ) {
  if (templ.empty() || templ.back() == '/') return false;
  const std::string folder = FolderOf(templ);
  std::error_code ec;
  // With the error code, a missing or unreadable folder gives false instead of an exception.
  return std::filesystem::is_directory(folder.empty() ? std::string(".") : folder, ec);
}

TModelFileNames ModelFileNamesFor(const std::string& corpus) {
  TModelFileNames n;
  n.phi = ReplaceExtension(corpus, "_phi.bin");
  n.theta = ReplaceExtension(corpus, "_theta.bin");
  n.phiSort = FolderOf(corpus) + kPhiSortFileName;
  n.thetaSort = FolderOf(corpus) + kThetaSortFileName;
  return n;
}

std::string CorpusOfPhiFile(const std::string& phi) {
  constexpr std::string_view kEnding = "_phi.bin";
  // The size test also rejects a bare "_phi.bin", which would leave no corpus name.
  if (phi.size() <= kEnding.size() || phi.compare(phi.size() - kEnding.size(), kEnding.size(), kEnding) != 0) return {};
  const std::string corpus = phi.substr(0, phi.size() - kEnding.size()) + ".vdlda";
  std::error_code ec;
  return std::filesystem::is_regular_file(corpus, ec) ? corpus : std::string();
}

std::string ExtraPhiName(const std::string& phiName, int n) {
  // The number lands before the extension: "c_phi.bin" with n = 2 gives "c_phi2.bin".
  return ReplaceExtension(phiName, std::to_string(n) + ".bin");
}

std::string TempNameBeside(const std::string& file) { return TemporarySiblingName(file); }

std::string RunWorkingName(const std::string& file) { return file.empty() ? file : file + ".run"; }

bool CommitTempFile(const std::string& tmp, const std::string& file) {
  std::error_code ec;
  // The temporary file has to be in the target's folder, because a rename does not work across
  // file systems.
  std::filesystem::rename(tmp, file, ec);
  if (!ec) return true;
  std::filesystem::remove(tmp, ec);
  return false;
}

bool CopyFileWhole(const std::string& from, const std::string& to) {
  const std::string tmp = TempNameBeside(to);
  std::error_code ec;
  std::filesystem::copy_file(from, tmp, std::filesystem::copy_options::overwrite_existing, ec);
  if (ec) {
    std::filesystem::remove(tmp, ec);
    return false;
  }
  return CommitTempFile(tmp, to);
}

std::vector<std::string> DeleteExistingFiles(const std::vector<std::string>& names) {
  std::vector<std::string> deleted;
  for (const std::string& f : names) {
    std::error_code ec;
    // Directories and empty names are passed over, and a file that cannot be removed is simply
    // missing from the returned list.
    if (!f.empty() && std::filesystem::is_regular_file(f, ec) && std::filesystem::remove(f, ec)) deleted.push_back(f);
  }
  return deleted;
}

}  // namespace vardex
