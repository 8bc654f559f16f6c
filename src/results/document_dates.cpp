/*
 * Two questions are kept apart here: whether a value reads as a date, which decides if a field
 * qualifies, and how it is written, which decides the format reported for it. ReadMetadataColumns
 * turns the corpus into one column per field, and FindDateField passes these columns to
 * ChooseDateFormat until one qualifies.
 */
#include "results/document_dates.h"

#include "corpus/binary_doc.h"
#include "corpus/meta_block.h"
#include "platform/text_trim.h"
#include "results/timeline.h"

namespace vardex {

std::vector<FormatSettings> CommonDateFormats(const FormatSettings& user) {
  // Only the date part changes: the numbers keep the user's separator.
  std::vector<FormatSettings> formats(3, user);
  formats[1].dateSeparator = '.';
  formats[1].shortDateFormat = "dd.MM.yyyy";
  formats[2].dateSeparator = '-';
  formats[2].shortDateFormat = "yyyy-MM-dd";
  return formats;
}

namespace {

// A date written as the form writes it: the same separator after its first
// number, and that number the year exactly when the form begins with it.
bool WrittenIn(std::string_view value, const FormatSettings& f) {
  size_t lead = 0;
  while (lead < value.size() && value[lead] >= '0' && value[lead] <= '9') ++lead;
  if (lead == 0 || lead == value.size()) return false;
  const bool yearFirst = !f.shortDateFormat.empty() && (f.shortDateFormat[0] == 'y' || f.shortDateFormat[0] == 'Y');
  // "2024-03-15" has four leading digits and "-", so it fits the ISO form; "15-03-2024" has the
  // same separator but two digits, and does not.
  return value[lead] == f.dateSeparator && (lead == 4) == yearFirst;
}

}  // namespace

TDateFieldChoice ChooseDateFormat(const std::vector<std::string>& values, int field, const FormatSettings& user) {
  TDateFieldChoice best;
  best.field = field;
  int64_t day = 0;
  // Only the success of the parse counts; the day it yields is not used.
  for (const std::string& v : values)
    if (!v.empty() && ParseTimelineDate(v, day, user)) ++best.dated;
  if (best.dated == 0) return best;
  best.found = true;
  // The user's format stands when no value is written in one of the tried forms.
  best.format = user;
  int most = 0;
  for (const FormatSettings& f : CommonDateFormats(user)) {
    int written = 0;
    for (const std::string& v : values)
      if (WrittenIn(TrimBlanks(v), f)) ++written;
    if (written > most) {
      most = written;
      best.format = f;
    }
  }
  return best;
}

void ReadMetadataColumns(TBinaryDoc& corpus, const std::vector<int>& docs,
                         std::vector<std::vector<std::string>>& columns) {
  // Every column gets its full length at once, so a skipped document leaves empty strings at its
  // index and row i still belongs to docs[i].
  columns.assign(kMetaFieldCount, std::vector<std::string>(docs.size()));
  std::string meta;
  for (size_t i = 0; i < docs.size(); ++i) {
    meta.clear();
    if (docs[i] < 1 || !corpus.GetMetaData(docs[i] - 1, meta) || meta.empty()) continue;
    const auto fields = SplitMetaBlock(meta.data(), static_cast<int>(meta.size()));
    for (int f = 0; f < kMetaFieldCount; ++f)
      columns[static_cast<size_t>(f)][i] = std::string(TrimBlanks(fields[static_cast<size_t>(f)]));
  }
}

TDateFieldChoice FindDateField(const std::vector<std::vector<std::string>>& columns, const FormatSettings& user) {
  // Starts at 1, so the author column is not tried, and stops at the first field with even one
  // readable date.
  for (int f = 1; f < static_cast<int>(columns.size()); ++f) {
    const TDateFieldChoice c = ChooseDateFormat(columns[static_cast<size_t>(f)], f, user);
    if (c.found) return c;
  }
  return {};
}

}  // namespace vardex
