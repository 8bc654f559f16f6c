// Cluster solutions for the comparison tab: a word–topic table exported as
// semicolon CSV (header: the word column, then one column per topic; each
// further line: a word and its probability in every topic) is loaded into a
// solution data file, a column data file with the columns
//
//   0      fgcInt       "CRC32"    CRC-32 of the word's 8-bit text
//   1      fgcText(64)  "ColWord"  the word (caption "Word")
//   2 .. n fgcFloat     header field 2 .. n (name and caption as in the CSV)
//
// one row per data line, in file order. The comparison then reads each
// solution data file once into memory (TClusterSolution).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/format_settings.h"
#include "platform/progress.h"

namespace vardex {

inline constexpr int kSolutionWordWidth = 64;
inline constexpr const char* kFirstSolutionName = "first_solution";
inline constexpr const char* kSecondSolutionName = "second_solution";

// What the main window keeps of one loaded solution.
struct TClusterSolutionInfo {
  std::string dataFile;  // full name of the solution data file; empty: none loaded
  int rows = 0;          // data lines of the CSV
  int fields = 0;        // header fields n (n - 1 topics)
  bool Loaded() const { return !dataFile.empty(); }
  int Topics() const { return fields > 0 ? fields - 1 : 0; }
};

// The fields of one CSV line: maximal runs of characters other than ';'
// (consecutive or trailing semicolons give no empty field).
std::vector<std::string_view> SplitSolutionFields(std::string_view line);

// "<folder of csvFile>/<base>.bin".
std::string SolutionDataFileFor(const std::string& csvFile, const char* base);

struct SolutionLoadResult {
  bool ok = false;
  std::string error;  // for the user; names the line at fault
  TClusterSolutionInfo info;
};

// Loads the CSV into dataFile (written under a temporary name and renamed
// when complete, so a failed load leaves an earlier file untouched). Per data
// line: apostrophes are removed, the word is field 1 without double quotes,
// trimmed; the probabilities are the further fields without double quotes,
// trimmed, read in the regional number format and stored as single values.
// A line without fields, with more fields than the header or with a value
// that is not a number stops the load with a message naming the line.
// Blank lines at the very end of the file are not data lines. Text that is
// valid UTF-8 with non-ASCII bytes is converted to the 8-bit code page first.
// progress: maximum data lines - 1, position the data line.
SolutionLoadResult LoadClusterSolution(const std::string& csvFile, const std::string& dataFile,
                                       IProgress* progress = nullptr,
                                       const FormatSettings& fs = SystemFormatSettings());

// A solution data file read once into memory.
struct TClusterSolution {
  int rows = 0;
  int topics = 0;                  // columns 2 .. ColCount-1
  std::vector<int32_t> crc;        // column 0, row order
  std::vector<std::string> words;  // column 1 (trimmed), row order
  std::vector<float> probs;        // topic-major: probs[t * rows + r], t = 0 .. topics-1
  float Prob(int topic, int row) const { return probs[static_cast<size_t>(topic) * rows + row]; }
};

// False, with a message in error, when the file cannot be opened or does not
// have the columns of a solution data file.
bool ReadClusterSolution(const std::string& dataFile, TClusterSolution& out, std::string& error);

}  // namespace vardex
