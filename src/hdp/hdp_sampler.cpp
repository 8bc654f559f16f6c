/*
 * Draws topics for the tokens of a corpus by Gibbs sampling under a hierarchical Dirichlet
 * process, where the number of topics grows and shrinks with the data. SetupDocStates must run
 * first; the first Sweep then takes remove = false, because no token has a topic yet. A sweep
 * draws the sticks, moves tokens one at a time through UpdateToken, which keeps counts, weights
 * and their sums in step, and redraws each document's tables from cached log Stirling rows. Table
 * counts feed the sticks and the concentration draws; Compact renumbers topics once some are
 * empty.
 */
#include "hdp/hdp_sampler.h"

#include <gsl/gsl_randist.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace vardex::hdp {
namespace {

// lgamma_r hands the sign back through an argument, whereas plain lgamma may write it to a global
// that threads share.
double LogGamma(double x) {
  int sign = 0;
  return ::lgamma_r(x, &sign);
}

// Gives log(e^x + e^y) with the larger term factored out, so exp sees a value of at most 0 and
// cannot overflow. For x = y = 0 it gives log 2.
double LogSum(double x, double y) {
  const double hi = std::max(x, y), lo = std::min(x, y);
  return hi + std::log(1.0 + std::exp(lo - hi));
}

// Position of topic k in a sorted list, or the insertion point.
inline std::vector<WordTopic>::iterator FindTopic(std::vector<WordTopic>& list, int32_t k) {
  // The list must be sorted by topic. The result may be end() or a larger topic, so callers
  // compare it->topic with k before using it. Short lists are scanned, longer ones bisected, with
  // the same result.
  if (list.size() < 16) {
    auto it = list.begin();
    while (it != list.end() && it->topic < k) ++it;
    return it;
  }
  return std::lower_bound(list.begin(), list.end(), k, [](const WordTopic& e, int32_t key) { return e.topic < key; });
}

// Below this many tokens of a topic in a document the table draw takes the
// whole Stirling row (bounding the row costs more than it saves).
constexpr int32_t kTableBoundFrom = 64;

}  // namespace

// ---------------------------------------------------------------------------
// StirlingCache

StirlingCache::StirlingCache(int dense_limit, int checkpoint_step, int recent_rows)
    : m_denseLimit(std::max(dense_limit, 1)),
      m_step(std::max(checkpoint_step, 1)),
      m_recentMax(std::max(recent_rows, 1)) {
  // The lower limits of 1 above matter: m_step is a divisor, and Row needs room for at least one
  // recent row to pick a slot to reuse.
  m_rows.reserve(200);
}

// Builds the logs of row i of the unsigned Stirling numbers of the first kind from row i - 1: s(i,
// j) = s(i-1, j-1) + (i-1) s(i-1, j). For example s(4, 2) = 2 + 3 * 3 = 11. Column j needs just
// columns j - 1 and j, so cutting rows at `width` leaves the kept columns exact. `prev` and `out`
// must be different vectors when i > 0.
void StirlingCache::NextRow(const std::vector<double>& prev, int i, int width, std::vector<double>& out) {
  const int last = std::min(i, width);
  out.assign(static_cast<size_t>(last) + 1, kLogZero);
  // The diagonal s(i, i) is 1, so its log is 0; the loop below stops before it because row i - 1
  // has no column i.
  if (i <= width) out[i] = 0;
  if (i > 0) {
    const double logPrev = std::log(static_cast<double>(i - 1));
    const int upto = std::min(i - 1, width);
    for (int j = 1; j <= upto; ++j) out[j] = LogSum(prev[j - 1], logPrev + prev[j]);
  }
}

// Checkpoints cut at the old width cannot yield further columns, so the same number is rebuilt
// from the last dense row. m_width is set first because the rebuild reads it, and recent rows are
// dropped because they are too short.
void StirlingCache::Widen(int width) {
  m_width = width;
  m_recent.clear();
  const size_t count = m_checkpoints.size();
  m_checkpoints.clear();
  ExtendCheckpoints(m_denseLimit + static_cast<int>(count) * m_step);
}

void StirlingCache::DenseRows(int n) {
  while (static_cast<int>(m_rows.size()) <= n) {
    const int i = static_cast<int>(m_rows.size());
    std::vector<double> row;
    // For i = 0 `row` is both input and output, which works because NextRow reads `prev` only when
    // i > 0.
    NextRow(i > 0 ? m_rows[i - 1] : row, i, i, row);
    m_rows.push_back(std::move(row));
  }
}

// Checkpoint c is row m_denseLimit + c * m_step; c = 0 stands for the last dense row, which is
// stored in full.
const std::vector<double>& StirlingCache::Start(int c) {
  if (c > 0) return m_checkpoints[static_cast<size_t>(c) - 1];
  DenseRows(m_denseLimit);  // a long row may be the first one asked for
  return m_rows[m_denseLimit];
}

void StirlingCache::ExtendCheckpoints(int n) {
  // With m_denseLimit = 100, m_step = 50 and n = 230, want is 130 / 50 = 2: the checkpoints are
  // rows 150 and 200.
  const int want = (n - m_denseLimit) / m_step;  // checkpoints needed below n
  int have = static_cast<int>(m_checkpoints.size());
  if (have >= want) return;
  int i = m_denseLimit + have * m_step;
  // `last` is a copy, since the push_back below may move the vector that Start refers to.
  std::vector<double> cur, last = Start(have);
  while (have < want) {
    for (int s = 0; s < m_step; ++s) {
      ++i;
      NextRow(last, i, m_width, cur);
      last.swap(cur);
    }
    m_checkpoints.push_back(last);
    m_checkpoints.back().shrink_to_fit();
    ++have;
  }
}

// Returns the logs of row n, readable at least up to column min(width, n). The pointer leads into
// the cache, and a later call may overwrite or drop a long row, so use it before asking for
// another. Dense rows are complete and ignore `width`.
const double* StirlingCache::Row(int n, int width) {
  if (n <= m_denseLimit) {
    DenseRows(n);
    return m_rows[n].data();
  }
  width = std::clamp(width, 1, n);
  // At least doubling the width keeps rebuilds rare: at width 64, a request for 65 columns widens
  // to 128.
  if (width > m_width) Widen(std::max({width, 2 * m_width, 64}));
  // Matching n is enough: Widen empties this list, so the rows in it have the current width.
  for (Recent& r : m_recent)
    if (r.n == n) {
      r.used = ++m_clock;
      return r.row.data();
    }
  ExtendCheckpoints(n);
  const int c = (n - m_denseLimit) / m_step;
  // Continues from the nearest checkpoint at or below n, which takes fewer than m_step steps. With
  // the limit 100, step 50 and n = 230, it starts at row 200 and computes 30 rows.
  int i = m_denseLimit + c * m_step;
  std::vector<double>& a = m_work[0];
  std::vector<double>& b = m_work[1];
  a = Start(c);
  while (i < n) {
    ++i;
    NextRow(a, i, m_width, b);
    a.swap(b);
  }
  Recent* slot = nullptr;
  if (static_cast<int>(m_recent.size()) < m_recentMax) {
    slot = &m_recent.emplace_back();
  } else {
    // When full, the row with the oldest clock value, the least recently used one, gives up its
    // slot.
    slot = &*std::min_element(m_recent.begin(), m_recent.end(),
                              [](const Recent& x, const Recent& y) { return x.used < y.used; });
  }
  slot->n = n;
  slot->used = ++m_clock;
  slot->row.assign(a.begin(), a.end());
  return slot->row.data();
}

// Columns outside the triangle, such as m > n, count as s(n, m) = 0 and must not reach Row, whose
// storage does not hold them.
double StirlingCache::LogS(int n, int m) {
  if (n < m || n < 0 || m < 0) return kLogZero;
  return Row(n, m)[m];
}

size_t StirlingCache::MemoryBytes() const {
  size_t bytes = 0;
  for (const auto& r : m_rows) bytes += r.capacity() * sizeof(double);
  for (const auto& r : m_checkpoints) bytes += r.capacity() * sizeof(double);
  for (const auto& r : m_recent) bytes += r.row.capacity() * sizeof(double);
  for (const auto& r : m_work) bytes += r.capacity() * sizeof(double);
  return bytes;
}

// Returns how many leading columns the table draw has to read, between 1 and n for n >= 1; n
// itself means no useful bound was found.
int TableDrawColumns(double a, int n) {
  if (!(a > 0) || !std::isfinite(a) || n <= 1) return n;
  // sum_m s(n, m) x^m = Gamma(x + n) / Gamma(x) for every x > 0, so with
  // x = a t: log s(n, m) <= lgamma(a t + n) - lgamma(a t) - m log(a t), and
  // the exponent of term m is at most c(t) - m log t. Below -800 its exp is
  // 0 (the smallest double is about exp(-745)), with room for rounding.
  const double lgA = LogGamma(a), lgAN = LogGamma(a + n);
  double best = n;
  // Each t gives a valid bound on its own, so the smallest may be taken. A larger t raises c but
  // makes the terms fall faster with m, and which one wins depends on a and n.
  for (double t : {2.0, 4.0, 8.0, 16.0, 32.0, 64.0, 256.0, 1024.0, 16384.0}) {
    const double at = a * t;
    const double c = lgA - lgAN + LogGamma(at + n) - LogGamma(at);
    // With c = 100 and t = 16, 900 / 2.7726 = 324.6, so first = 325, where the exponent is about
    // -801.
    const double first = std::floor((c + 800.0) / std::log(t)) + 1.0;  // every m >= first gives 0
    if (std::isfinite(first) && first < best) best = first;
  }
  return std::max(1, static_cast<int>(best));
}

// ---------------------------------------------------------------------------
// HdpState

int32_t HdpState::TopicWordCount(int k, int w) const {
  for (const WordTopic& e : word_topics[w])
    if (e.topic == k) return e.count;
  return 0;
}

// Turns the per-word lists into per-topic rows. In the result the `topic` field holds the word: an
// entry {2, 7} of word 5 becomes {5, 7} in row 2. Words ascend within a row because the outer loop
// runs over them in order; the first pass counts entries so that rows are allocated once.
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

HdpSampler::HdpSampler(double eta, double gamma, double alpha, int32_t size_vocab, gsl_rng* rng) : m_rng(rng) {
  m_state.eta = eta;
  m_state.gamma = gamma;
  m_state.alpha = alpha;
  m_state.size_vocab = size_vocab;
  m_state.num_topics = 0;
  // Without topics the whole stick is still unbroken.
  m_state.pi_left = 1.0;
  m_state.topic_counts.assign(m_capacity, 0);
  m_state.topic_tables.assign(m_capacity, 0);
  m_state.pi.assign(m_capacity, 0.0);
  m_state.word_topics.assign(static_cast<size_t>(size_vocab), {});
  // Sum of the eta prior over the vocabulary, the constant part of the denominator n_k + V * eta.
  m_veta = size_vocab * eta;
}

void HdpSampler::SetupDocStates(const Corpus& corpus) {
  // Resets the documents, word lists and weight caches, but not num_topics, topic_counts or
  // topic_tables, which the constructor set to zero.
  m_doc_states.clear();
  m_num_docs = corpus.num_docs;
  m_doc_states.resize(static_cast<size_t>(m_num_docs));
  for (int32_t i = 0; i < m_num_docs; ++i) {
    const Document& doc = *corpus.docs[i];
    DocState& ds = m_doc_states[i];
    // Sweep shuffles the DocStates, so doc_id, not the position, is the index into m_doc_topics
    // and m_doc_weight_sum.
    ds.doc_id = i;
    ds.length = doc.total;
    ds.tokens.reserve(static_cast<size_t>(doc.total));
    // An entry with count 3 becomes three tokens of count 1, so that its occurrences can get
    // different topics. Topic -1 marks a token not yet assigned.
    for (size_t e = 0; e < doc.words.size(); ++e)
      for (int32_t c = 0; c < doc.counts[e]; ++c) ds.tokens.push_back(Token{doc.words[e], 1, -1});
  }
  m_doc_topics.assign(static_cast<size_t>(m_num_docs), {});
  m_doc_weight_sum.assign(static_cast<size_t>(m_num_docs), 0.0);
  m_state.word_topics.assign(static_cast<size_t>(m_state.size_vocab), {});
  m_smooth.assign(m_capacity, 0.0);
  m_smooth_sum = 0;
  m_curWeight.assign(m_capacity, 0.0);
  m_focus = -1;
}

// Arrays indexed by topic must grow together, since UpdateToken uses one index for them all.
void HdpSampler::Grow(int new_capacity) {
  m_state.topic_counts.resize(new_capacity, 0);
  m_state.topic_tables.resize(new_capacity, 0);
  m_state.pi.resize(new_capacity, 0.0);
  m_smooth.resize(new_capacity, 0.0);
  m_curWeight.resize(new_capacity, 0.0);
  m_capacity = new_capacity;
}

// ---------------------------------------------------------------------------
// Per-document topics

HdpSampler::DocTopicList::iterator HdpSampler::Find(DocTopicList& list, int32_t k) {
  if (list.size() < 16) {
    auto it = list.begin();
    while (it != list.end() && it->topic < k) ++it;
    return it;
  }
  return std::lower_bound(list.begin(), list.end(), k, [](const DocTopic& e, int32_t key) { return e.topic < key; });
}

// Null means that the document does not list the topic, which the accessors below report as 0.
const HdpSampler::DocTopic* HdpSampler::FindConst(const DocTopicList& list, int32_t k) {
  auto it = std::lower_bound(list.begin(), list.end(), k, [](const DocTopic& e, int32_t key) { return e.topic < key; });
  return it != list.end() && it->topic == k ? &*it : nullptr;
}

int32_t HdpSampler::DocTopicCount(int k, int d) const {
  const DocTopic* e = FindConst(m_doc_topics[d], k);
  return e ? e->count : 0;
}

int32_t HdpSampler::DocTopicTables(int k, int d) const {
  const DocTopic* e = FindConst(m_doc_topics[d], k);
  return e ? e->tables : 0;
}

double HdpSampler::DocTopicWeight(int k, int d) const {
  const DocTopic* e = FindConst(m_doc_topics[d], k);
  return e ? e->weight : 0.0;
}

std::vector<int32_t> HdpSampler::DocTopics(int d) const {
  std::vector<int32_t> topics;
  // A cell may have count 0 while its tables await SampleTables, so it is skipped. The result
  // ascends because the list is sorted.
  for (const DocTopic& e : m_doc_topics[d])
    if (e.count > 0) topics.push_back(e.topic);
  return topics;
}

size_t HdpSampler::CacheBytes() const {
  size_t bytes = m_stirling.MemoryBytes() + m_doc_topics.capacity() * sizeof(DocTopicList);
  for (const DocTopicList& list : m_doc_topics) bytes += list.capacity() * sizeof(DocTopic);
  return bytes;
}

// Spreads the weights of one document over an array indexed by topic, so that SampleToken can look
// them up directly. Only the topics listed by the previous document are cleared, which costs less
// than wiping the whole array.
void HdpSampler::Focus(int32_t d) {
  if (d == m_focus) return;
  if (m_focus >= 0)
    for (const DocTopic& e : m_doc_topics[m_focus]) m_curWeight[e.topic] = 0.0;
  m_focus = d;
  for (const DocTopic& e : m_doc_topics[d]) m_curWeight[e.topic] = e.weight;
}

// ---------------------------------------------------------------------------
// Token update and draw

void HdpSampler::UpdateToken(int32_t d, int32_t w, int32_t k, int32_t delta) {
  // Adds delta tokens of word w to topic k in document d. Old shares leave the running sums before
  // the counts change and new ones enter afterwards, so no sum needs a rescan. A negative delta
  // requires that the word already holds the topic. Among the document weights only the one of d
  // is refreshed.
  HdpState& s = m_state;
  std::vector<WordTopic>& wt = s.word_topics[w];
  auto it = FindTopic(wt, k);
  DocTopicList& list = m_doc_topics[d];
  auto cell = Find(list, k);
  if (cell == list.end() || cell->topic != k) cell = list.insert(cell, DocTopic{0.0, k, 0, 0});
  if (delta > 0 && (it == wt.end() || it->topic != k)) it = wt.insert(it, WordTopic{k, 0});
  m_smooth_sum -= m_smooth[k];
  s.topic_counts[k] += delta;
  it->count += delta;
  m_doc_weight_sum[d] -= cell->weight;
  cell->count += delta;
  if (delta < 0 && it->count == 0) wt.erase(it);
  // Index num_topics opens a new topic, which breaks a Beta(1, gamma) share off the remaining
  // stick. With pi_left = 0.2 and a draw of 0.25, the topic gets 0.05 and 0.15 is left.
  if (delta > 0 && k == s.num_topics) {
    s.num_topics += 1;
    const double b = gsl_ran_beta(m_rng, 1.0, s.gamma) * s.pi_left;
    s.pi_left -= b;
    s.pi[k] = b;
    // One slot past the last topic must exist, because the next new topic writes its count above
    // before this check runs.
    if (m_capacity < s.num_topics + 1) Grow(2 * s.num_topics + 1);
  }
  const double denom = s.topic_counts[k] + m_veta;
  m_smooth[k] = s.alpha * s.pi[k] / denom;
  m_smooth_sum += m_smooth[k];
  cell->weight = cell->count / denom;
  m_doc_weight_sum[d] += cell->weight;
  if (d == m_focus) m_curWeight[k] = cell->weight;
  // A cell without tokens stays while it has tables: SampleTables still has to subtract them from
  // topic_tables.
  if (cell->count == 0 && cell->tables == 0) list.erase(cell);
}

// Draws a topic in proportion to (n_wk + eta)(alpha pi_k + n_dk) / (n_k + V eta), or a new one in
// proportion to alpha pi_left / V. The product is split into a word bucket, a document bucket and
// a smoothing bucket, so most of the mass can be searched through short lists. With `remove`, the
// token must have a topic, and its own count is taken out first.
int32_t HdpSampler::SampleToken(DocState& ds, Token& t, bool remove) {
  HdpState& s = m_state;
  const int32_t d = ds.doc_id;
  const int32_t w = t.word;
  Focus(d);
  int32_t old = -1;
  if (remove) {
    old = t.topic;
    UpdateToken(d, w, old, -t.count);
  }
  const int32_t K = s.num_topics;
  if (m_scratch.size() < static_cast<size_t>(K) + 1) m_scratch.resize(2 * static_cast<size_t>(K) + 1);

  // Word bucket: the topics that already hold this word.
  const std::vector<WordTopic>& wt = s.word_topics[w];
  const double* dtw = m_curWeight.data();
  double Q = 0;
  // Taken after the resize above, which could move the buffer.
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
  // With Q = 3, newMass = 0.5, docSum = 2, m_smooth_sum = 1 and eta = 0.5, total is 5. A u of 4
  // passes Q, leaving 1, passes newMass, leaving 0.5, and becomes 1 after division by eta, which
  // falls in the document bucket.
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
      // The remaining buckets carry a common factor eta; dividing it out makes u comparable with
      // the stored sums.
      u = (u - newMass) / s.eta;
      // The document bucket visits the topics with n_dk > 0.
      const DocTopicList& dt = m_doc_topics[d];
      int32_t last = -1;
      bool found = false;
      if (docSum > u) {
        double sum = 0;
        for (const DocTopic& e : dt) {
          if (e.count <= 0) continue;
          last = e.topic;
          sum += e.weight;
          if (sum > u) {
            topic = e.topic;
            found = true;
            break;
          }
        }
        // docSum is kept by additions and subtractions, so it may slightly exceed the sum just
        // taken; the last topic visited then absorbs the difference.
        if (!found && last >= 0) {
          topic = last;
          found = true;
        }
      }
      if (!found) {
        if (docSum > u)
          u = 0;  // rounding left weight on a document without topics
        else
          u -= docSum;
        double sum = 0;
        // If rounding carries u past the smoothing weights too, the token opens a new topic.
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
  // Given topic == K, this call also creates the topic and may reallocate the arrays, so the
  // pointers taken above must not be used after it.
  UpdateToken(d, w, topic, t.count);
  return topic;
}

// ---------------------------------------------------------------------------
// Tables and sticks

void HdpSampler::SampleTables(DocState& ds) {
  // Redraws the table count m of each topic in the document with probability proportional to s(n,
  // m) a^m, where a = alpha pi_k. For n = 2 and a = 0.5 the terms are 0.5 and 0.25, so one table
  // has probability 2/3. With n of 0 or 1 the count is n itself.
  HdpState& s = m_state;
  DocTopicList& list = m_doc_topics[ds.doc_id];
  // Topics the document does not list have n_dk = m_dk = 0: nothing to draw.
  bool emptied = false;
  for (DocTopic& e : list) {
    const int32_t k = e.topic;
    s.topic_tables[k] -= e.tables;
    const int32_t n = e.count;
    if (n > 1) {
      const double a = s.alpha * s.pi[k];
      if (!(a > 0)) {
        // Every term is NaN (lgamma(0) - lgamma(n) + m log 0): no term
        // exceeds the draw and the last one is taken.
        (void)gsl_rng_uniform_pos(m_rng);
        // Like the other branch, this one uses exactly one random number.
        e.tables = n;
      } else {
        int32_t top = n > kTableBoundFrom ? std::min(n, TableDrawColumns(a, n)) : n;
        for (;;) {
          if (m_scratch.size() < static_cast<size_t>(top)) m_scratch.resize(2 * static_cast<size_t>(top) + 1);
          // Gamma(a) / Gamma(a + n) scales the terms to add up to about 1; working in logs keeps
          // large Stirling numbers from overflowing.
          const double base = LogGamma(a) - LogGamma(a + n);
          const double logA = std::log(a);
          const double* row = m_stirling.Row(n, top);
          double sum = 0;
          for (int32_t m = 1; m <= top; ++m) {
            sum += std::exp(base + m * logA + row[m]);
            m_scratch[m - 1] = sum;
          }
          if (top < n && !(sum > 0 && std::isfinite(sum))) {
            top = n;  // no bound after all: the whole row
            continue;
          }
          const double u = gsl_rng_uniform_pos(m_rng) * sum;
          int32_t m = 1;
          while (m < top && !(m_scratch[m - 1] > u)) ++m;
          // The columns past `top` add 0, so a scan of the whole row would run on to n; this gives
          // the same answer.
          if (m == top && top < n && !(m_scratch[m - 1] > u)) m = n;
          e.tables = m;
          break;
        }
      }
    } else {
      e.tables = n;
    }
    s.topic_tables[k] += e.tables;
    emptied |= e.count == 0;
  }
  // Cells without tokens have just had their tables set to 0, so dropping them loses nothing.
  if (emptied)
    list.erase(std::remove_if(list.begin(), list.end(), [](const DocTopic& e) { return e.count == 0; }), list.end());
}

// Independent gamma draws divided by their sum form a Dirichlet draw with the table counts and
// gamma as parameters: draws of 2, 1 and 1 give 0.5, 0.25 and 0.25.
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
  // The smoothing weights depend on pi and must be rebuilt with it. Starting from 0 also clears
  // the rounding error that UpdateToken's running sum has gathered.
  m_smooth_sum = 0;
  for (int32_t k = 0; k < K; ++k) {
    m_smooth[k] = s.alpha * s.pi[k] / (s.topic_counts[k] + m_veta);
    m_smooth_sum += m_smooth[k];
  }
}

// ---------------------------------------------------------------------------
// Sweep

int64_t HdpSampler::Sweep(bool remove, bool permute) {
  m_sweepStopped = false;
  // The stop flag is ignored on the pass without removal, which gives tokens their first topics.
  // m_abort ends either kind of pass, without setting m_sweepStopped.
  const std::atomic<int32_t>* stop = remove ? m_stop : nullptr;
  auto stopRequested = [stop] { return stop && stop->load(std::memory_order_relaxed) != 0; };
  if (permute) {
    GslShuffle(m_rng, m_doc_states.data(), m_doc_states.size());
    for (size_t j = 0; j < m_doc_states.size(); ++j) {
      // Stopped while the order is drawn: nothing has been resampled yet.
      if (j % 1024 == 0 && stopRequested()) {
        m_sweepStopped = true;
        return 0;
      }
      GslShuffle(m_rng, m_doc_states[j].tokens.data(), m_doc_states[j].tokens.size());
    }
  }
  SampleSticks();
  int64_t changed = 0;
  // Both flags are read between documents, so a document once begun gets all its tokens and its
  // tables drawn.
  for (size_t j = 0; j < m_doc_states.size(); ++j) {
    if (m_abort && m_abort->load(std::memory_order_relaxed)) break;
    if (stopRequested()) {
      m_sweepStopped = true;
      break;
    }
    DocState& ds = m_doc_states[j];
    for (Token& t : ds.tokens) {
      const int32_t old = remove ? t.topic : -1;
      // Without removal each token visited counts as changed.
      if (SampleToken(ds, t, remove) != old || !remove) ++changed;
    }
    SampleTables(ds);
    // Sticks are redrawn after the documents at positions 0, 10, 20 and so on, so that later ones
    // see the new table counts.
    if (j % 10 == 0) SampleSticks();
  }
  return changed;
}

// ---------------------------------------------------------------------------
// Likelihood

double HdpSampler::Likelihood() const {
  // Joint log likelihood of the topic assignments and the words, given the current sticks, with
  // the per-document mixtures and the topics' word distributions integrated out.
  const HdpState& s = m_state;
  const int32_t K = s.num_topics;
  const double alpha = s.alpha;
  double L = m_num_docs * LogGamma(alpha);
  std::vector<double> lgAlphaPi(static_cast<size_t>(K));
  for (int32_t k = 0; k < K; ++k) lgAlphaPi[k] = LogGamma(alpha * s.pi[k]);
  for (const DocState& ds : m_doc_states) {
    L -= LogGamma(alpha + ds.length);
    // Topics without tokens in the document would add lgamma(alpha pi_k) minus itself, so the
    // listed ones suffice.
    for (const DocTopic& e : m_doc_topics[ds.doc_id])
      if (e.count > 0 && e.topic < K) L += LogGamma(alpha * s.pi[e.topic] + e.count) - lgAlphaPi[e.topic];
  }
  const std::vector<std::vector<WordTopic>> rows = s.TopicRows();
  const double lgVeta = LogGamma(m_veta);
  const double lgEta = LogGamma(s.eta);
  for (int32_t k = 0; k < K; ++k) {
    if (s.topic_counts[k] <= 0) continue;
    L += lgVeta - LogGamma(s.topic_counts[k] + m_veta);
    // Words that a topic does not hold cancel in the same way, which is why the sparse rows are
    // enough.
    for (const WordTopic& e : rows[k]) L += LogGamma(e.count + s.eta) - lgEta;
  }
  return L;
}

// ---------------------------------------------------------------------------
// Compaction

void HdpSampler::Compact() {
  // Closes the gaps left by empty topics and keeps the order of the others. Counts {4, 0, 3}
  // become {4, 3, 0} with the map {0, -1, 1}.
  HdpState& s = m_state;
  const int32_t kOld = s.num_topics;
  m_k_to_new_k.assign(static_cast<size_t>(kOld), -1);
  int32_t newK = 0;
  for (int32_t k = 0; k < kOld; ++k) {
    if (s.topic_counts[k] > 0) {
      m_k_to_new_k[k] = newK;
      // When newK < k, slot newK holds an empty topic, so the swap moves that one up and
      // overwrites nothing in use.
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

  // The smoothing weights follow the same swaps; the per-document topics
  // are renumbered (the map keeps their order). A removed topic has n_dk =
  // m_dk = 0 in every document, so no document lists it.
  for (int32_t k = 0; k < kOld; ++k) {
    const int32_t nk = m_k_to_new_k[k];
    if (nk >= 0 && nk != k) std::swap(m_smooth[nk], m_smooth[k]);
  }
  for (DocTopicList& list : m_doc_topics) {
    // Filters in place: `kept` does not run ahead of the entry being read.
    size_t kept = 0;
    for (const DocTopic& e : list) {
      const int32_t nk = e.topic < kOld ? m_k_to_new_k[e.topic] : -1;
      if (nk < 0) continue;
      list[kept] = e;
      list[kept].topic = nk;
      ++kept;
    }
    list.resize(kept);
  }
  // These weights are stored under the old numbers; clearing them and the focus makes the next
  // Focus load them anew.
  std::fill(m_curWeight.begin(), m_curWeight.end(), 0.0);
  m_focus = -1;
  // Entries are erased when their count reaches 0, so the topics found here have tokens and a
  // valid new number.
  for (auto& list : s.word_topics)
    for (WordTopic& e : list) e.topic = m_k_to_new_k[e.topic];
  for (DocState& ds : m_doc_states)
    for (Token& t : ds.tokens)
      if (t.topic >= 0 && t.topic < kOld) t.topic = m_k_to_new_k[t.topic];
}

// ---------------------------------------------------------------------------
// Concentration parameters

void HdpSampler::SampleGamma(double a, double b) {
  // Redraws gamma under a gamma prior of shape a and scale b, by way of an auxiliary Beta variable
  // that turns the posterior into a mixture of two gamma distributions.
  HdpState& s = m_state;
  const int32_t K = s.num_topics;
  double m = 0;
  for (int32_t k = 0; k < K; ++k) m += s.topic_tables[k];
  const double x = gsl_ran_beta(m_rng, s.gamma + 1.0, m);
  const double logX = std::log(x);
  // Without any table (a corpus without tokens) the odds are 0 / 0 when
  // a + K - 1 = 0; their limit, 1, draws gamma from its prior.
  const double p = m > 0 ? (a + K - 1) / ((a + K - 1) + (1.0 / b - logX) * m) : 1.0;
  // With a = 1, K = 3, m = 4, b = 1 and logX = -2, p is 3 / (3 + 3 * 4) = 0.2. logX is at most 0,
  // so the rate 1/b - logX stays positive for b > 0.
  if (gsl_ran_bernoulli(m_rng, p) == 1)
    s.gamma = gsl_ran_gamma(m_rng, a + K, 1.0 / (1.0 / b - logX));
  else
    s.gamma = gsl_ran_gamma(m_rng, a + K - 1, 1.0 / (1.0 / b - logX));
}

void HdpSampler::SampleAlpha(double a, double b) {
  // Redraws alpha from the total number of tables and the document lengths. m_smooth keeps the old
  // alpha until SampleSticks rebuilds it, which Sweep does before its first token.
  HdpState& s = m_state;
  const int32_t K = s.num_topics;
  double m = 0;
  for (int32_t k = 0; k < K; ++k) m += s.topic_tables[k];
  // The auxiliary draws depend on alpha itself, so each round starts from the alpha of the
  // previous one, while the table total stays fixed.
  for (int round = 0; round < 20; ++round) {
    double sumLogW = 0, sumS = 0;
    for (const DocState& ds : m_doc_states) {
      const double n = ds.length;
      sumLogW += std::log(gsl_ran_beta(m_rng, s.alpha + 1.0, n));
      // A document of 3 tokens at alpha = 1 adds 1 with probability 0.75; the sum lowers the shape
      // of the gamma draw below.
      sumS += gsl_ran_bernoulli(m_rng, n / (n + s.alpha));
    }
    s.alpha = gsl_ran_gamma(m_rng, a + m - sumS, 1.0 / (1.0 / b - sumLogW));
  }
}

}  // namespace vardex::hdp
