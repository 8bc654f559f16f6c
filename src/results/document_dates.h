// The dates of documents, from a metadata field of a corpus: each value is
// read as the timelines read it (ParseTimelineDate: every common form,
// platform/date_reader.h). A field also gets the form most of its values are
// written in, among the user's short date format, day first ("15.03.2024")
// and ISO ("2024-03-15") (the earlier one of the list on a tie): the form
// reports name, and the order (day or month first) of its dates with "/" or
// "-" where their numbers leave it open.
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
  int dated = 0;  // documents whose value reads as a date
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
