/*
 * Folds a topic table into a grid of topics by periods or by field values, and holds the function
 * that paints such a grid. MakeHeatMap chooses the columns, sums the cells over the other
 * dimension, derives each square from the sums, and then sets the title and colour range for the
 * measure. The painter is one program-wide slot, filled through SetHeatMapPictureWriter and empty
 * until then, so callers of the getter must test it before calling it.
 */
#include "results/crosstab_heat_map.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace vardex {
namespace {

// A static inside the function is built on first use, so a painter can be installed even while
// other global objects are still being constructed.
HeatMapPictureWriter& Writer() {
  static HeatMapPictureWriter writer;
  return writer;
}

struct Sums {
  double mass = 0, polarity = 0, polarityWeight = 0;
};

}  // namespace

const char* HeatMapAxisName(HeatMapAxis a) { return a == HeatMapAxis::Periods ? "periods" : "values"; }

const char* HeatMapMeasureName(HeatMapMeasure m) {
  switch (m) {
    case HeatMapMeasure::Mass:
      return "mass";
    case HeatMapMeasure::Share:
      return "share";
    case HeatMapMeasure::Polarity:
      return "polarity";
  }
  return "mass";
}

// The match is exact, including letter case; on an unknown name a is left as it was. Comparing
// with HeatMapAxisName keeps reading and writing of the names in step.
bool ParseHeatMapAxis(std::string_view name, HeatMapAxis& a) {
  for (HeatMapAxis x : {HeatMapAxis::Periods, HeatMapAxis::Values})
    if (name == HeatMapAxisName(x)) {
      a = x;
      return true;
    }
  return false;
}

bool ParseHeatMapMeasure(std::string_view name, HeatMapMeasure& m) {
  for (HeatMapMeasure x : {HeatMapMeasure::Mass, HeatMapMeasure::Share, HeatMapMeasure::Polarity})
    if (name == HeatMapMeasureName(x)) {
      m = x;
      return true;
    }
  return false;
}

HeatMap MakeHeatMap(const CrosstabResult& t, HeatMapAxis axis, HeatMapMeasure measure, int maxColumns,
                    const std::vector<std::string>& topicLabels) {
  HeatMap map;
  const bool periods = axis == HeatMapAxis::Periods;
  // The columns and the column of every value of the table.
  std::vector<int> columnOf;
  if (periods) {
    // One column per period, in the same order, so a cell's period index serves directly as its
    // column and columnOf stays empty.
    for (size_t p = 0; p < t.periods.size(); ++p) map.columns.push_back(CrosstabPeriodName(t, static_cast<int>(p)));
  } else {
    std::vector<double> mass(t.values.size(), 0);
    for (const CrosstabCell& c : t.cells)
      if (c.value >= 0) mass[static_cast<size_t>(c.value)] += c.mass;
    std::vector<int> order(t.values.size());
    std::iota(order.begin(), order.end(), 0);
    // Being stable, the sort leaves values of equal mass in byte order, so which of them make the
    // cut doesn't vary between runs.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return mass[static_cast<size_t>(a)] > mass[static_cast<size_t>(b)]; });
    const size_t shown = std::min(order.size(), static_cast<size_t>(std::max(maxColumns, 1)));
    map.hiddenColumns = static_cast<int>(order.size() - shown);
    order.resize(shown);
    // The heaviest values are chosen; sorting their indexes brings back byte order. Masses 5, 1, 9
    // with two columns pick indexes 2, 0, sorted to 0, 2, and columnOf becomes 0, -1, 1.
    std::sort(order.begin(), order.end());
    columnOf.assign(t.values.size(), -1);
    for (size_t i = 0; i < order.size(); ++i) {
      columnOf[static_cast<size_t>(order[i])] = static_cast<int>(i);
      map.columns.push_back(t.values[static_cast<size_t>(order[i])]);
    }
  }
  const size_t cols = map.columns.size();
  std::vector<std::vector<Sums>> sums(static_cast<size_t>(t.topics), std::vector<Sums>(cols));
  std::vector<double> columnMass(cols, 0);
  for (const CrosstabCell& c : t.cells) {
    // -1 covers cells without a date or value and values that were cut. They are left out of
    // columnMass as well.
    const int col = periods ? c.period : (c.value >= 0 ? columnOf[static_cast<size_t>(c.value)] : -1);
    if (col < 0 || c.topic < 1 || c.topic > t.topics) continue;
    Sums& s = sums[static_cast<size_t>(c.topic - 1)][static_cast<size_t>(col)];
    s.mass += c.mass;
    // The cell holds a mean, so it is multiplied back by its weight before adding; averaging the
    // means would count light and heavy cells alike. Means 0.5 and -1 with weights 0.8 and 0.2
    // give (0.4 - 0.2) / 1.0 = 0.2.
    s.polarity += c.polarity * c.polarityWeight;
    s.polarityWeight += c.polarityWeight;
    columnMass[static_cast<size_t>(col)] += c.mass;
  }
  const double nan = std::numeric_limits<double>::quiet_NaN();
  bool any = false;
  for (int k = 0; k < t.topics; ++k) {
    std::string row = "Topic " + std::to_string(k + 1);
    if (static_cast<size_t>(k) < topicLabels.size() && !topicLabels[static_cast<size_t>(k)].empty())
      row += ": " + topicLabels[static_cast<size_t>(k)];
    map.rows.push_back(row);
    std::vector<double> line(cols, nan);
    for (size_t j = 0; j < cols; ++j) {
      const Sums& s = sums[static_cast<size_t>(k)][j];
      double v = nan;
      switch (measure) {
        case HeatMapMeasure::Mass:
          // The test is on the whole column: a topic absent from a column that has mass shows 0,
          // while a column without mass stays NaN for all topics.
          if (columnMass[j] > 0) v = s.mass;
          break;
        case HeatMapMeasure::Share:
          if (columnMass[j] > 0) v = s.mass / columnMass[j];
          break;
        case HeatMapMeasure::Polarity:
          if (s.polarityWeight > 0) v = s.polarity / s.polarityWeight;
          break;
      }
      line[j] = v;
      if (!std::isnan(v)) {
        if (!any || v < map.minimum) map.minimum = v;
        if (!any || v > map.maximum) map.maximum = v;
        any = true;
      }
    }
    map.values.push_back(std::move(line));
  }
  const std::string across = periods
                                 ? std::string("by ") + TimelinePeriodName(t.period)
                                 : (t.field == 0 ? std::string("by author") : "by field " + std::to_string(t.field));
  map.title = "Topics " + across;
  switch (measure) {
    case HeatMapMeasure::Mass:
      map.legend = "Colour: the topic's probability mass";
      // Replaces the smallest value found, so the colour scale starts at zero and not at the
      // weakest square.
      map.minimum = 0;
      break;
    case HeatMapMeasure::Share:
      map.legend = "Colour: the topic's share of the mass of all topics";
      map.minimum = 0;
      map.percent = true;
      break;
    case HeatMapMeasure::Polarity:
      map.legend = "Colour: mean polarity of the topic's documents (red negative, blue positive)";
      // A fixed range keeps 0 in the middle of the two colours and makes maps of different tables
      // comparable.
      map.minimum = -1;
      map.maximum = 1;
      map.diverging = true;
      break;
  }
  if (!any && measure != HeatMapMeasure::Polarity) map.maximum = 0;
  return map;
}

void SetHeatMapPictureWriter(HeatMapPictureWriter writer) { Writer() = std::move(writer); }
const HeatMapPictureWriter& GetHeatMapPictureWriter() { return Writer(); }

}  // namespace vardex
