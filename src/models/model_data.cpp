/*
 * Loads a corpus into memory in two phases. The first reads the records and the word map on the
 * calling thread, where failures and exceptions become a status with both arrays emptied. The
 * second rewrites word identifiers as word-map indices in place on a pool of threads, each owning
 * a separate range of documents, while the calling thread reports progress. Token and unknown
 * counts are summed after the threads have been joined.
 */
#include "models/model_data.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

#include "corpus/binary_doc.h"
#include "corpus/word_map_index.h"

namespace vardex {

// For B = 10 and T = 4, q = 2 and r = 2, giving 0..1, 2..3, 4..5 and 6..9. With B = 3 and T = 5, q
// is 0, so the first four ranges are empty and the last takes 0..2.
std::vector<std::pair<int32_t, int32_t>> LoadLDAThreadRanges(int32_t B, int T) {
  if (T < 1) T = 1;
  if (B < 0) B = 0;
  const int32_t q = B / T, r = B % T;
  std::vector<std::pair<int32_t, int32_t>> ranges;
  ranges.reserve(static_cast<size_t>(T));
  for (int i = 0; i < T; ++i) {
    const int32_t s = q * i;
    int32_t e = s + q - 1;
    if (i == T - 1) e += r;
    ranges.emplace_back(s, e);
  }
  return ranges;
}

// Must run once per document: afterwards the words are indices, and a second pass would look them
// up as identifiers. The index is shared by the threads and only read.
void ConvertDocumentIds(TLoadLDAThrdParams& p, const WordMapIndex& index) {
  for (int32_t d = p.s; d <= p.e; ++d) {
    TldaDocument& doc = (*p.docs)[static_cast<size_t>(d)];
    for (int32_t& w : doc.words) {
      const int32_t at = index.Find(static_cast<uint32_t>(w));
      if (at >= 0)
        w = at;
      else
        ++p.unknown;
    }
    p.tokens += static_cast<int64_t>(doc.words.size());
    // Relaxed order is enough because this counter only feeds the progress display; the words and
    // the plain counters are published by the join.
    p.done.fetch_add(1, std::memory_order_relaxed);
  }
}

namespace {

// Releases the storage as well as the contents, so a failed load of a large corpus does not keep
// its memory.
TModelReadResult Failed(TModelReadResult::Status status, std::string error, std::vector<TldaDocument>& docs,
                        std::vector<TWordAndFreq>& wordMap) {
  docs.clear();
  docs.shrink_to_fit();
  wordMap.clear();
  wordMap.shrink_to_fit();
  TModelReadResult r;
  r.status = status;
  r.error = std::move(error);
  return r;
}

}  // namespace

TModelReadResult ReadModelData(const std::string& file, int threads, std::vector<TldaDocument>& docs,
                               std::vector<TWordAndFreq>& wordMap, IProgress& progress) {
  using S = TModelReadResult::Status;
  docs.clear();
  wordMap.clear();
  TModelReadResult result;
  try {
    TBinaryDoc doc(file, false);
    const int B = doc.GetLDADocumentsBinaryCount();
    if (B <= 0) return Failed(S::OldFormat, kOldFormatMessage, docs, wordMap);
    // The documents by their numbers: a corpus whose import lost a document
    // has a gap, and that number is an empty document. The numbers are those
    // of the corpus's documents (its index bounds them).
    const int M = DocumentsByNumber(doc);
    // Documents start out empty, so a number without a record needs no further handling.
    docs.assign(static_cast<size_t>(M), TldaDocument{});
    int docid = 0, size = 0;
    for (int r = 0; r < B; ++r) {
      const bool ok = r == 0 ? doc.GetLDADocumentBinaryFirst(docid, size) : doc.GetLDADocumentBinaryNext(docid, size);
      // The number is checked before it is used as an index, since it comes from the file.
      if (!ok || docid < 0 || docid >= M || size < 0)
        return Failed(S::Damaged,
                      "The bag-of-words section of " + file + " is damaged (record " + std::to_string(r + 1) + ").",
                      docs, wordMap);
      // Records may come in any order. If two carry the same number, the later one replaces the
      // words of the earlier.
      TldaDocument& d = docs[static_cast<size_t>(docid)];
      d.words.resize(static_cast<size_t>(size));
      d.wlen = size;
      d.rawstr.clear();
      if (size > 0 && !doc.GetLDADocumentBinary(reinterpret_cast<uint32_t*>(d.words.data()), size))
        return Failed(S::Damaged,
                      "The bag-of-words section of " + file + " is damaged (record " + std::to_string(r + 1) + ").",
                      docs, wordMap);
    }
    const int W = doc.GetLDAWordmapBinarySize();
    if (W > 0) {
      wordMap.resize(static_cast<size_t>(W));
      if (!doc.GetLDAWordmapBinary(wordMap.data(), W))
        return Failed(S::Damaged, "The word map of " + file + " cannot be read.", docs, wordMap);
    }
    result.documents = M;
    result.records = B;
    result.words = W > 0 ? W : 0;
  } catch (const std::exception& e) {
    return Failed(S::Error, e.what(), docs, wordMap);
  }

  // Conversion: a hash from identifier to its first word-map position gives
  // the same index as a scan of the map from its start.
  const WordMapIndex index(wordMap);
  // Ranges are cut over M, the document numbers, not over the B records, so documents after a gap
  // are converted too.
  const auto ranges = LoadLDAThreadRanges(result.documents, threads);
  std::vector<std::unique_ptr<TLoadLDAThrdParams>> params;
  std::mutex mutex;
  std::condition_variable cv;
  size_t finished = 0;
  std::vector<std::thread> pool;
  progress.SetMaximum(result.documents);
  progress.SetPosition(0);
  for (const auto& [s, e] : ranges) {
    // Held by pointer because the atomic member makes the struct neither copyable nor movable; the
    // address also stays valid for the thread while the vector grows.
    auto p = std::make_unique<TLoadLDAThrdParams>();
    p->s = s;
    p->e = e;
    p->docs = &docs;
    params.push_back(std::move(p));
  }
  for (auto& p : params) {
    // q is captured by value because the loop variable p moves on while the thread runs.
    pool.emplace_back([&, q = p.get()] {
      ConvertDocumentIds(*q, index);
      std::lock_guard lock(mutex);
      ++finished;
      cv.notify_all();
    });
  }
  for (;;) {
    bool all;
    {
      // The timeout wakes this thread every 500 ms for progress. The predicate runs under the
      // mutex that guards finished, so a thread that ends before the wait begins is still counted.
      std::unique_lock lock(mutex);
      all = cv.wait_for(lock, std::chrono::milliseconds(500), [&] { return finished == pool.size(); });
    }
    if (all) break;
    long long done = 0;
    for (auto& p : params) done += p->done.load(std::memory_order_relaxed);
    progress.SetPosition(done);
    progress.Pump();
  }
  // Joining comes before the sums: tokens and unknown are not atomic and may be read only once
  // their threads have ended.
  for (auto& t : pool) t.join();
  for (auto& p : params) {
    result.tokens += p->tokens;
    result.unknownIds += p->unknown;
  }
  progress.SetPosition(result.documents);
  result.status = S::Ok;
  return result;
}

}  // namespace vardex
