/*
 * Writes the overview of a topic model as two CSV tables, one with a line per topic and one with a
 * line per ranked word. Both writers pass a callback to one shared routine, which opens a
 * temporary file, lets the callback stream its lines and commits the file once it has closed
 * without error. The overview must belong to the same model, since its coordinates and word
 * probabilities are read by that model's topic and word indexes.
 */
#include "analysis/topic_overview_export.h"

#include <charconv>
#include <cmath>
#include <fstream>

#include "platform/atomic_output.h"
#include "platform/output_io.h"

namespace vardex {
namespace {

// A list shorter than K is allowed, such as the default empty `suggested`: topics past its end get
// an empty text. The static string keeps the returned reference valid.
const std::string& LabelOf(const std::vector<std::string>& labels, int k) {
  static const std::string kNone;
  return static_cast<size_t>(k) < labels.size() ? labels[static_cast<size_t>(k)] : kNone;
}

template <class Fill>
bool WriteCsv(const std::string& file, Fill fill, std::string& error) {
  TAtomicOutput out(file);
  TOutputStream f(out.TempName());
  if (!f) {
    error = WriteErrorText(file);
    return false;
  }
  fill(f);
  // Buffered text may reach the disk as late as the close, so its result decides whether the file
  // may take its final name.
  if (!f.Close()) {
    error = WriteErrorText(file);
    return false;
  }
  return out.Commit(&error);
}

}  // namespace

// Commas and line breaks need no change inside the quotes: a "b" becomes "a ""b""".
std::string CsvQuoted(const std::string& text) {
  std::string s = "\"";
  for (char c : text) {
    if (c == '"') s += '"';
    s += c;
  }
  return s + "\"";
}

std::string CsvNumber(double v, int digits, bool significant) {
  if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
  if (std::isnan(v)) return "nan";
  if (v == 0) v = 0;  // no "-0"
  char buf[64];
  const auto fmt = significant ? std::chars_format::general : std::chars_format::fixed;
  // to_chars ignores the locale, so no decimal comma can split a field. With 6 digits, 0.05 gives
  // "0.050000" as decimals and "0.05" as significant digits.
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v, fmt, digits);
  return ec == std::errc() ? std::string(buf, p) : std::string("0");
}

bool WriteTopicsCsv(const std::string& file, const TopicModel& m, const TopicOverview& o,
                    const std::vector<std::string>& labels, double lambda, int topWords, std::string& error,
                    const std::vector<std::string>& suggested, double frexWeight) {
  const std::vector<double> sums = WordTopicSums(m);
  auto join = [&](const std::vector<RankedWord>& ranked) {
    std::string words;
    for (const RankedWord& w : ranked) {
      if (!words.empty()) words += ' ';
      words += m.words[static_cast<size_t>(w.word)];
    }
    return words;
  };
  return WriteCsv(
      file,
      [&](std::ostream& f) {
        f << "topic,share,x,y,label,top_words,suggested_label,frex_words\r\n";
        for (int k = 0; k < m.K; ++k) {
          const std::string words = join(TopWordsByRelevance(m, o.wordProb, k, lambda, topWords));
          const std::string frex = join(TopWordsByFrex(m, sums, o.wordProb, k, frexWeight, topWords));
          const size_t i = static_cast<size_t>(k);
          f << (k + 1) << ',' << CsvNumber(m.shares[i], 6) << ',' << CsvNumber(o.x[i], 6) << ',' << CsvNumber(o.y[i], 6)
            << ',' << CsvQuoted(LabelOf(labels, k)) << ',' << CsvQuoted(words) << ','
            << CsvQuoted(LabelOf(suggested, k)) << ',' << CsvQuoted(frex) << "\r\n";
        }
      },
      error);
}

bool WriteRelevanceCsv(const std::string& file, const TopicModel& m, const TopicOverview& o,
                       const std::vector<std::string>& labels, double lambda, int topWords, std::string& error) {
  return WriteCsv(
      file,
      [&](std::ostream& f) {
        f << "topic,label,rank,word,relevance,p_word_topic,p_word,lift\r\n";
        for (int k = 0; k < m.K; ++k) {
          int rank = 0;
          for (const RankedWord& w : TopWordsByRelevance(m, o.wordProb, k, lambda, topWords)) {
            // Significant digits keep small probabilities readable: 0.0000001234 would be 0.000000
            // with six decimals. Lift is p(w|k) / p(w), so 0.02 against 0.005 gives 4.
            f << (k + 1) << ',' << CsvQuoted(LabelOf(labels, k)) << ',' << ++rank << ','
              << CsvQuoted(m.words[static_cast<size_t>(w.word)]) << ',' << CsvNumber(w.relevance, 6, true) << ','
              << CsvNumber(w.pwk, 6, true) << ',' << CsvNumber(w.pw, 6, true) << ','
              << CsvNumber(w.pw > 0 ? w.pwk / w.pw : 0.0, 6, true) << "\r\n";
          }
        }
      },
      error);
}

}  // namespace vardex
