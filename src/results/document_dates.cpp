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

TDateFieldChoice ChooseDateFormat(const std::vector<std::string>& values, int field, const FormatSettings& user) {
  TDateFieldChoice best;
  best.field = field;
  for (const FormatSettings& f : CommonDateFormats(user)) {
    int dated = 0;
    int64_t day = 0;
    for (const std::string& v : values)
      if (!v.empty() && ParseTimelineDate(v, day, f)) ++dated;
    if (dated > best.dated) {
      best.found = true;
      best.dated = dated;
      best.format = f;
    }
  }
  return best;
}

void ReadMetadataColumns(TBinaryDoc& corpus, const std::vector<int>& docs,
                         std::vector<std::vector<std::string>>& columns) {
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
  for (int f = 1; f < static_cast<int>(columns.size()); ++f) {
    const TDateFieldChoice c = ChooseDateFormat(columns[static_cast<size_t>(f)], f, user);
    if (c.found) return c;
  }
  return {};
}

}  // namespace vardex
