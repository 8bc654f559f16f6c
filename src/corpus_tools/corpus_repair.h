// Repair of damaged metadata: four commands that write a corrected copy of a
// corpus into a new file (the source never changes). Each is the shared
// two-pass copy (corpus_copy.h) with its own rule:
//  - bad-ID removal: drops the documents whose chosen field contains one of
//    a list of strings; kept documents are renumbered 0, 1, 2, ...;
//  - metadata realignment: moves fields shifted to the right back into
//    place; documents keep their docids;
//  - Moscow and Saint Petersburg: the region of the two federal cities
//    becomes the city; renumbered;
//  - date/time: the date field in the regional short date format; renumbered.
// Field numbers: 0 the author, 1..20 the additional fields.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "corpus_tools/corpus_copy.h"
#include "platform/date_reader.h"
#include "platform/format_settings.h"
#include "platform/progress.h"

namespace vardex {

using CorpusRepairResult = CorpusCopyResult;

// field < 0 (no column chosen) removes nothing. Empty lines never match.
CorpusRepairResult RemoveBadIds(const std::string& source, const std::string& out,
                                const std::vector<std::string>& badLines, int field, IProgress& progress);
CorpusRepairResult RepairMetadata(const std::string& source, const std::string& out, IProgress& progress);
CorpusRepairResult RepairMoscowSpb(const std::string& source, const std::string& out, int cityField, int regionField,
                                   IProgress& progress);
CorpusRepairResult RepairDates(const std::string& source, const std::string& out, int dateField, IProgress& progress);

// ---- the rules on one metadata block (8-bit text), for the commands and tests ----

// The field trimmed of characters of code 32 or below at both ends contains
// one of the non-empty lines (case-sensitive substring test).
bool HasBadId(const std::string& meta, int field, const std::vector<std::string>& badLines);
// The realigned block: for the smallest c in 1..15 with F[c..c+4] decimal
// integers and F[c+5] a date (any common form, no time: IsShortDate), fields 1..9
// become F[c..c+8] and 10..20 empty; without such a run only the author stays.
std::string RealignMetaBlock(const std::string& meta, const FormatSettings& fs = SystemFormatSettings());
// When the trimmed city field is "Москва" or "Санкт-Петербург" (any letter
// case), the region field becomes that text; otherwise the block is returned
// unchanged.
std::string RepairCityRegion(const std::string& meta, int cityField, int regionField);
// The date field replaced by NormalizeDate of its trimmed text, read by a
// reader that has observed the field's values in the whole corpus
// (ObserveDateField; the default one has observed nothing).
std::string RepairDateField(const std::string& meta, int dateField, const TDateReader& reader = TDateReader());
TDateReader ObserveDateField(const std::string& corpus, int field);

// Helpers of the realignment: an optional sign and decimal digits, nothing
// else; the whole text (blanks around it allowed) a date without a time, in
// any form the date reader reads (platform/date_reader.h).
bool IsDecimalInteger(std::string_view s);
bool IsShortDate(std::string_view s, const FormatSettings& fs = SystemFormatSettings());

}  // namespace vardex
