// The heat map of a topic table (results/crosstab.h): topics down, periods or
// field values across, every square coloured by the topic's mass there, its
// share of all topics there, or its mean polarity. The core computes the
// squares; a program that can paint (the GUI, vardex-cli offscreen) installs
// the painter that writes the picture.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "results/crosstab.h"

namespace vardex {

enum class HeatMapAxis { Periods = 0, Values = 1 };
enum class HeatMapMeasure { Mass = 0, Share = 1, Polarity = 2 };

// "periods" / "values"; "mass", "share", "polarity" (the command line's names).
const char* HeatMapAxisName(HeatMapAxis a);
const char* HeatMapMeasureName(HeatMapMeasure m);
bool ParseHeatMapAxis(std::string_view name, HeatMapAxis& a);
bool ParseHeatMapMeasure(std::string_view name, HeatMapMeasure& m);

struct HeatMap {
  std::string title;                 // UTF-8
  std::string legend;                // what the colour says
  std::vector<std::string> rows;     // "Topic 1", ...
  std::vector<std::string> columns;  // period names or field values
  // rows x columns; NaN where the square has nothing to show (no documents,
  // or no polarity).
  std::vector<std::vector<double>> values;
  double minimum = 0, maximum = 0;  // of the values shown (polarity: -1 and 1)
  bool diverging = false;           // polarity: red below 0, blue above
  bool percent = false;             // shares: written as percentages
  int hiddenColumns = 0;            // field values left out beyond maxColumns
};

// The squares of a table along one axis, the other one summed over (masses
// added, shares and polarities of the summed masses). Along the values the
// columns are the maxColumns values with the most mass (in byte order), the
// rest counted in hiddenColumns; documents without a date or value get no
// column. topicLabels (may be shorter than the topics) name the rows.
HeatMap MakeHeatMap(const CrosstabResult& table, HeatMapAxis axis, HeatMapMeasure measure, int maxColumns = 40,
                    const std::vector<std::string>& topicLabels = {});

// Writes the picture of a heat map (PNG, width x height pixels; 0 for a size
// that gives every square room), whole or not at all; false with the reason
// in error.
using HeatMapPictureWriter =
    std::function<bool(const HeatMap& map, const std::string& file, int width, int height, std::string& error)>;
void SetHeatMapPictureWriter(HeatMapPictureWriter writer);
const HeatMapPictureWriter& GetHeatMapPictureWriter();

}  // namespace vardex
