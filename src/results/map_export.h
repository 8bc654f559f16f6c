// The map export of the documents-topics window: a topic's probability
// summed over the most probable documents of every region (a metadata field
// of the documents) and written, times 100, into the sixth field of the
// attribute table of a map layer (a dBASE table a desktop GIS colours). A
// second table translates the region names of the documents into the names
// of the map.
//
// Names are 8-bit (Windows-1251) texts. Region names of the documents and of
// the map are normalised (the words "область", "край", "республика",
// "Республика" removed, blanks trimmed); names of the matching table are
// trimmed; names are compared ignoring the case of Latin and Cyrillic
// letters.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "corpus/fg_stream_data.h"

namespace vardex {

// Columns of the map table the export uses (0-based).
inline constexpr int kMapNameField = 2;   // region names of the map
inline constexpr int kMapValueField = 5;  // the numbers written
// Columns of the raw Theta file: metadata fields 1 .. 20, then the topics.
inline constexpr int kThetaFirstFieldCol = 3;
inline constexpr int kThetaFirstTopicCol = 23;

// Removes the first occurrence of each of the words "область", "край",
// "республика" and "Республика" (in this order), then leading and trailing
// bytes of code 32 or below.
std::string NormalizeRegionName(std::string_view name);
// Equal ignoring the case of Latin and Cyrillic letters.
bool SameRegionName(std::string_view a, std::string_view b);

struct RegionProbability {
  double prob = 0;
  int region = 0;
};
// Sorts the pairs by increasing probability (quicksort, middle element as
// pivot) and sums, for every region 0 .. regionCount - 1, the probabilities
// of those of the m most probable pairs that carry its id (m is capped at
// the number of pairs; m <= 0 sums nothing).
std::vector<double> SumMostProbableByRegion(std::vector<RegionProbability> pairs, int regionCount, int m);

struct MapExportParams {
  std::string mapFile;                      // the map's attribute table (.dbf), written in place
  std::string matchFile;                    // the regions matching table (.dbf); empty: none
  int topic = 1;                            // 1-based
  int docCount = 100;                       // m: documents summed
  int regionCol = kThetaFirstFieldCol + 6;  // Theta column of the region field
};

struct MapExportRegion {
  std::string name;     // normalised region name of the documents (8-bit)
  std::string mapName;  // the name looked up on the map
  int documents = 0;    // documents of the region among the m summed
  double sum = 0;       // summed probability (the map gets 100 x sum)
  int records = 0;      // map records that received it
};

struct MapExportResult {
  bool ok = false;
  std::string error;                       // one sentence when !ok
  std::string badParameter;                // "topic", "docs", "region-field" or "match" when error is about it
  int identified = 0;                      // regions found on the map
  int regions = 0;                         // regions of the documents
  int documentRows = 0;                    // document rows read
  int summed = 0;                          // m after capping
  int mapRecords = 0;                      // records of the map table
  bool matchUsed = false;                  // the matching table could be read
  std::vector<MapExportRegion> perRegion;  // in order of first appearance
};

// "Regions ident: <identified>. Regions count: <regions>"
std::string RegionsIdentMessage(int identified, int regions);

// The Theta column of a region field given as its number 1 .. 20 or as its
// header text "Field <n>" (letter case and blanks aside); -1 for anything else.
int RegionFieldColumn(std::string_view field);

// Runs the export on the data rows 1 .. RowCount - 1 of a raw Theta file
// (row 0 holds no document). The map table is rewritten whole or not at all:
// the work is done on a copy beside it that replaces it at the end.
// Failures (a map table that cannot be opened or written or has no numeric
// sixth field, a topic outside the file, fewer than one document, a matching
// table that is named but missing, unreadable or without two text fields)
// leave the map table unchanged. Without a matching table names are used as
// they are (matchUsed false).
MapExportResult ExportTopicToMap(const TFGStreamData& theta, const MapExportParams& params);

// Whether the texts of a dBASE table are UTF-8 by the code page file (.cpg)
// beside it ("UTF-8", "UTF8" or "65001"); otherwise they are 8-bit.
bool DbfTextIsUtf8(const std::string& dbfFile);

}  // namespace vardex
