/*
 * Reads a process's share of a binary corpus and works out the division into blocks that all
 * processes have in common. ReadLocalCorpus makes two passes: the first reads equal shares of
 * documents to get corpus-wide token counts and word frequencies, the second reads the documents
 * of the blocks this process ends up with. Agree follows each reading step, so that all processes
 * leave together on an error or a stop. The words are finally renumbered and ordered in the form
 * the sampler needs.
 */
#include "lda_mpi/local_corpus.h"

#include <algorithm>
#include <exception>

#include "corpus/binary_doc.h"
#include "corpus/word_map_index.h"
#include "corpus_partition.h"
#include "sweep_steps.h"

namespace vardex::ldampi {

namespace {

// The documents [lo, hi) of the bag-of-words section: their valid words (in
// the word map's numbering) from start[d - lo] to start[d - lo + 1]. A
// document without a record is empty; of two records of one document the
// later counts, as in the model load.
struct DocRange {
  std::vector<int64_t> start;
  std::vector<uint32_t> words;
};

// Fills out with the documents in [lo, hi). A false result with an empty error means stopped and
// one with a text means failed; the caller tells them apart by that alone, so error must be empty
// on entry.
bool ReadDocRange(const std::string& file, int lo, int hi, const WordMapIndex& index, int V, const volatile int& stop,
                  DocRange& out, std::string& error) {
  try {
    TBinaryDoc doc(file, false);
    const int B = doc.GetLDADocumentsBinaryCount();
    struct Rec {
      int64_t at = -1;
      int size = 0;
    };
    std::vector<Rec> recs(static_cast<size_t>(std::max(0, hi - lo)));
    std::vector<uint32_t> raw, buf;
    int docid = 0, size = 0;
    for (int r = 0; r < B; ++r) {
      // Looks at the flag on records 0, 4096, 8192 and so on.
      if ((r & 4095) == 0 && stop) return false;
      const bool ok = r == 0 ? doc.GetLDADocumentBinaryFirst(docid, size) : doc.GetLDADocumentBinaryNext(docid, size);
      const auto damaged = [&] {
        error = "The bag-of-words section of " + file + " is damaged (record " + std::to_string(r + 1) + ").";
        return false;
      };
      if (!ok || docid < 0 || docid >= B || size < 0) return damaged();
      // Records are read one after another, so the words of a document outside the range still
      // have to be skipped to reach the next record.
      if (docid < lo || docid >= hi) {
        if (!doc.SkipLDADocumentBinary(size)) return damaged();
        continue;
      }
      buf.resize(static_cast<size_t>(size));
      if (size > 0 && !doc.GetLDADocumentBinary(buf.data(), size)) return damaged();
      Rec& rec = recs[static_cast<size_t>(docid - lo)];
      // A repeated document simply points to its newer words; the older ones stay in raw but are
      // never copied out.
      rec.at = static_cast<int64_t>(raw.size());
      rec.size = 0;
      for (uint32_t id : buf) {
        const int32_t at = index.Find(id);
        // An id the index does not find is taken as a word number itself. With V = 100, an unfound
        // 7 becomes word 7, while an unfound 250 is dropped. Ids too large for int32_t turn
        // negative and are dropped too.
        const int32_t w = at >= 0 ? at : static_cast<int32_t>(id);
        if (w >= 0 && w < V) {
          raw.push_back(static_cast<uint32_t>(w));
          ++rec.size;
        }
      }
    }
    out.start.assign(recs.size() + 1, 0);
    // Sizes 3, 0 and 2 give starts 0, 3, 3 and 5. Records may come in any order in the file; the
    // copy below puts them in document order.
    for (size_t d = 0; d < recs.size(); ++d) out.start[d + 1] = out.start[d] + recs[d].size;
    out.words.resize(static_cast<size_t>(out.start.back()));
    for (size_t d = 0; d < recs.size(); ++d)
      if (recs[d].size > 0) std::copy_n(raw.begin() + recs[d].at, recs[d].size, out.words.begin() + out.start[d]);
    return true;
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
}

// Every process learns whether one failed or was stopped; the first
// process's message (or the lowest failing one's) is the run's.
LocalCorpusResult Agree(RankComm& comm, bool ok, bool stopped, const std::string& error) {
  int64_t flags[2] = {ok ? 0 : (stopped ? 0 : 1), stopped ? 1 : 0};
  comm.Sum(flags, 2);
  LocalCorpusResult r;
  r.stopped = flags[1] > 0;
  r.ok = flags[0] == 0 && !r.stopped;
  if (flags[0] > 0) {
    // A process without an error offers comm.Size(), which is higher than any rank. If processes 1
    // and 3 of four fail, the offers are 4, 1, 4 and 3, and process 1 sends its message.
    int64_t first = ok || stopped ? comm.Size() : comm.Rank();
    comm.Min(&first, 1);
    // A fixed length lets the receivers take part without knowing the size of the message. A
    // longer text is cut to 1023 bytes, so the closing zero remains.
    std::vector<char> text(1024, 0);
    if (comm.Rank() == first) std::copy_n(error.begin(), std::min<size_t>(error.size(), text.size() - 1), text.begin());
    comm.Broadcast(text.data(), text.size(), static_cast<int>(first));
    r.error = text.data();
  }
  return r;
}

}  // namespace

LocalCorpusResult ReadLocalCorpus(const std::string& file, RankComm& comm, const volatile int& stop, LocalCorpus& c) {
  const int R = comm.Size(), p = comm.Rank();
  // The word map and the number of documents (every process).
  std::string error;
  bool ok = true;
  try {
    TBinaryDoc doc(file, false);
    c.M = doc.GetLDADocumentsBinaryCount();
    if (c.M <= 0) {
      ok = false;
      error = "This file has old format; it is not supported.";
    } else {
      const int W = doc.GetLDAWordmapBinarySize();
      c.wordMap.resize(static_cast<size_t>(std::max(W, 0)));
      if (W > 0 && !doc.GetLDAWordmapBinary(c.wordMap.data(), W)) {
        ok = false;
        error = "The word map of " + file + " cannot be read.";
      } else if (W <= 0) {
        ok = false;
        error = "The word map of " + file + " is empty: there are no words to model.";
      }
    }
  } catch (const std::exception& e) {
    ok = false;
    error = e.what();
  }
  LocalCorpusResult agreed = Agree(comm, ok, false, error);
  if (!agreed.ok) return agreed;
  c.V = static_cast<int>(c.wordMap.size());
  const WordMapIndex index(c.wordMap);

  // First pass: an equal share of the documents each, for the token counts
  // and word frequencies of the whole corpus.
  std::vector<int64_t> freq(static_cast<size_t>(c.V), 0);
  std::vector<int64_t> cuts(static_cast<size_t>(R) + 1);
  // Ten documents on four processes are cut at 0, 2, 5, 7 and 10.
  for (int q = 0; q <= R; ++q) cuts[q] = static_cast<int64_t>(c.M) * q / R;
  const int lo = static_cast<int>(cuts[p]), hi = static_cast<int>(cuts[p + 1]);
  DocRange share;
  ok = ReadDocRange(file, lo, hi, index, c.V, stop, share, error);
  agreed = Agree(comm, ok, !ok && error.empty(), error);
  if (!agreed.ok) return agreed;
  for (uint32_t w : share.words) ++freq[w];
  int64_t counts[2] = {share.start.back(), 0};  // tokens, documents with tokens
  for (int d = 0; d < hi - lo; ++d) counts[1] += share.start[d + 1] > share.start[d];
  // Has to come before the sum, which overwrites the local count in counts[0] with the corpus's.
  const int64_t before = comm.PrefixSum(counts[0]);
  comm.Sum(counts, 2);
  comm.Sum(freq.data(), c.V);
  c.tokens = counts[0];
  int wordsWithTokens = 0;
  for (int64_t f : freq) wordsWithTokens += f > 0;
  // Computed from corpus-wide figures only, so the number of blocks is the same on each process
  // and does not depend on how many there are.
  c.B = gibbslda::ChooseBlocks(c.tokens, static_cast<int>(counts[1]), wordsWithTokens, 0, gibbslda::kAutoMaxBlocks);
  // Each process needs at least one document block. The figures are equal everywhere, so all
  // processes return here together without a call to Agree.
  if (R > c.B) {
    LocalCorpusResult r;
    r.error = "The corpus is cut into " + std::to_string(c.B) + " blocks: run on at most " + std::to_string(c.B) +
              " processes (not " + std::to_string(R) + ").";
    return r;
  }

  // Document blocks: block b starts at the first document whose first token
  // is at or after tokens * b / B.
  std::vector<int64_t> begins(static_cast<size_t>(c.B) + 1, c.M);
  begins[0] = 0;
  for (int b = 1; b < c.B; ++b) {
    const int64_t goal = c.tokens * b / c.B;
    for (int d = lo; d < hi; ++d)
      if (before + share.start[d - lo] >= goal) {
        begins[b] = d;
        break;
      }
  }
  comm.Min(begins.data() + 1, c.B - 1);
  c.docBegin.assign(begins.begin(), begins.end());
  // The swap moves the first pass's words into a temporary that dies at once, freeing them before
  // the second pass allocates its own.
  DocRange().words.swap(share.words);
  share = DocRange();

  // Word blocks, from the frequencies (the same on every process).
  gibbslda::CorpusPartition words;
  gibbslda::AssignWordBlocks(freq, c.B, words);
  c.wordBegin = std::move(words.wordBegin);
  c.internalOf = std::move(words.internalOf);
  c.originalOf = std::move(words.originalOf);
  c.wordFreq = std::move(words.wordFreq);

  // Second pass: this process's document blocks.
  c.blockLo = static_cast<int>(static_cast<int64_t>(c.B) * p / R);
  c.blockHi = static_cast<int>(static_cast<int64_t>(c.B) * (p + 1) / R);
  c.docLo = c.docBegin[c.blockLo];
  c.docHi = c.docBegin[c.blockHi];
  DocRange mine;
  ok = ReadDocRange(file, c.docLo, c.docHi, index, c.V, stop, mine, error);
  agreed = Agree(comm, ok, !ok && error.empty(), error);
  if (!agreed.ok) return agreed;
  const int64_t offset = comm.PrefixSum(mine.start.back());
  c.docStart.resize(mine.start.size());
  // Positions are corpus-wide while words is local, so code that indexes words must first subtract
  // this process's offset.
  for (size_t d = 0; d < mine.start.size(); ++d) c.docStart[d] = offset + mine.start[d];
  c.words = std::move(mine.words);
  const int nb = c.blockHi - c.blockLo;
  c.cellTokens.assign(static_cast<size_t>(nb) * c.B, 0);
  std::vector<uint16_t> blockOf(static_cast<size_t>(c.V));
  for (int j = 0; j < c.B; ++j)
    std::fill(blockOf.begin() + c.wordBegin[j], blockOf.begin() + c.wordBegin[j + 1], static_cast<uint16_t>(j));
  for (int i = c.blockLo; i < c.blockHi; ++i) {
    int64_t* cells = &c.cellTokens[static_cast<size_t>(i - c.blockLo) * c.B];
    for (int d = c.docBegin[i]; d < c.docBegin[i + 1]; ++d) {
      uint32_t* first = c.words.data() + (c.docStart[d - c.docLo] - offset);
      uint32_t* last = c.words.data() + (c.docStart[d - c.docLo + 1] - offset);
      for (uint32_t* w = first; w != last; ++w) {
        *w = c.internalOf[*w];
        ++cells[blockOf[*w]];
      }
      // The first word of block i is passed along because document block i meets word block i in
      // sub-round 0, then i + 1 and so on, wrapping round at the end of the vocabulary.
      gibbslda::OrderDocumentTokens(first, last, c.wordBegin[i], c.V);
    }
  }
  LocalCorpusResult r;
  r.ok = true;
  return r;
}

}  // namespace vardex::ldampi
