// What a choropleth preview of a map layer shows: the polygons of its
// shapefile (read with shapelib), the region name and the value of every
// record of its attribute table, where to put each label, and the colour
// scale. Drawing is left to a renderer (Qt in the GUI and vardex-cli), which
// registers itself here so that the core can ask for a picture without
// depending on Qt.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace vardex {

struct MapPoint {
  double x = 0, y = 0;
};
using MapRing = std::vector<MapPoint>;

struct MapPreviewRegion {
  std::vector<MapRing> rings;  // outer rings and holes alike (filled odd-even)
  std::string name;            // region name as stored, trimmed (UTF-8)
  std::string valueText;       // the value as stored, trimmed
  double value = 0;
  bool hasValue = false;  // the value field holds a number
  MapPoint label;         // a point inside the region for its name
};

struct MapPreview {
  std::string title;                              // one line above the map (UTF-8)
  std::string valueField;                         // name of the field shown
  std::vector<MapPreviewRegion> regions;          // one per record, in record order
  double minX = 0, minY = 0, maxX = 0, maxY = 0;  // extent of all polygons
  bool geographic = false;                        // longitudes and latitudes (a .prj with GEOGCS and no PROJCS)
  double maxValue = 0;                            // largest value shown (0 when none is above 0)
};

// The title of the preview of a map export.
std::string MapPreviewTitle(int topic, int documents, const std::string& regionField, const std::string& mapFile);

// The shapefile (.shp and .shx) beside a dBASE table, as the path without
// extension that shapelib opens; empty when there is none.
std::string MapShapesBeside(const std::string& dbfFile);

// Reads the polygons of the shapefile beside dbfFile and, from the table, the
// names (field nameCol) and the values (field valueCol) of its records. The
// shapefile and the table must have the same number of records. False with a
// sentence in error when the shapefile is missing or holds no polygons, or
// the table cannot be read.
bool LoadMapPreview(const std::string& dbfFile, int nameCol, int valueCol, MapPreview& out, std::string& error);

// A point inside the region for its label: the centroid of its largest ring
// when that lies inside the region, else the middle of the widest inside
// stretch of the horizontal line through it.
MapPoint RegionLabelPoint(const std::vector<MapRing>& rings);
// Odd-even rule over all rings.
bool PointInRings(const std::vector<MapRing>& rings, MapPoint p);

struct MapColor {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const MapColor&) const = default;
};
// Fill of a region: grey for no value or 0 (no documents), else a
// yellow-orange-red scale from just above 0 to maxValue.
MapColor MapScaleColor(const MapPreviewRegion& region, double maxValue);
// The scale at t in [0, 1].
MapColor MapScaleAt(double t);
inline constexpr MapColor kMapNoValueColor{224, 224, 224};

// Renders a preview into a PNG file (written whole or not at all).
using MapPngRenderer = bool (*)(const MapPreview& preview, const std::string& pngFile, std::string& error);
void SetMapPngRenderer(MapPngRenderer renderer);
// False, with a sentence in error, when no renderer is registered.
bool RenderMapPng(const MapPreview& preview, const std::string& pngFile, std::string& error);

}  // namespace vardex
