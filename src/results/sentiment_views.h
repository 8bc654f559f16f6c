// The sentiment views of the sorted result windows: the word sentiment pass
// over a sorted Phi file (each cell "word:probability" gets ": score"), the
// document sentiment pass over a sorted Theta file (each cell
// "number:probability" gets ": positive: negative") and the summary of a
// topic over its scored documents.
//
// A pass rewrites the cells of the sorted file: it works on a copy beside
// the file and renames it over the file when every cell is done, so a
// failed pass leaves the file as it was. A file whose cells already carry
// scores is refused, so a second pass never appends scores twice.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/format_settings.h"
#include "platform/progress.h"

namespace vardex {

inline constexpr const char* kSentimentAlreadyDoneText = "Sentiment analysis already done.";
inline constexpr const char* kSentimentNoDictionaryText = "Dictionary is not specified.";
inline constexpr const char* kSentimentErrorText = "An error occured during sentiment analysing.";

// The binary sentiment dictionary as the views use it: column 0 the word
// identifier, column 1 its value; the first row of an identifier counts.
class TSentimentDictionary {
public:
  // False, with a message in error, when the file cannot be opened or its
  // first two columns are no integer columns.
  bool Load(const std::string& fileName, std::string& error);
  // The value of the identifier, 0 when it is not in the dictionary.
  int32_t Value(uint32_t wordId) const;
  bool Contains(uint32_t wordId) const { return m_values.count(wordId) != 0; }
  int Rows() const { return m_rows; }

private:
  std::unordered_map<uint32_t, int32_t> m_values;
  int m_rows = 0;
};

// The scores of one lemmatized text: positive values summed in P (p of
// them), negative ones in N (q of them); positive = trunc((P + 0.5) / p),
// negative = trunc((N + 0.5) / q), 0 without such values.
struct TDocSentiment {
  long long P = 0, N = 0;
  int p = 0, q = 0;
  int positive = 0, negative = 0;
};
// The lemmas are those the vocabulary step identifies in the text (so they
// match the dictionary built from the same analyser's lemmas).
TDocSentiment ScoreLemmatizedText(std::string_view lemText, const TSentimentDictionary& dict);

struct SentimentPassResult {
  bool ok = false;
  bool alreadyDone = false;  // the cells carry scores already (nothing changed)
  std::string error;         // the cause, for the log and the command line
  int columns = 0, rows = 0;
  long long cells = 0;    // cells scored
  long long matched = 0;  // word cells found in the dictionary / document cells with a score
  long long words = 0;    // different words found in the dictionary (word pass; a word is in several topics)
  long long cut = 0;      // cells whose text had to be cut to the cell width
  long long skipped = 0;  // document cells without a document number (left as they are)
};

// True when the first cell of the file carries scores after its probability.
bool SortedFileHasScores(const std::string& sortedFile);

// Word sentiment on a sorted Phi file. progress: maximum 100, the position
// after each column, Pump() after each column.
SentimentPassResult AddWordSentiment(const std::string& sortedPhi, const TSentimentDictionary& dict,
                                     IProgress* progress = nullptr);
// Document sentiment on a sorted Theta file, the documents read from the
// corpus file (document number d is the corpus document d - 1).
SentimentPassResult AddDocumentSentiment(const std::string& sortedTheta, const TSentimentDictionary& dict,
                                         const std::string& corpus, IProgress* progress = nullptr);

// One scored cell of a sorted Theta file.
struct ScoredDocCell {
  int doc = 0;
  double prob = 0;
  int positive = 0, negative = 0;
};
// "d:p: pos: neg" (probability in the user's format); false for a cell
// without both scores.
bool ParseScoredDocCell(std::string_view cell, ScoredDocCell& out, const FormatSettings& fs = SystemFormatSettings());

// The sentiment of a topic: the probability-weighted means of its listed
// documents' positive and negative scores.
struct TopicSentiment {
  int topic = 0;  // 1-based
  double positive = 0, negative = 0;
  int documents = 0;  // scored cells counted
  double weight = 0;  // the summed probability
};
// Every column of a scored sorted Theta file, over its first maxRows rows
// (all with maxRows < 0). False, with a message, when the file cannot be read
// or carries no scores.
bool ReadTopicSentiment(const std::string& sortedTheta, int maxRows, std::vector<TopicSentiment>& topics,
                        std::string& error, const FormatSettings& fs = SystemFormatSettings());
// "topic;positive;negative;documents", then one line per topic, the means
// with 4 decimals and the user's decimal separator; CR LF line ends. Written
// under a temporary name renamed when complete.
bool WriteTopicSentimentCsv(const std::string& fileName, const std::vector<TopicSentiment>& topics, std::string& error,
                            const FormatSettings& fs = SystemFormatSettings());
std::string FormatTopicScore(double value, const FormatSettings& fs = SystemFormatSettings());

}  // namespace vardex
