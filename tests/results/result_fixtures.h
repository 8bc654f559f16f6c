// Small Phi, Theta and sorted files in the layouts the run controller and
// the sorter write, and a CSV reader for the exports.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "corpus/fg_stream_data.h"
#include "test_support.h"

namespace vardex::test {

// Phi: column 0 "Col_Word"/"Word" (text 64), then "Col_Topic<k>"/"Topic <k>"
// (single) for every topic; probs[row][topic].
inline bool WritePhi(const std::string& file, const std::vector<std::string>& words,
                     const std::vector<std::vector<float>>& probs) {
  const int k = probs.empty() ? 0 : static_cast<int>(probs[0].size());
  TFGStreamData d;
  if (!d.CreateNewDataFile(file, k + 1, static_cast<int>(words.size()), 0)) return false;
  d.ColumnAdd(fgcText, 64, "Col_Word", "Word");
  for (int t = 1; t <= k; ++t) d.ColumnAdd(fgcFloat, 4, "Col_Topic" + std::to_string(t), "Topic " + std::to_string(t));
  for (size_t r = 0; r < words.size(); ++r) {
    d.WriteText(0, static_cast<int>(r), words[r]);
    for (int t = 0; t < k; ++t) d.WriteFloat(t + 1, static_cast<int>(r), probs[r][static_cast<size_t>(t)]);
  }
  return true;
}

struct ThetaDoc {
  std::vector<float> theta;
  std::string orig;
  std::string nick;
  std::array<std::string, 20> fields{};
};

// Theta: "ID" (text 16), "Orig Text", "Nick", "Field 1".."Field 20" (text
// 64), then one single column per topic; row 0 is the heading row (text
// empty, topics = the last document's values), row d + 1 document d.
inline bool WriteTheta(const std::string& file, const std::vector<ThetaDoc>& docs) {
  const int k = docs.empty() ? 0 : static_cast<int>(docs[0].theta.size());
  const int m = static_cast<int>(docs.size());
  TFGStreamData d;
  if (!d.CreateNewDataFile(file, k + 23, m + 1, 0)) return false;
  d.ColumnAdd(fgcText, 16, "Col_DocID", "ID");
  d.ColumnAdd(fgcText, 64, "Col_OrigText", "Orig Text");
  d.ColumnAdd(fgcText, 64, "Col_Nick", "Nick");
  for (int f = 1; f <= 20; ++f) d.ColumnAdd(fgcText, 64, "Col_Field" + std::to_string(f), "Field " + std::to_string(f));
  for (int t = 1; t <= k; ++t) d.ColumnAdd(fgcFloat, 4, "Col_Topic" + std::to_string(t), "Topic " + std::to_string(t));
  for (int c = 0; c < 23; ++c) d.WriteText(c, 0, "");
  for (int t = 0; t < k && m > 0; ++t) d.WriteFloat(23 + t, 0, docs.back().theta[static_cast<size_t>(t)]);
  for (int i = 0; i < m; ++i) {
    const ThetaDoc& doc = docs[static_cast<size_t>(i)];
    d.WriteText(0, i + 1, std::to_string(i + 1));
    d.WriteText(1, i + 1, doc.orig.substr(0, 50));
    d.WriteText(2, i + 1, doc.nick);
    for (int f = 0; f < 20; ++f) d.WriteText(3 + f, i + 1, doc.fields[static_cast<size_t>(f)]);
    for (int t = 0; t < k; ++t) d.WriteFloat(23 + t, i + 1, doc.theta[static_cast<size_t>(t)]);
  }
  return true;
}

// A sorted file written directly: cells[col][row].
inline bool WriteSorted(const std::string& file, const std::vector<std::vector<std::string>>& cells, int width = 64) {
  const int k = static_cast<int>(cells.size());
  const int rows = k ? static_cast<int>(cells[0].size()) : 0;
  TFGStreamData d;
  if (!d.CreateNewDataFile(file, k, rows, 0)) return false;
  for (int t = 1; t <= k; ++t)
    d.ColumnAdd(fgcText, width, "Col_Topic" + std::to_string(t), "Topic " + std::to_string(t));
  for (int c = 0; c < k; ++c)
    for (int r = 0; r < rows; ++r) d.WriteText(c, r, cells[static_cast<size_t>(c)][static_cast<size_t>(r)]);
  return true;
}

// All cells of a file as display texts: result[col][row].
inline std::vector<std::vector<std::string>> ReadCells(const std::string& file) {
  TFGStreamData d;
  std::vector<std::vector<std::string>> out;
  if (!d.OpenDataFile(file, true)) return out;
  out.resize(static_cast<size_t>(d.ColCount()));
  for (int c = 0; c < d.ColCount(); ++c)
    for (int r = 0; r < d.RowCount(); ++r) out[static_cast<size_t>(c)].push_back(d.GetDataVisible(c, r));
  return out;
}

// A standard CSV reader: ';' (or the separator given) separates fields, '"'
// quotes (a doubled quote inside is one quote), line breaks inside quotes
// belong to the field. Each line of this program's exports ends with a
// separator, so the empty field after it is dropped.
inline std::vector<std::vector<std::string>> ParseCsv(const std::string& text, char separator = ';') {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> row;
  std::string field;
  bool quoted = false, any = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '"') {
        if (i + 1 < text.size() && text[i + 1] == '"') {
          field += '"';
          ++i;
        } else {
          quoted = false;
        }
      } else {
        field += c;
      }
      continue;
    }
    if (c == '"') {
      quoted = true;
      any = true;
    } else if (c == separator) {
      row.push_back(field);
      field.clear();
      any = false;
    } else if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      if (any || !field.empty()) row.push_back(field);
      rows.push_back(row);
      row.clear();
      field.clear();
      any = false;
    } else {
      field += c;
      any = true;
    }
  }
  if (any || !field.empty() || !row.empty()) {
    if (any || !field.empty()) row.push_back(field);
    rows.push_back(row);
  }
  return rows;
}

}  // namespace vardex::test
