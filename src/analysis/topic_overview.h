// The overview of a topic model at once: how far apart the topics are
// (Jensen-Shannon distances of their word distributions, placed in a plane by
// classical MDS), how large they are (their share of the corpus's tokens) and
// which words make each one distinctive (relevance, which mixes a word's
// probability in the topic with its lift over the whole corpus):
//
//   r(w, k) = lambda * log p(w|k) + (1 - lambda) * log(p(w|k) / p(w))
//
// lambda = 1 ranks a topic's words by probability, lambda = 0 by lift; the
// usual reading point is 0.6. Everything here is plain computation on
// matrices held in memory (topic_model_files.h loads them from the result
// files).
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vardex {

// The relevance weight the overview starts with.
constexpr double kDefaultRelevanceLambda = 0.6;

// A topic model as the overview needs it.
struct TopicModel {
  int K = 0;                       // topics
  int V = 0;                       // words
  std::vector<std::string> words;  // V word texts (UTF-8)
  std::vector<double> phi;         // K x V, row k = p(w|k); every row sums to 1 (or is all 0)
  std::vector<double> shares;      // K shares of the tokens, summing to 1
  long long tokens = 0;            // tokens of the corpus the shares were weighed with (0: unknown)
  std::string phiFile;             // the file the topics came from (the labels live beside it)
  std::string description;         // one line saying where the model came from

  const double* Row(int k) const { return phi.data() + static_cast<size_t>(k) * V; }
};

// One word of a topic's ranking.
struct RankedWord {
  int word = 0;          // index into TopicModel::words
  double relevance = 0;  // r(w, k) at the lambda of the ranking
  double pwk = 0;        // p(w|k)
  double pw = 0;         // p(w)
  double frex = 0;       // FREX at the weight of the ranking (TopWordsByFrex only)
};

// How the map places the topics: classical MDS of their distances, or
// metric MDS (the classical placement refined by stress majorization, which
// keeps nearly equidistant topics from landing on top of each other).
enum class TopicMapLayout { Classical, Metric };
// "classical" / "metric", and back (false for any other text).
const char* TopicMapLayoutName(TopicMapLayout layout);
bool ParseTopicMapLayout(const std::string& text, TopicMapLayout& layout);

// What the map and the listings show, computed once per model.
struct TopicOverview {
  std::vector<double> distances;  // K x K Jensen-Shannon distances
  TopicMapLayout layout = TopicMapLayout::Classical;
  std::vector<double> x, y;      // K map coordinates (MDS of the distances by `layout`)
  double stress = 0;             // normalized stress of the placement (0: distances kept exactly)
  std::vector<double> wordProb;  // V overall word probabilities p(w)
};

// Scales a row to sum 1 (a row summing to 0 or less, or holding a negative or
// non-finite value, becomes all zeros). True when the row is a distribution.
bool NormalizeDistribution(std::span<double> row);

// Jensen-Shannon distance of two distributions over the same words: the
// square root of their Jensen-Shannon divergence in bits, so 0 for equal and
// 1 for disjoint distributions; a metric. An all-zero row is at distance 1
// from every distribution and 0 from another all-zero row.
double JensenShannonDistance(std::span<const double> p, std::span<const double> q);
// All pairwise distances of the K rows of a K x V matrix (row-major K x K
// result), spread over `threads` threads (0: one per processor).
std::vector<double> JensenShannonDistances(std::span<const double> phi, int K, int V, int threads = 0);

// Tokens of a topic: sum over documents of length_d * theta_dk.
double TopicTokenMass(std::span<const float> thetaOfTopic, std::span<const double> docLengths);
// Shares from the masses of all topics (sum 1; all masses 0: equal shares).
std::vector<double> SharesFromMasses(std::vector<double> masses);

// p(w) = sum_k share_k p(w|k): the model's overall word distribution.
std::vector<double> OverallWordProbabilities(const TopicModel& m);

// r(w, k) for one word; -infinity when p(w|k) or p(w) is 0.
double Relevance(double pwk, double pw, double lambda);
// The n most relevant words of topic k (words with p(w|k) = 0 never), the
// most relevant first; equal relevance (to 10 significant digits): the more
// probable word in the topic first, then the lower word index.
std::vector<RankedWord> TopWordsByRelevance(const TopicModel& m, const std::vector<double>& wordProb, int k,
                                            double lambda, int n);

// sum_k p(w|k) for every word, for the FREX ranking.
std::vector<double> WordTopicSums(const TopicModel& m);
// The n words of topic k with the highest FREX (models/topic_exclusivity.h)
// at `weight` (the weight of exclusivity; 0.5 the default), the highest
// first; equal scores: the more probable word in the topic first, then the
// lower word index. `relevance` is filled at `lambda` for display.
std::vector<RankedWord> TopWordsByFrex(const TopicModel& m, const std::vector<double>& sums,
                                       const std::vector<double>& wordProb, int k, double weight, int n,
                                       double lambda = kDefaultRelevanceLambda);

// Distances, map coordinates and p(w) of a model.
TopicOverview BuildTopicOverview(const TopicModel& m, int threads = 0,
                                 TopicMapLayout layout = TopicMapLayout::Classical);
// Places the topics of an overview anew (its distances stay).
void PlaceTopics(TopicOverview& o, TopicMapLayout layout);

// Words in the bar chart and the relevance table of a topic.
constexpr int kOverviewTopWords = 30;

}  // namespace vardex
