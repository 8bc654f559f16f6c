/*
 * Measures how far apart the top words of one topic stand in that topic's top documents, and
 * separately counts how many topic-word probabilities exceed the uniform value. For the distances,
 * the sorted Theta file names the documents and the sorted Phi file the words; each document
 * becomes a sequence of lemma ids, from which every word gets its positions by document. Pairs of
 * words are then averaged into a symmetric matrix, each row is reduced to a mean, and two result
 * files are written together. Document and position lists must stay ascending, because the pair
 * calculation walks them in step.
 */
#include "analysis/word_distances.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <unordered_map>

#include "corpus/binary_doc.h"
#include "corpus/fg_stream_data.h"
#include "corpus/word_id.h"
#include "platform/atomic_output.h"
#include "platform/codepage.h"
#include "platform/text_trim.h"
#include "results/result_export.h"
#include "results/sorted_cell.h"

namespace vardex {
namespace fs = std::filesystem;

namespace {

// Bytes per word cell in both result files; longer words are cut to this length.
constexpr int kWordWidth = 64;

// Count and sum of |pa - pb| <= w over the positions of two words in one
// document (both ascending), with prefix sums of pb.
void ClosePairs(const std::vector<int32_t>& pa, const std::vector<int32_t>& pb, int w, long long& count,
                long long& sum) {
  count = 0;
  sum = 0;
  if (w < 0 || pa.empty() || pb.empty()) return;
  // pre[k] is the sum of the first k positions, so the sum over any run of pb is one subtraction.
  // Sums are 64-bit because many positions add up.
  std::vector<long long> pre(pb.size() + 1, 0);
  for (size_t k = 0; k < pb.size(); ++k) pre[k + 1] = pre[k] + pb[k];
  // For each x, [lo, mid) holds the positions from x - w to just below x, and [mid, hi) those from
  // x to x + w. As pa ascends, the three indexes never move back, so the whole pass is linear in
  // both lists.
  size_t lo = 0, mid = 0, hi = 0;
  for (const int32_t p : pa) {
    const long long x = p;
    while (lo < pb.size() && pb[lo] < x - w) ++lo;
    if (mid < lo) mid = lo;
    while (mid < pb.size() && pb[mid] < x) ++mid;
    if (hi < mid) hi = mid;
    while (hi < pb.size() && pb[hi] <= x + w) ++hi;
    const long long below = static_cast<long long>(mid - lo), above = static_cast<long long>(hi - mid);
    count += below + above;
    // Adds the distances without visiting the pairs. For x = 5, w = 3 and pb = {2, 4, 7, 20},
    // below is 2 and above is 1: 5 * 2 - (2 + 4) + 7 - 5 * 1 = 6, which is 3 + 1 + 2. An equal
    // position counts as a pair at distance 0.
    sum += x * below - (pre[mid] - pre[lo]) + (pre[hi] - pre[mid]) - x * above;
  }
}

bool WriteResultFiles(const AvgDistResult& r, int W, const std::string& vectorsFile, const std::string& matrixFile,
                      std::string& error) {
  TAtomicOutput vectorsOut(vectorsFile), matrixOut(matrixFile);
  // The cells start zeroed, so shorter words are padded with zero bytes; a word that fills its
  // cell has no terminator.
  std::vector<char> cells(static_cast<size_t>(W) * kWordWidth, '\0');
  for (int i = 0; i < W; ++i) {
    const std::string& w = r.wordList[static_cast<size_t>(i)];
    std::memcpy(cells.data() + static_cast<size_t>(i) * kWordWidth, w.data(), std::min<size_t>(w.size(), kWordWidth));
  }
  {
    TFGStreamData d;
    bool ok = d.CreateNewDataFile(vectorsOut.TempName(), 3, W, 0) &&
              d.ColumnAdd(fgcText, kWordWidth, "Col_Word", "Word") && d.ColumnAdd(fgcFloat, 4, "Col_Prob", "Prob") &&
              d.ColumnAdd(fgcFloat, 4, "Col_Dist", "Avg Dist");
    if (ok && W > 0)
      ok = d.WriteColumnText(0, 0, cells.data(), static_cast<size_t>(W)) &&
           d.WriteColumnFloat(1, 0, r.probs.data(), static_cast<size_t>(W)) &&
           d.WriteColumnFloat(2, 0, r.avgDist.data(), static_cast<size_t>(W));
    d.CloseDataFile();
    if (!ok) {
      error = "Cannot write " + vectorsFile + ".";
      return false;
    }
  }
  {
    TFGStreamData d;
    bool ok =
        d.CreateNewDataFile(matrixOut.TempName(), W + 1, W, 0) && d.ColumnAdd(fgcText, kWordWidth, "Words", "Words");
    for (int q = 0; q < W && ok; ++q) ok = d.ColumnAdd(fgcFloat, 4, "Col_Word" + std::to_string(q), std::to_string(q));
    if (ok && W > 0) ok = d.WriteColumnText(0, 0, cells.data(), static_cast<size_t>(W));
    // Column 1 + q, row r holds M[q][r]: row q of M is column 1 + q.
    for (int q = 0; q < W && ok; ++q)
      ok = d.WriteColumnFloat(1 + q, 0, r.matrix.data() + static_cast<size_t>(q) * W, static_cast<size_t>(W));
    d.CloseDataFile();
    if (!ok) {
      error = "Cannot write " + matrixFile + ".";
      return false;
    }
  }
  // The two files belong together: no old one stays beside a new one.
  return CommitInOrder({&vectorsOut, &matrixOut}, &error);
}

}  // namespace

// Takes the text from each '{' up to the first '}', '|' or '?', so just the first alternative
// counts. "{cat|cats} {} {dog?}" yields the ids of cat and dog at positions 0 and 1: empty braces
// and text outside braces take up no position. An unclosed brace runs to the end of the text.
std::vector<uint32_t> LemmaSequence(std::string_view text) {
  std::vector<uint32_t> seq;
  size_t i = 0;
  while (i < text.size()) {
    const size_t open = text.find('{', i);
    if (open == std::string_view::npos) break;
    size_t end = text.find_first_of("}|?", open + 1);
    if (end == std::string_view::npos) end = text.size();
    if (end > open + 1) seq.push_back(WordId(text.substr(open + 1, end - open - 1)));
    i = end;
  }
  return seq;
}

// Merges the two lists by document number and averages the means of the documents, not all pairs
// at once. One pair at distance 2 in one document and three pairs averaging 4 in another give 3,
// not 3.5. Documents with no pair inside the window are left out, and if none has one the result
// is kNoCoOccurrence.
float PairAverageDistance(const std::vector<TDocPositions>& a, const std::vector<TDocPositions>& b, int window) {
  float total = 0;
  int docs = 0;
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (a[i].doc < b[j].doc) {
      ++i;
    } else if (b[j].doc < a[i].doc) {
      ++j;
    } else {
      long long count = 0, sum = 0;
      ClosePairs(a[i].pos, b[j].pos, window, count, sum);
      if (count != 0) {
        total += static_cast<float>(static_cast<double>(sum) / static_cast<double>(count));
        ++docs;
      }
      ++i;
      ++j;
    }
  }
  return docs == 0 ? kNoCoOccurrence : static_cast<float>(static_cast<double>(total) / docs);
}

AvgDistResult CalcAverageDist(const std::string& corpusFile, const std::string& phiSortedFile,
                              const std::string& thetaSortedFile, const AvgDistParams& p, const std::string& outDir,
                              IProgress* progress, const FormatSettings& fset) {
  AvgDistResult res;
  auto fail = [&](std::string text) {
    res.ok = false;
    res.error = std::move(text);
    return res;
  };
  if (p.words < 0) return fail("The number of words must not be negative.");
  if (p.words > kMaxDistanceWords)
    return fail("At most " + std::to_string(kMaxDistanceWords) + " words can be measured at once.");
  const int W = p.words;

  std::unique_ptr<TBinaryDoc> corpus;
  try {
    corpus = std::make_unique<TBinaryDoc>(corpusFile, false);
  } catch (const std::exception& e) {
    return fail(e.what());
  }
  TFGStreamData phi, theta;
  if (!phi.OpenDataFile(phiSortedFile, true)) return fail("Cannot open the sorted Phi file " + phiSortedFile + ".");
  if (!theta.OpenDataFile(thetaSortedFile, true))
    return fail("Cannot open the sorted Theta file " + thetaSortedFile + ".");
  if (progress) progress->SetMaximum(W);
  // Topics are numbered from 1, columns of the sorted files from 0.
  const int col = p.topic - 1;

  // The documents: their lemma sequences.
  std::vector<std::vector<uint32_t>> docs;
  for (int i = 0; i < p.docs; ++i) {
    const std::string cell = theta.GetDataAsText(col, i);
    // An empty cell ends the topic's list, so fewer than p.docs documents may be used;
    // res.documents reports the real number.
    if (cell.empty()) break;
    int n = 0;
    if (!ParseDocNumber(SplitSortedCell(cell).label, n))
      return fail("Row " + std::to_string(i + 1) + " of topic " + std::to_string(p.topic) +
                  " in the sorted Theta file names no document: \"" + Cp1251ToUtf8(cell) + "\".");
    std::string text, meta;
    // Document numbers in the cells start at 1, while the corpus counts from 0.
    if (n < 1 || !corpus->GetLemDocument(n - 1, text, meta))
      return fail("Document " + std::to_string(n) + " of the sorted Theta file is not in the corpus " + corpusFile +
                  ".");
    docs.push_back(LemmaSequence(text));
  }
  res.documents = static_cast<int>(docs.size());
  corpus.reset();
  theta.CloseDataFile();

  // The words: text before the first colon, probability after it.
  res.wordList.assign(static_cast<size_t>(W), std::string());
  res.probs.assign(static_cast<size_t>(W), 0.0f);
  // An empty cell keeps its slot, so matrix rows still match the rows of the sorted file; its row,
  // column and mean stay 0.
  std::vector<bool> present(static_cast<size_t>(W), false);
  // One id can have several slots, since a label may occur in more than one row; each of them then
  // receives every position.
  std::unordered_map<uint32_t, std::vector<int>> slotsOf;
  for (int r = 0; r < W; ++r) {
    const std::string cell = phi.GetDataAsText(col, r);
    if (cell.empty()) continue;
    const SortedCell sc = SplitSortedCell(cell);
    // The sentiment pass appends ": score"; the probability ends there.
    std::string_view probText = sc.prob;
    // A probability text of "0.0123: 1.5" is cut to "0.0123".
    if (const size_t c = probText.find(':'); c != std::string_view::npos) probText = probText.substr(0, c);
    double prob = 0;
    if (!sc.hasColon || !ParseStoredNumber(TrimBlanks(probText), prob))
      return fail("Row " + std::to_string(r + 1) + " of topic " + std::to_string(p.topic) +
                  " in the sorted Phi file holds no probability: \"" + Cp1251ToUtf8(cell) + "\".");
    res.wordList[static_cast<size_t>(r)] = std::string(sc.label);
    res.probs[static_cast<size_t>(r)] = static_cast<float>(prob);
    present[static_cast<size_t>(r)] = true;
    slotsOf[WordId(sc.label)].push_back(r);
    ++res.words;
  }
  phi.CloseDataFile();

  // Positions of every word, document by document.
  std::vector<std::vector<TDocPositions>> positions(static_cast<size_t>(W));
  // Going through documents and positions in rising order is what leaves the lists sorted for
  // PairAverageDistance and ClosePairs.
  for (int d = 0; d < static_cast<int>(docs.size()); ++d) {
    const auto& seq = docs[static_cast<size_t>(d)];
    for (int pos = 0; pos < static_cast<int>(seq.size()); ++pos) {
      auto it = slotsOf.find(seq[static_cast<size_t>(pos)]);
      if (it == slotsOf.end()) continue;
      for (int slot : it->second) {
        auto& list = positions[static_cast<size_t>(slot)];
        // A new entry is opened at the word's first occurrence in document d; later ones append to
        // it.
        if (list.empty() || list.back().doc != d) list.push_back({d, {}});
        list.back().pos.push_back(pos);
      }
    }
  }
  docs.clear();

  // The matrix.
  res.matrix.assign(static_cast<size_t>(W) * W, 0.0f);
  for (int a = 0; a < W; ++a) {
    if (progress) {
      progress->SetPosition(a);
      progress->Pump();
      // Stopping is checked once per row, and the result files are written after this loop, so a
      // stopped run leaves earlier files as they were.
      if (progress->StopRequested()) return fail(kStoppedText);
    }
    if (!present[static_cast<size_t>(a)]) continue;
    // Distance is symmetric, so each pair is computed once and stored on both sides; the diagonal
    // stays 0.
    for (int b = a + 1; b < W; ++b) {
      if (!present[static_cast<size_t>(b)]) continue;
      const float m =
          PairAverageDistance(positions[static_cast<size_t>(a)], positions[static_cast<size_t>(b)], p.window);
      res.matrix[static_cast<size_t>(a) * W + b] = m;
      res.matrix[static_cast<size_t>(b) * W + a] = m;
    }
  }
  // Each word's mean distance to the others it co-occurs with.
  res.avgDist.assign(static_cast<size_t>(W), 0.0f);
  for (int r = 0; r < W; ++r) {
    float s = 0;
    int c = 0;
    for (int q = 0; q < W; ++q) {
      const float v = res.matrix[static_cast<size_t>(r) * W + q];
      // Leaves out zeros (the diagonal, empty slots, pairs averaging 0) and pairs that never met.
      // This relies on kNoCoOccurrence being larger than any real average. A row of 0, 3, 5 and
      // kNoCoOccurrence gives 4.
      if (v > 0 && v < kNoCoOccurrence) {
        s += v;
        ++c;
      }
    }
    res.avgDist[static_cast<size_t>(r)] = c == 0 ? 0.0f : static_cast<float>(static_cast<double>(s) / c);
  }

  res.vectorsFile = (fs::path(outDir) / kWordsDocsDistFileName).string();
  res.matrixFile = (fs::path(outDir) / kWordsDistFileName).string();
  if (!WriteResultFiles(res, W, res.vectorsFile, res.matrixFile, res.error)) return res;
  if (progress) progress->SetPosition(W);
  res.ok = true;
  return res;
}

PhiShareResult PhiShareAboveUniform(const std::string& phiFile, const FormatSettings& fset) {
  PhiShareResult res;
  TFGStreamData d;
  if (!d.OpenDataFile(phiFile, true)) {
    res.error = "Cannot open the Phi file " + phiFile + ".";
    return res;
  }
  // Column 0 is not a topic, so the topics are columns 1 to K.
  const int K = d.ColCount() - 1;
  const int V = d.RowCount();
  if (K < 1 || V < 1) {
    res.error = "The Phi file " + phiFile + " holds no probabilities.";
    return res;
  }
  // The probability each word would have if a topic were spread evenly; the check above rules out
  // dividing by zero.
  const double u = 1.0 / V;
  std::vector<float> column(static_cast<size_t>(V));
  for (int c = 1; c <= K; ++c) {
    if (!d.GetColumnAsFloat(c, column)) {
      res.error = "The Phi file " + phiFile + " is no topic-word matrix (column " + std::to_string(c) +
                  " holds no single values).";
      return res;
    }
    for (const float f : column) {
      const double v = f;
      // Rounding to 5 decimals moves a value by at most 0.000005: values
      // farther from u than that compare as they stand; the others are
      // rounded as the grids show them and read back.
      bool above;
      // With V = 1000, u is 0.001: 0.00098 is below and 0.00102 above without any formatting.
      // 0.001004 is too close, is rounded to 0.00100 and so does not count as above, although the
      // stored value is larger.
      if (std::fabs(v) < 1000 && v <= u - 1e-5) {
        above = false;
      } else if (std::fabs(v) < 1000 && v >= u + 1e-5) {
        above = true;
      } else {
        double x = 0;
        // Text that cannot be read back as a number counts as not above.
        above = TryParseDouble(FormatFloatFixed(v, 8, 5, fset), x, fset) && x > u;
      }
      if (above) ++res.above;
    }
  }
  // Widened before multiplying, since V * K can exceed the range of int.
  res.total = static_cast<long long>(V) * K;
  res.percent = static_cast<double>(res.above) / static_cast<double>(res.total) * 100;
  res.text = FormatGeneral15(res.percent, fset);
  res.ok = true;
  return res;
}

}  // namespace vardex
