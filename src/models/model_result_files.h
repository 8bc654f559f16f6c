// The result files of a model run: the document-topic matrix Theta and the
// topic-word matrix Phi as column data files, the convergence ratios charted
// for them, and the text export of the ratio chart. Shared by every run
// controller (Gibbs LDA, BigARTM).
//
// Theta (K + 23 columns, M + 1 rows): "ID" (text 16), "Orig Text" (text 64,
// the first 50 bytes of the original text), "Nick" and "Field 1" .. "Field 20"
// (text 64, the metadata fields 0 .. 20), then "Topic 1" .. "Topic K" (single
// floats). Row 0 is a heading row whose topic cells hold the last document's
// values; row d + 1 belongs to document d.
// Phi (K + 1 columns, one row per word): "Word" (text 64), "Topic 1" ..
// "Topic K" (single floats). ReadPhiMatrix reads it back for the programs
// that work on a model afterwards (the overview, applying it to new texts).
#pragma once
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace vardex {

inline constexpr int kThetaTextColumns = 23;

// The Phi and Theta columns of topic k (from 1): "Col_Topic<k>".
std::string TopicColumnName(int k);

// The number of topic columns Col_Topic1 .. Col_TopicK present (all single
// floats) in an open Phi or Theta file; -1 when one has another type.
class TFGStreamData;
int CountTopicColumns(const TFGStreamData& f);

// A Phi file as it was written: the words (8-bit text, row order) and the
// topics' word distributions, K rows of V, each scaled to sum 1 (the file
// holds single floats, whose sums drift from 1; a row without mass stays 0).
struct TPhiMatrix {
  int K = 0, V = 0;
  std::vector<std::string> words;
  std::vector<double> phi;  // K x V, row-major
  const double* Row(int k) const { return phi.data() + static_cast<size_t>(k) * V; }
};
// False, with one sentence in error, when the file cannot be opened, is not a
// Phi file (a text column "Col_Word" and single-float topic columns) or has
// no words.
bool ReadPhiMatrix(const std::string& phiFile, TPhiMatrix& out, std::string& error);

// Writes the matrix files of a run. While the run goes on, every matrix the
// engine sends replaces a working file beside the result's name
// ("<name>.run", itself written under a temporary name and renamed, so it is
// always whole; a corpus load clears one a killed run left); the results get their names only when the run has
// completed (Commit), all of them at once, so a file under a result's name
// is always the final matrix of a completed run. A stopped or failed run
// leaves none (Discard). Within one run the text columns do not change: a
// writer that wrote a file of the same shape before reuses its text columns
// and rewrites only the numbers.
class TMatrixFileWriter {
public:
  ~TMatrixFileWriter() { Discard(); }
  // Forgets the files written before, removing working files left (call at
  // the start of every run).
  void Reset();
  // Gives every working file its result's name: first the results of an
  // earlier run are removed, then Theta and the extra matrices are renamed,
  // Phi last. False, with the reason in error, when a rename fails (the
  // working files left are removed).
  bool Commit(std::string& error);
  // Removes the working files.
  void Discard();
  // The working file of a result (empty when none was written).
  std::string WorkingName(const std::string& file) const;
  // The working name of another file of the run (the model's description
  // beside Phi): Commit and Discard treat it as one of the results.
  std::string WorkingFileFor(const std::string& file) { return Working(file); }

  // Theta of M documents and K topics; rows[d][k] = theta_dk. The text
  // columns come from the corpus file (original texts and metadata).
  bool WriteTheta(const std::string& file, const std::string& corpus, const double* const* rows, int M, int K,
                  std::string& error);
  // A topic-word matrix of K topics over S words; rows[k][i] is topic k's
  // value for word i, wordOf(i) the word's 8-bit text.
  bool WriteTopicWords(const std::string& file, const std::function<std::string(int)>& wordOf,
                       const double* const* rows, int K, int S, std::string& error);

private:
  struct Last {
    std::string file;
    int cols = 0, rows = 0;
    std::string source;  // corpus (Theta) or "" (word files)
  };
  bool Reused(const std::string& file, int cols, int rows, const std::string& source) const;
  std::vector<Last> m_last;
  void Remember(const std::string& file, int cols, int rows, const std::string& source);
  // The working name of a result, made on its first write.
  const std::string& Working(const std::string& file);
  std::vector<std::pair<std::string, std::string>> m_working;  // result, working file; in order of first write
};

// The convergence ratios: 100 x (number of values greater than 1/n) / (count
// of values), compared as the single floats the files hold (n = K for Theta,
// V for Phi). `use` (optional, M entries) limits Theta to some documents.
double ThetaRatio(const double* const* rows, int M, int K, const std::vector<char>* use = nullptr);
double TopicWordRatio(const double* const* rows, int K, int S, int V);

// One point of the ratio chart.
struct TRatioPoint {
  double x = 0;
  double y = 0;
};
// The chart export: one line per point of the first series: X, Y and the Y of
// the same point of the second series (0 when it has none), each fixed with
// 10 decimals and a point, separated by spaces, CR LF line ends.
bool WriteRatioChartExport(const std::string& file, const std::vector<TRatioPoint>& series1,
                           const std::vector<TRatioPoint>& series2);

}  // namespace vardex
