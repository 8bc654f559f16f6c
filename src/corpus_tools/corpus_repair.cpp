/*
 * Corrects or drops documents by their metadata while the shared copy does the reading and
 * writing. The rules are plain functions from one metadata block to a new block or a verdict: they
 * split the block into fields, change some and build it again. Each command wraps its rule in a
 * callback and passes no word map, so the source's own is used. Date repair needs an extra step
 * beforehand, because its reader must have seen the whole column before the first document is
 * rewritten.
 */
#include "corpus_tools/corpus_repair.h"

#include "corpus/binary_doc.h"
#include "corpus/meta_block.h"
#include "corpus/metadata.h"
#include "platform/codepage.h"
#include "platform/date_reader.h"
#include "platform/text_trim.h"

namespace vardex {
namespace {

std::array<std::string, kMetaFieldCount> Fields(const std::string& meta) {
  return SplitMetaBlock(meta.data(), static_cast<int>(meta.size()));
}

bool ValidField(int field) { return field >= 0 && field < kMetaFieldCount; }

// Runs a block rule over every considered document; documents without a
// metadata block are copied as they are.
CorpusRepairResult RepairWith(const std::string& source, const std::string& out, bool keepDocids,
                              std::function<std::string(const std::string&)> repair, IProgress& progress) {
  CorpusCopyRule rule;
  rule.keepDocids = keepDocids;
  // Returning true keeps the document whatever the repair did. The lambda refers to the repair
  // parameter, which outlives it because CopyCorpus runs to its end inside this call.
  rule.editMeta = [&](std::string& meta) {
    if (!meta.empty()) meta = repair(meta);
    return true;
  };
  return CopyCorpus(source, out, nullptr, rule, progress);
}

}  // namespace

bool IsDecimalInteger(std::string_view s) {
  // One sign at most is removed: "-12" passes, "+-5" fails on the second sign, and a lone "-"
  // fails as empty. The number of digits is not limited, since no value is computed.
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) s.remove_prefix(1);
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

bool IsShortDate(std::string_view s, const FormatSettings& fs) {
  const std::string_view t = TrimBlanks(s);
  if (t.empty()) return false;
  // A date without a time: a time, a 'T' or any other text after the date
  // makes the field something other than a date.
  if (t.find_first_of(" \tTt:") != std::string_view::npos) return false;
  DateTime dt;
  // The date itself is thrown away; only whether the text could be read matters here.
  return ReadDate(t, dt, fs);
}

bool HasBadId(const std::string& meta, int field, const std::vector<std::string>& badLines) {
  // With no valid field or no block there is nothing to match, so the document counts as good and
  // stays.
  if (!ValidField(field) || meta.empty()) return false;
  const std::string v(TrimBlanks(GetMetaField(meta.data(), static_cast<int>(meta.size()), field)));
  for (const auto& line : badLines)
    if (!line.empty() && v.find(line) != std::string::npos) return true;
  return false;
}

std::string RealignMetaBlock(const std::string& meta, const FormatSettings& fs) {
  const auto f = Fields(meta);
  std::array<std::string, kMetaFieldCount> out{};
  out[0] = f[0];
  // The date is looked for at c + 5, so 15 is the last start that stays within field 20.
  for (int c = 1; c <= 15; ++c) {
    bool run = true;
    for (int i = c; i < c + 5 && run; ++i) run = IsDecimalInteger(f[static_cast<size_t>(i)]);
    if (!run || !IsShortDate(f[static_cast<size_t>(c + 5)], fs)) continue;
    for (int k = 1; k <= 9; ++k) {
      // With the run starting at c = 3, fields 3 to 7 are integers and field 8 is the date; they
      // move to 1 to 5 and 6, and fields 9 to 11 follow into 7 to 9. An undamaged block matches at
      // c = 1 and keeps its fields 1 to 9 in place. For c above 12 the source index passes 20, and
      // those targets stay empty.
      const int src = c + k - 1;
      if (src < kMetaFieldCount) out[static_cast<size_t>(k)] = f[static_cast<size_t>(src)];
    }
    break;
  }
  return BuildMetaBlock(out);
}

std::string RepairCityRegion(const std::string& meta, int cityField, int regionField) {
  if (!ValidField(cityField) || !ValidField(regionField) || meta.empty()) return meta;
  // The names are converted once to the 8-bit code page of the blocks and lowered there, so both
  // sides of the comparison use the same bytes and the same case folding.
  static const std::string moscow = Cp1251Lower(Utf8ToCp1251("Москва"));
  static const std::string spb = Cp1251Lower(Utf8ToCp1251("Санкт-Петербург"));
  auto f = Fields(meta);
  const std::string city(TrimBlanks(f[static_cast<size_t>(cityField)]));
  const std::string folded = Cp1251Lower(city);
  if (folded != moscow && folded != spb) return meta;
  // The region takes the trimmed city in its original letter case, not the folded form; the city
  // field keeps any blanks it had.
  f[static_cast<size_t>(regionField)] = city;
  return BuildMetaBlock(f);
}

std::string RepairDateField(const std::string& meta, int dateField, const TDateReader& reader) {
  if (!ValidField(dateField) || meta.empty()) return meta;
  auto f = Fields(meta);
  auto& d = f[static_cast<size_t>(dateField)];
  // The trimmed text is copied into its own string before the field it came from is overwritten.
  d = NormalizeDate(std::string(TrimBlanks(d)), reader);
  return BuildMetaBlock(f);
}

TDateReader ObserveDateField(const std::string& corpus, int field) {
  TDateReader reader;
  if (!ValidField(field)) return reader;
  try {
    TBinaryDoc doc(corpus, false);
    std::string meta;
    // Goes by the index and not by the bag-of-words records, so documents without words also help
    // to settle the date order.
    for (const TBinaryDocIdxFile& rec : doc.Index())
      if (doc.GetMetaData(rec.docid, meta) && !meta.empty())
        reader.Observe(TrimBlanks(GetMetaField(meta.data(), static_cast<int>(meta.size()), field)));
  } catch (const std::exception&) {
    // The copy reports the corpus that cannot be opened.
  }
  return reader;
}

CorpusRepairResult RemoveBadIds(const std::string& source, const std::string& out,
                                const std::vector<std::string>& badLines, int field, IProgress& progress) {
  CorpusCopyRule rule;
  // The copy keeps a document on true, so the verdict is negated.
  rule.editMeta = [&](std::string& meta) { return !HasBadId(meta, field, badLines); };
  return CopyCorpus(source, out, nullptr, rule, progress);
}

CorpusRepairResult RepairMetadata(const std::string& source, const std::string& out, IProgress& progress) {
  // Read once, so that every document of the run is judged by the same regional settings.
  const FormatSettings fs = SystemFormatSettings();
  return RepairWith(
      source, out, true, [&](const std::string& meta) { return RealignMetaBlock(meta, fs); }, progress);
}

CorpusRepairResult RepairMoscowSpb(const std::string& source, const std::string& out, int cityField, int regionField,
                                   IProgress& progress) {
  return RepairWith(
      source, out, false, [&](const std::string& meta) { return RepairCityRegion(meta, cityField, regionField); },
      progress);
}

CorpusRepairResult RepairDates(const std::string& source, const std::string& out, int dateField, IProgress& progress) {
  // The column's dates first: whether they put the day or the month first.
  const TDateReader reader = ObserveDateField(source, dateField);
  return RepairWith(
      source, out, false, [&](const std::string& meta) { return RepairDateField(meta, dateField, reader); }, progress);
}

}  // namespace vardex
