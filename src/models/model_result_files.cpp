/*
 * Writes the theta and topic-word matrices of a run as column files, reads a Phi matrix back and
 * computes the ratio figures. Each write builds a temporary file and renames it over a working
 * file; Commit later gives the working files their real names, and Discard drops them. The writer
 * shares two lists between calls: the working names not yet committed, and the shape and source
 * last written for each file. When those match, the next write copies the working file and
 * replaces only the probability columns, which spares rebuilding the text.
 */
#include "models/model_result_files.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "corpus/binary_doc.h"
#include "corpus/fg_stream_data.h"
#include "corpus/column_file_kind.h"
#include "corpus/meta_block.h"
#include "models/model_files.h"
#include "platform/format_settings.h"
#include "platform/output_io.h"

namespace vardex {

namespace {

std::string TopicCaption(int k) { return "Topic " + std::to_string(k); }

// Opens the temporary file of a write: a copy of the previous file of the
// same shape (text columns kept: `reuse` stays true), or a new file with its
// descriptors (reuse turns false: every column is to be written).
bool OpenTarget(TFGStreamData& fg, const std::string& tmp, const std::string& previous, bool& reuse,
                const std::function<bool(TFGStreamData&)>& describe, int cols, int rows) {
  // On success, reuse tells the caller whether the text columns are already filled. A copy that
  // fails or has another shape is not an error: it is closed and a new file is created under the
  // same temporary name.
  if (reuse) {
    if (OutCopyFile(previous, tmp) && fg.OpenDataFile(tmp, false) && fg.ColCount() == cols && fg.RowCount() == rows)
      return true;
    fg.CloseDataFile();
    reuse = false;
  }
  return fg.CreateNewDataFile(tmp, cols, rows, 0) && describe(fg);
}

// Closes the new matrix and renames it over the working file of `file`.
bool Finish(TFGStreamData& fg, bool ok, const std::string& tmp, const std::string& work, const std::string& file,
            std::string& error) {
  // The close stands first in the expression so that it runs even after a failed write; its own
  // failure counts as well, since data may not have reached the file.
  ok = fg.CloseDataFile() && ok;
  if (ok && CommitTempFile(tmp, work)) return true;
  std::error_code ec;
  std::filesystem::remove(tmp, ec);
  // The message names the final file the user knows, not the temporary one.
  error = WriteErrorText(file);
  return false;
}

}  // namespace

// Forgets the remembered shapes too, so the next write builds its text columns anew. Discard alone
// keeps them.
void TMatrixFileWriter::Reset() {
  Discard();
  m_last.clear();
}

void TMatrixFileWriter::Discard() {
  for (const auto& [file, work] : m_working) {
    std::error_code ec;
    std::filesystem::remove(work, ec);
  }
  m_working.clear();
}

// Gives an empty name for a file that has not been written since the last Commit or Discard;
// Reused relies on this.
std::string TMatrixFileWriter::WorkingName(const std::string& file) const {
  for (const auto& [f, work] : m_working)
    if (f == file) return work;
  return {};
}

// Registers the file on first use. The writers copy the returned name, because a later
// registration may move the entries.
const std::string& TMatrixFileWriter::Working(const std::string& file) {
  for (const auto& entry : m_working)
    if (entry.first == file) return entry.second;
  m_working.emplace_back(file, RunWorkingName(file));
  return m_working.back().second;
}

// Takes every registered file from its working name to its real name. After a failed rename the
// loop stops, Discard removes the working files that are left, and files already renamed stay in
// place. The list ends up empty either way, so a second call does nothing and returns true.
bool TMatrixFileWriter::Commit(std::string& error) {
  std::error_code ec;
  // All previous results go before the first rename, so a new file does not stand beside one from
  // an earlier run.
  for (const auto& [file, work] : m_working)
    if (!std::filesystem::is_directory(file, ec)) std::filesystem::remove(file, ec);
  // Phi last: the file a reader looks for first appears when the others are there.
  std::vector<std::pair<std::string, std::string>> order;
  // Two passes over the list keep the registration order within each group. The number 8 is the
  // length of "_phi.bin", and the size test keeps the subtraction from wrapping on shorter names.
  for (const auto& e : m_working)
    if (e.first.size() < 8 || e.first.compare(e.first.size() - 8, 8, "_phi.bin") != 0) order.push_back(e);
  for (const auto& e : m_working)
    if (e.first.size() >= 8 && e.first.compare(e.first.size() - 8, 8, "_phi.bin") == 0) order.push_back(e);
  bool ok = true;
  for (const auto& [file, work] : order) {
    if (!ok) break;
    if (!OutRename(work, file, ec)) {
      error = RenameErrorText(file, ec);
      ok = false;
    }
  }
  if (!ok) Discard();
  m_working.clear();
  return ok;
}

std::string TopicColumnName(int k) { return "Col_Topic" + std::to_string(k); }

// Counts upwards from topic 1 and stops at the first missing number: columns 1, 2 and 4 give 2. A
// topic column that is not float gives -1, which ReadPhiMatrix rejects together with 0.
int CountTopicColumns(const TFGStreamData& f) {
  int k = 0;
  for (;;) {
    const int col = f.GetColByName(TopicColumnName(k + 1));
    if (col < 0) return k;
    if (f.ColumnGetType(col) != fgcFloat) return -1;
    ++k;
  }
}

// Builds the matrix in a local object and moves it to out at the end, so out is unchanged on
// failure. Values are stored topic by topic: word w of topic k is at k * V + w.
bool ReadPhiMatrix(const std::string& phiFile, TPhiMatrix& out, std::string& error) {
  TFGStreamData phi;
  if (!OpenColumnFile(phi, phiFile, ColumnFileKind::Phi, error)) return false;
  const int wordCol = phi.GetColByName("Col_Word");
  const int K = CountTopicColumns(phi);
  if (wordCol < 0 || phi.ColumnGetType(wordCol) != fgcText || K <= 0) {
    error = phiFile + " is not a Phi file (a word column and one probability column per topic)";
    return false;
  }
  TPhiMatrix m;
  m.K = K;
  m.V = phi.RowCount();
  if (m.V <= 0) {
    error = "the Phi file " + phiFile + " has no words";
    return false;
  }
  if (!phi.GetColumnAsText(wordCol, m.words) || m.words.size() != static_cast<size_t>(m.V)) {
    error = "cannot read the words of " + phiFile;
    return false;
  }
  // The cast comes first so that K * V is computed in size_t and cannot overflow an int.
  m.phi.assign(static_cast<size_t>(m.K) * m.V, 0.0);
  std::vector<float> col(static_cast<size_t>(m.V));
  for (int k = 0; k < K; ++k) {
    if (!phi.GetColumnAsFloat(phi.GetColByName(TopicColumnName(k + 1)), col)) {
      error = "cannot read topic " + std::to_string(k + 1) + " of " + phiFile;
      return false;
    }
    double* row = m.phi.data() + static_cast<size_t>(k) * m.V;
    double sum = 0;
    bool valid = true;
    for (int w = 0; w < m.V; ++w) {
      const double v = col[static_cast<size_t>(w)];
      // Written as !(v >= 0) so that NaN is caught along with negative values.
      if (!(v >= 0) || !std::isfinite(v)) valid = false;
      row[w] = v;
      sum += v;
    }
    // A topic with an invalid value or a zero sum becomes a row of zeros and the read goes on, so
    // topic numbers stay aligned with the columns and callers must expect such rows.
    if (!valid || !(sum > 0) || !std::isfinite(sum)) {
      std::fill(row, row + m.V, 0.0);
      continue;
    }
    // Rescales the topic to sum to 1: 0.2, 0.2, 0.4 with sum 0.8 become 0.25, 0.25, 0.5.
    for (int w = 0; w < m.V; ++w) row[w] /= sum;
  }
  out = std::move(m);
  return true;
}

// Needs both a matching memory of the last write and a working file still on disk. After a Commit
// the file has no working name, so the text is written again.
bool TMatrixFileWriter::Reused(const std::string& file, int cols, int rows, const std::string& source) const {
  for (const Last& l : m_last)
    if (l.file == file && l.cols == cols && l.rows == rows && l.source == source) {
      std::error_code ec;
      return std::filesystem::is_regular_file(WorkingName(file), ec);
    }
  return false;
}

// Keeps one entry per file. The writers call it only after Finish succeeds, so a failed write does
// not change what is remembered.
void TMatrixFileWriter::Remember(const std::string& file, int cols, int rows, const std::string& source) {
  for (Last& l : m_last)
    if (l.file == file) {
      l = Last{file, cols, rows, source};
      return;
    }
  m_last.push_back(Last{file, cols, rows, source});
}

// Row d + 1 of the file holds document d, hence M + 1 rows. The corpus name is the remembered
// source, so a write for another corpus does not keep the old document texts.
bool TMatrixFileWriter::WriteTheta(const std::string& file, const std::string& corpus, const double* const* rows, int M,
                                   int K, std::string& error) {
  const int cols = K + kThetaTextColumns, nrows = M + 1;
  // Asked before Working() registers the file, while a missing working name still means that
  // nothing has been written to copy from.
  bool reuse = Reused(file, cols, nrows, corpus);
  const std::string work = Working(file);
  const std::string tmp = TempNameBeside(file);
  TFGStreamData fg;
  bool ok = OpenTarget(
      fg, tmp, work, reuse,
      [K](TFGStreamData& f) {
        // The order of these columns is a contract with the code below, which addresses them by
        // position: 0 to 2 for number, text and nick, then 20 fields, then the topics. That makes
        // 23 text columns, which kThetaTextColumns has to match.
        bool good = f.ColumnAdd(fgcText, 16, "Col_DocID", "ID") &&
                    f.ColumnAdd(fgcText, 64, "Col_OrigText", "Orig Text") &&
                    f.ColumnAdd(fgcText, 64, "Col_Nick", "Nick");
        for (int n = 1; good && n <= 20; ++n)
          good = f.ColumnAdd(fgcText, 64, "Col_Field" + std::to_string(n), "Field " + std::to_string(n));
        for (int k = 1; good && k <= K; ++k) good = f.ColumnAdd(fgcFloat, 4, TopicColumnName(k), TopicCaption(k));
        return good;
      },
      cols, nrows);
  const bool textKept = ok && reuse && fg.ColCount() == cols;
  if (ok && !textKept) {
    // The text columns, a block of rows at a time: one write per column and
    // block. Row 0 is the heading row: its text cells stay empty.
    constexpr int kBlock = 4096;
    std::vector<std::vector<std::string>> cells(kThetaTextColumns);
    try {
      TBinaryDoc doc(corpus, false);
      std::string orig, meta;
      // Working in blocks keeps at most 4096 rows of text in memory, however large the corpus is.
      for (int first = 0; ok && first < nrows; first += kBlock) {
        const int last = std::min(nrows, first + kBlock);
        // Every cell is emptied for each block, since the fields of the previous block were moved
        // into these strings.
        for (auto& c : cells) c.assign(static_cast<size_t>(last - first), std::string());
        // Skips only the heading row of the first block; for later blocks max() gives first
        // itself.
        for (int row = std::max(first, 1); row < last; ++row) {
          const int d = row - 1;
          const size_t i = static_cast<size_t>(row - first);
          // Cleared before each read so that nothing of the previous document can remain in the
          // strings.
          orig.clear();
          meta.clear();
          doc.GetOrigDocument(d, orig, meta);
          cells[0][i] = std::to_string(d + 1);
          // Keeps the first 50 bytes, not characters, which fits the column width of 64.
          cells[1][i] = orig.substr(0, 50);
          auto fields = SplitMetaBlock(meta.data(), static_cast<int>(meta.size()));
          // Field 0 goes to the nick column and fields 1 to 20 to the columns after it, so field f
          // is in column 2 + f.
          for (int f = 0; f <= 20; ++f)
            cells[static_cast<size_t>(2 + f)][i] = std::move(fields[static_cast<size_t>(f)]);
        }
        for (int c = 0; ok && c < kThetaTextColumns; ++c)
          ok = fg.WriteColumnText(c, first, cells[static_cast<size_t>(c)]);
      }
    } catch (const std::exception& e) {
      // Reading the corpus may throw. The file is closed before its temporary name is removed, and
      // the working file of an earlier write stays as it was.
      fg.CloseDataFile();
      std::error_code ec;
      std::filesystem::remove(tmp, ec);
      error = e.what();
      return false;
    }
  }
  // One buffer serves all topics: the matrix comes as rows per document but is written a column at
  // a time.
  std::vector<float> col(static_cast<size_t>(nrows));
  for (int k = 0; ok && k < K; ++k) {
    for (int d = 0; d < M; ++d) col[static_cast<size_t>(d) + 1] = static_cast<float>(rows[d][k]);
    // The heading row has no document; its cell repeats the value of the last one, or 0 when there
    // are no documents.
    col[0] = M > 0 ? col[static_cast<size_t>(M)] : 0.0f;
    ok = fg.WriteColumnFloat(kThetaTextColumns + k, 0, col.data(), col.size());
  }
  if (!Finish(fg, ok, tmp, work, file, error)) return false;
  Remember(file, cols, nrows, corpus);
  return true;
}

// Rows here are topics: rows[k][i] is the value of word i in topic k, so a topic's row becomes a
// file column without a heading row. wordOf is called only when the text is written anew. The
// remembered source is blank, so a change of words at the same file and shape goes unnoticed until
// Reset() or Commit().
bool TMatrixFileWriter::WriteTopicWords(const std::string& file, const std::function<std::string(int)>& wordOf,
                                        const double* const* rows, int K, int S, std::string& error) {
  const int cols = K + 1;
  bool reuse = Reused(file, cols, S, "");
  const std::string work = Working(file);
  const std::string tmp = TempNameBeside(file);
  TFGStreamData fg;
  bool ok = OpenTarget(
      fg, tmp, work, reuse,
      [K](TFGStreamData& f) {
        bool good = f.ColumnAdd(fgcText, 64, "Col_Word", "Word");
        for (int k = 1; good && k <= K; ++k) good = f.ColumnAdd(fgcFloat, 4, TopicColumnName(k), TopicCaption(k));
        return good;
      },
      cols, S);
  if (ok && !reuse) {
    std::vector<std::string> words(static_cast<size_t>(S));
    for (int i = 0; i < S; ++i) words[static_cast<size_t>(i)] = wordOf(i);
    ok = fg.WriteColumnText(0, 0, words);
  }
  std::vector<float> col(static_cast<size_t>(S));
  // With S = 0 the loop is skipped, and the file keeps its columns but has no rows.
  for (int k = 0; ok && k < K && S > 0; ++k) {
    for (int i = 0; i < S; ++i) col[static_cast<size_t>(i)] = static_cast<float>(rows[k][i]);
    ok = fg.WriteColumnFloat(1 + k, 0, col.data(), col.size());
  }
  if (!Finish(fg, ok, tmp, work, file, error)) return false;
  Remember(file, cols, S, "");
  return true;
}

// Percentage of entries above the uniform level 1 / K. With K = 4 the level is 0.25, so a document
// with 0.4, 0.3, 0.2, 0.1 has 2 of 4 above it and gives 50. A null use counts all documents;
// otherwise it needs an entry for each of the M documents. If none is selected the result is 0.
double ThetaRatio(const double* const* rows, int M, int K, const std::vector<char>* use) {
  if (K <= 0) return 0;
  const double level = 1.0 / K;
  long long count = 0, total = 0;
  for (int d = 0; d < M; ++d) {
    if (use && !(*use)[static_cast<size_t>(d)]) continue;
    total += K;
    for (int k = 0; k < K; ++k)
      if (static_cast<double>(static_cast<float>(rows[d][k])) > level) ++count;
  }
  return total > 0 ? 100.0 * static_cast<double>(count) / static_cast<double>(total) : 0.0;
}

// The level comes from the vocabulary size V, while the share is taken over the K * S values
// passed in, so S may differ from V. Values are narrowed to float as in the file, so the ratio
// agrees with what is stored there.
double TopicWordRatio(const double* const* rows, int K, int S, int V) {
  if (K <= 0 || S <= 0 || V <= 0) return 0;
  const double level = 1.0 / V;
  long long count = 0;
  for (int k = 0; k < K; ++k)
    for (int i = 0; i < S; ++i)
      if (static_cast<double>(static_cast<float>(rows[k][i])) > level) ++count;
  return 100.0 * static_cast<double>(count) / (static_cast<double>(K) * S);
}

// Writes one line per point of series1: x, its y and the y of series2 at the same position. Points
// are paired by index, not by x; a shorter series2 is filled up with 0 and extra points in it are
// ignored.
bool WriteRatioChartExport(const std::string& file, const std::vector<TRatioPoint>& series1,
                           const std::vector<TRatioPoint>& series2) {
  const std::string tmp = TempNameBeside(file);
  std::FILE* f = OpenOutputStream(tmp);
  if (!f) return false;
  FormatSettings point;
  // The decimal point is set explicitly so that the export does not vary with the regional
  // settings.
  point.decimalSeparator = '.';
  bool ok = true;
  for (size_t i = 0; i < series1.size() && ok; ++i) {
    const double y2 = i < series2.size() ? series2[i].y : 0.0;
    const std::string line = FormatFixed(series1[i].x, 10, point) + " " + FormatFixed(series1[i].y, 10, point) + " " +
                             FormatFixed(y2, 10, point) + "\r\n";
    ok = std::fwrite(line.data(), 1, line.size(), f) == line.size();
  }
  // fclose flushes the buffered data, so a full disk may show only here. It runs even after a
  // failed write, and the temporary file is renamed only if both went well.
  ok = std::fclose(f) == 0 && ok;
  if (ok && CommitTempFile(tmp, file)) return true;
  std::error_code ec;
  std::filesystem::remove(tmp, ec);
  return false;
}

}  // namespace vardex
