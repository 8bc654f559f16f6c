// One table of topics by time, place and feeling: for every topic, period of
// the documents' dates and value of a metadata field (a region, an author, a
// source), the topic's probability mass there, the number of documents and
// their mean polarity.
//
// The documents of a topic are the cells of its column of a sorted Theta
// file (all rows, or the first `count`; a raw Theta file of a run serves as
// well, results/topic_columns.h), as in the timelines: cell
// "d:probability" puts document d's probability into the cell of d's period
// and field value. So the masses of a topic summed over the field values of
// a period are that topic's timeline point for the period, read over the
// same rows. Documents whose date does not read fall into the rows with an
// empty period, documents without the field's value into those with an
// empty value, so no mass is lost.
//
// With a sentiment dictionary every cell also gets the probability-weighted
// mean polarity and coverage of its documents (results/document_polarity.h).
// share is the cell's mass over the mass of all topics in the same period
// and value: the topic's part of what was written then and there.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/format_settings.h"
#include "platform/progress.h"
#include "results/timeline.h"

namespace vardex {

class TCorpusPolarity;

struct CrosstabRequest {
  std::string sortedTheta;
  std::string corpus;
  bool byPeriod = true;  // false: no period dimension (--period none)
  TimelinePeriod period = TimelinePeriod::Month;
  int dateField = -1;                   // -1: the first field whose values read as dates
  int field = -1;                       // metadata field of the second dimension: 0 author, 1..20; -1 none
  int count = -1;                       // rows of every topic; all when negative
  TCorpusPolarity* polarity = nullptr;  // the documents' polarity, or none
};

struct CrosstabCell {
  int topic = 0;    // 1-based
  int period = -1;  // index into CrosstabResult::periods; -1 no date (or no period dimension)
  int value = -1;   // index into CrosstabResult::values; -1 no value (or no field)
  double mass = 0;  // summed probability
  int documents = 0;
  double polarity = 0;  // weighted means (with a dictionary)
  double coverage = 0;
  double share = 0;
  double polarityWeight = 0;  // the mass of the documents whose polarity is known
};

struct CrosstabResult {
  bool ok = false;
  std::string error;
  int topics = 0;
  int rowsPerTopic = 0;
  bool byPeriod = false;
  TimelinePeriod period = TimelinePeriod::Month;
  int dateField = 0;       // the field the dates came from (0 when none read)
  std::string dateFormat;  // its short date format ("dd.MM.yyyy")
  int field = -1;
  bool hasPolarity = false;
  int documents = 0;                // distinct documents of the scanned cells
  int datedDocuments = 0;           // of them, with a date
  int valuedDocuments = 0;          // of them, with a value of the field
  int stoppedCells = 0;             // cells that did not read (no document number or probability)
  std::vector<int64_t> periods;     // first days of every period from the first to the last dated one
  std::vector<std::string> values;  // field values (UTF-8), in byte order
  std::vector<CrosstabCell> cells;  // by topic, period (undated last), value (empty last); only cells with documents
};

CrosstabResult BuildCrosstab(const CrosstabRequest& request, IProgress* progress = nullptr,
                             const FormatSettings& fs = SystemFormatSettings());

// A period as the table and the heat map name it: "2024-03-04" (the Monday of
// a week), "2024-03", "2024 Q1", "2024"; empty for -1.
std::string CrosstabPeriodName(const CrosstabResult& r, int period);

// UTF-8 CSV, comma-separated, a header line, text fields in double quotes
// (inner quotes doubled), numbers with a decimal point, CR LF line ends:
//   topic,period,value,mass,documents,polarity,coverage,share
// period is the first day of the period (yyyy-MM-dd; empty without a date),
// value the field value; polarity and coverage are empty without a
// dictionary. Written under a temporary name renamed when complete.
bool WriteCrosstabCsv(const std::string& fileName, const CrosstabResult& r, std::string& error);
inline constexpr const char* kCrosstabHeader = "topic,period,value,mass,documents,polarity,coverage,share";

}  // namespace vardex
