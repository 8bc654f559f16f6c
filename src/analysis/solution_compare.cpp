/*
 * Compares two topic solutions by a symmetric, Kullback-Leibler style distance between each pair
 * of their topics. RunKlbDistance reads both, merges their vocabularies into a joint dictionary
 * that it saves, and turns each topic into a sparse list over that dictionary. Worker threads fill
 * the distances; once they are joined, the calling thread alone derives the similarities, the best
 * matches and the one-to-one pairs. These later steps read the rounded texts in the matrix, so
 * they agree with what is exported. The export functions write to a temporary name and commit at
 * the end.
 */
#include "analysis/solution_compare.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <limits>
#include <mutex>
#include <numeric>
#include <thread>
#include <unordered_map>

#include "analysis/solution_assignment.h"
#include "analysis/solution_jaccard.h"
#include "corpus/fg_stream_data.h"
#include "corpus/semicolon_export.h"
#include "platform/atomic_output.h"
#include "platform/codepage.h"
#include "results/result_export.h"

namespace vardex {
namespace {

// Sort weight of a byte of a joint-dictionary word: letter case folded,
// "ё" between "е" and "ж".
unsigned JointWeight(unsigned char c) {
  const unsigned char l = Cp1251ToLower(c);
  // Doubling leaves an odd slot between neighbours: in CP1251 "е" is 0xE5 with weight 458, "ё"
  // gets 459 and "ж" 460.
  if (l == 0xB8) return 2u * 0xE5 + 1;
  return 2u * l;
}

// One word of a topic above the floor: its joint-dictionary row and
// probability.
struct SparseEntry {
  int row;
  double p;
};

// The contribution of one word: both probabilities already raised to the floor.
inline double KlbTerm(double p, double q) { return (p * std::log(p / q) + q * std::log(q / p)) / 2; }

// D of one pair: the union of the two lists in dictionary order; words
// missing from a list stand at the floor (and words missing from both add
// exactly 0). The 8 slice sums are added in slice order.
double PairDistance(const std::vector<SparseEntry>& a, const std::vector<SparseEntry>& b, int sliceRows) {
  double slice[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  // sliceRows is an eighth of the dictionary rounded down, so the last slice also takes the
  // remainder: with 20 rows it is 2, and rows 14 to 19 fall into slice 7. Under 8 rows it is 0,
  // and everything goes to slice 7 instead of dividing by zero. Changing the slices can change the
  // last digits of the sum.
  auto sliceOf = [sliceRows](int row) { return sliceRows > 0 ? std::min(row / sliceRows, 7) : 7; };
  size_t i = 0, j = 0;
  while (i < a.size() || j < b.size()) {
    // An exhausted list reports INT32_MAX, so the other list's row wins the minimum; the loop
    // condition guarantees one real row. When both rows are equal, both indices move on.
    const int ra = i < a.size() ? a[i].row : INT32_MAX;
    const int rb = j < b.size() ? b[j].row : INT32_MAX;
    const int row = std::min(ra, rb);
    const double p = ra == row ? a[i++].p : kKlbFloor;
    const double q = rb == row ? b[j++].p : kKlbFloor;
    slice[sliceOf(row)] += KlbTerm(p, q);
  }
  double d = 0;
  for (double s : slice) d += s;
  return d;
}

// For every topic, its joint-dictionary rows whose probability lies above
// the floor, in dictionary order.
std::vector<std::vector<SparseEntry>> SparseTopics(const TClusterSolution& s, const std::vector<int>& rowOfEntry) {
  std::vector<std::vector<SparseEntry>> lists(static_cast<size_t>(s.topics));
  // Going through the dictionary in the outer loop makes each topic's list ascending by row, which
  // the merge in PairDistance needs.
  for (int i = 0; i < static_cast<int>(rowOfEntry.size()); ++i) {
    const int r = rowOfEntry[static_cast<size_t>(i)];
    // -1 marks a word this solution lacks; it stays out of the lists and so counts as the floor.
    if (r < 0) continue;
    for (int t = 0; t < s.topics; ++t) {
      const double p = s.Prob(t, r);
      if (std::max(p, kKlbFloor) != kKlbFloor) lists[static_cast<size_t>(t)].push_back({i, p});
    }
  }
  return lists;
}

// The first row of every CRC of a solution, looked up for every entry.
std::vector<int> RowsOfEntries(const TClusterSolution& s, const std::vector<TJointEntry>& dict) {
  std::unordered_map<int32_t, int> first;
  first.reserve(static_cast<size_t>(s.rows) * 2);
  // emplace ignores a CRC already present, so the first row stands when a CRC repeats.
  for (int r = 0; r < s.rows; ++r) first.emplace(s.crc[static_cast<size_t>(r)], r);
  std::vector<int> rows(dict.size(), -1);
  for (size_t i = 0; i < dict.size(); ++i) {
    auto it = first.find(dict[i].crc);
    if (it != first.end()) rows[i] = it->second;
  }
  return rows;
}

}  // namespace

int CompareJointWords(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const unsigned wa = JointWeight(static_cast<unsigned char>(a[i]));
    const unsigned wb = JointWeight(static_cast<unsigned char>(b[i]));
    if (wa != wb) return wa < wb ? -1 : 1;
  }
  // Equal up to the shorter length: the shorter word comes first, and 0 means the words differ at
  // most in case.
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

std::vector<TJointEntry> BuildJointDictionary(const TClusterSolution& s1, const TClusterSolution& s2) {
  std::vector<TJointEntry> dict;
  std::unordered_map<std::string, size_t> seen;
  seen.reserve(static_cast<size_t>(s1.rows + s2.rows) * 2);
  for (const TClusterSolution* s : {&s1, &s2}) {
    for (int r = 0; r < s->rows; ++r) {
      const std::string& w = s->words[static_cast<size_t>(r)];
      // The key is the lower-cased word, so "Word" in the first solution and "word" in the second
      // give one entry, with the spelling and CRC of the first.
      if (seen.emplace(Cp1251Lower(w), dict.size()).second) dict.push_back({w, s->crc[static_cast<size_t>(r)]});
    }
  }
  std::sort(dict.begin(), dict.end(),
            [](const TJointEntry& a, const TJointEntry& b) { return CompareJointWords(a.word, b.word) < 0; });
  return dict;
}

bool WriteJointDictionary(const std::vector<TJointEntry>& dict, const std::string& file, std::string& error) {
  TAtomicOutput output(file);
  const int rows = static_cast<int>(dict.size());
  {
    TFGStreamData d;
    if (!d.CreateNewDataFile(output.TempName(), 2, rows, 0)) {
      error = "Cannot create the joint dictionary " + file + ".";
      return false;
    }
    bool ok = d.ColumnAdd(fgcInt, 4, "CRC32", "CRC32") && d.ColumnAdd(fgcText, kSolutionWordWidth, "ColWord", "Word");
    if (ok && rows > 0) {
      std::vector<int32_t> crc(dict.size());
      // Cells have a fixed width: shorter words are padded with zero bytes and longer ones cut at
      // kSolutionWordWidth.
      std::vector<char> cells(dict.size() * kSolutionWordWidth, '\0');
      for (size_t i = 0; i < dict.size(); ++i) {
        crc[i] = dict[i].crc;
        std::memcpy(cells.data() + i * kSolutionWordWidth, dict[i].word.data(),
                    std::min<size_t>(dict[i].word.size(), kSolutionWordWidth));
      }
      ok = d.WriteColumnInt(0, 0, crc.data(), crc.size()) && d.WriteColumnText(1, 0, cells.data(), dict.size());
    }
    // Closed on failure as well, and before Commit, so that the file is complete when it is
    // renamed.
    d.CloseDataFile();
    if (!ok) {
      error = "Cannot write the joint dictionary " + file + ".";
      return false;
    }
  }
  return output.Commit(&error);
}

void TKlbMatrix::Prepare(int n) {
  N = n;
  // Row 0 and column 0 hold the headings, the rest starts as unset. The matrix is square, so with
  // different topic counts some cells stay unset until the similarities are computed.
  cells.assign(static_cast<size_t>(n) * n, kKlbUnset);
  if (n > 0) Cell(0, 0).clear();
  for (int i = 1; i < n; ++i) {
    Cell(i, 0) = "Topic " + std::to_string(i);
    Cell(0, i) = "Topic " + std::to_string(i);
  }
}

std::string FormatTopicMatch(const TTopicMatch& m, const FormatSettings& fs) {
  return FormatGeneral15(m.topic1, fs) + " " + FormatGeneral15(m.similarity, fs) + " " + FormatGeneral15(m.topic2, fs);
}

std::string FormatTopicPair(const TTopicPair& p, const FormatSettings& fs) {
  return std::to_string(p.topic1) + " " + std::to_string(p.topic2) + " " + FormatFloatFixed(p.similarity, 6, 3, fs) +
         " " + FormatFloatFixed(p.jaccard, 5, 4, fs);
}

KlbRunResult RunKlbDistance(const TClusterSolutionInfo& first, const TClusterSolutionInfo& second,
                            const KlbRunOptions& options, IProgress* progress, const FormatSettings& fs) {
  KlbRunResult res;
  if (!first.Loaded() || !second.Loaded()) {
    res.error = "Load both cluster solutions first.";
    return res;
  }
  TClusterSolution s1, s2;
  if (!ReadClusterSolution(first.dataFile, s1, res.error) || !ReadClusterSolution(second.dataFile, s2, res.error))
    return res;
  if (s1.topics == 0 || s2.topics == 0) {
    res.error = std::string("The ") + (s1.topics == 0 ? "first" : "second") + " cluster solution has no topic columns.";
    return res;
  }
  res.A = s1.topics + 1;
  res.B = s2.topics + 1;

  // Joint dictionary.
  const std::vector<TJointEntry> dict = BuildJointDictionary(s1, s2);
  res.jointRows = static_cast<int>(dict.size());
  if (!WriteJointDictionary(dict, options.jointDicFile, res.error)) return res;

  const int topics1 = res.A - 1, topics2 = res.B - 1;
  const auto list1 = SparseTopics(s1, RowsOfEntries(s1, dict));
  const auto list2 = SparseTopics(s2, RowsOfEntries(s2, dict));
  const int sliceRows = res.jointRows / 8;

  // All pairs in parallel; the calling thread follows the progress.
  const long long pairs = static_cast<long long>(topics1) * topics2;
  res.distance.assign(static_cast<size_t>(pairs), 0.0);
  if (progress) progress->SetMaximum(pairs);
  std::atomic<long long> next{0}, done{0};
  std::atomic<bool> stop{false};
  std::mutex m;
  std::condition_variable cv;
  int running = 0;
  unsigned threads = options.threads > 0 ? static_cast<unsigned>(options.threads) : std::thread::hardware_concurrency();
  // hardware_concurrency may return 0, so at least one thread is forced; more threads than pairs
  // would have nothing to do.
  threads = static_cast<unsigned>(std::clamp<long long>(threads, 1, std::max<long long>(1, pairs)));
  constexpr long long kChunk = 8;
  auto worker = [&] {
    for (;;) {
      // Claims the next 8 pairs atomically, so no pair is computed twice and the writes to
      // distance need no lock. With 20 pairs the claims start at 0, 8 and 16, the last covering 4;
      // a claim of 24 ends the worker.
      const long long b = next.fetch_add(kChunk);
      if (b >= pairs || stop.load()) break;
      const long long e = std::min(pairs, b + kChunk);
      for (long long k = b; k < e; ++k) {
        const int t1 = static_cast<int>(k / topics2), t2 = static_cast<int>(k % topics2);
        res.distance[static_cast<size_t>(k)] =
            PairDistance(list1[static_cast<size_t>(t1)], list2[static_cast<size_t>(t2)], sliceRows);
      }
      done.fetch_add(e - b);
    }
    std::lock_guard lock(m);
    --running;
    cv.notify_all();
  };
  std::vector<std::thread> pool;
  // Set before a thread starts, since a quick worker would otherwise decrement a count not yet
  // set.
  running = static_cast<int>(threads);
  for (unsigned t = 0; t < threads; ++t) pool.emplace_back(worker);
  {
    std::unique_lock lock(m);
    while (running > 0) {
      // The timeout keeps the progress moving while no worker finishes; the loop tests running
      // again after every wake-up.
      cv.wait_for(lock, std::chrono::milliseconds(50));
      if (!progress) continue;
      // Progress callbacks run without the mutex, so finishing workers are not held up by them.
      lock.unlock();
      progress->SetPosition(done.load());
      progress->Pump();
      // Workers look at stop when they claim a chunk, so pairs already being worked on are still
      // finished.
      if (progress->StopRequested()) stop = true;
      lock.lock();
    }
  }
  for (auto& t : pool) t.join();
  // A stopped run returns no matrix or matches, as some distances may still be the initial 0.
  if (stop.load()) {
    res.stopped = true;
    res.error = kStoppedText;
    return res;
  }
  if (progress) progress->SetPosition(pairs);

  // The matrix: |D| with 6 decimals; Dmax over every computed pair.
  const int N = std::max(res.A, res.B);
  res.matrix.Prepare(N);
  res.dMax = -1e10;
  for (int k2 = 2; k2 <= res.B; ++k2) {
    for (int k1 = 2; k1 <= res.A; ++k1) {
      const double D = res.distance[static_cast<size_t>(k1 - 2) * topics2 + (k2 - 2)];
      if (D > res.dMax) res.dMax = D;
      res.matrix.Cell(k1 - 1, k2 - 1) = FormatFloatFixed(std::fabs(D), 10, 6, fs);
    }
  }
  // Similarities from the distances as written.
  for (int j = 1; j < N; ++j) {
    for (int k = 1; k < N; ++k) {
      std::string& cell = res.matrix.Cell(j, k);
      double d = 0;
      // A cell that does not parse as a number takes dMax, hence similarity 0 when dMax is not 0.
      // With dMax = 4, a distance of 1 gives 75.
      if (!ParseStoredNumber(cell, d)) d = res.dMax;
      double s;
      if (res.dMax != 0)
        s = (1 - d / res.dMax) * 100;
      else
        s = d == 0 ? 100 : 0;  // every distance 0: identical topics are 100, the rest 0
      cell = FormatFloatFixed(s, 6, 3, fs);
    }
  }
  // Best match per column, from the similarities as written.
  auto similarityAt = [&](int j, int k) {
    double s = 0;
    return ParseStoredNumber(res.matrix.Cell(j, k), s) ? s : -std::numeric_limits<double>::infinity();
  };
  for (int j = 1; j < N; ++j) {
    TTopicMatch match{j, 0, 0};
    for (int k = 1; k < N; ++k) {
      const double s = similarityAt(j, k);
      // The strict comparison gives ties to the lowest k; with no similarity above 0, topic2 stays
      // 0.
      if (s > match.similarity) match.similarity = s, match.topic2 = k;
    }
    res.matches.push_back(match);
  }

  // One-to-one matching over the computed block, with the Jaccard indices.
  std::vector<double> weights(static_cast<size_t>(pairs));
  for (int t1 = 0; t1 < topics1; ++t1)
    for (int t2 = 0; t2 < topics2; ++t2) weights[static_cast<size_t>(t1) * topics2 + t2] = similarityAt(t1 + 1, t2 + 1);
  const int L = JaccardListLength(s1, s2);
  // Keeps the depth between 0 and L: asking for 50 with L = 20 gives 20.
  res.jaccardDepth = std::max(0, std::min(options.jaccardDepth, L));
  // Yields min(topics1, topics2) pairs in order of the first solution's topics, so surplus topics
  // of the larger solution have no pair. The 0-based indices become topic numbers from 1 here.
  for (const auto& [r, c] : MaxWeightAssignment(weights, topics1, topics2)) {
    TTopicPair p;
    p.topic1 = r + 1;
    p.topic2 = c + 1;
    p.similarity = weights[static_cast<size_t>(r) * topics2 + c];
    p.jaccard = JaccardIndex(TopTopicWords(s1, p.topic1, L), TopTopicWords(s2, p.topic2, L), res.jaccardDepth);
    res.oneToOne.push_back(p);
  }
  res.ok = true;
  return res;
}

bool ExportKlbMatrix(const TKlbMatrix& m, const std::string& file, std::string& error) {
  TAtomicOutput output(file);
  SemicolonWriter w;
  if (!w.Create(output.TempName())) {
    error = "Cannot create " + file + ".";
    return false;
  }
  for (int j = 0; j < m.N; ++j) {
    for (int k = 0; k < m.N; ++k) w.Raw(m.Cell(j, k));
    w.EndLine();
  }
  if (!w.Close()) {
    error = "Cannot write " + file + ".";
    return false;
  }
  return output.Commit(&error);
}

bool SaveTopicMatchList(const std::vector<std::string>& lines, const std::string& file, std::string& error) {
  TAtomicOutput output(file);
  std::FILE* f = std::fopen(output.TempName().c_str(), "wb");
  if (!f) {
    error = "Cannot create " + file + ".";
    return false;
  }
  bool ok = true;
  for (const std::string& line : lines) {
    ok = ok && std::fwrite(line.data(), 1, line.size(), f) == line.size() && std::fwrite("\r\n", 1, 2, f) == 2;
  }
  // fclose comes first in the expression so that it runs even when ok is false; it flushes the
  // last buffer and can itself fail.
  ok = (std::fclose(f) == 0) && ok;
  if (!ok) {
    error = "Cannot write " + file + ".";
    return false;
  }
  return output.Commit(&error);
}

bool ExportOneToOne(const std::vector<TTopicPair>& pairs, const std::string& file, std::string& error,
                    const FormatSettings& fs) {
  TAtomicOutput output(file);
  std::FILE* f = std::fopen(output.TempName().c_str(), "wb");
  if (!f) {
    error = "Cannot create " + file + ".";
    return false;
  }
  // With no pairs the file holds just this heading.
  std::string text = "topic1;topic2;similarity;jaccard\r\n";
  for (const TTopicPair& p : pairs) {
    text += std::to_string(p.topic1) + ";" + std::to_string(p.topic2) + ";" + FormatFloatFixed(p.similarity, 6, 3, fs) +
            ";" + FormatFloatFixed(p.jaccard, 5, 4, fs) + "\r\n";
  }
  const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  if ((std::fclose(f) != 0) || !ok) {
    error = "Cannot write " + file + ".";
    return false;
  }
  return output.Commit(&error);
}

}  // namespace vardex
