// The fixed-topic table of ISLDA ("islda.bin" in the settings folder): a
// column data file of six columns, the word (text, 60 bytes) and its values
// for topics 1 .. 5 (integers, 0 = none), and what is done with it: built
// from the model word map, exchanged as a semicolon CSV, searched, and turned
// into the engine's fixed-topic records at the start of an ISLDA run.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "corpus/word_and_freq.h"
#include "models/gibbs_engine_binding.h"

namespace vardex {

class TFGStreamData;

inline constexpr char kFixedTopicTableName[] = "islda.bin";
inline constexpr int kFixedTopicSlots = 5;
inline constexpr int kFixedTopicWordWidth = 60;

// Creates `file` anew with the six columns and `rows` rows (no cells written).
// The object is left open for writing; false when it cannot be created.
bool CreateFixedTopicTableFile(TFGStreamData& fg, const std::string& file, int rows);

// CreateEmptyTable: one row per model word-map entry, in word-map order, with
// the word's text and five zeros. Written under a temporary name and renamed.
bool CreateEmptyFixedTopicTable(const std::string& file, const std::vector<TWordAndFreq>& wordMap);

// The exchange CSV of all rows of the table (8-bit text, CR LF):
//   "Word";"Topic 1";"Topic 2";"Topic 3";"Topic 4";"Topic 5";
//   "word";"v1";"v2";"v3";"v4";"v5";
bool ExportFixedTopicCsv(const std::string& tableFile, const std::string& csvFile, std::string& error);

struct TFixedTopicImport {
  bool ok = false;
  int rows = 0;       // rows written into the table
  int badLine = 0;    // 1-based line number of the file that stopped the import (0: none)
  std::string error;  // message for the user when !ok
};
// Import: the table is created anew with one row per data line of the CSV
// (every line after the first; blank lines are skipped). In each line every
// double quote and semicolon becomes a space; the first run of non-space
// characters is the word, the next five are its values. A line without a word
// and five integer values stops the import: the table then holds the rows of
// the lines before it, and the message names the line. A UTF-8 file is
// converted to the 8-bit code page.
TFixedTopicImport ImportFixedTopicCsv(const std::string& csvFile, const std::string& tableFile);

// The index of the first model word-map entry whose identifier is the CRC-32
// of `word8bit`, or -1 (the search of the topic-fixing dialog).
int32_t FindModelWord(const std::vector<TWordAndFreq>& wordMap, std::string_view word8bit);

// The fixed-topic records of an ISLDA run: for every row with at least one
// value above 0, the word's index in the model word map and the five values
// minus 1; rows whose word is not in the word map are skipped. False (with no
// records) when the table cannot be opened, is cut short or does not have
// the six columns.
bool ReadFixedTopicRecords(const std::string& tableFile, const std::vector<TWordAndFreq>& wordMap,
                           std::vector<TGibbsFixedTopic>& records, int* skippedWords = nullptr);

}  // namespace vardex
