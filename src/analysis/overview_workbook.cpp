/*
 * Builds a topic model's overview as an .xlsx workbook and can add a table to an existing workbook
 * as a further sheet. WriteOverviewWorkbook fills both sheets in memory, the topics from the model
 * and the documents from Theta, and writes the file last, so a Theta that cannot be read leaves no
 * new workbook. AddTableToWorkbook loads the sheets already there and rewrites the whole file with
 * one more.
 */
#include "analysis/overview_workbook.h"

#include <algorithm>
#include <cstdio>
#include <numeric>

#include "analysis/topic_model_files.h"
#include "corpus/fg_stream_data.h"
#include "corpus_tools/xlsx_writer.h"
#include "prep/workbook.h"

namespace vardex {
namespace {

std::string Number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6g", v);
  return buf;
}

}  // namespace

bool WriteOverviewWorkbook(const TopicModel& m, const TopicOverview& o, const std::vector<std::string>& labels,
                           double lambda, int topWords, const std::string& thetaFile, const std::string& out,
                           std::string& error) {
  XlsxSheetData topics{"Topics", {{"Topic", "Share", "Label", "Most relevant words"}}};
  for (int k = 0; k < m.K; ++k) {
    std::string words;
    for (const RankedWord& w : TopWordsByRelevance(m, o.wordProb, k, lambda, topWords))
      words += (words.empty() ? "" : " ") + m.words[static_cast<size_t>(w.word)];
    // Labels may be fewer than topics; the missing ones become empty cells.
    topics.rows.push_back({std::to_string(k + 1), Number(m.shares[static_cast<size_t>(k)]),
                           static_cast<size_t>(k) < labels.size() ? labels[static_cast<size_t>(k)] : "", words});
  }
  XlsxSheetData docs{"Documents", {{"Document"}}};
  // A model with fewer than three topics gets fewer column pairs.
  const int top = std::min(3, m.K);
  for (int i = 1; i <= top; ++i) {
    docs.rows[0].push_back("Topic " + std::to_string(i));
    docs.rows[0].push_back("Probability " + std::to_string(i));
  }
  TFGStreamData theta;
  if (!theta.OpenDataFile(thetaFile, true)) {
    error = "cannot open the Theta file " + thetaFile;
    return false;
  }
  // Row 0 of Theta is no document, so document d is at index d + 1 of each column.
  const int D = theta.RowCount() - 1;
  std::vector<std::vector<float>> cols(static_cast<size_t>(m.K), std::vector<float>(static_cast<size_t>(D) + 1));
  for (int k = 0; k < m.K; ++k)
    if (!theta.GetColumnAsFloat(theta.GetColByName(TopicColumnName(k + 1)), cols[static_cast<size_t>(k)])) {
      error = "cannot read topic " + std::to_string(k + 1) + " of " + thetaFile;
      return false;
    }
  std::vector<int> order(static_cast<size_t>(m.K));
  for (int d = 0; d < D; ++d) {
    std::iota(order.begin(), order.end(), 0);
    auto p = [&](int k) { return cols[static_cast<size_t>(k)][static_cast<size_t>(d) + 1]; };
    // Stable sorting from the numeric order gives ties to the lower topic: probabilities 0.2, 0.5,
    // 0.2 rank the topics 2, 1, 3. Documents are numbered from 0, topics from 1.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return p(a) > p(b); });
    std::vector<std::string> row{std::to_string(d)};
    for (int i = 0; i < top; ++i) {
      row.push_back(std::to_string(order[static_cast<size_t>(i)] + 1));
      row.push_back(Number(p(order[static_cast<size_t>(i)])));
    }
    docs.rows.push_back(std::move(row));
  }
  return WriteXlsxWorkbook(out, {topics, docs}, error);
}

bool AddTableToWorkbook(const std::string& workbook, const std::string& sheetName, const std::string& table, char sep,
                        std::string& error) {
  TWorkbook book;
  if (!book.Load(workbook, error)) return false;
  std::vector<XlsxSheetData> sheets;
  for (int s = 0; s < book.SheetCount(); ++s) sheets.push_back({book.Sheet(s).name, book.Sheet(s).rows});
  XlsxSheetData added{sheetName, {}};
  // The table is read before anything is written, so one that cannot be read leaves the workbook
  // untouched.
  if (!ReadDelimitedTable(table, sep, false, added.rows, error)) return false;
  sheets.push_back(std::move(added));
  return WriteXlsxWorkbook(workbook, sheets, error);
}

}  // namespace vardex
