// Word distances of a topic: how close the most probable words of a topic
// stand to each other in the topic's most probable documents, in lemma
// positions (CalcAverageDist), and the share of Phi entries above the
// uniform level.
//
// Lemma sequence of a document: the CRC-32 of the first lemma in every pair
// of braces of its lemmatized text, in text order (the text after a "{" up
// to the first "}", "|" or "?"; empty lemmas skipped); a lemma's position is
// its index in the sequence.
//
// Matrix M (W × W, single precision): for words a ≠ b, over the documents in
// which some positions pa of a and pb of b lie at most w apart, the mean of
// (sum of those |pa − pb|) / (their count); 1000 when no document has such a
// pair; 0 on the diagonal and for empty word slots.
//
// Speed: every document is read once into a list of positions per word, so
// a pair looks only at the documents holding both words and finds the close
// positions with prefix sums instead of comparing every pair of positions.
// The sums and their order are those of the definition.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/format_settings.h"
#include "platform/progress.h"

namespace vardex {

inline constexpr const char* kWordsDocsDistFileName = "wordsdocsdist.bin";
inline constexpr const char* kWordsDistFileName = "wordsdist.bin";
inline constexpr float kNoCoOccurrence = 1000.0f;
// The most words a run takes (W² values are held in memory).
inline constexpr int kMaxDistanceWords = 20000;

struct AvgDistParams {
  int words = 100;  // W, WordsNumEd
  int topic = 1;    // t (1-based), TopicsNumEd
  int docs = 10;    // D, DocsNumEd
  int window = 10;  // w, MaxDistEd
};

// The lemma CRCs of a lemmatized text, in text order.
std::vector<uint32_t> LemmaSequence(std::string_view lemmatizedText);

// The positions of one word in one document (ascending), by the document's
// place in the list of documents read.
struct TDocPositions {
  int doc = 0;
  std::vector<int32_t> pos;
};
// M[a][b] of two words from their position lists (each ordered by document).
float PairAverageDistance(const std::vector<TDocPositions>& a, const std::vector<TDocPositions>& b, int window);

struct AvgDistResult {
  bool ok = false;
  std::string error;
  // The parameter the error is about ("words", "docs", "window", "topic"),
  // so that a front end can name its own field; empty for other errors.
  std::string badParameter;
  int documents = 0;                  // documents read (up to D, ending at the first empty cell)
  int words = 0;                      // non-empty word slots
  std::vector<std::string> wordList;  // W slots (8-bit; empty for an empty slot)
  std::vector<float> probs;           // W
  std::vector<float> avgDist;         // W
  std::vector<float> matrix;          // W × W, matrix[a * W + b]
  std::string vectorsFile, matrixFile;
};

// CalcAverageDist: reads the corpus and the two sorted files and writes
// "wordsdocsdist.bin" and "wordsdist.bin" into outDir (each under a
// temporary name, renamed when both are complete). progress: maximum W,
// position the word slot. A document number that is no integer or not in
// the corpus, a probability that is no number, a file that cannot be read,
// is damaged or of another kind, a topic that is not in the files or a
// negative count fails the run with a message; nothing is written then.
// More words than the sorted Phi holds are cut to its rows.
AvgDistResult CalcAverageDist(const std::string& corpusFile, const std::string& phiSortedFile,
                              const std::string& thetaSortedFile, const AvgDistParams& params,
                              const std::string& outDir, IProgress* progress = nullptr,
                              const FormatSettings& fs = SystemFormatSettings());

struct PhiShareResult {
  bool ok = false;
  std::string error;
  long long above = 0;  // entries above 1 / V after rounding to 5 decimals
  long long total = 0;  // V × K
  double percent = 0;
  std::string text;  // the percentage in the shortest decimal form of the regional format
};
// The share of the raw Phi file's entries (columns 1 .. K, V rows) that,
// rounded to 5 decimals as the grids show them, exceed 1 / V.
PhiShareResult PhiShareAboveUniform(const std::string& phiFile, const FormatSettings& fs = SystemFormatSettings());

}  // namespace vardex
