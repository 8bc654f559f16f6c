// Tables of the topic overview, as UTF-8 CSV (comma-separated, a header line,
// text fields in double quotes with inner quotes doubled, numbers with a
// decimal point, CR LF line ends), each written under a temporary name and
// renamed when complete.
//
//  topics.csv       topic,share,x,y,label,top_words,suggested_label,frex_words
//                   one line per topic (from 1): its share of the tokens, its
//                   map coordinates, its label, its most relevant words at
//                   the given lambda, separated by spaces, the label
//                   suggested for it (topic_label_suggestions.h; "" when none
//                   was computed) and its words by FREX at the given weight
//  relevance table  topic,label,rank,word,relevance,p_word_topic,p_word,lift
//                   the most relevant words of every topic at the given
//                   lambda, most relevant first
#pragma once
#include <string>
#include <vector>

#include "analysis/topic_overview.h"

namespace vardex {

bool WriteTopicsCsv(const std::string& file, const TopicModel& m, const TopicOverview& o,
                    const std::vector<std::string>& labels, double lambda, int topWords, std::string& error,
                    const std::vector<std::string>& suggested = {}, double frexWeight = 0.5);

bool WriteRelevanceCsv(const std::string& file, const TopicModel& m, const TopicOverview& o,
                       const std::vector<std::string>& labels, double lambda, int topWords, std::string& error);

// A CSV text field: in double quotes, inner quotes doubled.
std::string CsvQuoted(const std::string& text);
// A number with a decimal point: `digits` decimals (fixed) or, with
// significant = true, `digits` significant digits.
std::string CsvNumber(double v, int digits, bool significant = false);

}  // namespace vardex
