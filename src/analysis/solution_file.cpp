/*
 * Turns a semicolon CSV of words and topic probabilities into a column data file, and reads such a
 * file back into arrays. Loading holds the whole text in memory and gathers CRCs, word cells and
 * probabilities before the output is created, so a bad line ends the load with nothing written.
 * Both directions keep the probabilities topic by topic, so one file column is one contiguous run
 * of the array. Reading checks column types and completeness before it sizes anything from the row
 * count.
 */
#include "analysis/solution_file.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "corpus/fg_stream_data.h"
#include "corpus/word_id.h"
#include "platform/atomic_output.h"
#include "platform/codepage.h"
#include "platform/text_trim.h"

namespace vardex {
namespace fs = std::filesystem;

namespace {

std::string WithoutChar(std::string_view s, char drop) {
  std::string out;
  out.reserve(s.size());
  for (char c : s)
    if (c != drop) out += c;
  return out;
}

// The lines of a text ended by LF or CR LF; a line end at the very end of
// the text makes no extra line.
std::vector<std::string_view> SplitLines(std::string_view text) {
  // The views point into the caller's text, which must outlive them. Blank lines inside the text
  // are kept, so the line numbers in messages match the file.
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t nl = text.find('\n', start);
    if (nl == std::string_view::npos) nl = text.size();
    std::string_view line = text.substr(start, nl - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = nl + 1;
  }
  return lines;
}

// For messages. The text is still 8-bit, one byte per character, so the cut at 60 cannot split a
// character; the conversion to UTF-8 has to follow it.
std::string Quoted(std::string_view s) {
  std::string t(s.substr(0, 60));
  if (s.size() > 60) t += "...";
  std::string out(1, '"');
  out += Cp1251ToUtf8(t);
  out += '"';
  return out;
}

}  // namespace

// Skips semicolons, then takes everything up to the next one or the line's end: "a;;0.5;" gives
// "a" and "0.5", and ";;" gives nothing. The views point into line, which must stay alive while
// they are used.
std::vector<std::string_view> SplitSolutionFields(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ';') ++i;
    if (i >= line.size()) break;
    size_t e = line.find(';', i);
    if (e == std::string_view::npos) e = line.size();
    fields.push_back(line.substr(i, e - i));
    i = e;
  }
  return fields;
}

std::string SolutionDataFileFor(const std::string& csvFile, const char* base) {
  return (fs::path(csvFile).parent_path() / (std::string(base) + ".bin")).string();
}

SolutionLoadResult LoadClusterSolution(const std::string& csvFile, const std::string& dataFile, IProgress* progress,
                                       const FormatSettings& fset) {
  SolutionLoadResult res;
  auto fail = [&](std::string text) {
    res.ok = false;
    res.error = std::move(text);
    return res;
  };
  const std::string shown = fs::path(csvFile).filename().string();

  std::string bytes;
  {
    std::ifstream in(csvFile, std::ios::binary);
    if (!in) return fail("Cannot open the file " + csvFile + ".");
    std::ostringstream ss;
    ss << in.rdbuf();
    // An empty file sets the fail bit of ss, not the bad bit of in, so it passes this test and is
    // reported below as having no header line.
    if (in.bad()) return fail("Cannot read the file " + csvFile + ".");
    bytes = TextFileTo8Bit(ss.str());
  }
  std::vector<std::string_view> lines = SplitLines(bytes);
  if (lines.empty()) return fail("The file " + shown + " is empty: it holds no header line.");
  // Blank lines at the end (an editor's trailing newlines) are no data lines.
  while (lines.size() > 1 && TrimBlanks(lines.back()).empty()) lines.pop_back();

  const std::vector<std::string_view> header = SplitSolutionFields(lines[0]);
  const int n = static_cast<int>(header.size());
  if (n == 0) return fail("Line 1 of " + shown + " (the header) holds no fields.");
  const int rows = static_cast<int>(lines.size()) - 1;
  const int topics = n - 1;

  if (progress) progress->SetMaximum(rows > 0 ? rows - 1 : 0);
  std::vector<int32_t> crc(static_cast<size_t>(rows));
  // Both arrays start zeroed: a word shorter than its cell is padded with zero bytes, and a line
  // with fewer fields than the header leaves 0 for its remaining topics.
  std::vector<char> wordCells(static_cast<size_t>(rows) * kSolutionWordWidth, '\0');
  std::vector<float> probs(static_cast<size_t>(topics) * rows, 0.0f);
  for (int r = 0; r < rows; ++r) {
    const int lineNo = r + 2;
    // Apostrophes go before the split, double quotes after it, field by field, so a semicolon
    // between double quotes still separates. The result needs a name because fields holds views
    // into it.
    const std::string line = WithoutChar(lines[static_cast<size_t>(r) + 1], '\'');
    const std::vector<std::string_view> fields = SplitSolutionFields(line);
    if (fields.empty())
      return fail("Line " + std::to_string(lineNo) + " of " + shown + " holds no fields (an empty line?).");
    if (static_cast<int>(fields.size()) > n)
      return fail("Line " + std::to_string(lineNo) + " of " + shown + " has " + std::to_string(fields.size()) +
                  " fields, more than the " + std::to_string(n) + " of the header.");
    const std::string wordNoQuotes = WithoutChar(fields[0], '"');
    const std::string_view word = TrimBlanks(wordNoQuotes);
    // The CRC covers the whole trimmed word while the cell keeps its first 64 bytes, so longer
    // words with the same beginning can still be told apart.
    crc[static_cast<size_t>(r)] = static_cast<int32_t>(WordId(word));
    std::memcpy(wordCells.data() + static_cast<size_t>(r) * kSolutionWordWidth, word.data(),
                std::min<size_t>(word.size(), kSolutionWordWidth));
    for (size_t i = 1; i < fields.size(); ++i) {
      const std::string value = WithoutChar(fields[i], '"');
      double v = 0;
      if (!ParseStoredNumber(TrimBlanks(value), v))
        return fail("Line " + std::to_string(lineNo) + " of " + shown + ", field " + std::to_string(i + 1) + ": " +
                    Quoted(TrimBlanks(value)) + " is not a number.");
      // Tested before the cast, because a double beyond the range of float has no defined
      // conversion.
      if (std::fabs(v) > FLT_MAX)
        return fail("Line " + std::to_string(lineNo) + " of " + shown + ", field " + std::to_string(i + 1) + ": " +
                    Quoted(TrimBlanks(value)) + " is too large for a probability.");
      // With 3 rows, field index 2 (the second topic) of row 1 goes to 1 * 3 + 1 = 4.
      probs[(i - 1) * static_cast<size_t>(rows) + static_cast<size_t>(r)] = static_cast<float>(v);
    }
    if (progress && (r % 256 == 0 || r == rows - 1)) {
      progress->SetPosition(r);
      progress->Pump();
    }
  }

  TAtomicOutput output(dataFile);
  {
    TFGStreamData d;
    // The word field is stored as two columns, CRC and text, so n header fields make n + 1
    // columns: "word;A;B" has n = 3 and gives 4, of which 2 are topics.
    if (!d.CreateNewDataFile(output.TempName(), n + 1, rows, 0))
      return fail("Cannot create the solution file " + dataFile + ".");
    bool ok = d.ColumnAdd(fgcInt, 4, "CRC32", "CRC32") && d.ColumnAdd(fgcText, kSolutionWordWidth, "ColWord", "Word");
    for (int c = 1; c < n && ok; ++c)
      ok = d.ColumnAdd(fgcFloat, 4, header[static_cast<size_t>(c)], header[static_cast<size_t>(c)]);
    if (ok && rows > 0) {
      ok = d.WriteColumnInt(0, 0, crc.data(), crc.size()) &&
           d.WriteColumnText(1, 0, wordCells.data(), static_cast<size_t>(rows));
      for (int t = 0; t < topics && ok; ++t)
        ok = d.WriteColumnFloat(t + 2, 0, probs.data() + static_cast<size_t>(t) * rows, static_cast<size_t>(rows));
    }
    // Closed ahead of Commit, so that the rename meets a finished file that is no longer open.
    d.CloseDataFile();
    if (!ok) return fail("Cannot write the solution file " + dataFile + ".");
  }
  std::string err;
  if (!output.Commit(&err)) return fail(err);
  res.ok = true;
  res.info.dataFile = dataFile;
  res.info.rows = rows;
  res.info.fields = n;
  return res;
}

// out is reset first, and again after a failed read, so a false result leaves no half-filled
// arrays behind.
bool ReadClusterSolution(const std::string& dataFile, TClusterSolution& out, std::string& error) {
  out = TClusterSolution{};
  TFGStreamData d;
  if (!d.OpenDataFile(dataFile, true)) {
    error = "Cannot open the solution file " + dataFile + ".";
    return false;
  }
  const int cols = d.ColCount();
  bool shape = cols >= 2 && d.ColumnGetType(0) == fgcInt && d.ColumnGetType(1) == fgcText;
  for (int c = 2; c < cols && shape; ++c) shape = d.ColumnGetType(c) == fgcFloat;
  if (!shape) {
    error = "The file " + dataFile + " is no cluster solution (CRC32, Word and one probability column per topic).";
    return false;
  }
  // The file is written whole and renamed: one cut short is damaged, and its
  // claimed row count must not size the arrays.
  if (!d.HoldsAllCells()) {
    error = "The solution file " + dataFile + " is cut short (its header claims " + std::to_string(d.RowCount()) +
            " rows).";
    return false;
  }
  out.rows = d.RowCount();
  out.topics = cols - 2;
  // A file without rows is valid: topics is set and the arrays stay empty.
  if (out.rows == 0) return true;
  out.crc.resize(static_cast<size_t>(out.rows));
  bool ok =
      d.GetColumnAsInt(0, out.crc) && d.GetColumnAsText(1, out.words) && static_cast<int>(out.words.size()) == out.rows;
  out.probs.resize(static_cast<size_t>(out.topics) * out.rows);
  std::vector<float> column(static_cast<size_t>(out.rows));
  for (int t = 0; t < out.topics && ok; ++t) {
    // Topic t lies in column t + 2, behind CRC and word; its values pass through column into the
    // run starting at t * rows.
    ok = d.GetColumnAsFloat(t + 2, column);
    std::copy(column.begin(), column.end(), out.probs.begin() + static_cast<ptrdiff_t>(t) * out.rows);
  }
  if (!ok) {
    error = "Cannot read the solution file " + dataFile + ".";
    out = TClusterSolution{};
    return false;
  }
  return true;
}

}  // namespace vardex
