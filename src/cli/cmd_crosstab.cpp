// vardex-cli crosstab SORTED_THETA --corpus C.vdlda [--period month] [--field N] [--sentiment D.bin]
//   --out T.csv [--png HEAT.png]
// Topics by period, metadata field and feeling: one CSV row per cell, and the
// heat map of the table.
#include <iostream>
#include <memory>

#include "cli/cli_progress.h"
#include "cli/cli_status.h"
#include "cli/commands/crosstab.h"
#include "results/corpus_polarity.h"
#include "results/crosstab.h"
#include "results/crosstab_heat_map.h"
#include "results/sentiment_modifiers.h"
#include "results/sentiment_views.h"
#ifdef VARDEX_HAVE_RENDER
#include "render/heat_map_painter.h"
#endif

namespace vardex::cli {

// Turns the options into a request, has BuildCrosstab count the cells, then writes the CSV and, if
// asked for, the picture. Names and combinations of options are checked first, before the
// dictionary or the corpus is opened. The heat-map axis can be settled only after the build, when
// it is known whether any period was found.
void RunCrosstab(const CrosstabArgs& a) {
  CrosstabRequest rq;
  rq.sortedTheta = a.file;
  rq.corpus = a.corpus;
  // "none" switches periods off and is never parsed; any other text must be a known period name.
  rq.byPeriod = a.period != "none";
  if (rq.byPeriod && !ParseTimelinePeriod(a.period, rq.period)) {
    Fail("unknown period \"" + a.period + "\" (week, month, quarter, year or none)");
    return;
  }
  rq.field = a.field;
  rq.dateField = a.dateField;
  rq.count = a.count;
  HeatMapMeasure colour = HeatMapMeasure::Share;
  if (!ParseHeatMapMeasure(a.colour, colour)) {
    Fail("unknown colour \"" + a.colour + "\" (mass, share or polarity)");
    return;
  }
  HeatMapAxis axis = HeatMapAxis::Periods;
  if (!a.axis.empty() && !ParseHeatMapAxis(a.axis, axis)) {
    Fail("unknown heat-map axis \"" + a.axis + "\" (periods or values)");
    return;
  }
  // Applies only to an axis that was named. Without --axis the choice is made after the build, so
  // a missing field is not yet an error here.
  if (!a.png.empty() && axis == HeatMapAxis::Values && !a.axis.empty() && a.field < 0) {
    Fail("a heat map across field values needs --field");
    return;
  }
  if (colour == HeatMapMeasure::Polarity && a.sentiment.empty()) {
    Fail("--colour polarity needs a sentiment dictionary (--sentiment)");
    return;
  }
  TSentimentDictionary dict;
  TSentimentModifiers mods;
  // Declared outside the block below because the request keeps only a raw pointer to it: the
  // object must live until BuildCrosstab has returned. It stays null without a sentiment
  // dictionary, and then rq.polarity is not set here.
  std::unique_ptr<TCorpusPolarity> polarity;
  std::string error;
  if (!a.sentiment.empty()) {
    if (!dict.Load(a.sentiment, error)) {
      Fail(error);
      return;
    }
    if (!LoadSentimentLists(a.lists, mods)) return;
    polarity = std::make_unique<TCorpusPolarity>(dict, mods);
    if (!polarity->Open(a.corpus, error)) {
      Fail(error);
      return;
    }
    rq.polarity = polarity.get();
  }
  TerminalProgress progress("Crosstab");
  const CrosstabResult r = BuildCrosstab(rq, &progress);
  progress.Finish();
  if (!r.ok) {
    Fail(r.error);
    return;
  }
  std::cout << "Crosstab: " << r.topics << " topics, " << r.rowsPerTopic << " documents of each, " << r.documents
            << " documents";
  // Three outcomes: no period asked for prints nothing, dated documents give the number of periods
  // with a plural s unless it is 1, and a corpus without dates names the fields that were
  // searched.
  if (r.byPeriod) {
    if (r.datedDocuments > 0)
      std::cout << "; " << r.datedDocuments << " dated (field " << r.dateField << ", " << r.dateFormat << ") in "
                << r.periods.size() << " " << TimelinePeriodName(r.period) << (r.periods.size() == 1 ? "" : "s");
    else
      std::cout << "; none with a date"
                << (a.dateField >= 0 ? " in field " + std::to_string(a.dateField) : std::string(" in fields 1-20"));
  }
  // A negative field means none was chosen, and 0 stands for the author, so the test must be >= 0
  // and not > 0.
  if (r.field >= 0)
    std::cout << "; " << r.values.size() << " values of "
              << (r.field == 0 ? "the author" : "field " + std::to_string(r.field)) << " (" << r.valuedDocuments
              << " documents with one)";
  std::cout << "; " << r.cells.size() << " cells\n";
  if (r.stoppedCells > 0) std::cout << r.stoppedCells << " cells without a document number or probability left out\n";
  // With no axis named, periods are used if the table has at least one, otherwise field values. A
  // corpus without dates but with --field thus still gets a map.
  if (a.axis.empty()) axis = r.byPeriod && !r.periods.empty() ? HeatMapAxis::Periods : HeatMapAxis::Values;
  // Reached when the automatic choice fell back to values and there is no field either. The test
  // stands before the CSV is written, so this failure leaves no table behind.
  if (!a.png.empty() && axis == HeatMapAxis::Values && r.field < 0) {
    Fail("no document has a date and no --field names a field: the heat map would be empty");
    return;
  }
  // The table is written before the picture, so it is kept when drawing fails or is not available.
  if (!WriteCrosstabCsv(a.out, r, error)) {
    Fail(error);
    return;
  }
  std::cout << "Table written to " << a.out << "\n";
  if (!a.png.empty()) {
    const HeatMap map = MakeHeatMap(r, axis, colour);
    const HeatMapPictureWriter& draw = GetHeatMapPictureWriter();
    // The writer is empty unless a painter was installed. In builds with VARDEX_HAVE_RENDER the
    // constant at the end of the file does that during static initialisation, so no call is needed
    // here.
    if (!draw) {
      Fail("this vardex-cli was built without Qt and cannot draw pictures");
      return;
    }
    if (!draw(map, a.png, 0, 0, error)) {
      Fail(error);
      return;
    }
    std::cout << "Heat map (" << map.rows.size() << " topics x " << map.columns.size() << " " << HeatMapAxisName(axis)
              << ", colour " << HeatMapMeasureName(colour) << ") written to " << a.png << "\n";
  }
}

#ifdef VARDEX_HAVE_RENDER
// The heat map of this command and of the pipeline.
const bool kHeatMapPainterInstalled = (InstallHeatMapPictureWriter(), true);
#endif

}  // namespace vardex::cli
