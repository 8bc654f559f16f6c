/*
 * Appends sentiment scores to the text cells of a sorted result file, and later reads the document
 * scores back as weighted means per topic. RunPass does the file work for both passes: it checks
 * the file, copies it, rewrites the copy column by column in blocks and commits it, while a
 * CellScorer supplies the new text of each cell. Word cells are looked up in TSentimentDictionary
 * directly; document cells get the scores of their whole corpus text. ReadTopicSentiment depends
 * on the document pass, since it counts only cells that carry both scores.
 */
#include "results/sentiment_views.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_set>

#include "corpus/binary_doc.h"
#include "corpus/fg_stream_data.h"
#include "corpus/word_id.h"
#include "platform/atomic_output.h"
#include "platform/codepage.h"
#include "prep/lemmatizer.h"
#include "prep/vocabulary.h"
#include "results/sorted_cell.h"

namespace vardex {
namespace {

// Rows handled at a time: one read and one write per block of a column.
constexpr int kBlockRows = 65536;

// How a pass turns one cell into its scored text; false leaves the cell as
// it is (counted as skipped).
using CellScorer = std::function<bool(const std::string& cell, std::string& scored, bool& matched)>;

// Each early return comes before Commit, so new text reaches the sorted file only through that
// last step, and ok is set after it. The scorer is called column by column, top to bottom, and may
// keep state between calls.
SentimentPassResult RunPass(const std::string& sortedFile, IProgress* progress, const CellScorer& score) {
  SentimentPassResult res;
  {
    TFGStreamData in;
    if (!in.OpenDataFile(sortedFile, true)) {
      res.error = "Cannot open the sorted file " + sortedFile + ".";
      return res;
    }
    for (int c = 0; c < in.ColCount(); ++c)
      if (in.ColumnGetType(c) != fgcText) {
        res.error = sortedFile + " is no sorted result file (column " + std::to_string(c + 1) + " holds no text).";
        return res;
      }
  }
  // The scope above has closed the read-only stream by now, so it is not held open while the file
  // is opened again here and copied below.
  if (SortedFileHasScores(sortedFile)) {
    res.alreadyDone = true;
    res.error = kSentimentAlreadyDoneText;
    return res;
  }
  // The work is done on a copy, which replaces the file when complete.
  TAtomicOutput out(sortedFile);
  std::error_code ec;
  std::filesystem::copy_file(sortedFile, out.TempName(), std::filesystem::copy_options::overwrite_existing, ec);
  if (ec) {
    res.error = "Cannot copy " + sortedFile + ": " + ec.message();
    return res;
  }
  {
    TFGStreamData d;
    if (!d.OpenDataFile(out.TempName(), false)) {
      res.error = "Cannot write the sorted file " + sortedFile + ".";
      return res;
    }
    res.columns = d.ColCount();
    res.rows = d.RowCount();
    if (progress) progress->SetMaximum(100);
    std::vector<std::string> cells;
    std::vector<char> block;
    std::string scored;
    for (int c = 0; c < res.columns; ++c) {
      const int width = d.ColumnGetSize(c);
      for (int first = 0; first < res.rows; first += kBlockRows) {
        const int count = std::min(kBlockRows, res.rows - first);
        cells.resize(static_cast<size_t>(count));
        d.GetDataVisibleRange(c, first, count, cells.data());
        // Zero-fills the full width of each row, so a shorter text is followed by null bytes: with
        // width 8, "a:1: 2" takes 6 bytes and leaves 2 zeros.
        block.assign(static_cast<size_t>(count) * static_cast<size_t>(width), '\0');
        for (int r = 0; r < count; ++r) {
          const std::string& cell = cells[static_cast<size_t>(r)];
          bool matched = false;
          const std::string* text = &cell;
          if (score(cell, scored, matched)) {
            text = &scored;
            ++res.cells;
            if (matched) ++res.matched;
          } else {
            ++res.skipped;
          }
          size_t n = text->size();
          // The copy keeps the column widths of the sorted file, so a longer text loses its last
          // bytes; the cell is counted in cut and the pass goes on.
          if (n > static_cast<size_t>(width)) {
            n = static_cast<size_t>(width);
            ++res.cut;
          }
          if (n) std::memcpy(block.data() + static_cast<size_t>(r) * static_cast<size_t>(width), text->data(), n);
        }
        if (count > 0 && !d.WriteColumnText(c, first, block.data(), static_cast<size_t>(count))) {
          res.error = "Cannot write the sorted file " + sortedFile + ".";
          return res;
        }
      }
      if (progress) {
        // With 3 columns the positions are 33, 67 and 100.
        progress->SetPosition(std::lround(100.0 * (c + 1) / res.columns));
        progress->Pump();
      }
    }
    // Closed before Commit, which puts the copy in the place of the sorted file.
    d.CloseDataFile();
  }
  std::string why;
  if (!out.Commit(&why)) {
    res.error = why;
    return res;
  }
  res.ok = true;
  return res;
}

}  // namespace

// ---- the dictionary --------------------------------------------------------------------

bool TSentimentDictionary::Load(const std::string& fileName, std::string& error) {
  // Cleared before anything can fail, so a failed load leaves an empty dictionary and not the
  // previous one.
  m_values.clear();
  m_rows = 0;
  TFGStreamData d;
  if (!d.OpenDataFile(fileName, true)) {
    error = "Cannot open the sentiment dictionary " + fileName + ".";
    return false;
  }
  if (d.ColCount() < 2 || d.ColumnGetType(0) != fgcInt || d.ColumnGetType(1) != fgcInt) {
    error = fileName + " is no sentiment dictionary (its first two columns must hold integers).";
    return false;
  }
  // Must come before the vectors below, which are sized by the row count the header claims.
  if (!d.HoldsAllCells()) {
    error = "The sentiment dictionary " + fileName + " is cut short (its header claims " +
            std::to_string(d.RowCount()) + " rows).";
    return false;
  }
  std::vector<int32_t> ids(static_cast<size_t>(d.RowCount())), values(static_cast<size_t>(d.RowCount()));
  if (d.RowCount() > 0 && (!d.GetColumnAsInt(0, ids) || !d.GetColumnAsInt(1, values))) {
    error = "Cannot read the sentiment dictionary " + fileName + ".";
    return false;
  }
  // Counts the rows of the file, repeated identifiers included, so it can exceed the number of
  // entries in m_values.
  m_rows = d.RowCount();
  m_values.reserve(ids.size());
  for (size_t i = 0; i < ids.size(); ++i) m_values.emplace(static_cast<uint32_t>(ids[i]), values[i]);  // first row wins
  return true;
}

// A result of 0 means either a missing word or a stored value of 0; Contains tells the two apart.
int32_t TSentimentDictionary::Value(uint32_t wordId) const {
  auto it = m_values.find(wordId);
  return it == m_values.end() ? 0 : it->second;
}

// ---- scores ------------------------------------------------------------------------------

TDocSentiment ScoreLemmatizedText(std::string_view lemText, const TSentimentDictionary& dict) {
  // Words with value 0 or without an entry raise neither p nor q, so they do not dilute the means.
  // Each lemma is lower-cased before its identifier is taken.
  TDocSentiment s;
  std::string lemma;
  ForEachLemma(lemText, [&](std::string_view raw) {
    if (raw == kNoLemmasMarker) return;
    lemma = Cp1251Lower(raw);
    const int32_t v = dict.Value(WordId(lemma));
    if (v > 0) {
      s.P += v;
      ++s.p;
    } else if (v < 0) {
      s.N += v;
      ++s.q;
    }
  });
  // Half a point towards the sign of the sum, then cut towards zero: the
  // negative score mirrors the positive one.
  if (s.p > 0) s.positive = static_cast<int>(std::trunc((static_cast<double>(s.P) + 0.5) / s.p));
  // N = -5 over q = 2 gives -5.5 / 2 = -2.75, cut to -2. N = -1 over q = 2 gives -0.75, cut to 0,
  // so a text with negative words can still score 0.
  if (s.q > 0) s.negative = static_cast<int>(std::trunc((static_cast<double>(s.N) - 0.5) / s.q));
  return s;
}

// Looks for a second colon in the first cell: "cat:0,5: 3" has the rest "0,5: 3" and counts as
// scored, "cat:0,5" does not. A file that cannot be opened or has no cells gives false too.
bool SortedFileHasScores(const std::string& sortedFile) {
  TFGStreamData d;
  if (!d.OpenDataFile(sortedFile, true) || d.ColCount() < 1 || d.RowCount() < 1) return false;
  // Kept in a named string because the parts of the split cell are views into it.
  const std::string text = d.GetDataAsText(0, 0);
  const SortedCell cell = SplitSortedCell(text);
  return cell.hasColon && cell.prob.find(':') != std::string_view::npos;
}

// Each cell gets a score, 0 for a word outside the dictionary: "cat:0,1" becomes "cat:0,1: 0".
// That keeps the check in SortedFileHasScores valid whichever word stands in the first cell.
SentimentPassResult AddWordSentiment(const std::string& sortedPhi, const TSentimentDictionary& dict,
                                     IProgress* progress) {
  // A set, because the same word can be listed in several topics and must count once in words,
  // while matched counts each of its cells.
  std::unordered_set<uint32_t> found;
  SentimentPassResult r =
      RunPass(sortedPhi, progress, [&](const std::string& cell, std::string& scored, bool& matched) {
        const std::string_view word = SplitSortedCell(cell).label;
        const uint32_t id = WordId(word);
        matched = dict.Contains(id);
        if (matched) found.insert(id);
        scored = cell + ": " + std::to_string(dict.Value(id));
        return true;
      });
  r.words = static_cast<long long>(found.size());
  return r;
}

SentimentPassResult AddDocumentSentiment(const std::string& sortedTheta, const TSentimentDictionary& dict,
                                         const std::string& corpus, IProgress* progress) {
  // Opened ahead of the pass, so a corpus that cannot be read ends here as an error result, with
  // the sorted file untouched.
  std::unique_ptr<TBinaryDoc> doc;
  try {
    doc = std::make_unique<TBinaryDoc>(corpus, false);
  } catch (const std::exception& e) {
    SentimentPassResult res;
    res.error = e.what();
    return res;
  }
  // A document is listed once in every topic: its scores are worked out once.
  std::vector<std::optional<std::pair<int, int>>> cache;
  std::string lem;
  return RunPass(sortedTheta, progress, [&](const std::string& cell, std::string& scored, bool& matched) {
    const SortedCell sc = SplitSortedCell(cell);
    int d = 0;
    // Returning false makes RunPass write the cell back unchanged and count it as skipped; this
    // covers empty cells and labels that are no number.
    if (!sc.hasColon || sc.label.empty() || !ParseDocNumber(sc.label, d)) return false;
    std::pair<int, int> scores{0, 0};
    // The cache is indexed by document number, slot 0 staying unused, and grows to d + 1 entries.
    // The upper limit keeps one huge label from forcing a huge allocation; documents beyond it are
    // scored again at each cell.
    const bool cacheable = d >= 1 && d <= 50000000;
    if (cacheable && static_cast<size_t>(d) >= cache.size()) cache.resize(static_cast<size_t>(d) + 1);
    if (cacheable && cache[static_cast<size_t>(d)]) {
      scores = *cache[static_cast<size_t>(d)];
    } else {
      lem.clear();
      // Labels count from 1, the corpus from 0. If no text is obtained, both scores stay 0, and
      // the cell still gets ": 0: 0".
      if (d >= 1 && doc->GetDocument(d - 1, lem)) {
        const TDocSentiment s = ScoreLemmatizedText(lem, dict);
        scores = {s.positive, s.negative};
      }
      if (cacheable) cache[static_cast<size_t>(d)] = scores;
    }
    // Tested on the cut scores, so a document whose means both fall to 0 is not counted as
    // matched.
    matched = scores.first != 0 || scores.second != 0;
    scored = cell + ": " + std::to_string(scores.first) + ": " + std::to_string(scores.second);
    return true;
  });
}

// ---- topic summary -------------------------------------------------------------------------

bool ParseScoredDocCell(std::string_view cell, ScoredDocCell& out, const FormatSettings& fs) {
  // Exactly two colons must follow the probability. "7:0,5: 3: -1" splits into label 7 and "0,5:
  // 3: -1", with colons at 3 and 6, giving 0,5, 3 and -1. On false, out may already be partly
  // filled.
  const SortedCell sc = SplitSortedCell(cell);
  if (!sc.hasColon || !ParseDocNumber(sc.label, out.doc)) return false;
  const size_t c1 = sc.prob.find(':');
  if (c1 == std::string_view::npos) return false;
  const size_t c2 = sc.prob.find(':', c1 + 1);
  if (c2 == std::string_view::npos) return false;
  if (sc.prob.find(':', c2 + 1) != std::string_view::npos) return false;
  return ParseStoredNumber(sc.prob.substr(0, c1), out.prob) &&
         TryParseInt(sc.prob.substr(c1 + 1, c2 - c1 - 1), out.positive) &&
         TryParseInt(sc.prob.substr(c2 + 1), out.negative);
}

bool ReadTopicSentiment(const std::string& sortedTheta, int maxRows, std::vector<TopicSentiment>& topics,
                        std::string& error, const FormatSettings& fs) {
  topics.clear();
  TFGStreamData d;
  if (!d.OpenDataFile(sortedTheta, true)) {
    error = "Cannot open the sorted file " + sortedTheta + ".";
    return false;
  }
  const int rows = maxRows < 0 ? d.RowCount() : std::min(maxRows, d.RowCount());
  // One buffer serves all columns. With maxRows 0 it is empty, no cell is counted, and the call
  // ends in the error below.
  std::vector<std::string> cells(static_cast<size_t>(std::max(rows, 0)));
  bool any = false;
  for (int c = 0; c < d.ColCount(); ++c) {
    TopicSentiment t;
    t.topic = c + 1;
    double pos = 0, neg = 0;
    if (rows > 0) d.GetDataVisibleRange(c, 0, rows, cells.data());
    for (const std::string& cell : cells) {
      ScoredDocCell s;
      if (!ParseScoredDocCell(cell, s, fs)) continue;
      any = true;
      ++t.documents;
      t.weight += s.prob;
      pos += s.prob * s.positive;
      neg += s.prob * s.negative;
    }
    // Probabilities 0.6 and 0.2 with positive scores 3 and 1 give (1.8 + 0.2) / 0.8 = 2.5. Without
    // any weight the means stay 0 and the division is avoided.
    if (t.weight > 0) {
      t.positive = pos / t.weight;
      t.negative = neg / t.weight;
    }
    // Added even without scored cells, so entry i always belongs to column i.
    topics.push_back(t);
  }
  if (!any) {
    error = "The documents of " + sortedTheta + " carry no sentiment scores: run the document sentiment first.";
    topics.clear();
    return false;
  }
  return true;
}

std::string FormatTopicScore(double value, const FormatSettings& fs) {
  // The limit is half a unit of the fourth decimal, so only values that would show as zero anyway
  // are changed.
  if (std::fabs(value) < 0.00005) value = 0;  // no "-0,0000"
  return FormatFixed(value, 4, fs);
}

bool WriteTopicSentimentCsv(const std::string& fileName, const std::vector<TopicSentiment>& topics, std::string& error,
                            const FormatSettings& fs) {
  TAtomicOutput out(fileName);
  {
    // Binary mode keeps the CR LF written below as it is; text mode on Windows would add a second
    // CR.
    std::ofstream f(out.TempName(), std::ios::binary | std::ios::trunc);
    if (!f) {
      error = "Cannot create " + fileName + ".";
      return false;
    }
    f << "topic;positive;negative;documents\r\n";
    for (const TopicSentiment& t : topics)
      f << t.topic << ';' << FormatTopicScore(t.positive, fs) << ';' << FormatTopicScore(t.negative, fs) << ';'
        << t.documents << "\r\n";
    // Closing flushes the buffered text, so a failed write can show up only now and must be
    // checked before Commit.
    f.close();
    if (!f) {
      error = "Cannot write " + fileName + ".";
      return false;
    }
  }
  return out.Commit(&error);
}

}  // namespace vardex
