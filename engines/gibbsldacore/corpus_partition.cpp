/*
 * Cuts a corpus into P x P cells: it keeps the valid tokens, renumbers the words so that a word
 * block is one range, and counts the tokens of the cells. BuildPartition drives this in a fixed
 * order: document lengths become offsets, tokens are copied while word frequencies are counted,
 * ChooseBlocks sets P, the documents are cut, AssignWordBlocks numbers the words, and a last pass
 * rewrites the tokens in place. Threads write to separate documents, words or rows and their
 * counts are integer sums, so the pool's size does not change the result.
 */
#include "corpus_partition.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numeric>
#include <queue>

#include "worker_pool.h"

namespace gibbslda {

namespace {
// The tokens spread over P * P cells, hence the square root in ChooseBlocks: 100,000 tokens give
// floor(19.76) = 19 blocks and about 277 tokens per cell.
constexpr double kTokensPerCellGoal = 256;  // automatic P: cells of at least this many tokens on average
constexpr int64_t kDocGrain = 256;          // documents per piece of the parallel passes
}  // namespace

// Finds the first block start above w and steps back one: with wordBegin {0, 3, 7}, word 3 gives
// index 2, so block 1. w must be below V.
int CorpusPartition::WordBlockOf(uint32_t w) const {
  return static_cast<int>(std::upper_bound(wordBegin.begin(), wordBegin.end(), w) - wordBegin.begin()) - 1;
}

int ChooseBlocks(int64_t tokens, int docsWithTokens, int wordsWithTokens, int requested, int maxBlocks) {
  int p = requested > 0
              ? requested
              : std::min(maxBlocks,
                         static_cast<int>(std::floor(std::sqrt(static_cast<double>(tokens) / kTokensPerCellGoal))));
  p = std::min({p, kMaxBlocks, docsWithTokens, wordsWithTokens});
  // An empty corpus brings p to 0 here; BuildPartition divides by P, so one block is the least.
  return std::max(p, 1);
}

void OrderDocumentTokens(uint32_t* first, uint32_t* last, uint32_t base, int V) {
  if (V <= 0) return;
  const uint32_t v = static_cast<uint32_t>(V);
  // The key is the distance from base, wrapped at V: with V = 10 and base = 6, words 7, 2, 6, 9
  // get keys 1, 6, 0, 3 and end up as 6, 7, 9, 2. Adding v first keeps the unsigned difference
  // from wrapping below zero.
  std::sort(first, last, [&](uint32_t a, uint32_t b) { return (a + v - base) % v < (b + v - base) % v; });
}

void AssignWordBlocks(const std::vector<int64_t>& freqOrig, int P, CorpusPartition& c) {
  const int V = static_cast<int>(freqOrig.size());
  // Word blocks: most frequent words first, each to the block with the fewest
  // tokens so far (the lower block on a tie); words without tokens last.
  std::vector<uint32_t> order(V);
  std::iota(order.begin(), order.end(), 0u);
  // The stable sort keeps equal frequencies in index order, which makes the numbering
  // reproducible.
  std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return freqOrig[a] > freqOrig[b]; });
  std::vector<int> blockOfOrig(V, P - 1);
  std::vector<int64_t> blockWords(P, 0);
  {
    using Load = std::pair<int64_t, int>;  // (tokens, block)
    // With P = 2, frequencies 5, 4, 3, 3 go to blocks 0, 1, 1, 0 (loads 8 and 7); the internal
    // numbers become 0, 2, 3, 1.
    std::priority_queue<Load, std::vector<Load>, std::greater<Load>> heap;
    for (int j = 0; j < P; ++j) heap.emplace(0, j);
    for (uint32_t w : order) {
      if (freqOrig[w] == 0) break;
      auto [load, j] = heap.top();
      heap.pop();
      blockOfOrig[w] = j;
      heap.emplace(load + freqOrig[w], j);
    }
  }
  for (int w = 0; w < V; ++w) ++blockWords[blockOfOrig[w]];
  c.wordBegin.assign(P + 1, 0);
  for (int j = 0; j < P; ++j) c.wordBegin[j + 1] = c.wordBegin[j] + static_cast<uint32_t>(blockWords[j]);
  c.internalOf.assign(V, 0);
  c.originalOf.assign(V, 0);
  c.wordFreq.assign(V, 0);
  {
    std::vector<uint32_t> fill(c.wordBegin.begin(), c.wordBegin.end() - 1);
    for (uint32_t w : order) {  // within a block: most frequent first
      const uint32_t id = fill[blockOfOrig[w]]++;
      c.internalOf[w] = id;
      c.originalOf[id] = w;
      c.wordFreq[id] = freqOrig[w];
    }
  }
}

void BuildPartition(const int32_t* lengths, const int32_t* const* docs, int M, int V, int requested, int maxBlocks,
                    bool textOrder, CorpusPartition& out, WorkerPool& pool) {
  CorpusPartition& c = out;
  c.M = M;
  c.V = V;
  c.textOrder = textOrder;
  // A null document or a length below 1 counts as empty; both passes over the input must use this
  // same length.
  auto lengthOf = [&](int d) { return lengths[d] > 0 && docs[d] ? lengths[d] : 0; };

  // Tokens per document (valid words only).
  c.docStart.assign(static_cast<size_t>(M) + 1, 0);
  pool.For(M, kDocGrain, [&](int64_t b, int64_t e) {
    for (int64_t d = b; d < e; ++d) {
      const int n = lengthOf(static_cast<int>(d));
      int64_t valid = 0;
      for (int i = 0; i < n; ++i) valid += docs[d][i] >= 0 && docs[d][i] < V;
      c.docStart[d + 1] = valid;
    }
  });
  int docsWithTokens = 0;
  for (int d = 0; d < M; ++d) {
    // Tested before the next line turns the document's own count into a running offset.
    docsWithTokens += c.docStart[d + 1] > 0;
    c.docStart[d + 1] += c.docStart[d];
  }
  const int64_t total = c.docStart[M];

  // The words in the caller's numbering, and their frequencies (a histogram
  // per worker, summed by word ranges).
  c.words.resize(total);
  const int T = pool.Size();
  std::vector<std::vector<uint32_t>> hist(T);
  std::vector<int64_t> freqOrig(V, 0);
  pool.Run([&](int t) { hist[t].assign(V, 0); });
  {
    std::atomic<int64_t> next{0};
    pool.Run([&](int t) {
      auto& h = hist[t];
      for (int64_t b; (b = next.fetch_add(kDocGrain)) < M;) {
        const int64_t e = std::min<int64_t>(b + kDocGrain, M);
        for (int64_t d = b; d < e; ++d) {
          const int n = lengthOf(static_cast<int>(d));
          uint32_t* dst = &c.words[c.docStart[d]];
          for (int i = 0; i < n; ++i) {
            const int32_t w = docs[d][i];
            // Must match the test of the counting pass: docStart reserved room for exactly these
            // tokens.
            if (w < 0 || w >= V) continue;
            *dst++ = static_cast<uint32_t>(w);
            ++h[w];
          }
        }
      }
    });
  }
  pool.For(V, 4096, [&](int64_t b, int64_t e) {
    for (int64_t w = b; w < e; ++w) {
      int64_t f = 0;
      for (int t = 0; t < T; ++t) f += hist[t][w];
      freqOrig[w] = f;
    }
  });
  std::vector<std::vector<uint32_t>>().swap(hist);
  int wordsWithTokens = 0;
  for (int w = 0; w < V; ++w) wordsWithTokens += freqOrig[w] > 0;

  const int P = ChooseBlocks(total, docsWithTokens, wordsWithTokens, requested, maxBlocks);
  c.P = P;

  // Document blocks: consecutive documents, about total / P tokens each.
  c.docBegin.assign(P + 1, M);
  c.docBegin[0] = 0;
  {
    int d = 0;
    for (int b = 1; b < P; ++b) {
      // A document longer than the goal leaves empty blocks: lengths 90, 5, 5 with P = 3 have
      // goals 33 and 66, so docBegin is {0, 1, 1, 3}.
      const int64_t goal = total * b / P;
      while (d < M && c.docStart[d] < goal) ++d;
      c.docBegin[b] = d;
    }
  }

  AssignWordBlocks(freqOrig, P, c);
  std::vector<uint16_t> blockOf(V);
  for (int j = 0; j < P; ++j)
    std::fill(blockOf.begin() + c.wordBegin[j], blockOf.begin() + c.wordBegin[j + 1], static_cast<uint16_t>(j));

  // Internal words, each document's tokens in its sweep order, and the cells' sizes.
  c.cellTokens.assign(static_cast<size_t>(P) * P, 0);
  pool.For(P, 1, [&](int64_t b, int64_t e) {
    for (int64_t i = b; i < e; ++i) {
      int64_t* cells = &c.cellTokens[i * P];
      const uint32_t base = c.wordBegin[i];
      for (int d = c.docBegin[i]; d < c.docBegin[i + 1]; ++d) {
        uint32_t* first = &c.words[c.docStart[d]];
        uint32_t* last = &c.words[c.docStart[d + 1]];
        for (uint32_t* p = first; p != last; ++p) {
          *p = c.internalOf[*p];
          ++cells[blockOf[*p]];
        }
        // Runs after the whole document is renumbered, since the order is defined on internal
        // words; base makes block i come first.
        if (!textOrder) OrderDocumentTokens(first, last, base, V);
      }
    }
  });
}

}  // namespace gibbslda
