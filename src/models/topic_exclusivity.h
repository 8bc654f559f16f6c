// How much a topic's words belong to it alone. The exclusivity of word w in
// topic k is its share of the word's probability over all topics,
//   excl(w, k) = phi_kw / sum_j phi_jw
// (1: no other topic holds the word; 1/K: every topic alike). A topic's
// exclusivity is the mean exclusivity of its most probable words.
//
// FREX (Bischof and Airoldi; the word ranking of R's stm) weighs a word's
// rank in the topic by probability against its rank by exclusivity, as the
// weighted harmonic mean of the two empirical distribution functions over
// the vocabulary (the share of the topic's words at or below the value):
//   FREX(w, k) = 1 / (weight / E_k(excl(w, k)) + (1 - weight) / F_k(phi_kw))
// weight 0.5 gives both the same say; 1 ranks by exclusivity alone.
#pragma once
#include <cstdint>
#include <vector>

namespace vardex {

inline constexpr double kDefaultFrexWeight = 0.5;

// sum_k phi_kw for every word (rows[k][w], K rows of V).
std::vector<double> WordTopicSums(const double* const* rows, int K, int V);

// The exclusivity of each topic: the mean of excl(w, k) over its words in
// topWords[k] (0 for a topic without words).
std::vector<double> TopicExclusivity(const double* const* rows, int K,
                                     const std::vector<std::vector<int32_t>>& topWords);

// FREX of every word of a topic, its row of Phi (V values); sums from
// WordTopicSums. A word the topic does not hold (phi_kw = 0) scores 0.
std::vector<double> FrexScores(const double* row, int V, double weight, const std::vector<double>& sums);

}  // namespace vardex
