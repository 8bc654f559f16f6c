/*
 * Sorts each numeric column of a result file by descending value on its own and writes it as a
 * text column of "label:value" cells. SortResultFile reads the labels once and fixes all cell
 * widths, then threads take columns from a shared counter; for each, ProcessColumn reads the
 * values, radix-sorts keys that carry row indexes and formats the cells in that order. Labels and
 * column layout are only read while the threads run, and each thread has its own buffers. The
 * output gets its final name after all threads have ended and the file has closed without error.
 */
#include "results/result_sort.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "corpus/column_file_kind.h"
#include "corpus/fg_stream_data.h"
#include "platform/atomic_output.h"
#include "platform/output_io.h"
#include "results/sorted_cell.h"

namespace vardex {
namespace fs = std::filesystem;
namespace {

bool IsNumeric(TFGColType t) { return t == fgcInt || t == fgcFloat || t == fgcDouble; }

int ValueTextMax(TFGColType t) {
  switch (t) {
    case fgcInt:
      return kSortedIntTextMax;
    case fgcFloat:
      return kSortedFloatTextMax;
    default:
      return kSortedDoubleTextMax;
  }
}

// Keys that sort ascending in the order of descending values: the largest
// value gets the smallest key; -0 equals +0; NaN comes after everything.
uint32_t DescKey(float v) {
  // NaN is the one value unequal to itself. Its key is above that of minus infinity, 0xFF800000,
  // so it sorts last.
  if (v != v) return 0xFFFFFFFFu;
  if (v == 0) v = 0;
  const uint32_t u = std::bit_cast<uint32_t>(v);
  // Makes unsigned order follow numeric order: non-negative values get the top bit set, negative
  // ones are inverted because their bit patterns grow as the value falls. 1.0f (0x3F800000)
  // becomes 0xBF800000 and -1.0f (0xBF800000) becomes 0x407FFFFF; the complement on return then
  // puts the larger value first.
  const uint32_t asc = (u & 0x80000000u) ? ~u : (u | 0x80000000u);
  return ~asc;
}
uint64_t DescKey(double v) {
  if (v != v) return ~uint64_t{0};
  if (v == 0) v = 0;
  const uint64_t u = std::bit_cast<uint64_t>(v);
  const uint64_t asc = (u >> 63) ? ~u : (u | (uint64_t{1} << 63));
  return ~asc;
}
// Flipping the sign bit puts negative numbers below positive ones in unsigned order, and the
// complement reverses it: the largest int gets key 0, 0 gets 0x7FFFFFFF and -1 gets 0x80000000.
uint32_t DescKey(int32_t v) { return ~(static_cast<uint32_t>(v) ^ 0x80000000u); }

template <class Key>
struct Item {
  Key key;
  uint32_t idx;
};

// Stable LSD radix sort by key, 11 bits per pass (three passes for 32-bit
// keys); passes in which every key has the same digit are skipped. items
// keeps the result; tmp and counts are scratch.
constexpr int kDigitBits = 11;
constexpr uint32_t kDigitMask = (1u << kDigitBits) - 1;

template <class Key>
void RadixSort(std::vector<Item<Key>>& items, std::vector<Item<Key>>& tmp, std::vector<uint32_t>& counts) {
  // Rounded up: 32-bit keys take (32 + 10) / 11 = 3 passes, 64-bit keys (64 + 10) / 11 = 6.
  constexpr int kPasses = (8 * static_cast<int>(sizeof(Key)) + kDigitBits - 1) / kDigitBits;
  constexpr size_t kBuckets = size_t{1} << kDigitBits;
  const size_t n = items.size();
  if (n < 2) return;
  counts.assign(kPasses * kBuckets, 0);
  // One read of the keys counts the digits of all passes. The counts don't depend on the order of
  // the items, so they still hold after earlier passes have moved them.
  for (const auto& it : items)
    for (int p = 0; p < kPasses; ++p) ++counts[p * kBuckets + ((it.key >> (kDigitBits * p)) & kDigitMask)];
  tmp.resize(n);
  for (int p = 0; p < kPasses; ++p) {
    uint32_t* c = &counts[p * kBuckets];
    if (c[(items[0].key >> (kDigitBits * p)) & kDigitMask] == n) continue;  // all keys share this digit
    uint32_t sum = 0;
    // Turns the counts into the first position of each digit: counts 2, 0, 3 become 0, 2, 2.
    for (size_t d = 0; d < kBuckets; ++d) {
      const uint32_t k = c[d];
      c[d] = sum;
      sum += k;
    }
    // Items are placed in their present order, so equal digits keep the order of the earlier
    // passes. Without that the sort by lower digits would be lost.
    for (const auto& it : items) tmp[c[(it.key >> (kDigitBits * p)) & kDigitMask]++] = it;
    items.swap(tmp);
  }
}

struct OutColumn {
  int src = 0;  // source column
  TFGColType type = fgcNone;
  int width = 0;  // text cell width
};

struct Labels {
  std::vector<std::string> text;  // label of source row firstRow + i
  int maxLen = 0;
};

bool ReadLabels(const TFGStreamData& in, int col, int firstRow, int n, int task, const FormatSettings& fmt, Labels& out,
                std::string& error) {
  const TFGColType type = in.ColumnGetType(col);
  out.text.resize(static_cast<size_t>(n));
  if (type == fgcText) {
    std::vector<std::string> all;
    // The text column is read whole, so all has a place for each row of the file, and row firstRow
    // + i becomes label i.
    all.reserve(static_cast<size_t>(in.RowCount()));
    if (!in.GetColumnAsText(col, all)) {
      error = "cannot read the label column";
      return false;
    }
    for (int i = 0; i < n; ++i) out.text[static_cast<size_t>(i)] = std::move(all[static_cast<size_t>(firstRow + i)]);
  } else if (IsNumeric(type)) {
    for (int i = 0; i < n; ++i) {
      const int r = firstRow + i;
      out.text[static_cast<size_t>(i)] =
          type == fgcInt ? std::to_string(in.GetDataAsInt(col, r))
                         : FormatSortedValue(type == fgcFloat ? in.GetDataAsFloat(col, r) : in.GetDataAsDouble(col, r),
                                             type == fgcFloat, fmt);
    }
  } else {
    error = "the label column " + std::to_string(col) + " holds no values";
    return false;
  }
  for (int i = 0; i < n; ++i) {
    auto& t = out.text[static_cast<size_t>(i)];
    // A Theta row's number is its document number: the row itself.
    if (t.empty() && task == static_cast<int>(SortTask::Theta)) t = std::to_string(firstRow + i);
    // Measured in bytes and after the document number has been filled in, since the cell width is
    // computed from it.
    out.maxLen = std::max(out.maxLen, static_cast<int>(t.size()));
  }
  return true;
}

// One thread's buffers, reused from column to column.
struct Worker {
  std::vector<float> f;
  std::vector<double> d;
  std::vector<int32_t> i;
  std::vector<Item<uint32_t>> items32, tmp32;
  std::vector<Item<uint64_t>> items64, tmp64;
  std::vector<uint32_t> counts;
  std::vector<uint32_t> order;
  std::vector<char> cells;
};

// Leaves in order the positions of the values from largest to smallest, counted from firstRow and
// not from the start of the file. Equal values stay in file order because the radix sort is
// stable.
template <class Key, class Value>
void SortColumn(const std::vector<Value>& values, int firstRow, int n, std::vector<Item<Key>>& items,
                std::vector<Item<Key>>& tmp, std::vector<uint32_t>& counts, std::vector<uint32_t>& order) {
  items.resize(static_cast<size_t>(n));
  for (int k = 0; k < n; ++k)
    items[static_cast<size_t>(k)] = {DescKey(values[static_cast<size_t>(firstRow + k)]), static_cast<uint32_t>(k)};
  RadixSort(items, tmp, counts);
  order.resize(static_cast<size_t>(n));
  for (int k = 0; k < n; ++k) order[static_cast<size_t>(k)] = items[static_cast<size_t>(k)].idx;
}

// Writes one output column. The values are read for all rows of the file, including one that
// firstRow skips, so they are indexed by file row, while labels and order are indexed from
// firstRow.
bool ProcessColumn(const TFGStreamData& in, TFGStreamData& out, int outCol, const OutColumn& oc, int firstRow, int n,
                   const Labels& labels, char sep, Worker& w) {
  const int rows = in.RowCount();
  const size_t width = static_cast<size_t>(oc.width);
  switch (oc.type) {
    case fgcFloat:
      w.f.assign(static_cast<size_t>(rows), 0.0f);
      if (!in.GetColumnAsFloat(oc.src, w.f)) return false;
      SortColumn(w.f, firstRow, n, w.items32, w.tmp32, w.counts, w.order);
      break;
    case fgcDouble:
      w.d.assign(static_cast<size_t>(rows), 0.0);
      if (!in.GetColumnAsDouble(oc.src, w.d)) return false;
      SortColumn(w.d, firstRow, n, w.items64, w.tmp64, w.counts, w.order);
      break;
    default:
      w.i.assign(static_cast<size_t>(rows), 0);
      if (!in.GetColumnAsInt(oc.src, w.i)) return false;
      SortColumn(w.i, firstRow, n, w.items32, w.tmp32, w.counts, w.order);
      break;
  }
  w.cells.resize(static_cast<size_t>(n) * width);
  char value[kSortedDoubleTextMax + 8];
  for (int r = 0; r < n; ++r) {
    const uint32_t k = w.order[static_cast<size_t>(r)];
    const size_t row = static_cast<size_t>(firstRow) + k;
    int vlen;
    switch (oc.type) {
      case fgcFloat:
        vlen = FormatSortedValueTo(value, w.f[row], true, sep);
        break;
      case fgcDouble:
        vlen = FormatSortedValueTo(value, w.d[row], false, sep);
        break;
      default: {
        auto res = std::to_chars(value, value + sizeof value, w.i[row]);
        vlen = static_cast<int>(res.ptr - value);
        break;
      }
    }
    // The cell is label, colon, value, then zero bytes: label "model" and integer 12 in a width of
    // 10 give "model:12" and two zeros. Each copy is cut to the space left, because the width is
    // capped and a long label can fill it.
    char* cell = w.cells.data() + static_cast<size_t>(r) * width;
    const std::string& label = labels.text[k];
    size_t pos = std::min(label.size(), width);
    std::memcpy(cell, label.data(), pos);
    if (pos < width) cell[pos++] = ':';
    const size_t vcopy = std::min(static_cast<size_t>(vlen), width - pos);
    std::memcpy(cell + pos, value, vcopy);
    pos += vcopy;
    std::memset(cell + pos, 0, width - pos);
  }
  return out.WriteColumnText(outCol, 0, w.cells.data(), static_cast<size_t>(n));
}

}  // namespace

// Bytes added to each cell's width beyond label, colon and value; ProcessColumn leaves them zero.
int SortScoreReserve(int task) {
  switch (task) {
    case static_cast<int>(SortTask::Phi):
      return kSortedScoreText;
    case static_cast<int>(SortTask::Theta):
      return 2 * kSortedScoreText;
    default:
      return 0;
  }
}

// Gives the same order as the float columns of a result file: largest first, ties by index, NaN
// last. Indexes are 32-bit, so n must fit in them.
void SortOrderDescending(const float* values, size_t n, std::vector<uint32_t>& order) {
  // Scratch kept per thread: fresh large buffers for every column would cost
  // more in page faults than the sort itself.
  thread_local std::vector<Item<uint32_t>> items, tmp;
  thread_local std::vector<uint32_t> counts;
  items.resize(n);
  for (size_t k = 0; k < n; ++k) items[k] = {DescKey(values[k]), static_cast<uint32_t>(k)};
  RadixSort(items, tmp, counts);
  order.resize(n);
  for (size_t k = 0; k < n; ++k) order[k] = items[k].idx;
}

SortResult SortResultFile(const SortRequest& req, const std::function<void(int)>& progress,
                          const std::atomic<bool>* stop) {
  SortResult res;
  auto fail = [&](std::string e) {
    res.ok = false;
    res.error = std::move(e);
    return res;
  };
  if (req.task < 0 || req.task > 2)
    return fail("unknown task " + std::to_string(req.task) + " (0 Phi, 1 Theta, 2 word frequencies)");
  if (req.fileOut.empty()) return fail("no output file given");
  std::error_code ec;
  // Tested before the removal below, which would otherwise delete the input. Comparing the files
  // themselves also catches two different paths to one file.
  if (fs::exists(req.fileOut, ec) && fs::equivalent(req.fileIn, req.fileOut, ec))
    return fail("the output file must not be the input file");
  // An earlier result of this name is never left behind by a failed sort.
  fs::remove(req.fileOut, ec);

  TFGStreamData in;
  const ColumnFileKind kind = req.task == static_cast<int>(SortTask::Phi)     ? ColumnFileKind::Phi
                              : req.task == static_cast<int>(SortTask::Theta) ? ColumnFileKind::Theta
                                                                              : ColumnFileKind::WordGrid;
  std::string openError;
  if (!OpenColumnFile(in, req.fileIn, kind, openError)) return fail(openError);
  const int cols = in.ColCount();
  const int rows = in.RowCount();
  if (req.wordCol < 0 || req.wordCol >= cols)
    return fail("the label column " + std::to_string(req.wordCol) + " is not a column of " + req.fileIn);
  // Row 0 of a Theta file is left out of the sort, so a file of 5 rows gives 4 output rows; max
  // keeps an empty file at 0.
  const int firstRow = req.task == static_cast<int>(SortTask::Theta) ? 1 : 0;
  const int n = std::max(0, rows - firstRow);

  Labels labels;
  std::string error;
  try {
    if (!ReadLabels(in, req.wordCol, firstRow, n, req.task, req.format, labels, error))
      return fail(error + " of " + req.fileIn);
  } catch (const std::bad_alloc&) {
    return fail("not enough memory for the labels of " + req.fileIn);
  }

  std::vector<OutColumn> outCols;
  for (int c = 0; c < cols; ++c) {
    const TFGColType t = in.ColumnGetType(c);
    if (c == req.wordCol || !IsNumeric(t)) continue;
    // The 1 is for the colon. Widths are settled before any column is written, so they use the
    // longest label and the longest value text of the type, not the actual values.
    const int w =
        std::min(TFGStreamData::kMaxTextWidth, labels.maxLen + 1 + ValueTextMax(t) + SortScoreReserve(req.task));
    outCols.push_back({c, t, w});
  }
  if (outCols.empty()) return fail(req.fileIn + " has no numeric columns to sort");
  const int K = static_cast<int>(outCols.size());

  // Declared before out, so on an early return out is destroyed first and the temporary name is
  // dealt with after it.
  TAtomicOutput output(req.fileOut);
  TFGStreamData out;
  if (!out.CreateNewDataFile(output.TempName(), K, n, 0)) return fail(WriteErrorText(req.fileOut));
  // All columns are added before the threads start; output column k is then outCols[k], which the
  // threads rely on.
  for (const auto& oc : outCols) {
    if (!out.ColumnAdd(fgcText, oc.width, in.ColumnGetName(oc.src), in.ColumnGetCapt(oc.src)))
      return fail(WriteErrorText(req.fileOut));
  }

  unsigned threads = req.threads > 0 ? static_cast<unsigned>(req.threads) : std::thread::hardware_concurrency();
  // hardware_concurrency may return 0, so at least one thread is kept; more threads than columns
  // would find no work.
  threads = std::clamp<unsigned>(threads, 1, static_cast<unsigned>(K));
  std::atomic<int> next{0};
  std::atomic<bool> failed{false}, stopped{false};
  std::mutex progressLock;
  int done = 0, shown = -1;
  std::string failure;
  const char sep = req.format.decimalSeparator;

  auto body = [&] {
    Worker w;
    for (;;) {
      if (failed.load() || stopped.load()) return;
      // Stop and failure are looked at between columns, so a column already begun is finished
      // first.
      if (stop && stop->load()) {
        stopped = true;
        return;
      }
      // Each number is handed out once, so no two threads work on the same column.
      const int k = next.fetch_add(1);
      if (k >= K) return;
      bool ok = true;
      try {
        ok = n == 0 || ProcessColumn(in, out, k, outCols[static_cast<size_t>(k)], firstRow, n, labels, sep, w);
      } catch (const std::bad_alloc&) {
        ok = false;
      }
      // The lock guards done, shown and failure and is held during the progress call. Calls from
      // different threads therefore don't overlap and the percentage only rises; the callback may
      // run on a pool thread.
      std::lock_guard lock(progressLock);
      if (!ok) {
        // Only the first failure sets the message; later ones leave it as it is.
        if (!failed.exchange(true))
          failure = LastWriteError() != 0
                        ? WriteErrorText(req.fileOut)
                        : "cannot sort column " + std::to_string(outCols[static_cast<size_t>(k)].src) + " of " +
                              req.fileIn + " into " + req.fileOut + " (read or memory error)";
        return;
      }
      ++done;
      const int percent = static_cast<int>(100LL * done / K);
      if (percent > shown) {
        shown = percent;
        if (progress) progress(percent);
      }
    }
  };
  if (progress) progress(0);
  std::vector<std::thread> pool;
  // Starts at 1 because the calling thread works as well; with one thread no pool thread is
  // created.
  for (unsigned t = 1; t < threads; ++t) pool.emplace_back(body);
  body();
  for (auto& t : pool) t.join();

  // Closed after the join, when no thread can still write, and before Commit. The result is kept
  // because closing can fail too.
  const bool closed = out.CloseDataFile();
  in.CloseDataFile();
  if (stop && stop->load()) stopped = true;  // a stop request means no output
  // A failure is reported ahead of a stop when both occurred.
  if (failed) return fail(failure);
  if (!closed) return fail(WriteErrorText(req.fileOut));
  if (stopped) {
    res = fail("the sort was stopped");
    // Set on the result after fail has filled in the text, so a caller can tell a stop from an
    // error.
    res.stopped = true;
    return res;
  }
  if (!output.Commit(&error)) return fail(error);
  res.ok = true;
  res.columns = K;
  res.rows = n;
  res.cellWidth = outCols.front().width;
  res.bytes = static_cast<long long>(fs::file_size(req.fileOut, ec));
  return res;
}

}  // namespace vardex
