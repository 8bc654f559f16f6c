/*
 * Computes a weighted mean polarity and coverage for each topic, with a bootstrap interval, and
 * writes them as text or CSV. ReadTopicPolarity reads the topic columns, joins each document with
 * its polarity from the corpus and then lets several threads run SummarizeTopicPolarity, one topic
 * per call. Results don't depend on the number of threads, because each topic seeds its own
 * generator and fills its own element of the result.
 */
#include "results/topic_polarity.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <thread>

#include "platform/atomic_output.h"
#include "results/topic_columns.h"

namespace vardex {
namespace {

// splitmix64: a small generator whose sequence is the same on every platform.
class SplitMix64 {
public:
  explicit SplitMix64(uint64_t seed) : m_state(seed) {}
  // The state just advances by a fixed step, and the shifts and multiplications scramble a copy of
  // it. Unsigned wraparound is intended. Changing a constant changes the intervals reported for
  // the same input.
  uint64_t Next() {
    uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform in 0 .. n - 1.
  size_t Below(size_t n) { return static_cast<size_t>((static_cast<unsigned __int128>(Next()) * n) >> 64); }

private:
  uint64_t m_state;
};

// Interpolates between neighbours and needs ascending input. For 1000 means and p = 0.025, h is
// 24.975, so the result lies 97.5 % of the way from sorted[24] to sorted[25].
double Quantile(const std::vector<double>& sorted, double p) {
  if (sorted.empty()) return 0;
  const double h = (static_cast<double>(sorted.size()) - 1) * p;
  const size_t lo = static_cast<size_t>(std::floor(h));
  if (lo + 1 >= sorted.size()) return sorted.back();
  return sorted[lo] + (h - static_cast<double>(lo)) * (sorted[lo + 1] - sorted[lo]);
}

}  // namespace

TopicPolarity SummarizeTopicPolarity(const std::vector<TWeightedPolarity>& docs, int topic, int resamples,
                                     uint64_t seed) {
  TopicPolarity t;
  t.topic = topic;
  // Only positive, finite weights take part, so the divisions below are by positive sums; cells
  // still counts all documents passed in.
  std::vector<TWeightedPolarity> used;
  used.reserve(docs.size());
  for (const TWeightedPolarity& d : docs)
    if (d.weight > 0 && std::isfinite(d.weight)) used.push_back(d);
  t.cells = static_cast<int>(docs.size());
  double w = 0, w2 = 0, wp = 0, wc = 0;
  for (const TWeightedPolarity& d : used) {
    w += d.weight;
    w2 += d.weight * d.weight;
    wp += d.weight * d.polarity;
    wc += d.weight * d.coverage;
  }
  t.weight = w;
  // Happens only when no document is usable; the means then stay 0.
  if (w <= 0) return t;
  t.polarity = wp / w;
  t.coverage = wc / w;
  // Two weights of 0.5 give 1 / 0.5 = 2 documents; weights of 0.9 and 0.1 give 1 / 0.82 = 1.22,
  // rounded to 1.
  t.documents = static_cast<int>(std::lround(w * w / w2));
  t.low = t.high = t.polarity;
  // Resampling a single document would repeat the same mean each time, so the interval stays at
  // the mean.
  if (resamples <= 0 || used.size() < 2) return t;
  // Gives each topic its own sequence: seed 36 and topic 3 start from 36000111.
  SplitMix64 rng(seed * 1000003u + static_cast<uint64_t>(topic));
  std::vector<double> means;
  means.reserve(static_cast<size_t>(resamples));
  const size_t n = used.size();
  for (int b = 0; b < resamples; ++b) {
    double sw = 0, sp = 0;
    for (size_t i = 0; i < n; ++i) {
      // Each document is equally likely to be drawn; its weight counts in the mean, not in the
      // draw.
      const TWeightedPolarity& d = used[rng.Below(n)];
      sw += d.weight;
      sp += d.weight * d.polarity;
    }
    means.push_back(sp / sw);
  }
  // Quantile relies on this order.
  std::sort(means.begin(), means.end());
  t.low = Quantile(means, 0.025);
  t.high = Quantile(means, 0.975);
  return t;
}

bool ReadTopicPolarity(const TopicPolarityRequest& rq, TCorpusPolarity& corpus, std::vector<TopicPolarity>& topics,
                       std::string& error, IProgress* progress, const FormatSettings& fs) {
  topics.clear();
  const TopicColumns cols = ReadTopicColumns(rq.sortedTheta, rq.maxRows, progress, fs);
  if (!cols.ok) {
    error = cols.error;
    return false;
  }
  const int columns = static_cast<int>(cols.columns.size());
  // Filled on the calling thread, so corpus.Get is never called by the workers. Documents for
  // which it gives no value are left out, and the weights of the others are not rescaled.
  std::vector<std::vector<TWeightedPolarity>> docs(static_cast<size_t>(columns));
  for (int c = 0; c < columns; ++c)
    for (const auto& [doc, prob] : cols.columns[static_cast<size_t>(c)])
      if (const std::optional<TDocPolarity> p = corpus.Get(doc))
        docs[static_cast<size_t>(c)].push_back({prob, p->polarity, p->coverage});
  // The bootstrap of every topic on its own thread (each has its own seed).
  topics.resize(static_cast<size_t>(columns));
  // hardware_concurrency may return 0 when the number is unknown; the lower bound keeps one
  // worker.
  const int threads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 8);
  std::vector<std::thread> pool;
  // Worker w takes columns w, w + threads and so on: with 4 threads and 10 columns, worker 1
  // handles 1, 5 and 9. No lock is needed, since topics already has its final size and no two
  // workers share an element.
  for (int w = 0; w < std::min(threads, columns); ++w)
    pool.emplace_back([&, w] {
      for (int c = w; c < columns; c += threads)
        topics[static_cast<size_t>(c)] = SummarizeTopicPolarity(docs[static_cast<size_t>(c)], c + 1, rq.resamples);
    });
  // The workers hold references to locals of this function, so all must end before it returns.
  for (std::thread& t : pool) t.join();
  return true;
}

std::string FormatPolarity(double value, const FormatSettings& fs) {
  if (std::fabs(value) < 0.00005) value = 0;  // no "-0,0000"
  return FormatFixed(value, 4, fs);
}

std::string DescribeTopicPolarity(const TopicPolarity& t, const FormatSettings& fs) {
  return "polarity " + FormatPolarity(t.polarity, fs) + " (" + FormatPolarity(t.low, fs) + " to " +
         FormatPolarity(t.high, fs) + "), coverage " + FormatPolarity(t.coverage, fs) + ", " +
         std::to_string(t.documents) + (t.documents == 1 ? " document" : " documents");
}

bool WriteTopicPolarityCsv(const std::string& fileName, const std::vector<TopicPolarity>& topics, std::string& error,
                           const FormatSettings& fs) {
  // Commit at the end is reached only when every row was written and the stream closed without
  // error.
  TAtomicOutput out(fileName);
  {
    std::ofstream f(out.TempName(), std::ios::binary | std::ios::trunc);
    if (!f) {
      error = "Cannot create " + fileName + ".";
      return false;
    }
    f << kTopicPolarityHeader << "\r\n";
    for (const TopicPolarity& t : topics)
      f << t.topic << ';' << FormatPolarity(t.polarity, fs) << ';' << FormatPolarity(t.low, fs) << ';'
        << FormatPolarity(t.high, fs) << ';' << FormatPolarity(t.coverage, fs) << ';' << t.documents << "\r\n";
    // Closed explicitly so that a failed flush is seen by the check below; the destructor would
    // hide it.
    f.close();
    if (!f) {
      error = "Cannot write " + fileName + ".";
      return false;
    }
  }
  return out.Commit(&error);
}

}  // namespace vardex
