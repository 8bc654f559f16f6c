/*
 * Moves per-word topic values between a column data file, a CSV text and the records the Gibbs
 * engine takes. Creation and import both lay out their table through CreateFixedTopicTableFile,
 * fill it under a temporary name, close it and only then rename it over the target, so a failure
 * while filling leaves the previous table in place. Words are matched to the model by identifier
 * rather than by text, and ReadFixedTopicRecords turns the 1-based values of the table into
 * 0-based slots.
 */
#include "models/fixed_topics.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "corpus/column_file_kind.h"
#include "corpus/fg_stream_data.h"
#include "corpus/semicolon_export.h"
#include "corpus/word_id.h"
#include "corpus/word_map_index.h"
#include "models/model_files.h"
#include "platform/codepage.h"
#include "platform/output_io.h"

namespace vardex {

// Column 0 holds the word and columns 1 to 5 the values; the readers and writers below rely on
// this order. The first failed step ends the loop.
bool CreateFixedTopicTableFile(TFGStreamData& fg, const std::string& file, int rows) {
  if (!fg.CreateNewDataFile(file, 1 + kFixedTopicSlots, rows, 0)) return false;
  bool ok = fg.ColumnAdd(fgcText, kFixedTopicWordWidth, "Col_Word", "Word");
  for (int c = 1; ok && c <= kFixedTopicSlots; ++c)
    ok = fg.ColumnAdd(fgcInt, 4, "Col_Topic" + std::to_string(c), "Topic" + std::to_string(c));
  return ok;
}

bool CreateEmptyFixedTopicTable(const std::string& file, const std::vector<TWordAndFreq>& wordMap) {
  const std::string tmp = TempNameBeside(file);
  bool ok;
  {
    TFGStreamData fg;
    const int rows = static_cast<int>(wordMap.size());
    ok = CreateFixedTopicTableFile(fg, tmp, rows);
    for (int r = 0; ok && r < rows; ++r) ok = fg.WriteText(0, r, GetWordText(wordMap[static_cast<size_t>(r)]));
    const std::vector<int32_t> zeros(wordMap.size(), 0);
    for (int c = 1; ok && c <= kFixedTopicSlots && rows > 0; ++c)
      ok = fg.WriteColumnInt(c, 0, zeros.data(), zeros.size());
    // The close comes first in the expression so that it also runs after a failed write, and a
    // failing close fails the whole table. The block then ends the stream object before the file
    // is removed or renamed.
    ok = fg.CloseDataFile() && ok;
  }
  if (!ok) {
    std::error_code ec;
    std::filesystem::remove(tmp, ec);
    return false;
  }
  return CommitTempFile(tmp, file);
}

bool ExportFixedTopicCsv(const std::string& tableFile, const std::string& csvFile, std::string& error) {
  TFGStreamData fg;
  if (!fg.OpenDataFile(tableFile, true, &error)) return false;
  // Further columns are tolerated here because only the first six are exported;
  // ReadFixedTopicRecords insists on exactly six.
  if (fg.ColCount() < 1 + kFixedTopicSlots) {
    error = tableFile + " is not a topic fixing table: it holds " + DescribeColumnFile(fg);
    return false;
  }
  const std::string tmp = TempNameBeside(csvFile);
  SemicolonWriter w;
  if (!w.Create(tmp)) {
    error = "Cannot create file " + csvFile + ".";
    return false;
  }
  w.Header("Word");
  for (int c = 1; c <= kFixedTopicSlots; ++c) w.Header("Topic " + std::to_string(c));
  w.EndLine();
  for (int r = 0; r < fg.RowCount() && w.Ok(); ++r) {
    w.Raw(fg.GetDataAsText(0, r));
    for (int c = 1; c <= kFixedTopicSlots; ++c) w.Raw(std::to_string(fg.GetDataAsInt(c, r)));
    w.EndLine();
  }
  // The rename is tried only after a successful close, so an incomplete CSV does not replace an
  // existing one.
  if (!w.Close() || !CommitTempFile(tmp, csvFile)) {
    std::error_code ec;
    std::filesystem::remove(tmp, ec);
    error = WriteErrorText(csvFile);
    return false;
  }
  return true;
}

namespace {

struct ParsedRow {
  std::string word;
  int32_t values[kFixedTopicSlots] = {};
};

// Runs of characters other than the space after the quote and semicolon
// replacement (tabs count as spaces too).
std::vector<std::string_view> Fields(std::string& line) {
  // Replacing the carriage return keeps a CR LF ending from sticking to the last value. The line
  // "tax";"0";"3";"0";"0";"0"; yields the six fields tax, 0, 3, 0, 0, 0. The returned views point
  // into the caller's string, which must outlive them unchanged.
  for (char& c : line)
    if (c == '"' || c == ';' || c == '\t' || c == '\r') c = ' ';
  std::vector<std::string_view> out;
  std::string_view s(line);
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && s[i] == ' ') ++i;
    const size_t b = i;
    while (i < s.size() && s[i] != ' ') ++i;
    if (i > b) out.push_back(s.substr(b, i - b));
  }
  return out;
}

// Accepts a field only when the number uses up all of it, so "12a" fails. The text is copied
// because strtoll needs a terminating null, and errno is cleared first because a successful call
// leaves an old value standing.
bool ParseInt32(std::string_view text, int32_t& out) {
  const std::string s(text);
  char* end = nullptr;
  errno = 0;
  const long long v = std::strtoll(s.c_str(), &end, 10);
  if (s.empty() || end != s.c_str() + s.size() || errno != 0 || v < INT32_MIN || v > INT32_MAX) return false;
  out = static_cast<int32_t>(v);
  return true;
}

}  // namespace

TFixedTopicImport ImportFixedTopicCsv(const std::string& csvFile, const std::string& tableFile) {
  TFixedTopicImport r;
  std::ifstream in(csvFile, std::ios::binary);
  if (!in) {
    r.error = "Cannot open file " + csvFile + ".";
    return r;
  }
  const std::string text = TextFileTo8Bit(std::string(std::istreambuf_iterator<char>(in), {}));
  std::vector<ParsedRow> rows;
  size_t pos = 0;
  int lineNo = 0;
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    if (nl == std::string::npos) nl = text.size();
    std::string line = text.substr(pos, nl - pos);
    pos = nl + 1;
    // Blank lines and the header are counted too, so a reported number matches the line in the
    // file.
    if (++lineNo == 1) continue;  // the header line is skipped unread
    const auto fields = Fields(line);
    if (fields.empty()) continue;
    ParsedRow row;
    // Fields beyond the sixth are ignored.
    bool good = fields.size() >= 1 + kFixedTopicSlots;
    for (int c = 0; good && c < kFixedTopicSlots; ++c) good = ParseInt32(fields[1 + c], row.values[c]);
    if (!good) {
      r.badLine = lineNo;
      r.error = "Line " + std::to_string(lineNo) + " of " + csvFile +
                " does not hold a word and five integer values; the import stopped there (" +
                std::to_string(rows.size()) + " rows imported).";
      break;
    }
    row.word = std::string(fields[0]);
    rows.push_back(std::move(row));
  }

  const std::string tmp = TempNameBeside(tableFile);
  bool ok;
  {
    TFGStreamData fg;
    ok = CreateFixedTopicTableFile(fg, tmp, static_cast<int>(rows.size()));
    for (size_t j = 0; ok && j < rows.size(); ++j) {
      const int row = static_cast<int>(j);
      ok = fg.WriteText(0, row, rows[j].word);
      for (int c = 0; ok && c < kFixedTopicSlots; ++c) ok = fg.WriteInt(1 + c, row, rows[j].values[c]);
    }
    fg.CloseDataFile();
  }
  if (!ok || !CommitTempFile(tmp, tableFile)) {
    std::error_code ec;
    std::filesystem::remove(tmp, ec);
    r.ok = false;
    r.rows = 0;
    // This message replaces one about a bad line, since no imported rows reached the table.
    r.error = "Cannot write the topic fixing table " + tableFile + ".";
    return r;
  }
  r.rows = static_cast<int>(rows.size());
  r.ok = r.badLine == 0;
  return r;
}

// A linear scan, adequate for a single lookup; ReadFixedTopicRecords builds an index instead
// because it looks up many words.
int32_t FindModelWord(const std::vector<TWordAndFreq>& wordMap, std::string_view word8bit) {
  const uint32_t id = WordId(word8bit);
  for (size_t i = 0; i < wordMap.size(); ++i)
    if (wordMap[i].wfuID == id) return static_cast<int32_t>(i);
  return -1;
}

bool ReadFixedTopicRecords(const std::string& tableFile, const std::vector<TWordAndFreq>& wordMap,
                           std::vector<TGibbsFixedTopic>& records, int* skippedWords) {
  records.clear();
  if (skippedWords) *skippedWords = 0;
  TFGStreamData fg;
  // Tables are written whole; one cut short is damaged and its claimed row
  // count must not size the columns read below.
  if (!fg.OpenDataFile(tableFile, true) || !fg.HoldsAllCells()) return false;
  // Only a table of the six columns bounds its rows by its size (columns
  // without cells would let any row count pass).
  if (fg.ColCount() != 1 + kFixedTopicSlots || fg.ColumnGetType(0) != fgcText) return false;
  for (int c = 1; c <= kFixedTopicSlots; ++c)
    if (fg.ColumnGetType(c) != fgcInt) return false;
  const WordMapIndex index(wordMap);
  const int rows = fg.RowCount();
  std::vector<std::vector<int32_t>> cols(kFixedTopicSlots, std::vector<int32_t>(static_cast<size_t>(rows), 0));
  for (int c = 0; c < kFixedTopicSlots && rows > 0; ++c) fg.GetColumnAsInt(1 + c, cols[static_cast<size_t>(c)]);
  for (int r = 0; r < rows; ++r) {
    TGibbsFixedTopic rec{};
    bool any = false;
    for (int c = 0; c < kFixedTopicSlots; ++c) {
      const int32_t v = cols[static_cast<size_t>(c)][static_cast<size_t>(r)];
      // The test for INT32_MIN avoids an overflow in the subtraction. A value of 3 becomes topic
      // 2, and 0 becomes -1, an empty slot.
      rec.topics[c] = v > INT32_MIN ? v - 1 : -1;
      any |= rec.topics[c] >= 0;
    }
    // This comes before the lookup, so a row without topics does not add to skippedWords even when
    // its word is unknown.
    if (!any) continue;
    const int32_t at = index.Find(WordId(fg.GetDataAsText(0, r)));
    if (at < 0) {
      if (skippedWords) ++*skippedWords;
      continue;
    }
    rec.word = at;
    records.push_back(rec);
  }
  return true;
}

}  // namespace vardex
