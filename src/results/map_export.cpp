/*
 * One topic's document probabilities are summed by region and written into the value field of a
 * map's attribute table. ExportTopicToMap checks its input and reads the map names first, then
 * gives each distinct region name of the documents an id, adds up the most probable documents, and
 * ties regions to map records by name. The values go into a copy of the table, which takes the
 * place of the original only at the final Commit. Names are handled as Windows-1251 bytes
 * throughout, so texts from UTF-8 tables are converted as they are read.
 */
#include "results/map_export.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <unordered_map>

#include "platform/atomic_output.h"
#include "platform/codepage.h"
#include "platform/format_settings.h"
#include "platform/text_trim.h"
#include "results/dbf_table.h"

namespace vardex {
namespace fs = std::filesystem;

namespace {

// The words removed from region names, in the order they are removed.
const std::vector<std::string>& RegionWords() {
  // Converted once to the 8-bit form in which the names are searched. The search is
  // case-sensitive, which is why one word stands here in two spellings.
  static const std::vector<std::string> words = {Utf8ToCp1251("область"), Utf8ToCp1251("край"),
                                                 Utf8ToCp1251("республика"), Utf8ToCp1251("Республика")};
  return words;
}

// Quicksort by increasing probability with the middle element as pivot. The
// smaller part is sorted by recursion and the larger by the loop, which
// bounds the depth without changing the order the partitions produce.
void QuickSortPairs(std::vector<RegionProbability>& a, int l, int r) {
  while (l < r) {
    int i = l, j = r;
    // The pivot is copied as a value because the swaps below may move its element.
    const double p = a[static_cast<size_t>((l + r) >> 1)].prob;
    do {
      while (a[static_cast<size_t>(i)].prob < p) ++i;
      while (a[static_cast<size_t>(j)].prob > p) --j;
      // Equal indexes are also swapped and stepped over; otherwise i and j could meet on the pivot
      // and the loop would not end.
      if (i <= j) {
        std::swap(a[static_cast<size_t>(i)], a[static_cast<size_t>(j)]);
        ++i;
        --j;
      }
    } while (i <= j);
    // Now l..j holds nothing above the pivot and i..r nothing below it. For l = 0, j = 2, i = 4, r
    // = 9 the call sorts 0..2 and the loop goes on with 4..9, so the recursion depth grows only
    // with the logarithm of the count.
    if (j - l < r - i) {
      if (l < j) QuickSortPairs(a, l, j);
      l = i;
    } else {
      if (i < r) QuickSortPairs(a, i, r);
      r = j;
    }
  }
}

void SortAndSum(std::vector<RegionProbability>& pairs, int regionCount, int m, std::vector<double>& sums,
                std::vector<int>& counts) {
  sums.assign(static_cast<size_t>(std::max(regionCount, 0)), 0.0);
  counts.assign(sums.size(), 0);
  const int n = static_cast<int>(pairs.size());
  if (n > 1) QuickSortPairs(pairs, 0, n - 1);
  // More documents than there are means all of them; with m at zero or below, the loop does not
  // run.
  m = std::min(m, n);
  // The largest probabilities stand at the end: for 5 pairs and m = 2, indexes 4 and 3 are added.
  for (int i = n - 1; i >= n - m; --i) {
    const RegionProbability& p = pairs[static_cast<size_t>(i)];
    // A pair with an unknown region is not added but still uses up one of the m places.
    if (p.region < 0 || p.region >= regionCount) continue;
    sums[static_cast<size_t>(p.region)] += p.prob;
    ++counts[static_cast<size_t>(p.region)];
  }
}

// The texts of one column of a dBASE table as 8-bit text.
bool ReadNames(const TDBFTable& table, int col, bool utf8, std::vector<std::string>& out) {
  if (!table.GetColumnAsText(col, out)) return false;
  if (utf8)
    for (auto& s : out) s = Utf8ToCp1251(s);
  return true;
}

std::string Quoted(const std::string& file) { return "\"" + file + "\""; }

// Takes the result gathered so far, so counts found before the failure still reach the caller.
MapExportResult Failed(MapExportResult r, std::string error) {
  r.ok = false;
  r.error = std::move(error);
  return r;
}

}  // namespace

// Each word is removed at most once, at its first occurrence, and the blanks left at the ends are
// trimmed: "Омская область" becomes "Омская".
std::string NormalizeRegionName(std::string_view name) {
  std::string s(name);
  for (const std::string& w : RegionWords()) {
    const size_t at = s.find(w);
    if (at != std::string::npos) s.erase(at, w.size());
  }
  return std::string(TrimBlanks(s));
}

// In this encoding one character is one byte, so names of different lengths cannot differ in case
// alone.
bool SameRegionName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Cp1251ToLower(static_cast<unsigned char>(a[i])) != Cp1251ToLower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// The pairs come by value: sorting reorders this copy and not the caller's list.
std::vector<double> SumMostProbableByRegion(std::vector<RegionProbability> pairs, int regionCount, int m) {
  std::vector<double> sums;
  std::vector<int> counts;
  SortAndSum(pairs, regionCount, m, sums, counts);
  return sums;
}

std::string RegionsIdentMessage(int identified, int regions) {
  return "Regions ident: " + std::to_string(identified) + ". Regions count: " + std::to_string(regions);
}

// "Field 3", "field3" and "3" all lead to kThetaFirstFieldCol + 2. A result of -1 means the text
// names no field column.
int RegionFieldColumn(std::string_view field) {
  std::string s = Cp1251Lower(TrimBlanks(field));
  if (s.rfind("field", 0) == 0) s = std::string(TrimBlanks(std::string_view(s).substr(5)));
  int n = 0;
  if (!TryParseInt(s, n) || n < 1 || n > kThetaFirstTopicCol - kThetaFirstFieldCol) return -1;
  return kThetaFirstFieldCol + n - 1;
}

// The first of the two side files that opens decides, whatever it names: for regions.dbf that is
// regions.cpg, then regions.CPG. Without either, the text is taken as 8-bit.
bool DbfTextIsUtf8(const std::string& dbfFile) {
  for (const char* ext : {".cpg", ".CPG"}) {
    std::ifstream in(fs::path(dbfFile).replace_extension(ext), std::ios::binary);
    if (!in) continue;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string cp = Cp1251Upper(TrimBlanks(text));
    return cp == "UTF-8" || cp == "UTF8" || cp == "65001";
  }
  return false;
}

MapExportResult ExportTopicToMap(const TFGStreamData& theta, const MapExportParams& p) {
  MapExportResult r;
  const int topics = theta.ColCount() - kThetaFirstTopicCol;
  if (!theta.IsOpen() || topics < 1) return Failed(r, "The documents-topics table holds no topics.");
  if (p.topic < 1 || p.topic > topics)
    return Failed(r, "Topic " + std::to_string(p.topic) + " is not in the documents-topics table: it has topics 1 to " +
                         std::to_string(topics) + ".");
  if (p.regionCol < kThetaFirstFieldCol || p.regionCol >= kThetaFirstTopicCol)
    return Failed(r, "The field with regions must be one of the fields 1 to 20.");

  // The map table: opened for reading first, so that nothing is copied or
  // written unless it can take the values.
  std::error_code ec;
  if (p.mapFile.empty()) return Failed(r, "No map table (DBF file) is given.");
  // canonical resolves symbolic links, so the copy is made beside the real file and replaces it,
  // not a link to it.
  const fs::path mapPath = fs::canonical(p.mapFile, ec);
  if (ec || !fs::is_regular_file(mapPath, ec))
    return Failed(r, "The map table " + Quoted(p.mapFile) + " does not exist.");
  std::vector<std::string> mapNames;
  {
    // Opened in a block of its own, so the read-only handle is closed before the table is copied
    // and replaced.
    TDBFTable map(mapPath.string(), true);
    if (!map.Valid())
      return Failed(r, "The map table " + Quoted(p.mapFile) +
                           " cannot be read: it is no dBASE III table (field types C, D, F, L, M, N).");
    if (map.FieldsCount() <= kMapValueField)
      return Failed(r, "The map table " + Quoted(p.mapFile) + " has " + std::to_string(map.FieldsCount()) +
                           " fields: the region names go in field 3 and the values in field 6.");
    const char valueType = map.Field(kMapValueField).fType;
    if (valueType != 'N' && valueType != 'F' && valueType != 'C')
      return Failed(r, "Field 6 (" + map.FieldName(kMapValueField) + ") of the map table " + Quoted(p.mapFile) +
                           " cannot take numbers: its type is " + std::string(1, valueType) + ", not N, F or C.");
    if (!ReadNames(map, kMapNameField, DbfTextIsUtf8(mapPath.string()), mapNames))
      return Failed(r, "The region names (field 3) of the map table " + Quoted(p.mapFile) + " cannot be read.");
    r.mapRecords = map.RecordCount();
  }
  // Replacing a file by a rename needs rights to its directory, not to the file, so write
  // permission for the table itself is asked for here.
  if (::access(mapPath.c_str(), W_OK) != 0)
    return Failed(r, "The map table " + Quoted(p.mapFile) + " cannot be written.");
  // The document names get the same treatment below; without it "Омская область" on one side would
  // not meet "Омская" on the other.
  for (auto& n : mapNames) n = NormalizeRegionName(n);

  // The matching table: names of the documents (field 1) and of the map
  // (field 2), trimmed. Unreadable: no translation.
  std::vector<std::string> fromNames, toNames;
  if (!p.matchFile.empty()) {
    TDBFTable match(p.matchFile, true);
    const bool utf8 = DbfTextIsUtf8(p.matchFile);
    // A matching table that cannot be read is no error: the export goes on with the names as they
    // are, and matchUsed stays false to tell the caller.
    if (match.Valid() && ReadNames(match, 0, utf8, fromNames) && ReadNames(match, 1, utf8, toNames)) {
      r.matchUsed = true;
      for (auto& n : fromNames) n = std::string(TrimBlanks(n));
      for (auto& n : toNames) n = std::string(TrimBlanks(n));
    } else {
      // The first column may have been read before the second failed, and half a translation must
      // not be used.
      fromNames.clear();
      toNames.clear();
    }
  }

  // The documents: probability of the topic and region of every data row.
  const int probCol = p.topic + kThetaFirstTopicCol - 1;
  const int rows = theta.RowCount();
  std::vector<RegionProbability> pairs;
  // Row 0 is not counted as a document; the loop below starts at row 1 for the same reason.
  pairs.reserve(static_cast<size_t>(std::max(rows - 1, 0)));
  std::unordered_map<std::string, int> ids;  // lower-cased name -> region id
  constexpr int kBlock = 4096;
  std::vector<std::string> probText(kBlock), regionText(kBlock);
  // With 5000 rows the blocks start at rows 1 and 4097 and hold 4096 and 903 rows.
  for (int first = 1; first < rows; first += kBlock) {
    const int n = std::min(kBlock, rows - first);
    theta.GetDataVisibleRange(probCol, first, n, probText.data());
    theta.GetDataVisibleRange(p.regionCol, first, n, regionText.data());
    for (int i = 0; i < n; ++i) {
      double prob = 0;
      // A row without a readable probability counts as 0 but stays a document, so documentRows
      // covers every data row.
      if (!ParseStoredNumber(probText[static_cast<size_t>(i)], prob)) prob = 0;
      std::string name = NormalizeRegionName(regionText[static_cast<size_t>(i)]);
      // A new region's id is its future index in perRegion, taken before the entry is appended.
      // Names that differ only in case share one id, and the spelling met first is the one kept.
      auto [it, added] = ids.try_emplace(Cp1251Lower(name), static_cast<int>(r.perRegion.size()));
      if (added) r.perRegion.push_back({std::move(name), {}, 0, 0, 0});
      pairs.push_back({prob, it->second});
    }
  }
  r.documentRows = static_cast<int>(pairs.size());
  r.regions = static_cast<int>(r.perRegion.size());
  // The same limits SortAndSum applies to docCount. Every id given above is a valid region, so no
  // pair is skipped there and this is the number really added.
  r.summed = std::clamp(p.docCount, 0, r.documentRows);
  std::vector<double> sums;
  std::vector<int> counts;
  // This reorders pairs by probability; their row order is not needed after it.
  SortAndSum(pairs, r.regions, p.docCount, sums, counts);

  // The map names of the regions and the records that carry them.
  for (size_t g = 0; g < r.perRegion.size(); ++g) {
    MapExportRegion& region = r.perRegion[g];
    region.sum = sums[g];
    region.documents = counts[g];
    // A region keeps its own name unless the matching table translates it; the first matching
    // entry is used.
    region.mapName = region.name;
    for (size_t j = 0; j < fromNames.size() && j < toNames.size(); ++j)
      if (SameRegionName(fromNames[j], region.name)) {
        region.mapName = toNames[j];
        break;
      }
  }
  std::vector<int> owner(mapNames.size(), -1);  // region whose value a record gets (the last one wins)
  for (size_t g = 0; g < r.perRegion.size(); ++g) {
    MapExportRegion& region = r.perRegion[g];
    for (size_t k = 0; k < mapNames.size(); ++k)
      if (SameRegionName(mapNames[k], region.mapName)) {
        // Several records may carry one name, and each gets the region's full sum rather than a
        // share. If two regions lead to the same record, both count it in records, but the later
        // one sets its value.
        owner[k] = static_cast<int>(g);
        ++region.records;
      }
    if (region.records > 0) ++r.identified;
  }

  // Write a copy: 0 in every record, then 100 x the sum of its region.
  TAtomicOutput out(mapPath.string());
  // Copying the whole table keeps its header and all other fields; only the value field is
  // rewritten below.
  fs::copy_file(mapPath, out.TempName(), fs::copy_options::overwrite_existing, ec);
  if (ec) return Failed(r, "Cannot write beside the map table " + Quoted(p.mapFile) + ": " + ec.message() + ".");
  {
    TDBFTable table(out.TempName(), false);
    // owner is indexed by record number, so the copy must hold exactly as many records as there
    // were names read.
    if (!table.Valid() || table.RecordCount() != static_cast<int>(mapNames.size()))
      return Failed(r, "The copy of the map table " + Quoted(p.mapFile) + " cannot be written.");
    for (int k = 0; k < table.RecordCount(); ++k) {
      const int g = owner[static_cast<size_t>(k)];
      // Probabilities 0.25 and 0.5 in one region give 75. A record without a region gets 0, which
      // also removes a value left by an earlier export.
      const double value = g < 0 ? 0.0 : 100.0 * r.perRegion[static_cast<size_t>(g)].sum;
      if (!table.SetDataAsNumeric(kMapValueField, k, value)) {
        // The setter tells only that it failed. Formatting the value again separates a number too
        // wide for the field from a write that went wrong.
        const TDBFFieldDescr f = table.Field(kMapValueField);
        std::string text;
        if (!TDBFTable::FormatNumeric(value, f.fLength, f.fDec, text))
          return Failed(r, "The value " + FormatFixed(value, f.fDec) + " does not fit field 6 (" +
                               table.FieldName(kMapValueField) + ", width " + std::to_string(f.fLength) + ", " +
                               std::to_string(f.fDec) + " decimals) of the map table " + Quoted(p.mapFile) + ".");
        return Failed(r,
                      "Cannot write record " + std::to_string(k + 1) + " of the map table " + Quoted(p.mapFile) + ".");
      }
    }
  }
  std::string error;
  // The copy was closed at the end of the block above. Until this call succeeds, the original map
  // table keeps its old contents.
  if (!out.Commit(&error)) return Failed(r, error);
  r.ok = true;
  return r;
}

}  // namespace vardex
