// The dates of documents, from a metadata field of a corpus: each value is
// read as the timelines read it (ParseTimelineDate), in one of the common
// forms: the user's short date format, day first ("15.03.2024") or ISO
// ("2024-03-15"). The form is chosen once per field, the one in which the
// most of its values read (the earlier one of the list on a tie), so one
// field never mixes day-first and month-first readings.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/format_settings.h"

namespace vardex {

class TBinaryDoc;

// The forms tried, in order.
std::vector<FormatSettings> CommonDateFormats(const FormatSettings& user = SystemFormatSettings());

struct TDateFieldChoice {
  bool found = false;
  int field = 0;  // 0 author, 1..20
  FormatSettings format;
  int dated = 0;  // documents whose value reads in that form
};

// The field's form over the values given (empty values do not count).
TDateFieldChoice ChooseDateFormat(const std::vector<std::string>& values, int field,
                                  const FormatSettings& user = SystemFormatSettings());

// The metadata of the documents numbered docs[i] (1-based, as in the sorted
// Theta file): columns[f][i] is field f (0 author, 1..20) of docs[i], 8-bit
// text as stored, trimmed of blanks; a document without metadata (or not in
// the corpus) gives empty values.
void ReadMetadataColumns(TBinaryDoc& corpus, const std::vector<int>& docs,
                         std::vector<std::vector<std::string>>& columns);

// The first field of 1..20 whose values read as dates (the most of them in
// the chosen form); found false when none does.
TDateFieldChoice FindDateField(const std::vector<std::vector<std::string>>& columns,
                               const FormatSettings& user = SystemFormatSettings());

}  // namespace vardex
