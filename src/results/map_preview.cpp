/*
 * Pairs the polygons of a shapefile with the records of its attribute table by position and builds
 * everything a renderer needs to colour and label them. LoadMapPreview does the reading: it checks
 * that both sources exist and agree in length, then collects per record the name, value and rings,
 * and gets the label position from RegionLabelPoint, which relies on PointInRings. The maxValue it
 * finds is the scale top that MapScaleColor expects as its second argument. Drawing goes through
 * one process-wide function pointer, so SetMapPngRenderer has to run before RenderMapPng can
 * succeed.
 */
#include "results/map_preview.h"

#include <shapefil.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>

#include "platform/codepage.h"
#include "platform/format_settings.h"
#include "platform/text_trim.h"
#include "results/dbf_table.h"
#include "results/map_export.h"

namespace vardex {
namespace fs = std::filesystem;

namespace {

MapPngRenderer g_renderer = nullptr;

// Both spellings are tried because file names are case-sensitive on some systems. The error_code
// overload turns a path that cannot be examined into "not there" instead of an exception.
bool ExistsWithExt(const fs::path& base, const char* lower, const char* upper) {
  std::error_code ec;
  return fs::is_regular_file(fs::path(base).replace_extension(lower), ec) ||
         fs::is_regular_file(fs::path(base).replace_extension(upper), ec);
}

// Shoelace formula with j trailing i, so the closing edge is included. The result is signed: the
// square (0,0) (1,0) (1,1) (0,1) gives 1, and the reverse order gives -1. For an empty ring size()
// - 1 wraps around, but the loop body never runs and the area is 0.
double RingArea(const MapRing& ring) {
  double a = 0;
  for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) a += ring[j].x * ring[i].y - ring[i].x * ring[j].y;
  return a / 2;
}

// A file that cannot be opened yields an empty string, which GeographicPrj treats like a missing
// one.
std::string ReadSmallFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool GeographicPrj(const fs::path& base) {
  std::string prj;
  for (const char* ext : {".prj", ".PRJ"}) {
    prj = ReadSmallFile(fs::path(base).replace_extension(ext));
    if (!prj.empty()) break;
  }
  // A projected system carries its own GEOGCS inside the PROJCS text, so finding GEOGCS alone is
  // not enough. Without a .prj the text is empty and the answer is false.
  return prj.find("GEOGCS") != std::string::npos && prj.find("PROJCS") == std::string::npos;
}

// The UTF-8 flag covers the whole table, so each name is still checked: bytes that are not valid
// UTF-8 are converted from Windows-1251 instead.
std::string NameToUtf8(const std::string& raw, bool utf8) {
  const std::string s(TrimBlanks(raw));
  return utf8 && IsValidUtf8(s) ? s : Cp1251ToUtf8(s);
}

}  // namespace

std::string MapPreviewTitle(int topic, int documents, const std::string& regionField, const std::string& mapFile) {
  return "Topic " + std::to_string(topic) + ": the " + std::to_string(documents) + " most probable documents by " +
         regionField + " - " + fs::path(mapFile).filename().string();
}

std::string MapShapesBeside(const std::string& dbfFile) {
  const fs::path base = fs::path(dbfFile).replace_extension("");
  if (!ExistsWithExt(base, ".shp", ".SHP") || !ExistsWithExt(base, ".shx", ".SHX")) return {};
  return base.string();
}

// Counts the edges crossed by a ray running to the right of p. The toggle is shared by all rings,
// so a point in a hole crosses the outer ring and the hole once each and ends up outside.
bool PointInRings(const std::vector<MapRing>& rings, MapPoint p) {
  bool inside = false;
  for (const MapRing& ring : rings) {
    const size_t n = ring.size();
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
      const MapPoint& a = ring[i];
      const MapPoint& b = ring[j];
      // Comparing both ends with the same strict test counts a vertex at the height of p once, not
      // twice. It also skips horizontal edges, which keeps b.y - a.y from being zero in the
      // division.
      if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
    }
  }
  return inside;
}

MapPoint RegionLabelPoint(const std::vector<MapRing>& rings) {
  const MapRing* largest = nullptr;
  // Starting below zero lets a ring of zero area still be chosen; the vertex mean further down
  // handles it.
  double largestArea = -1;
  for (const MapRing& ring : rings) {
    if (ring.size() < 3) continue;
    const double a = std::fabs(RingArea(ring));
    if (a > largestArea) {
      largestArea = a;
      largest = &ring;
    }
  }
  // With no ring of three points the first vertex has to do, or the origin when there is none.
  if (!largest) return rings.empty() || rings[0].empty() ? MapPoint{} : rings[0][0];
  // Centroid of the largest ring (its vertex mean when it has no area).
  MapPoint c;
  const double a = RingArea(*largest);
  if (std::fabs(a) > 0) {
    const MapRing& r = *largest;
    // Each edge is weighted by its cross product and the sum divided by 6 times the signed area.
    // The signs cancel, so the direction of the ring does not matter.
    for (size_t i = 0, j = r.size() - 1; i < r.size(); j = i++) {
      const double f = r[j].x * r[i].y - r[i].x * r[j].y;
      c.x += (r[j].x + r[i].x) * f;
      c.y += (r[j].y + r[i].y) * f;
    }
    c.x /= 6 * a;
    c.y /= 6 * a;
  } else {
    for (const MapPoint& v : *largest) {
      c.x += v.x / static_cast<double>(largest->size());
      c.y += v.y / static_cast<double>(largest->size());
    }
  }
  if (PointInRings(rings, c)) return c;
  // The widest inside stretch of the horizontal line through the centroid.
  std::vector<double> xs;
  // A closed ring crosses the line an even number of times, so after sorting the crossings pair up
  // as entry and exit. Crossings at 0, 2, 5 and 9 give inside stretches 0-2 and 5-9; the second is
  // wider and the label goes to x = 7.
  for (const MapRing& ring : rings)
    for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
      const MapPoint& p = ring[i];
      const MapPoint& q = ring[j];
      if ((p.y > c.y) != (q.y > c.y)) xs.push_back((q.x - p.x) * (c.y - p.y) / (q.y - p.y) + p.x);
    }
  std::sort(xs.begin(), xs.end());
  double best = -1;
  MapPoint out = (*largest)[0];
  for (size_t i = 0; i + 1 < xs.size(); i += 2)
    if (xs[i + 1] - xs[i] > best) {
      best = xs[i + 1] - xs[i];
      out = {(xs[i] + xs[i + 1]) / 2, c.y};
    }
  return out;
}

MapColor MapScaleAt(double t) {
  // Yellow - orange - red (ColorBrewer YlOrRd, five stops).
  static const MapColor stops[] = {{255, 255, 178}, {254, 204, 92}, {253, 141, 60}, {240, 59, 32}, {189, 0, 38}};
  constexpr int last = 4;
  // Written as a negation so that NaN also gets the first colour.
  if (!(t > 0)) return stops[0];
  if (t >= 1) return stops[last];
  // t is below 1 here, so i is at most 3 and stop i + 1 exists. For t = 0.375, pos is 1.5, halfway
  // between the second and third stops, giving (254, 173, 76).
  const double pos = t * last;
  const int i = static_cast<int>(pos);
  const double f = pos - i;
  auto mix = [f](uint8_t a, uint8_t b) { return static_cast<uint8_t>(std::lround(a + (b - a) * f)); };
  return {mix(stops[i].r, stops[i + 1].r), mix(stops[i].g, stops[i + 1].g), mix(stops[i].b, stops[i + 1].b)};
}

MapColor MapScaleColor(const MapPreviewRegion& region, double maxValue) {
  // Negative and NaN values are grey too, and a maxValue of 0 is caught before the division.
  if (!region.hasValue || !(region.value > 0) || !(maxValue > 0)) return kMapNoValueColor;
  return MapScaleAt(region.value / maxValue);
}

bool LoadMapPreview(const std::string& dbfFile, int nameCol, int valueCol, MapPreview& out, std::string& error) {
  out = MapPreview{};
  const std::string base = MapShapesBeside(dbfFile);
  if (base.empty()) {
    error = "No shapefile (.shp and .shx) lies beside " + dbfFile + ".";
    return false;
  }
  TDBFTable table(dbfFile, true);
  std::vector<std::string> names, values;
  if (!table.Valid() || !table.GetColumnAsText(nameCol, names) || !table.GetColumnAsText(valueCol, values)) {
    error = "The names and values of " + dbfFile + " cannot be read.";
    return false;
  }
  out.valueField = table.FieldName(valueCol);
  const bool utf8 = DbfTextIsUtf8(dbfFile);

  std::unique_ptr<SHPInfo, void (*)(SHPHandle)> shp(SHPOpen(base.c_str(), "rb"), SHPClose);
  if (!shp) {
    error = "The shapefile " + base + ".shp cannot be read.";
    return false;
  }
  int entities = 0, type = 0;
  double minBound[4], maxBound[4];
  SHPGetInfo(shp.get(), &entities, &type, minBound, maxBound);
  if (type != SHPT_POLYGON && type != SHPT_POLYGONZ && type != SHPT_POLYGONM) {
    error = "The shapefile " + base + ".shp holds no polygons.";
    return false;
  }
  // Shape i belongs to record i and nothing else links them, so unequal counts would attach names
  // and values to the wrong polygons.
  if (entities != static_cast<int>(names.size())) {
    error = "The shapefile " + base + ".shp has " + std::to_string(entities) + " shapes but its table has " +
            std::to_string(names.size()) + " records.";
    return false;
  }
  // The table's numbers are parsed with a dot whatever separator the user's settings have.
  FormatSettings dot;
  dot.decimalSeparator = '.';
  // The inverted extent shrinks onto the first finite vertex. If none turns up, minX stays above
  // maxX, which the check after the loop uses to detect a map with nothing to draw.
  double minX = std::numeric_limits<double>::infinity(), minY = minX, maxX = -minX, maxY = -minX;
  out.regions.resize(static_cast<size_t>(entities));
  for (int i = 0; i < entities; ++i) {
    MapPreviewRegion& region = out.regions[static_cast<size_t>(i)];
    region.name = NameToUtf8(names[static_cast<size_t>(i)], utf8);
    region.valueText = std::string(TrimBlanks(values[static_cast<size_t>(i)]));
    region.hasValue = TryParseDouble(region.valueText, region.value, dot);
    if (region.hasValue && region.value > out.maxValue) out.maxValue = region.value;
    std::unique_ptr<SHPObject, void (*)(SHPObject*)> obj(SHPReadObject(shp.get(), i), SHPDestroyObject);
    // The region keeps its name and value but has no rings, so region indexes still match record
    // numbers.
    if (!obj || obj->nVertices <= 0) continue;  // a null shape: nothing to draw
    for (int part = 0; part < std::max(obj->nParts, 1); ++part) {
      const int from = obj->nParts > 0 ? obj->panPartStart[part] : 0;
      // A part ends where the next one starts, and the last one ends at nVertices. An object that
      // lists no parts is read as a single ring of all its vertices.
      const int to = obj->nParts > part + 1 ? obj->panPartStart[part + 1] : obj->nVertices;
      MapRing ring;
      for (int v = from; v < to && v < obj->nVertices; ++v) {
        const MapPoint pt{obj->padfX[v], obj->padfY[v]};
        if (!std::isfinite(pt.x) || !std::isfinite(pt.y)) continue;
        ring.push_back(pt);
        minX = std::min(minX, pt.x);
        maxX = std::max(maxX, pt.x);
        minY = std::min(minY, pt.y);
        maxY = std::max(maxY, pt.y);
      }
      if (ring.size() >= 3) region.rings.push_back(std::move(ring));
    }
    if (!region.rings.empty()) region.label = RegionLabelPoint(region.rings);
  }
  if (!(minX <= maxX)) {
    error = "The shapefile " + base + ".shp holds no polygons.";
    return false;
  }
  out.minX = minX;
  out.minY = minY;
  out.maxX = maxX;
  out.maxY = maxY;
  out.geographic = GeographicPrj(base);
  return true;
}

void SetMapPngRenderer(MapPngRenderer renderer) { g_renderer = renderer; }

bool RenderMapPng(const MapPreview& preview, const std::string& pngFile, std::string& error) {
  if (!g_renderer) {
    error = "This program cannot draw map pictures (it was built without Qt).";
    return false;
  }
  return g_renderer(preview, pngFile, error);
}

}  // namespace vardex
