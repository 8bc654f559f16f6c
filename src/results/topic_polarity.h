// The feeling of every topic: the Theta-weighted means of its documents'
// polarity and coverage (results/document_polarity.h), with a bootstrap 95 %
// interval of the polarity and the number of documents the mean rests on.
//
// The documents of a topic are the cells of its column of a sorted Theta
// file (all rows, or the first maxRows), each weighted by its probability;
// a raw Theta file of a run serves as well (results/topic_columns.h).
// The interval comes from `resamples` bootstrap samples (documents drawn
// with replacement, as many as there are, each sample's weighted mean), the
// 2.5 % and 97.5 % quantiles of their means; the draws come from a generator
// with a fixed seed per topic, so the same input always gives the same
// interval. `documents` is the effective number of documents behind the
// weighted mean, (sum of the weights)^2 / (sum of the squared weights),
// rounded: a topic whose weight lies on 20 documents says 20, however many
// others hold a trace of it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/format_settings.h"
#include "platform/progress.h"
#include "results/corpus_polarity.h"

namespace vardex {

inline constexpr int kDefaultBootstrapResamples = 1000;
inline constexpr uint64_t kBootstrapSeed = 36;

struct TopicPolarity {
  int topic = 0;  // 1-based
  double polarity = 0, low = 0, high = 0;
  double coverage = 0;
  int documents = 0;  // effective number of documents, rounded
  int cells = 0;      // documents read from the column
  double weight = 0;  // summed probability
};

// One weighted document of a topic.
struct TWeightedPolarity {
  double weight = 0;
  double polarity = 0;
  double coverage = 0;
};

// The summary of one topic's documents (resamples 0: no interval, low and
// high equal the mean).
TopicPolarity SummarizeTopicPolarity(const std::vector<TWeightedPolarity>& docs, int topic,
                                     int resamples = kDefaultBootstrapResamples, uint64_t seed = kBootstrapSeed);

struct TopicPolarityRequest {
  std::string sortedTheta;
  int maxRows = -1;  // rows of every column; all with a negative count
  int resamples = kDefaultBootstrapResamples;
};

// Every topic of the sorted (or raw) Theta file (its cells may carry the
// sentiment pass's scores). False, with a message, when the file cannot be
// read.
bool ReadTopicPolarity(const TopicPolarityRequest& request, TCorpusPolarity& corpus, std::vector<TopicPolarity>& topics,
                       std::string& error, IProgress* progress = nullptr,
                       const FormatSettings& fs = SystemFormatSettings());

// "topic;polarity;low;high;coverage;documents", then one line per topic, the
// numbers with 4 decimals and the user's decimal separator; CR LF line ends.
// Written under a temporary name renamed when complete.
bool WriteTopicPolarityCsv(const std::string& fileName, const std::vector<TopicPolarity>& topics, std::string& error,
                           const FormatSettings& fs = SystemFormatSettings());
inline constexpr const char* kTopicPolarityHeader = "topic;polarity;low;high;coverage;documents";

// The same four numbers as the table and the report show them.
std::string FormatPolarity(double value, const FormatSettings& fs = SystemFormatSettings());
// "polarity 0,2500 (0,1000 to 0,4000), coverage 0,0420, 12 documents"
std::string DescribeTopicPolarity(const TopicPolarity& t, const FormatSettings& fs = SystemFormatSettings());

}  // namespace vardex
