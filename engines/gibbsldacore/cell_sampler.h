// The sampler of one cell: the tokens of one document block whose words lie
// in one word block, sampled against the counts handed in. It touches only
//   - the topics, cursors and document-topic counts of its document block,
//     (16-bit counts, kept for the longest documents within a memory budget
//     and counted from the topics for the others when needed),
//   - the word-topic counts and word-proposal tables of its word block,
//   - its own copy of the topic totals (the sub-round's totals plus its
//     own changes),
// and draws from one random stream, chosen by (phase, sweep, cell). So the
// cells of a sub-round can run at the same time, in any order, on any
// thread or process, and give the same result.
//
// Sampling. For K <= exactMaxK every token is drawn from its exact conditional
//   p(k) ~ (n_dk + alpha_k) (n_wk + beta) / (n_k + V beta).
// For larger K each token runs a short Metropolis-Hastings chain that
// alternates two O(1) proposals (as in LightLDA): the word proposal
//   q_w(k) ~ (n_wk + beta) / (n_k + V beta)
// drawn from alias tables built at the start of the sweep (a sparse table
// over the word's non-zero topics plus one dense table for the beta part
// shared by all words), and the document proposal q_d(k) ~ n_dk + alpha_k,
// drawn by picking the topic of a random token of the document (or a topic
// from the prior). The cost per token does not depend on K. The random reads
// of a token are fetched a few tokens ahead of its turn.
#pragma once
#include <cstdint>
#include <vector>

#include "sampler_support.h"

namespace gibbslda {

inline constexpr int kMaxMHSteps = 8;
inline constexpr uint16_t kNoTopic = 0xFFFF;  // a token without a topic yet (K <= 65535)
// Documents longer than this have 32-bit topic counts, counted when needed.
inline constexpr int kMaxShortCountTokens = 65535;

enum Phase : int { kStart = 0, kSample = 1, kFill = 2, kFull = 3 };

// The topics a fixed (ISLDA) word may take.
struct FixedSet {
  int count = 0;
  uint16_t topics[5];
};

// The word-proposal table of one word: `count` alias entries from `offset`
// (within its block's entries) over the topics with n_wk > 0.
struct WordTable {
  uint32_t offset;
  int32_t count;
  double mass;  // sum_k n_wk / (n_k + V beta)
};

// What every cell of a sweep reads and nobody writes during it.
struct SweepModel {
  int K = 1;
  double beta = 0.01, Vbeta = 0.01;
  const double* alpha = nullptr;  // K
  double alphaSum = 0;
  bool asymmetric = false;
  const AliasEntry* alphaTable = nullptr;  // K, when asymmetric
  bool exact = false;
  int steps = 2;
  const AliasEntry* dense = nullptr;  // K: beta / (n_k + V beta) at the sweep's start
  double denseMass = 0;
  const double* invTotals = nullptr;  // K: 1 / (n_k + V beta) at the sweep's start
  const int32_t* fixedOf = nullptr;   // by internal word: index into fixedSets or -1
  const FixedSet* fixedSets = nullptr;
  int granwnd = 1;  // Granulate LDA's window (text order only)
  uint64_t seed = 0;
};

// The documents of one document block and their state. Every array starts at
// the block's first document (or first token).
struct DocBlockState {
  int docBegin = 0, docEnd = 0;       // the documents' numbers in the corpus
  const int64_t* docStart = nullptr;  // docEnd - docBegin + 1 token positions (of the whole corpus)
  int64_t tokenBase = 0;              // docStart[0]
  const uint32_t* words = nullptr;    // internal words, from the block's first token
  uint16_t* topics = nullptr;
  uint32_t* cursor = nullptr;         // per document: its next token in the sweep order
  const int64_t* countRow = nullptr;  // per document: offset of its topic counts in `counts`, -1 = none kept
  uint16_t* counts = nullptr;
  const uint8_t* entryLevel = nullptr;  // per document (warm start), or null
  bool textOrder = false;
};

// The words of one word block and their state.
struct WordBlockState {
  uint32_t wordBegin = 0, wordEnd = 0;
  int32_t* nwk = nullptr;             // row (w - wordBegin) * K
  WordTable* tables = nullptr;        // by w - wordBegin
  AliasEntry* alias = nullptr;        // the block's entries
  const int64_t* wordFreq = nullptr;  // by w - wordBegin
};

struct CellJob {
  Phase phase = kFull;
  int level = 0;  // warm start: the level of the documents that take part
  int sweep = 0;
  int subRound = 0;   // 0 resets the cursors; in sampling phases it also builds the word block's tables
  uint64_t cell = 0;  // the cell's number (document block * P + word block)
};

class StopCheck {
public:
  virtual ~StopCheck() = default;
  virtual bool operator()() = 0;
};

// The capacity of a word's proposal table.
inline int64_t WordTableCapacity(int K, int64_t freq) { return freq < K ? freq : K; }

// One per worker; aligned so that two workers never write to one cache line.
class alignas(128) CellSampler {
public:
  void Prepare(int K, int64_t maxDocsPerBlock);

  // Samples the cell. `totals` are the topic totals at the start of the
  // sub-round; afterwards Totals() holds them plus the cell's changes. False
  // when the stop check asked to stop (the cell is then unfinished).
  bool Run(const SweepModel& m, DocBlockState& db, WordBlockState& wb, const CellJob& job, const int64_t* totals,
           StopCheck& stop);
  const std::vector<int64_t>& Totals() const { return m_nk; }

  // The word block's proposal tables from its counts (and m.invTotals).
  void BuildTables(const SweepModel& m, WordBlockState& wb);

private:
  struct Proposal {
    uint32_t word[kMaxMHSteps];
    uint32_t doc[kMaxMHSteps];
    float frac[kMaxMHSteps];
  };
  struct DocRun {
    int64_t begin;     // the document's first token (block-local)
    int32_t n;         // its tokens
    int32_t a, e;      // the run: its tokens a .. e-1
    uint16_t* counts;  // its kept counts, or null
  };
  struct Slot {
    int32_t run, pos;
    Proposal prop;
  };

  bool Relevant(const DocBlockState& db, const CellJob& job, int ld) const;
  void CollectRuns(DocBlockState& db, const WordBlockState& wb, const CellJob& job);
  uint16_t* CountsOf(const DocBlockState& db, const DocRun& r);
  void ReleaseScratch(const DocBlockState& db);
  int32_t* LongCounts(const DocBlockState& db, const DocRun& r);
  void ReleaseLong(const DocBlockState& db, const DocRun& r);
  bool Pipelined(DocBlockState& db, WordBlockState& wb, bool fill, StopCheck& stop);
  bool Plain(DocBlockState& db, WordBlockState& wb, bool fill, StopCheck& stop);
  bool LongDocuments(DocBlockState& db, WordBlockState& wb, bool fill, StopCheck& stop);
  bool Granulated(DocBlockState& db, WordBlockState& wb, const CellJob& job, StopCheck& stop);
  template <typename C>
  int GranulatedDocument(DocBlockState& db, WordBlockState& wb, const DocRun& r, C* ndk, int off);
  void Start(DocBlockState& db, WordBlockState& wb, const CellJob& job);
  bool CheckStop(int n, StopCheck& stop);

  template <typename C>
  uint32_t Resample(DocBlockState& db, WordBlockState& wb, const DocRun& r, C* ndk, int pos);
  template <typename C>
  uint32_t FillOne(DocBlockState& db, WordBlockState& wb, const DocRun& r, C* ndk, int pos);
  template <typename C>
  uint32_t DrawExact(const C* ndk, const int32_t* nwk_w);
  template <typename C>
  uint32_t DrawFixed(const C* ndk, const int32_t* nwk_w, int f);
  template <typename C>
  uint32_t Chain(const C* ndk, const int32_t* nwk_w, uint32_t s, const uint16_t* zs, const Proposal& prop);
  template <typename C>
  uint32_t FillChain(const C* ndk, const int32_t* nwk_w, const uint16_t* zs, int q, const Proposal& prop);
  void DrawWordEntries(const WordBlockState& wb, uint32_t wd, Proposal& prop);
  void ResolveWordEntries(const WordBlockState& wb, Proposal& prop);
  void DrawDocProposals(int n, Proposal& prop);
  uint32_t DrawFromAlpha();

  const SweepModel* m_ = nullptr;
  int m_K = 1;
  std::vector<int64_t> m_nk;
  std::vector<uint16_t> m_scratch;  // K: the counts of the document at m_scratchBegin (zero when none)
  int64_t m_scratchBegin = -1;
  int m_scratchN = 0;
  std::vector<int32_t> m_scratch32;  // K: the counts of a document too long for 16-bit counts
  std::vector<DocRun> m_longRuns;
  std::vector<double> m_p;
  std::vector<DocRun> m_runs;
  Slot m_ring[32];
  AliasScratch m_alias;
  Rng m_rng;
  int64_t m_sinceCheck = 0;
};

}  // namespace gibbslda
