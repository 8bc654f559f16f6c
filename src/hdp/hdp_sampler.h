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

// Log unsigned Stirling numbers of the first kind, log s(n, m), one row per
// n, computed once and kept. -10000.0 stands for log 0.
class StirlingCache {
public:
  static constexpr double kLogZero = -10000.0;
  StirlingCache() { m_rows.reserve(200); }
  double LogS(int n, int m);
  // Row n (n + 1 entries), computing the missing rows first.
  const double* Row(int n);
  int RowCount() const { return static_cast<int>(m_rows.size()); }

private:
  std::vector<std::vector<double>> m_rows;
};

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

  HdpState& state() { return m_state; }
  const HdpState& state() const { return m_state; }
  int32_t num_docs() const { return m_num_docs; }
  std::vector<DocState>& doc_states() { return m_doc_states; }
  const std::vector<DocState>& doc_states() const { return m_doc_states; }
  int capacity() const { return m_capacity; }
  int32_t DocTopicCount(int k, int d) const { return m_dtc[Idx(d, k)]; }
  int32_t DocTopicTables(int k, int d) const { return m_dtt[Idx(d, k)]; }
  double DocTopicWeight(int k, int d) const { return m_dtw[Idx(d, k)]; }
  double DocWeightSum(int d) const { return m_doc_weight_sum[d]; }
  const std::vector<int32_t>& DocTopics(int d) const { return m_doc_topics[d]; }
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
  size_t Idx(int d, int k) const { return static_cast<size_t>(d) * m_capacity + k; }
  void Grow(int new_capacity);

  HdpState m_state;
  gsl_rng* m_rng;
  const std::atomic<bool>* m_abort = nullptr;
  int m_capacity = kInitialCapacity;
  double m_veta = 0;  // V * eta

  int32_t m_num_docs = 0;
  std::vector<DocState> m_doc_states;
  // Per document and topic, stored document by document (stride capacity):
  std::vector<int32_t> m_dtc;  // n_dk
  std::vector<int32_t> m_dtt;  // m_dk
  std::vector<double> m_dtw;   // n_dk / (n_k + V eta) as of the last change of n_dk
  std::vector<double> m_doc_weight_sum;
  std::vector<std::vector<int32_t>> m_doc_topics;  // topics with n_dk > 0, ascending
  std::vector<double> m_smooth;                    // C
  double m_smooth_sum = 0;
  StirlingCache m_stirling;
  std::vector<double> m_scratch;
  std::vector<int32_t> m_k_to_new_k;
};

}  // namespace vardex::hdp
