// Comparison of two cluster solutions (solution_file.h): the joint
// dictionary of their words, the symmetric Kullback–Leibler distance of every
// pair of topics over it, the similarities in percent, the best match of
// every first-solution topic and the exports of the distance matrix and the
// topic match list.
//
// Definitions. With p = p(w|t1) and q = p(w|t2), each raised to 0.0001 when
// below it (a word missing from one side counts 0 there), words matched by
// their CRC-32 (the first row with that CRC):
//   D(t1, t2) = ½ Σw [p ln(p/q) + q ln(q/p)]
// over the joint dictionary in its sorted order, summed in 8 slices of
// ⌊R/8⌋ rows (the last takes the remainder), the slice sums added in order.
// Similarity of a cell: s = (1 − d / Dmax) × 100, with d the cell's distance
// as written (6 decimals) and Dmax the largest distance of the run.
//
// Speed: each solution is read once into memory (topic × word arrays and a
// hash from CRC to the first row). A word whose probability lies at or below
// the floor in both topics adds exactly 0, so each topic keeps only its words
// above the floor and a pair walks the union of two such lists, in dictionary
// order; all pairs run in parallel. The sums are those of the definition,
// bit for bit.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/solution_file.h"
#include "platform/format_settings.h"
#include "platform/progress.h"

namespace vardex {

inline constexpr const char* kJointDicFileName = "joint_dic.bin";
inline constexpr double kKlbFloor = 0.0001;
inline constexpr const char* kKlbUnset = "1E+10";  // a matrix cell before the run

// Joint dictionary: every word of the first solution, then of the second,
// sorted, duplicates (ignoring letter case, Latin and Cyrillic) dropped; the
// form met first stays, with the CRC its solution row carries.
struct TJointEntry {
  std::string word;
  int32_t crc = 0;
};
std::vector<TJointEntry> BuildJointDictionary(const TClusterSolution& s1, const TClusterSolution& s2);
// The order of the joint dictionary: letter case ignored, Latin before
// Cyrillic, "ё" right after "е". Negative, 0 or positive.
int CompareJointWords(std::string_view a, std::string_view b);
// Writes "joint_dic.bin" (CRC32, ColWord) under a temporary name, renamed when complete.
bool WriteJointDictionary(const std::vector<TJointEntry>& dict, const std::string& file, std::string& error);

// The string grid KLB_matrix: N × N texts, column j = first-solution topic
// j, row k = second-solution topic k; row 0 and column 0 headers "Topic i",
// cell (0, 0) empty.
struct TKlbMatrix {
  int N = 0;
  std::vector<std::string> cells;  // cells[col * N + row]
  std::string& Cell(int col, int row) { return cells[static_cast<size_t>(col) * N + row]; }
  const std::string& Cell(int col, int row) const { return cells[static_cast<size_t>(col) * N + row]; }
  // N × N, headers set, every data cell "1E+10".
  void Prepare(int n);
};

// One line of the topic match list: first-solution topic j, the best
// similarity in its column and the second-solution topic where it was found
// (0 when no similarity in the column exceeds 0).
struct TTopicMatch {
  int topic1 = 0;
  double similarity = 0;
  int topic2 = 0;
};
// "j best k" in the shortest decimal form of the regional format.
std::string FormatTopicMatch(const TTopicMatch& m, const FormatSettings& fs = SystemFormatSettings());

// A pair of the one-to-one matching.
struct TTopicPair {
  int topic1 = 0, topic2 = 0;
  double similarity = 0;  // the matrix cell's similarity
  double jaccard = 0;     // Jaccard index of their top words (see solution_jaccard.h)
};

struct KlbRunResult {
  bool ok = false;
  bool stopped = false;
  std::string error;
  int A = 0, B = 0;  // field counts of the two solutions (topics + 1)
  int jointRows = 0;
  double dMax = 0;
  // D of every computed pair, distance[(t1 - 1) * (B - 1) + (t2 - 1)].
  std::vector<double> distance;
  // The matrix after the run: similarities in the data cells.
  TKlbMatrix matrix;
  // Best match of every column 1 .. N - 1.
  std::vector<TTopicMatch> matches;
  // The one-to-one matching that maximises the summed similarity (Hungarian
  // method), by first-solution topic; min(A, B) - 1 pairs.
  std::vector<TTopicPair> oneToOne;
  int jaccardDepth = 0;  // the depth used for the pairs' Jaccard indices
};

struct KlbRunOptions {
  std::string jointDicFile;  // where "joint_dic.bin" goes
  int jaccardDepth = 100;    // JaccardDepthEd, for the one-to-one pairs
  int threads = 0;           // 0: one per processor
};

// Button_run_distanceClick without its grids: reads both solution files once,
// writes the joint dictionary and computes the matrix, the match list and the
// one-to-one matching. progress: maximum A × B, one step per pair (pumped
// from the calling thread while the workers run); a stop request ends the run
// with `stopped` (the joint dictionary is written by then).
KlbRunResult RunKlbDistance(const TClusterSolutionInfo& first, const TClusterSolutionInfo& second,
                            const KlbRunOptions& options, IProgress* progress = nullptr,
                            const FormatSettings& fs = SystemFormatSettings());

// The matrix as CSV, its transpose: one line per column 0 .. N - 1 with the
// cells of rows 0 .. N - 1, each "text"; CR LF. (The tab appends ".csv" to
// the chosen name itself.)
bool ExportKlbMatrix(const TKlbMatrix& m, const std::string& file, std::string& error);
// The lines as 8-bit text, CR LF after each.
bool SaveTopicMatchList(const std::vector<std::string>& lines, const std::string& file, std::string& error);
// The one-to-one matching: "topic1;topic2;similarity;jaccard", then one line
// per pair (similarity with 3 decimals, Jaccard with 4, regional format).
bool ExportOneToOne(const std::vector<TTopicPair>& pairs, const std::string& file, std::string& error,
                    const FormatSettings& fs = SystemFormatSettings());
// A pair as a memo line: "t1 t2 similarity jaccard".
std::string FormatTopicPair(const TTopicPair& p, const FormatSettings& fs = SystemFormatSettings());

}  // namespace vardex
