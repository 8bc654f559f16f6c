// The HDP model state and its Gibbs sampler (direct assignment scheme with
// sparse buckets). Everything here runs on the run's worker thread.
#pragma once
#include <gsl/gsl_rng.h>

#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

#include "hdp/hdp_corpus.h"

namespace vardex::hdp {

// The uniform permutation of gsl_ran_shuffle - the same draws and the same
// swaps - with element moves instead of byte copies. An empty array is left
// alone (gsl_ran_shuffle must not be called with n = 0).
template <class T>
void GslShuffle(gsl_rng* r, T* a, size_t n) {
  if (n == 0) return;
  for (size_t i = n - 1; i > 0; i--) {
    const size_t j = gsl_rng_uniform_int(r, i + 1);
    std::swap(a[i], a[j]);
  }
}

// One occurrence of a word in a document.
struct Token {
  int32_t word = 0;
  int32_t count = 1;   // always 1: the multiplier of every count update
  int32_t topic = -1;  // -1 until the initial sweep assigns it
};

struct DocState {
  int32_t doc_id = -1;  // stays with the DocState when the array is permuted
  std::vector<Token> tokens;
  int32_t length = 0;
};

// One entry of a word's topic list: a topic k with n_kw > 0 and that count.
struct WordTopic {
  int32_t topic;
  int32_t count;
};

// Log unsigned Stirling numbers of the first kind, log s(n, m), as the
// recurrence of the table draw computes them. -10000.0 stands for log 0.
//
// Memory stays bounded however long a document is. Rows up to `dense_limit`
// are kept whole. Longer rows are kept only up to the column a table draw can
// reach (column m of a row depends only on columns <= m of the row before,
// so a cut row holds exactly the values of the whole one), and only every
// `checkpoint_step`-th of them plus a few recently used ones; any other row
// is recomputed from the checkpoint below it. The values are the same bits
// as those of a full table.
class StirlingCache {
public:
  static constexpr double kLogZero = -10000.0;
  explicit StirlingCache(int dense_limit = 1024, int checkpoint_step = 32, int recent_rows = 32);
  double LogS(int n, int m);
  // Entries 0 .. min(width, n) of row n (n >= 0).
  const double* Row(int n, int width);
  const double* Row(int n) { return Row(n, n); }
  // Rows kept whole (0 .. RowCount() - 1).
  int RowCount() const { return static_cast<int>(m_rows.size()); }
  // Bytes held by the cached rows.
  size_t MemoryBytes() const;

private:
  // The row after `prev` (row i - 1), cut after column `width`.
  static void NextRow(const std::vector<double>& prev, int i, int width, std::vector<double>& out);
  void Widen(int width);
  // Whole rows 0 .. n.
  void DenseRows(int n);
  // The row the recomputation of a longer row starts from: the last whole
  // row (c = 0; the whole rows are computed here when missing) or checkpoint
  // c (which ExtendCheckpoints has made).
  const std::vector<double>& Start(int c);
  void ExtendCheckpoints(int n);

  int m_denseLimit, m_step, m_recentMax;
  std::vector<std::vector<double>> m_rows;         // rows 0 .. RowCount() - 1, whole
  int m_width = 0;                                 // columns kept of the longer rows
  std::vector<std::vector<double>> m_checkpoints;  // rows dense_limit + c * step, c >= 1
  struct Recent {
    int n = -1;
    int width = -1;
    uint64_t used = 0;
    std::vector<double> row;
  };
  std::vector<Recent> m_recent;
  uint64_t m_clock = 0;
  std::vector<double> m_work[2];
};

// The number of tables of a topic with n tokens in a document: the terms of
// the draw for m > TableDrawColumns(a, n) are exactly 0 in double precision,
// so the draw needs only the first columns of the Stirling row. Returns n
// when no such bound can be shown.
int TableDrawColumns(double a, int n);

// The topic-level model. The topic-word counts n_kw are kept per word (the
// sorted topic lists of `word_topics`), which is what the token draw visits.
struct HdpState {
  std::vector<std::vector<WordTopic>> word_topics;  // V lists, topics ascending
  std::vector<int32_t> topic_counts;                // C: n_k
  std::vector<int32_t> topic_tables;                // C: m_k
  std::vector<double> pi;                           // C: stick weights
  double pi_left = 1.0;
  double eta = 0.01;
  double gamma = 1.0;
  double alpha = 1.0;
  int32_t num_topics = 0;
  int32_t size_vocab = 0;
  // Set just before a snapshot is written.
  int32_t num_docs = 0;
  const std::vector<DocState>* doc_states = nullptr;

  int32_t TopicWordCount(int k, int w) const;
  // Row k of the topic-word matrix, densely, for every topic k < K:
  // rows[k] lists (word, count) with count > 0 in ascending word order.
  std::vector<std::vector<WordTopic>> TopicRows() const;
};

class HdpSampler {
public:
  static constexpr int kInitialCapacity = 100;

  // `rng` stays owned by the caller and must outlive the sampler.
  HdpSampler(double eta, double gamma, double alpha, int32_t size_vocab, gsl_rng* rng);

  void SetupDocStates(const Corpus& corpus);

  // Reassigns every token; returns the number of tokens whose topic changed.
  // When `abort` is set the sweep returns after the current document.
  int64_t Sweep(bool remove, bool permute);
  double Likelihood() const;
  void Compact();
  void SampleGamma(double gamma_a, double gamma_b);
  void SampleAlpha(double alpha_a, double alpha_b);

  // A flag that, once true, makes a sweep return early (forced end of a run).
  void SetAbortFlag(const std::atomic<bool>* abort) { m_abort = abort; }
  // The run's stop request: once non-zero, a resampling sweep returns after
  // the current document (every token keeps a topic, so the state stays
  // whole). The initial assignment always runs to its end.
  void SetStopFlag(const std::atomic<int32_t>* stop) { m_stop = stop; }
  // The last sweep returned early because of the stop request.
  bool SweepStopped() const { return m_sweepStopped; }

  HdpState& state() { return m_state; }
  const HdpState& state() const { return m_state; }
  int32_t num_docs() const { return m_num_docs; }
  std::vector<DocState>& doc_states() { return m_doc_states; }
  const std::vector<DocState>& doc_states() const { return m_doc_states; }
  int capacity() const { return m_capacity; }
  int32_t DocTopicCount(int k, int d) const;
  int32_t DocTopicTables(int k, int d) const;
  double DocTopicWeight(int k, int d) const;
  double DocWeightSum(int d) const { return m_doc_weight_sum[d]; }
  // The topics with n_dk > 0, ascending.
  std::vector<int32_t> DocTopics(int d) const;
  // Bytes held by the per-document topic cells and the Stirling cache.
  size_t CacheBytes() const;
  double Smooth(int k) const { return m_smooth[k]; }
  double SmoothSum() const { return m_smooth_sum; }
  // The map of the last compaction (old topic -> new topic or -1).
  const std::vector<int32_t>& LastCompactionMap() const { return m_k_to_new_k; }

  // Pieces of a sweep, public for tests.
  void SampleSticks();
  void SampleTables(DocState& ds);
  int32_t SampleToken(DocState& ds, Token& t, bool remove);
  // Adds (delta > 0) or removes a token of word w in document d to or from
  // topic k, keeping every cache in step; k = K founds a new topic.
  void UpdateToken(int32_t d, int32_t w, int32_t k, int32_t delta);

private:
  // One topic of one document: n_dk, m_dk and n_dk / (n_k + V eta) as of the
  // last change of n_dk. A document lists the topics with n_dk > 0 or m_dk >
  // 0, ascending; a topic it does not list has all three at 0.
  struct DocTopic {
    double weight;
    int32_t topic;
    int32_t count;
    int32_t tables;
  };
  using DocTopicList = std::vector<DocTopic>;
  static DocTopicList::iterator Find(DocTopicList& list, int32_t k);
  static const DocTopic* FindConst(const DocTopicList& list, int32_t k);
  // Makes document d the one whose weights are spread over m_curWeight.
  void Focus(int32_t d);
  void Grow(int new_capacity);

  HdpState m_state;
  gsl_rng* m_rng;
  const std::atomic<bool>* m_abort = nullptr;
  const std::atomic<int32_t>* m_stop = nullptr;
  bool m_sweepStopped = false;
  int m_capacity = kInitialCapacity;
  double m_veta = 0;  // V * eta

  int32_t m_num_docs = 0;
  std::vector<DocState> m_doc_states;
  // Per document, its topics (memory follows the tokens, not D x topics).
  std::vector<DocTopicList> m_doc_topics;
  std::vector<double> m_doc_weight_sum;
  // The weights of one document by topic (C slots, 0 where it has none), so
  // that the word bucket reads them directly.
  int32_t m_focus = -1;
  std::vector<double> m_curWeight;
  std::vector<double> m_smooth;  // C
  double m_smooth_sum = 0;
  StirlingCache m_stirling;
  std::vector<double> m_scratch;
  std::vector<int32_t> m_k_to_new_k;
};

}  // namespace vardex::hdp
