// The sorter behind "fastcpusort": turns a result matrix (a column data file
// with a label column and numeric columns) into the sorted result file that
// the result windows, exports, timelines and sentiment passes read.
//
// Tasks:
//   0  Phi: label = the word column, every row.
//   1  Theta: label = the "ID" column (the 1-based document number); row 0
//      is the heading row of a Theta file (no document) and is left out.
//   2  the word-frequency file ("freq_calc.bin"): label = the word column,
//      one sorted column for the frequencies and one for TF-IDF.
// Every numeric column (int, single, double) other than the label column
// becomes one text column of the output, in column order, with its name and
// caption. Row r of output column t holds the r-th largest value of source
// column t as "label:value" (sorted_cell.h); equal values keep their source
// order (the lower row first), so the output is the same for any number of
// threads. Every source row is written.
//
// The output is column-major (RecSize 0). A text cell is wide enough for the
// longest label, the colon, the longest value text of its type and the
// sentiment scores appended later (SortScoreReserve: one per Phi cell, two per
// Theta cell), so nothing is cut.
// The file is written under a temporary name in the output's folder and
// renamed when complete; any earlier output file is removed first, so a
// failed or stopped sort leaves no output at all.
//
// Work is spread over threads by column: each thread reads one whole source
// column at a time (one read), sorts it (stable radix sort), formats its
// cells into a block and writes the block in one write.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/format_settings.h"

namespace vardex {

enum class SortTask : int { Phi = 0, Theta = 1, WordFreq = 2 };

struct SortRequest {
  int task = 0;  // SortTask
  std::string fileIn;
  std::string fileOut;
  int wordCol = 0;  // the label column
  int threads = 0;  // 0: one per logical processor
  FormatSettings format = SystemFormatSettings();
};

struct SortResult {
  bool ok = false;
  bool stopped = false;
  std::string error;    // one sentence when !ok
  int columns = 0;      // sorted columns written
  int rows = 0;         // rows per column
  int cellWidth = 0;    // width of every text cell
  long long bytes = 0;  // size of the output file
};

// Bytes kept free in each cell for the sentiment scores of a task.
int SortScoreReserve(int task);

// The order of one column by decreasing value, ties in row order (the
// sorter's own stable sort): order[r] is the row of rank r.
void SortOrderDescending(const float* values, size_t n, std::vector<uint32_t>& order);

// progress(percent) is called from the working threads (serialised, only
// when the percentage grows); stop, when given, is polled between columns.
SortResult SortResultFile(const SortRequest& request, const std::function<void(int)>& progress = {},
                          const std::atomic<bool>* stop = nullptr);

}  // namespace vardex
