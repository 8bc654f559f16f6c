/*
 * Scores fitted topic models so that runs with different topic counts can be compared. Coherence
 * looks up the word lists ranked by TopWordsOfTopics in the documents. Perplexity takes the
 * documents SelectHeldOut marks, folds one half of each into the fixed topics and measures the
 * other half, so the same marks must keep these documents out of training. A figure that cannot be
 * computed is NaN here and becomes an empty field in the report line.
 */
#include "models/topic_quality.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <numeric>
#include <random>
#include <unordered_map>

#include "models/model_files.h"
#include "platform/format_settings.h"

namespace vardex {

std::vector<std::vector<int32_t>> TopWordsOfTopics(const double* const* phi, int K, int V, int n) {
  std::vector<std::vector<int32_t>> out(static_cast<size_t>(std::max(K, 0)));
  // Capping n at V keeps order.begin() + n inside the vector: with V = 6 and n = 10 each topic
  // gets 6 words.
  n = std::clamp(n, 0, std::max(V, 0));
  std::vector<int32_t> order(static_cast<size_t>(std::max(V, 0)));
  for (int k = 0; k < K; ++k) {
    std::iota(order.begin(), order.end(), 0);
    const double* row = phi[k];
    std::partial_sort(order.begin(), order.begin() + n, order.end(),
                      [row](int32_t a, int32_t b) { return row[a] != row[b] ? row[a] > row[b] : a < b; });
    out[static_cast<size_t>(k)].assign(order.begin(), order.begin() + n);
  }
  return out;
}

TCoherence TopicCoherence(const std::vector<std::vector<int32_t>>& topWords, const std::vector<TldaDocument>& docs,
                          int V, const std::vector<char>* use) {
  // Slots for the distinct top words; one sorted list of documents per slot.
  std::unordered_map<int32_t, int> slot;
  // A word shared by several topics gets one slot: emplace leaves an existing entry alone, so slot
  // numbers run from 0 without gaps and can index postings.
  for (const auto& t : topWords)
    for (int32_t w : t) slot.emplace(w, static_cast<int>(slot.size()));
  std::vector<std::vector<int32_t>> postings(slot.size());
  // The last document counted for each slot, so that a word repeated within a document enters its
  // list once.
  std::vector<int32_t> seen(slot.size(), -1);
  long long N = 0;
  for (size_t d = 0; d < docs.size(); ++d) {
    if (use && !(*use)[d]) continue;
    // Counts every selected document, even one without a top word, because N is the denominator of
    // the probabilities below.
    ++N;
    for (int32_t w : docs[d].words) {
      if (w < 0 || w >= V) continue;
      auto it = slot.find(w);
      if (it == slot.end() || seen[static_cast<size_t>(it->second)] == static_cast<int32_t>(d)) continue;
      seen[static_cast<size_t>(it->second)] = static_cast<int32_t>(d);
      // Documents are visited in rising order, so each list comes out sorted, which the merge in
      // D2 relies on.
      postings[static_cast<size_t>(it->second)].push_back(static_cast<int32_t>(d));
    }
  }
  auto D = [&](int32_t w) { return static_cast<double>(postings[static_cast<size_t>(slot.at(w))].size()); };
  // Walks two sorted lists in step and counts the common documents: {1, 4, 7} and {4, 7, 9} give
  // 2.
  auto D2 = [&](int32_t a, int32_t b) {
    const auto& pa = postings[static_cast<size_t>(slot.at(a))];
    const auto& pb = postings[static_cast<size_t>(slot.at(b))];
    size_t i = 0, j = 0, n = 0;
    while (i < pa.size() && j < pb.size()) {
      if (pa[i] < pb[j])
        ++i;
      else if (pb[j] < pa[i])
        ++j;
      else {
        ++n;
        ++i;
        ++j;
      }
    }
    return static_cast<double>(n);
  };

  double umassSum = 0, npmiSum = 0;
  int umassTopics = 0, npmiTopics = 0;
  for (const auto& t : topWords) {
    double u = 0, p = 0;
    int un = 0, pn = 0;
    for (size_t m = 1; m < t.size(); ++m) {
      for (size_t l = 0; l < m; ++l) {
        const double dl = D(t[l]), dm = D(t[m]);
        if (dl <= 0 || dm <= 0) continue;
        const double both = D2(t[m], t[l]);
        // The added 1 keeps the logarithm finite for words that never meet. With dl = 10 and both
        // = 4 the pair adds log(0.5), about -0.69.
        u += std::log((both + 1.0) / dl);
        ++un;
        double npmi;
        // Both ends are set directly because the formula breaks down there: no common document
        // means log 0, and a pair found in all N documents makes the divisor -log 1 = 0.
        if (both <= 0) {
          npmi = -1.0;
        } else if (both >= static_cast<double>(N)) {
          npmi = 1.0;
        } else {
          const double pij = both / static_cast<double>(N);
          const double pi = dl / static_cast<double>(N), pj = dm / static_cast<double>(N);
          // For N = 100, dl = 20, dm = 10 and both = 5 this is log(0.05 / 0.02) / -log(0.05),
          // about 0.31; independent words give 0.
          npmi = std::log(pij / (pi * pj)) / -std::log(pij);
        }
        p += npmi;
        ++pn;
      }
    }
    // Topics weigh the same however many usable pairs they have, and one without a usable pair is
    // left out of the mean instead of counting as 0.
    if (un > 0) {
      umassSum += u / un;
      ++umassTopics;
    }
    if (pn > 0) {
      npmiSum += p / pn;
      ++npmiTopics;
    }
  }
  const double nan = std::numeric_limits<double>::quiet_NaN();
  return TCoherence{umassTopics > 0 ? umassSum / umassTopics : nan, npmiTopics > 0 ? npmiSum / npmiTopics : nan};
}

std::vector<char> SelectHeldOut(int M, uint64_t seed) {
  std::vector<char> held(static_cast<size_t>(std::max(M, 0)), 0);
  if (M < 2) return held;
  // Halves round up, so M = 25 holds out 3; M = 4 rounds to 0 and is raised to 1. The early return
  // above keeps the range 1 .. M - 1 valid.
  const int H = std::clamp(static_cast<int>(std::llround(M / 10.0)), 1, M - 1);
  std::vector<int> order(static_cast<size_t>(M));
  std::iota(order.begin(), order.end(), 0);
  // A Fisher-Yates shuffle with an unbiased bounded draw, so the choice is the
  // same with every standard library.
  std::mt19937_64 rng(seed);
  for (int i = M - 1; i > 0; --i) {
    const uint64_t bound = static_cast<uint64_t>(i) + 1;
    // The limit is a multiple of bound. Draws from it upwards are repeated, because they would
    // make the small remainders of x % bound slightly more likely.
    const uint64_t limit = std::numeric_limits<uint64_t>::max() - std::numeric_limits<uint64_t>::max() % bound;
    uint64_t x;
    do x = rng();
    while (x >= limit);
    std::swap(order[static_cast<size_t>(i)], order[static_cast<size_t>(x % bound)]);
  }
  for (int i = 0; i < H; ++i) held[static_cast<size_t>(order[static_cast<size_t>(i)])] = 1;
  return held;
}

std::vector<double> FoldInTheta(const float* phi, int K, int V, double alpha, const int32_t* words, size_t count,
                                int iterations) {
  std::vector<double> theta(static_cast<size_t>(K), 1.0 / K), next(static_cast<size_t>(K)), r(static_cast<size_t>(K));
  size_t n = 0;
  // Counts just the tokens inside the vocabulary, the same test as in the loop below, so the
  // denominator matches the tokens that are shared out.
  for (size_t i = 0; i < count; ++i) n += words[i] >= 0 && words[i] < V;
  if (n == 0) return theta;
  const double denom = static_cast<double>(n) + K * alpha;
  for (int it = 0; it < iterations; ++it) {
    std::fill(next.begin(), next.end(), 0.0);
    for (size_t i = 0; i < count; ++i) {
      const int32_t w = words[i];
      if (w < 0 || w >= V) continue;
      double sum = 0;
      for (int k = 0; k < K; ++k) {
        // The E-step: each token is split among the topics in proportion to theta times phi, and
        // its shares add up to 1.
        r[static_cast<size_t>(k)] = theta[static_cast<size_t>(k)] * phi[static_cast<size_t>(k) * V + w];
        sum += r[static_cast<size_t>(k)];
      }
      // A word with zero probability in all weighted topics has no shares to give, and dividing by
      // this sum would turn theta into NaN.
      if (!(sum > 0)) continue;
      for (int k = 0; k < K; ++k) next[static_cast<size_t>(k)] += r[static_cast<size_t>(k)] / sum;
    }
    // The M-step, smoothed by the prior: K = 2, alpha = 0.5 and token shares of 2 and 1 give 2.5 /
    // 4 = 0.625 and 1.5 / 4 = 0.375.
    for (int k = 0; k < K; ++k) theta[static_cast<size_t>(k)] = (next[static_cast<size_t>(k)] + alpha) / denom;
  }
  return theta;
}

double CompletionPerplexity(const float* phi, int K, int V, double alpha, const std::vector<TldaDocument>& docs,
                            const std::vector<char>& heldOut) {
  double logLik = 0;
  long long tokens = 0;
  std::vector<int32_t> observed, test;
  for (size_t d = 0; d < docs.size() && d < heldOut.size(); ++d) {
    if (!heldOut[d]) continue;
    observed.clear();
    test.clear();
    // Advances on known words alone, so an index outside the vocabulary does not shift which half
    // the later tokens fall into.
    size_t pos = 0;
    for (int32_t w : docs[d].words) {
      if (w < 0 || w >= V) continue;
      (pos++ % 2 == 0 ? observed : test).push_back(w);
    }
    if (observed.empty() || test.empty()) continue;
    const std::vector<double> theta = FoldInTheta(phi, K, V, alpha, observed.data(), observed.size());
    for (int32_t w : test) {
      double p = 0;
      for (int k = 0; k < K; ++k) p += theta[static_cast<size_t>(k)] * phi[static_cast<size_t>(k) * V + w];
      // The floor keeps one impossible token from making the sum infinite.
      logLik += std::log(std::max(p, std::numeric_limits<double>::min()));
      ++tokens;
    }
  }
  if (tokens == 0) return std::numeric_limits<double>::quiet_NaN();
  // If every measured token had probability 0.01, the result would be 100; lower is better.
  return std::exp(-logLik / static_cast<double>(tokens));
}

namespace {
std::string Number(double v, int decimals) {
  if (!std::isfinite(v)) return {};
  FormatSettings point;
  point.decimalSeparator = '.';
  return FormatFixed(v, decimals, point);
}
// Parameters as short as they can be without losing digits (0.5, 0.01).
std::string Param(double v) {
  if (!std::isfinite(v)) return {};
  char buf[64];
  // Tries rising precision until the text reads back as the same double; 17 significant digits are
  // enough for every finite double.
  for (int p = 1; p <= 17; ++p) {
    std::snprintf(buf, sizeof buf, "%.*g", p, v);
    if (std::strtod(buf, nullptr) == v) break;
  }
  std::string s(buf);
  // Both snprintf and strtod follow the C locale's decimal sign, so a comma may be replaced only
  // after the comparison above.
  for (char& c : s)
    if (c == ',') c = '.';
  return s;
}
}  // namespace

std::string QualityCsvLine(const TTopicQualityRow& row) {
  // The fields must stay in the order of kQualityCsvHeader.
  return std::to_string(row.topics) + ";" + Param(row.alpha) + ";" + Param(row.beta) + ";" +
         std::to_string(row.iterations) + ";" + Number(row.umass, 6) + ";" + Number(row.npmi, 6) + ";" +
         Number(row.perplexity, 4) + ";" + Number(row.seconds, 3) + ";" + std::to_string(row.trainedPercent) + "%";
}

bool WriteQualityReport(const std::string& file, const std::vector<TTopicQualityRow>& rows) {
  std::string text = std::string(kQualityCsvHeader) + "\n";
  for (const auto& r : rows) text += QualityCsvLine(r) + "\n";
  const std::string tmp = TempNameBeside(file);
  std::FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  // fclose comes first in the expression so that the file is closed even after a short write. It
  // also flushes the buffer, so its failure counts as a failed write.
  ok = std::fclose(f) == 0 && ok;
  if (ok && CommitTempFile(tmp, file)) return true;
  std::error_code ec;
  std::filesystem::remove(tmp, ec);
  return false;
}

}  // namespace vardex
