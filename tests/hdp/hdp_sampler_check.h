// Helpers of the HDP sampler tests: corpora built in memory, the run's
// generator, and the check that every cache agrees with the token topics.
#pragma once
#include <gsl/gsl_rng.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "hdp/hdp_corpus.h"
#include "hdp/hdp_sampler.h"

namespace vardex::test {

struct RngFree {
  void operator()(gsl_rng* r) const { gsl_rng_free(r); }
};
using Rng = std::unique_ptr<gsl_rng, RngFree>;

inline Rng MakeRng(unsigned long seed) {
  Rng r(gsl_rng_alloc(gsl_rng_taus));
  gsl_rng_set(r.get(), seed);
  return r;
}

// A corpus from (word, count) lists, one per document.
inline hdp::Corpus MakeCorpus(const std::vector<std::vector<std::pair<int, int>>>& docs) {
  hdp::Corpus c;
  int32_t v = 0;
  for (const auto& entries : docs) {
    auto d = std::make_unique<hdp::Document>();
    d->id = static_cast<int32_t>(c.docs.size());
    for (auto [w, n] : entries) {
      d->words.push_back(w);
      d->counts.push_back(n);
      d->total += n;
      v = std::max(v, w + 1);
    }
    d->length = static_cast<int32_t>(entries.size());
    c.num_total_words += d->total;
    c.docs.push_back(std::move(d));
  }
  c.num_docs = static_cast<int32_t>(c.docs.size());
  c.size_vocab = v;
  return c;
}

// Checks every invariant that ties the caches to the token topics: n_k, n_dk
// and n_kw against a count of the tokens, the ascending topic lists of every
// word and document, and (once every document's tables have been drawn)
// 1 <= m_dk <= n_dk and m_k = sum of m_dk. The cost follows the tokens, not
// topics x documents x words, so it also suits large corpora.
inline void CheckInvariants(const hdp::HdpSampler& s, bool tablesSampled) {
  const hdp::HdpState& st = s.state();
  const int K = st.num_topics;
  const int D = s.num_docs();
  ASSERT_GE(K, 0);
  ASSERT_GE(s.capacity(), K + 1);  // room for the next new topic
  ASSERT_EQ(static_cast<int>(s.doc_states().size()), D);
  std::vector<int64_t> nk(static_cast<size_t>(K), 0), mk(static_cast<size_t>(K), 0);
  std::vector<std::pair<int32_t, int32_t>> wordTopic;  // (word, topic) of every token
  size_t tokenCount = 0;
  for (const hdp::DocState& ds : s.doc_states()) tokenCount += ds.tokens.size();
  wordTopic.reserve(tokenCount);
  std::vector<int32_t> topics, listed;
  std::vector<bool> seen(static_cast<size_t>(D), false);
  for (const hdp::DocState& ds : s.doc_states()) {
    ASSERT_GE(ds.doc_id, 0);
    ASSERT_LT(ds.doc_id, D);
    ASSERT_FALSE(seen[ds.doc_id]) << "document " << ds.doc_id << " twice";
    seen[ds.doc_id] = true;
    ASSERT_EQ(ds.length, static_cast<int32_t>(ds.tokens.size()));
    topics.clear();
    for (const hdp::Token& t : ds.tokens) {
      ASSERT_GE(t.topic, 0);
      ASSERT_LT(t.topic, K);
      ASSERT_GE(t.word, 0);
      ASSERT_LT(t.word, st.size_vocab);
      ++nk[t.topic];
      topics.push_back(t.topic);
      wordTopic.emplace_back(t.word, t.topic);
    }
    std::sort(topics.begin(), topics.end());
    listed.clear();
    for (size_t i = 0; i < topics.size();) {
      size_t j = i;
      while (j < topics.size() && topics[j] == topics[i]) ++j;
      const int32_t k = topics[i], n = static_cast<int32_t>(j - i);
      listed.push_back(k);
      EXPECT_EQ(s.DocTopicCount(k, ds.doc_id), n) << "topic " << k << " document " << ds.doc_id;
      const double weight = s.DocTopicWeight(k, ds.doc_id);
      EXPECT_TRUE(weight > 0 && weight <= 1) << weight;
      if (tablesSampled) {
        const int32_t m = s.DocTopicTables(k, ds.doc_id);
        EXPECT_GE(m, 1) << "topic " << k << " document " << ds.doc_id;
        EXPECT_LE(m, n) << "topic " << k << " document " << ds.doc_id;
        mk[k] += m;
      }
      i = j;
    }
    ASSERT_EQ(s.DocTopics(ds.doc_id), listed) << "document " << ds.doc_id;
  }
  for (int k = 0; k < K; ++k) {
    EXPECT_EQ(st.topic_counts[k], nk[k]) << "topic " << k;
    // A document that still held tables of a topic without its tokens would
    // count in m_k but not in the sum over the documents' topics.
    if (tablesSampled) {
      EXPECT_EQ(st.topic_tables[k], mk[k]) << "topic " << k;
    }
  }
  std::sort(wordTopic.begin(), wordTopic.end());
  ASSERT_EQ(static_cast<int>(st.word_topics.size()), st.size_vocab);
  size_t at = 0;
  for (int32_t w = 0; w < st.size_vocab; ++w) {
    const std::vector<hdp::WordTopic>& list = st.word_topics[w];
    for (size_t i = 0; i < list.size(); ++i) {
      ASSERT_LT(list[i].topic, K) << "word " << w;
      if (i > 0) {
        ASSERT_LT(list[i - 1].topic, list[i].topic) << "word " << w;
      }
      size_t j = at;
      while (j < wordTopic.size() && wordTopic[j] == wordTopic[at]) ++j;
      ASSERT_LT(at, wordTopic.size()) << "word " << w << " lists topic " << list[i].topic << " without tokens";
      ASSERT_EQ(wordTopic[at], std::make_pair(w, list[i].topic)) << "word " << w;
      ASSERT_EQ(list[i].count, static_cast<int32_t>(j - at)) << "word " << w << " topic " << list[i].topic;
      at = j;
    }
  }
  EXPECT_EQ(at, wordTopic.size()) << "tokens whose word does not list their topic";
}

}  // namespace vardex::test
