/*
 * Reads the (document, probability) pairs of every topic from either of two Theta file layouts.
 * ReadTopicColumns tells the layouts apart by their column types alone and passes the open file to
 * ReadSorted or ReadRaw, which fill the same TopicColumns. Both report progress after each topic
 * through Stopped, and set ok only after the last one, so a stopped or failed read is never taken
 * for a complete one.
 */
#include "results/topic_columns.h"

#include <algorithm>

#include "corpus/fg_stream_data.h"
#include "models/model_result_files.h"
#include "results/sorted_cell.h"

namespace vardex {
namespace {

// Cuts off scores after a second colon, then tries the user's decimal separator and after it the
// other one: with a comma set, "0.25" is left to the second attempt.
bool CellProbability(std::string_view probText, double& prob, const FormatSettings& fs) {
  probText = probText.substr(0, probText.find(':'));
  if (TryParseDouble(probText, prob, fs)) return true;
  FormatSettings other = fs;
  other.decimalSeparator = fs.decimalSeparator == ',' ? '.' : ',';
  return TryParseDouble(probText, prob, other);
}

// Pumps before asking, so that a stop request still waiting can arrive. Without a progress object
// nothing can stop the read. The columns read so far are dropped, and the caller must return at
// once, leaving ok false.
bool Stopped(IProgress* progress, int position, TopicColumns& r) {
  if (!progress) return false;
  progress->SetPosition(position);
  progress->Pump();
  if (!progress->StopRequested()) return false;
  r.error = kStoppedText;
  r.columns.clear();
  return true;
}

void ReadSorted(TFGStreamData& d, int count, IProgress* progress, const FormatSettings& fs, TopicColumns& r) {
  r.sorted = true;
  r.rows = count < 0 ? d.RowCount() : std::min(count, d.RowCount());
  // One buffer serves all columns; each topic's read overwrites the cells of the one before.
  std::vector<std::string> cells(static_cast<size_t>(r.rows));
  r.columns.resize(static_cast<size_t>(d.ColCount()));
  for (int c = 0; c < d.ColCount(); ++c) {
    if (r.rows > 0) d.GetDataVisibleRange(c, 0, r.rows, cells.data());
    auto& col = r.columns[static_cast<size_t>(c)];
    col.reserve(cells.size());
    for (const std::string& cell : cells) {
      const SortedCell sc = SplitSortedCell(cell);
      int doc = 0;
      double prob = 0;
      if (!sc.hasColon || !ParseDocNumber(sc.label, doc) || !CellProbability(sc.prob, prob, fs)) {
        // A skipped cell leaves no gap, so a column may be shorter than r.rows and an index in it
        // is not a row number.
        ++r.skipped;
        continue;
      }
      col.emplace_back(doc, prob);
    }
    if (Stopped(progress, c + 1, r)) return;
  }
  r.ok = true;
}

// Expects at least one topic column, which the caller has checked. Document numbers are read once
// and shared by all topics.
void ReadRaw(TFGStreamData& d, int count, IProgress* progress, TopicColumns& r) {
  const int topics = d.ColCount() - kThetaTextColumns;
  const int docs = std::max(d.RowCount() - 1, 0);  // row 0 is the heading row
  std::vector<std::string> ids(static_cast<size_t>(docs));
  if (docs > 0) d.GetDataVisibleRange(0, 1, docs, ids.data());
  // A label that is no document number is replaced by the row's position, so the first row below
  // the heading becomes document 1.
  std::vector<int> numbers(static_cast<size_t>(docs), 0);
  for (int i = 0; i < docs; ++i)
    if (!ParseDocNumber(ids[static_cast<size_t>(i)], numbers[static_cast<size_t>(i)]))
      numbers[static_cast<size_t>(i)] = i + 1;
  std::vector<float> values(static_cast<size_t>(d.RowCount()));
  r.columns.resize(static_cast<size_t>(topics));
  for (int k = 0; k < topics; ++k) {
    // The size check protects the loop below, which reads up to values[docs], as index 0 belongs
    // to the heading row.
    if (!d.GetColumnAsFloat(kThetaTextColumns + k, values) || static_cast<int>(values.size()) < docs + 1) {
      r.error = "Cannot read topic " + std::to_string(k + 1) + " of the Theta file.";
      r.columns.clear();
      return;
    }
    auto& col = r.columns[static_cast<size_t>(k)];
    col.reserve(static_cast<size_t>(docs));
    for (int i = 0; i < docs; ++i)
      col.emplace_back(numbers[static_cast<size_t>(i)], values[static_cast<size_t>(i) + 1]);
    // Sorts only when rows are to be cut; otherwise document order stays. The stable sort keeps
    // ties in that order: 0.1, 0.4, 0.4 with count 2 keeps the second and third document.
    if (count >= 0 && count < docs) {
      std::stable_sort(col.begin(), col.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
      col.resize(static_cast<size_t>(count));
    }
    if (Stopped(progress, k + 1, r)) return;
  }
  r.rows = count >= 0 ? std::min(count, docs) : docs;
  r.ok = true;
}

}  // namespace

TopicColumns ReadTopicColumns(const std::string& file, int count, IProgress* progress, const FormatSettings& fs) {
  TopicColumns r;
  TFGStreamData d;
  if (!d.OpenDataFile(file, true)) {
    r.error = "Cannot open the sorted file " + file + ".";
    return r;
  }
  // Stays true for a file with no columns, which then gives an ok result without topics.
  bool allText = true;
  for (int c = 0; c < d.ColCount(); ++c) allText = allText && d.ColumnGetType(c) == fgcText;
  // Needs at least one float column behind the text columns, so a file can't pass as both layouts.
  bool raw = d.ColCount() > kThetaTextColumns;
  for (int c = 0; raw && c < d.ColCount(); ++c)
    raw = d.ColumnGetType(c) == (c < kThetaTextColumns ? fgcText : fgcFloat);
  // Counts topics, not columns, to match the positions Stopped reports; at least 1 even without a
  // topic.
  if (progress) progress->SetMaximum(std::max(d.ColCount() - (raw ? kThetaTextColumns : 0), 1));
  if (allText) {
    ReadSorted(d, count, progress, fs, r);
  } else if (raw) {
    ReadRaw(d, count, progress, r);
  } else {
    r.error = file + " is neither a sorted Theta file (one text column per topic) nor a Theta file of a run.";
  }
  return r;
}

}  // namespace vardex
