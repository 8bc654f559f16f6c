#include "hdp/hdp_sampler.h"

#include <gsl/gsl_randist.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace vardex::hdp {
namespace {

double LogGamma(double x) {
  int sign = 0;
  return ::lgamma_r(x, &sign);
}

double LogSum(double x, double y) {
  const double hi = std::max(x, y), lo = std::min(x, y);
  return hi + std::log(1.0 + std::exp(lo - hi));
}

// Position of topic k in a sorted list, or the insertion point.
inline std::vector<WordTopic>::iterator FindTopic(std::vector<WordTopic>& list, int32_t k) {
  if (list.size() < 16) {
    auto it = list.begin();
    while (it != list.end() && it->topic < k) ++it;
    return it;
  }
  return std::lower_bound(list.begin(), list.end(), k,
                          [](const WordTopic& e, int32_t key) { return e.topic < key; });
}

inline void InsertSorted(std::vector<int32_t>& list, int32_t k) {
  auto it = std::lower_bound(list.begin(), list.end(), k);
  if (it == list.end() || *it != k) list.insert(it, k);
}

inline void EraseSorted(std::vector<int32_t>& list, int32_t k) {
  auto it = std::lower_bound(list.begin(), list.end(), k);
  if (it != list.end() && *it == k) list.erase(it);
}

}  // namespace

// ---------------------------------------------------------------------------
// StirlingCache

const double* StirlingCache::Row(int n) {
  while (static_cast<int>(m_rows.size()) <= n) {
    const int i = static_cast<int>(m_rows.size());
    std::vector<double> row(static_cast<size_t>(i) + 1, kLogZero);
    row[i] = 0;
    if (i > 0) {
      const std::vector<double>& prev = m_rows[i - 1];
      const double logPrev = std::log(static_cast<double>(i - 1));
      for (int j = 1; j < i; ++j) row[j] = LogSum(prev[j - 1], logPrev + prev[j]);
    }
    m_rows.push_back(std::move(row));
  }
  return m_rows[n].data();
}

double StirlingCache::LogS(int n, int m) {
  if (n < m || n < 0 || m < 0) return kLogZero;
  return Row(n)[m];
}

// ---------------------------------------------------------------------------
// HdpState

int32_t HdpState::TopicWordCount(int k, int w) const {
  for (const WordTopic& e : word_topics[w])
    if (e.topic == k) return e.count;
  return 0;
}

std::vector<std::vector<WordTopic>> HdpState::TopicRows() const {
  std::vector<std::vector<WordTopic>> rows(static_cast<size_t>(std::max(num_topics, 0)));
  std::vector<size_t> sizes(rows.size(), 0);
  for (const auto& list : word_topics)
    for (const WordTopic& e : list)
      if (e.topic < num_topics) ++sizes[e.topic];
  for (size_t k = 0; k < rows.size(); ++k) rows[k].reserve(sizes[k]);
  for (int32_t w = 0; w < static_cast<int32_t>(word_topics.size()); ++w)
    for (const WordTopic& e : word_topics[w])
      if (e.topic < num_topics) rows[e.topic].push_back(WordTopic{w, e.count});
  return rows;
}

// ---------------------------------------------------------------------------
// HdpSampler: setup

HdpSampler::HdpSampler(double eta, double gamma, double alpha, int32_t size_vocab, gsl_rng* rng)
    : m_rng(rng) {
  m_state.eta = eta;
  m_state.gamma = gamma;
  m_state.alpha = alpha;
  m_state.size_vocab = size_vocab;
  m_state.num_topics = 0;
  m_state.pi_left = 1.0;
  m_state.topic_counts.assign(m_capacity, 0);
  m_state.topic_tables.assign(m_capacity, 0);
  m_state.pi.assign(m_capacity, 0.0);
  m_state.word_topics.assign(static_cast<size_t>(size_vocab), {});
  m_veta = size_vocab * eta;
}

void HdpSampler::SetupDocStates(const Corpus& corpus) {
  m_doc_states.clear();
  m_num_docs = corpus.num_docs;
  m_doc_states.resize(static_cast<size_t>(m_num_docs));
  for (int32_t i = 0; i < m_num_docs; ++i) {
    const Document& doc = *corpus.docs[i];
    DocState& ds = m_doc_states[i];
    ds.doc_id = i;
    ds.length = doc.total;
    ds.tokens.reserve(static_cast<size_t>(doc.total));
    for (size_t e = 0; e < doc.words.size(); ++e)
      for (int32_t c = 0; c < doc.counts[e]; ++c) ds.tokens.push_back(Token{doc.words[e], 1, -1});
  }
  const size_t cells = static_cast<size_t>(m_num_docs) * m_capacity;
  m_dtc.assign(cells, 0);
  m_dtt.assign(cells, 0);
  m_dtw.assign(cells, 0.0);
  m_doc_weight_sum.assign(static_cast<size_t>(m_num_docs), 0.0);
  m_doc_topics.assign(static_cast<size_t>(m_num_docs), {});
  m_state.word_topics.assign(static_cast<size_t>(m_state.size_vocab), {});
  m_smooth.assign(m_capacity, 0.0);
  m_smooth_sum = 0;
}

void HdpSampler::Grow(int new_capacity) {
  const int old = m_capacity;
  m_state.topic_counts.resize(new_capacity, 0);
  m_state.topic_tables.resize(new_capacity, 0);
  m_state.pi.resize(new_capacity, 0.0);
  m_smooth.resize(new_capacity, 0.0);
  const size_t cells = static_cast<size_t>(m_num_docs) * new_capacity;
  std::vector<int32_t> dtc(cells, 0), dtt(cells, 0);
  std::vector<double> dtw(cells, 0.0);
  for (int32_t d = 0; d < m_num_docs; ++d) {
    const size_t from = static_cast<size_t>(d) * old, to = static_cast<size_t>(d) * new_capacity;
    std::copy_n(m_dtc.begin() + from, old, dtc.begin() + to);
    std::copy_n(m_dtt.begin() + from, old, dtt.begin() + to);
    std::copy_n(m_dtw.begin() + from, old, dtw.begin() + to);
  }
  m_dtc.swap(dtc);
  m_dtt.swap(dtt);
  m_dtw.swap(dtw);
  m_capacity = new_capacity;
}

// ---------------------------------------------------------------------------
// Token update and draw

void HdpSampler::UpdateToken(int32_t d, int32_t w, int32_t k, int32_t delta) {
  HdpState& s = m_state;
  std::vector<WordTopic>& wt = s.word_topics[w];
  auto it = FindTopic(wt, k);
  size_t cell = Idx(d, k);
  if (delta > 0) {
    if (it == wt.end() || it->topic != k) it = wt.insert(it, WordTopic{k, 0});
    if (m_dtc[cell] == 0) InsertSorted(m_doc_topics[d], k);
  }
  m_smooth_sum -= m_smooth[k];
  s.topic_counts[k] += delta;
  it->count += delta;
  m_doc_weight_sum[d] -= m_dtw[cell];
  m_dtc[cell] += delta;
  if (delta < 0) {
    if (it->count == 0) wt.erase(it);
    if (m_dtc[cell] == 0) EraseSorted(m_doc_topics[d], k);
  }
  if (delta > 0 && k == s.num_topics) {
    s.num_topics += 1;
    const double b = gsl_ran_beta(m_rng, 1.0, s.gamma) * s.pi_left;
    s.pi_left -= b;
    s.pi[k] = b;
    if (m_capacity < s.num_topics + 1) {
      Grow(2 * s.num_topics + 1);
      cell = Idx(d, k);
    }
  }
  const double denom = s.topic_counts[k] + m_veta;
  m_smooth[k] = s.alpha * s.pi[k] / denom;
  m_smooth_sum += m_smooth[k];
  m_dtw[cell] = m_dtc[cell] / denom;
  m_doc_weight_sum[d] += m_dtw[cell];
}

int32_t HdpSampler::SampleToken(DocState& ds, Token& t, bool remove) {
  HdpState& s = m_state;
  const int32_t d = ds.doc_id;
  const int32_t w = t.word;
  int32_t old = -1;
  if (remove) {
    old = t.topic;
    UpdateToken(d, w, old, -t.count);
  }
  const int32_t K = s.num_topics;
  if (m_scratch.size() < static_cast<size_t>(K) + 1) m_scratch.resize(2 * static_cast<size_t>(K) + 1);

  // Word bucket: the topics that already hold this word.
  const std::vector<WordTopic>& wt = s.word_topics[w];
  const double* dtw = &m_dtw[Idx(d, 0)];
  double Q = 0;
  double* scratch = m_scratch.data();
  const size_t nw = wt.size();
  for (size_t i = 0; i < nw; ++i) {
    const int32_t k = wt[i].topic;
    Q += wt[i].count * (m_smooth[k] + dtw[k]);
    scratch[i] = Q;
  }
  const double newMass = s.alpha * s.pi_left / s.size_vocab;
  const double docSum = m_doc_weight_sum[d];
  const double total = Q + (docSum + m_smooth_sum) * s.eta + newMass;
  double u = gsl_rng_uniform_pos(m_rng) * total;

  int32_t topic = K;
  if (Q > u) {
    size_t i = 0;
    while (i + 1 < nw && !(scratch[i] > u)) ++i;
    topic = wt[i].topic;
  } else {
    u -= Q;
    if (newMass > u) {
      topic = K;
    } else {
      u = (u - newMass) / s.eta;
      const std::vector<int32_t>& dt = m_doc_topics[d];
      if (docSum > u && !dt.empty()) {
        double sum = 0;
        topic = dt.back();
        for (int32_t k : dt) {
          sum += dtw[k];
          if (sum > u) {
            topic = k;
            break;
          }
        }
      } else {
        if (docSum > u) u = 0;  // rounding left weight on a document without topics
        else u -= docSum;
        double sum = 0;
        topic = K;
        for (int32_t k = 0; k < K; ++k) {
          sum += m_smooth[k];
          if (sum > u) {
            topic = k;
            break;
          }
        }
      }
    }
  }
  t.topic = topic;
  UpdateToken(d, w, topic, t.count);
  return topic;
}

// ---------------------------------------------------------------------------
// Tables and sticks

void HdpSampler::SampleTables(DocState& ds) {
  HdpState& s = m_state;
  const int32_t d = ds.doc_id;
  const int32_t K = s.num_topics;
  for (int32_t k = 0; k < K; ++k) {
    const size_t cell = Idx(d, k);
    s.topic_tables[k] -= m_dtt[cell];
    const int32_t n = m_dtc[cell];
    if (n > 1) {
      if (m_scratch.size() < static_cast<size_t>(n)) m_scratch.resize(2 * static_cast<size_t>(n) + 1);
      const double a = s.alpha * s.pi[k];
      const double base = LogGamma(a) - LogGamma(a + n);
      const double logA = std::log(a);
      const double* row = m_stirling.Row(n);
      double sum = 0;
      for (int32_t m = 1; m <= n; ++m) {
        sum += std::exp(base + m * logA + row[m]);
        m_scratch[m - 1] = sum;
      }
      const double u = gsl_rng_uniform_pos(m_rng) * sum;
      int32_t m = 1;
      while (m < n && !(m_scratch[m - 1] > u)) ++m;
      m_dtt[cell] = m;
    } else {
      m_dtt[cell] = n;
    }
    s.topic_tables[k] += m_dtt[cell];
  }
}

void HdpSampler::SampleSticks() {
  HdpState& s = m_state;
  const int32_t K = s.num_topics;
  for (int32_t k = 0; k < K; ++k) s.pi[k] = gsl_ran_gamma(m_rng, s.topic_tables[k], 1.0);
  s.pi_left = gsl_ran_gamma(m_rng, s.gamma, 1.0);
  double sum = 0;
  for (int32_t k = 0; k < K; ++k) sum += s.pi[k];
  sum += s.pi_left;
  for (int32_t k = 0; k < K; ++k) s.pi[k] /= sum;
  s.pi_left /= sum;
  m_smooth_sum = 0;
  for (int32_t k = 0; k < K; ++k) {
    m_smooth[k] = s.alpha * s.pi[k] / (s.topic_counts[k] + m_veta);
    m_smooth_sum += m_smooth[k];
  }
}

// ---------------------------------------------------------------------------
// Sweep

int64_t HdpSampler::Sweep(bool remove, bool permute) {
  if (permute) {
    GslShuffle(m_rng, m_doc_states.data(), m_doc_states.size());
    for (DocState& ds : m_doc_states)
      GslShuffle(m_rng, ds.tokens.data(), ds.tokens.size());
  }
  SampleSticks();
  int64_t changed = 0;
  for (size_t j = 0; j < m_doc_states.size(); ++j) {
    if (m_abort && m_abort->load(std::memory_order_relaxed)) break;
    DocState& ds = m_doc_states[j];
    for (Token& t : ds.tokens) {
      const int32_t old = remove ? t.topic : -1;
      if (SampleToken(ds, t, remove) != old || !remove) ++changed;
    }
    SampleTables(ds);
    if (j % 10 == 0) SampleSticks();
  }
  return changed;
}

// ---------------------------------------------------------------------------
// Likelihood

double HdpSampler::Likelihood() const {
  const HdpState& s = m_state;
  const int32_t K = s.num_topics;
  const double alpha = s.alpha;
  double L = m_num_docs * LogGamma(alpha);
  std::vector<double> lgAlphaPi(static_cast<size_t>(K));
  for (int32_t k = 0; k < K; ++k) lgAlphaPi[k] = LogGamma(alpha * s.pi[k]);
  for (const DocState& ds : m_doc_states) {
    L -= LogGamma(alpha + ds.length);
    const int32_t* dtc = &m_dtc[Idx(ds.doc_id, 0)];
    for (int32_t k = 0; k < K; ++k)
      if (dtc[k] > 0) L += LogGamma(alpha * s.pi[k] + dtc[k]) - lgAlphaPi[k];
  }
  const std::vector<std::vector<WordTopic>> rows = s.TopicRows();
  const double lgVeta = LogGamma(m_veta);
  const double lgEta = LogGamma(s.eta);
  for (int32_t k = 0; k < K; ++k) {
    if (s.topic_counts[k] <= 0) continue;
    L += lgVeta - LogGamma(s.topic_counts[k] + m_veta);
    for (const WordTopic& e : rows[k]) L += LogGamma(e.count + s.eta) - lgEta;
  }
  return L;
}

// ---------------------------------------------------------------------------
// Compaction

void HdpSampler::Compact() {
  HdpState& s = m_state;
  const int32_t kOld = s.num_topics;
  m_k_to_new_k.assign(static_cast<size_t>(kOld), -1);
  int32_t newK = 0;
  for (int32_t k = 0; k < kOld; ++k) {
    if (s.topic_counts[k] > 0) {
      m_k_to_new_k[k] = newK;
      if (newK != k) {
        std::swap(s.topic_counts[newK], s.topic_counts[k]);
        std::swap(s.topic_tables[newK], s.topic_tables[k]);
        std::swap(s.pi[newK], s.pi[k]);
      }
      ++newK;
    }
  }
  s.num_topics = newK;
  if (newK == kOld) return;

  // The per-document rows and the smoothing weights follow the same swaps.
  // A removed topic has n_dk = m_dk = 0 and a zero weight in every document,
  // so for those rows the swaps amount to moving the kept columns down.
  for (int32_t k = 0; k < kOld; ++k) {
    const int32_t nk = m_k_to_new_k[k];
    if (nk >= 0 && nk != k) std::swap(m_smooth[nk], m_smooth[k]);
  }
  for (int32_t d = 0; d < m_num_docs; ++d) {
    int32_t* dtc = &m_dtc[Idx(d, 0)];
    int32_t* dtt = &m_dtt[Idx(d, 0)];
    double* dtw = &m_dtw[Idx(d, 0)];
    for (int32_t k = 0; k < kOld; ++k) {
      const int32_t nk = m_k_to_new_k[k];
      if (nk >= 0 && nk != k) {
        std::swap(dtc[nk], dtc[k]);
        std::swap(dtt[nk], dtt[k]);
        std::swap(dtw[nk], dtw[k]);
      }
    }
    for (int32_t& k : m_doc_topics[d]) k = m_k_to_new_k[k];
  }
  for (auto& list : s.word_topics)
    for (WordTopic& e : list) e.topic = m_k_to_new_k[e.topic];
  for (DocState& ds : m_doc_states)
    for (Token& t : ds.tokens)
      if (t.topic >= 0 && t.topic < kOld) t.topic = m_k_to_new_k[t.topic];
}

// ---------------------------------------------------------------------------
// Concentration parameters

void HdpSampler::SampleGamma(double a, double b) {
  HdpState& s = m_state;
  const int32_t K = s.num_topics;
  double m = 0;
  for (int32_t k = 0; k < K; ++k) m += s.topic_tables[k];
  const double x = gsl_ran_beta(m_rng, s.gamma + 1.0, m);
  const double logX = std::log(x);
  // Without any table (a corpus without tokens) the odds are 0 / 0 when
  // a + K - 1 = 0; their limit, 1, draws gamma from its prior.
  const double p = m > 0 ? (a + K - 1) / ((a + K - 1) + (1.0 / b - logX) * m) : 1.0;
  if (gsl_ran_bernoulli(m_rng, p) == 1)
    s.gamma = gsl_ran_gamma(m_rng, a + K, 1.0 / (1.0 / b - logX));
  else
    s.gamma = gsl_ran_gamma(m_rng, a + K - 1, 1.0 / (1.0 / b - logX));
}

void HdpSampler::SampleAlpha(double a, double b) {
  HdpState& s = m_state;
  const int32_t K = s.num_topics;
  double m = 0;
  for (int32_t k = 0; k < K; ++k) m += s.topic_tables[k];
  for (int round = 0; round < 20; ++round) {
    double sumLogW = 0, sumS = 0;
    for (const DocState& ds : m_doc_states) {
      const double n = ds.length;
      sumLogW += std::log(gsl_ran_beta(m_rng, s.alpha + 1.0, n));
      sumS += gsl_ran_bernoulli(m_rng, n / (n + s.alpha));
    }
    s.alpha = gsl_ran_gamma(m_rng, a + m - sumS, 1.0 / (1.0 / b - sumLogW));
  }
}

}  // namespace vardex::hdp
