// Names of the result files that runs on a corpus write next to it, and
// their deletion when a corpus is loaded afresh.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace vardex {

// The name up to (not including) the last point that comes after the last
// path separator ('/' or '\\') or drive colon, followed by `ending`; a name
// without such a point gets the ending appended.
std::string ReplaceExtension(std::string_view name, std::string_view ending);
// The folder part of a name including its last separator ("" when none).
std::string FolderOf(std::string_view name);
// Whether a sweep's result template names a file in an existing folder (a
// bare file name means the current folder).
bool IsValidSweepTemplate(const std::string& templ);

inline constexpr int kExtraPhiCount = 5;
inline constexpr char kPhiSortFileName[] = "vd_phi_sort_3.bin";
inline constexpr char kThetaSortFileName[] = "vd_theta_sort_4.bin";

struct TModelFileNames {
  std::string phi;        // c_phi.bin
  std::string theta;      // c_theta.bin
  std::string phiSort;    // <folder>vd_phi_sort_3.bin
  std::string thetaSort;  // <folder>vd_theta_sort_4.bin
};
TModelFileNames ModelFileNamesFor(const std::string& corpus);
// The corpus a Phi file was written for ("c_phi.bin" -> "c.vdlda"), when
// that file exists; empty otherwise.
std::string CorpusOfPhiFile(const std::string& phi);
// Additional Phi file n (1 .. 5) of a Phi file: c_phi.bin -> c_phin.bin.
std::string ExtraPhiName(const std::string& phiName, int n);

// A hidden temporary name in the folder of `file`, for writing a file whole
// before it is renamed to its real name ("." name ".part" pid-counter).
std::string TempNameBeside(const std::string& file);
// Renames `tmp` to `file` (replacing it); removes `tmp` and returns false
// when that fails.
bool CommitTempFile(const std::string& tmp, const std::string& file);
// Copies `from` to `to` through a temporary name beside `to`, so that `to`
// is either the old file or a complete copy.
bool CopyFileWhole(const std::string& from, const std::string& to);

// The working name a run writes a result file under until the run completes
// ("c_phi.bin" -> "c_phi.bin.run"); the file itself keeps the previous result.
std::string RunWorkingName(const std::string& file);

// Deletes the files that exist among `names`; returns the ones deleted.
std::vector<std::string> DeleteExistingFiles(const std::vector<std::string>& names);

}  // namespace vardex
