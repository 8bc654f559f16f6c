// The corpus as the sampler holds it, cut into P document blocks and P word
// blocks (the same P), so that a sweep can run as P sub-rounds of P
// independent cells (see lda_sampler.h).
//
// - Document blocks are runs of consecutive documents with about equal token
//   counts.
// - Word blocks balance token counts: the words, most frequent first, go one
//   by one to the block with the fewest tokens so far. Inside the sampler a
//   word is known by an internal number that makes every word block one
//   range [wordBegin[j], wordBegin[j + 1]), so that a block's word-topic
//   counts are one contiguous slice.
// - The tokens of a document are ordered by word block, starting at the
//   block that its document block meets first in a sweep (block i for
//   document block i, then i + 1, ...), and by word within a block: in every
//   sub-round a document's tokens of the active word block are the next run
//   of its tokens. Granulate LDA needs the text order and keeps it.
//
// P depends on the corpus only (and on the "blocks" setting), never on the
// number of threads.
#pragma once
#include <cstdint>
#include <vector>

namespace gibbslda {

class WorkerPool;

inline constexpr int kMaxBlocks = 256;

struct CorpusPartition {
  int P = 1;
  int M = 0, V = 0;
  bool textOrder = false;
  std::vector<int> docBegin;         // P + 1: document block i is [docBegin[i], docBegin[i + 1])
  std::vector<uint32_t> wordBegin;   // P + 1: word block j is internal words [wordBegin[j], wordBegin[j + 1])
  std::vector<uint32_t> internalOf;  // V: word index of the caller -> internal word
  std::vector<uint32_t> originalOf;  // V: internal word -> word index of the caller
  std::vector<int64_t> wordFreq;     // V, by internal word
  std::vector<int64_t> docStart;     // M + 1
  std::vector<uint32_t> words;       // the tokens' internal words
  std::vector<int64_t> cellTokens;   // P x P: tokens of document block i in word block j at [i * P + j]

  int64_t Tokens() const { return docStart.empty() ? 0 : docStart.back(); }
  // The word block of an internal word.
  int WordBlockOf(uint32_t w) const;
};

// Automatic P: about sqrt(tokens / 256) (cells of a few hundred tokens at
// least), at most `maxBlocks`, and no more than the documents and words that
// hold tokens. requested > 0 asks for that many (within the same limits).
int ChooseBlocks(int64_t tokens, int docsWithTokens, int wordsWithTokens, int requested, int maxBlocks);

// The word blocks of P from the words' frequencies (in the caller's
// numbering): fills wordBegin, internalOf, originalOf and wordFreq.
void AssignWordBlocks(const std::vector<int64_t>& freqOrig, int P, CorpusPartition& c);

// A document's internal words in their sweep order: by word block from the
// block whose first internal word is `base` on (wrapping round), by word
// within a block.
void OrderDocumentTokens(uint32_t* first, uint32_t* last, uint32_t base, int V);

// Word indices outside 0 .. V-1 are dropped (they carry no topic). The work is
// spread over the pool's threads; the result does not depend on their number.
// Throws std::bad_alloc when memory runs out.
void BuildPartition(const int32_t* lengths, const int32_t* const* docs, int M, int V, int requested, int maxBlocks,
                    bool textOrder, CorpusPartition& out, WorkerPool& pool);

}  // namespace gibbslda
