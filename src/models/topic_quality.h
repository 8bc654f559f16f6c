// How good a topic model is, for choosing the number of topics: coherence of
// each topic's most probable words on the training documents (UMass and
// NPMI) and the perplexity of held-out documents by document completion.
//
// Coherence uses document co-occurrence: D(w) is the number of training
// documents that hold w, D(w, v) the number that hold both. For the top words
// v1 .. vN of a topic (most probable first):
//   UMass = mean over pairs m > l of log((D(vm, vl) + 1) / D(vl))
//   NPMI  = mean over pairs of log(P(vi, vj) / (P(vi) P(vj))) / -log P(vi, vj),
//           P = D / (number of training documents); -1 for words that never
//           meet, 1 for words that meet in every document.
// Pairs with a word no training document holds are left out. The model's
// figure is the mean over topics.
//
// Perplexity by document completion: the held-out documents (a fixed 10 %
// chosen from the seed, not trained on) are split into the tokens at even
// positions, from which the document's topic mixture is estimated with the
// model's Phi, and the tokens at odd positions, whose likelihood is measured:
//   perplexity = exp(-sum log sum_k theta_dk phi_kw / number of such tokens).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "models/model_data.h"

namespace vardex {

inline constexpr int kQualityTopWords = 10;
inline constexpr char kQualityCsvHeader[] = "topics;alpha;beta;iterations;umass;npmi;perplexity;seconds;trained";

struct TTopicQualityRow {
  int topics = 0;
  double alpha = 0, beta = 0;
  int iterations = 0;
  double umass = 0, npmi = 0, perplexity = 0;  // NaN when it cannot be computed
  double seconds = 0;
  int trainedPercent = 100;  // share of the documents trained on (the rest held out for the perplexity)
};

// The n most probable words of every topic (ties: the lower index first).
std::vector<std::vector<int32_t>> TopWordsOfTopics(const double* const* phi, int K, int V, int n);

struct TCoherence {
  double umass = 0;
  double npmi = 0;
};
// `use` (optional, one entry per document) selects the training documents.
TCoherence TopicCoherence(const std::vector<std::vector<int32_t>>& topWords, const std::vector<TldaDocument>& docs,
                          int V, const std::vector<char>* use = nullptr);

// The held-out documents: round(M / 10) of them (at least 1 and at most M - 1
// when M >= 2; none below), chosen by a shuffle seeded with `seed`. 1 = held out.
std::vector<char> SelectHeldOut(int M, uint64_t seed);

// The topic mixture of a document given Phi (K x V, row-major): EM with the
// prior alpha, from the uniform mixture.
std::vector<double> FoldInTheta(const float* phi, int K, int V, double alpha, const int32_t* words, size_t count,
                                int iterations = 50);

// Perplexity of the held-out documents by document completion; NaN when no
// held-out document has two tokens.
double CompletionPerplexity(const float* phi, int K, int V, double alpha, const std::vector<TldaDocument>& docs,
                            const std::vector<char>& heldOut);

// One CSV line (numbers with a point; NaN as an empty field), no line end.
std::string QualityCsvLine(const TTopicQualityRow& row);
// The whole report: the header and one line per row ("\n" line ends),
// written under a temporary name and renamed.
bool WriteQualityReport(const std::string& file, const std::vector<TTopicQualityRow>& rows);

}  // namespace vardex
