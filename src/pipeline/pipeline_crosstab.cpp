// The topic table by period and field: crosstab.csv (every topic, month of the
// documents' dates and value of the named metadata field, with the topic's
// mass, documents and mean polarity) and its heat maps, the topics across the
// months (or the field's values when nothing is dated) coloured by their share
// and by their polarity. Written when the documents are dated or a field is
// named; the pictures when the program can paint.
#include <string>
#include <vector>

#include "analysis/overview_workbook.h"
#include "models/model_files.h"
#include "pipeline/pipeline_run.h"
#include "pipeline/pipeline_steps.h"
#include "results/corpus_polarity.h"
#include "results/crosstab.h"
#include "results/crosstab_heat_map.h"
#include "results/sentiment_modifiers.h"
#include "results/sentiment_views.h"

namespace vardex {
namespace fs = std::filesystem;

bool PipelineCrosstab(PipelineRun& run) {
  const TModelFileNames names = ModelFileNamesFor(run.clean.string());
  TSentimentDictionary dict;
  TSentimentModifiers mods;
  std::string error;
  if (!dict.Load(run.Out("sentiment_dict.bin").string(), error) || !mods.LoadDefault(error)) return run.Fail(error);
  TCorpusPolarity polarity(dict, mods);
  if (!polarity.Open(run.clean.string(), error)) return run.Fail(error);
  CrosstabRequest rq;
  rq.sortedTheta = names.thetaSort;
  rq.corpus = run.clean.string();
  if (!ParseTimelinePeriod(run.o.crosstabPeriod, rq.period)) return run.Fail("unknown period " + run.o.crosstabPeriod);
  rq.field = run.o.crosstabField;
  rq.polarity = &polarity;
  const CrosstabResult t = BuildCrosstab(rq);
  if (!t.ok) return run.Fail(t.error);
  run.Progress(60);
  const bool dated = t.datedDocuments > 0;
  if (!dated && t.field < 0) {
    run.Report(
        "Topics by period and field: no document carries a date in fields 1-20 and no field was named "
        "(--crosstab-field); no table written");
    return true;
  }
  const fs::path csv = run.Out("crosstab.csv");
  if (!WriteCrosstabCsv(csv.string(), t, error)) return run.Fail(error);
  run.AddFile(csv, std::string("topics by ") + (dated ? TimelinePeriodName(t.period) : "") +
                       (dated && t.field >= 0 ? " and " : "") +
                       (t.field >= 0 ? (t.field == 0 ? "author" : "field " + std::to_string(t.field)) : "") + " (" +
                       kCrosstabHeader + ")");
  // The same table as the overview workbook's third sheet.
  const fs::path book = run.Out("overview.xlsx");
  if (fs::exists(book) && !AddTableToWorkbook(book.string(), "Crosstab", csv.string(), ',', error))
    return run.Fail(error);
  std::string line = "Topics by period and field: " + std::to_string(t.cells.size()) + " cells of " +
                     std::to_string(t.topics) + " topics";
  if (dated)
    line += ", " + std::to_string(t.datedDocuments) + " of " + std::to_string(t.documents) +
            " documents dated (field " + std::to_string(t.dateField) + ") in " + std::to_string(t.periods.size()) +
            " " + TimelinePeriodName(t.period) + (t.periods.size() == 1 ? "" : "s");
  if (t.field >= 0)
    line += ", " + std::to_string(t.values.size()) + " values of " +
            (t.field == 0 ? std::string("the author") : "field " + std::to_string(t.field));
  run.Report(line);

  // The heat maps, the rows named by the topics' first words.
  std::vector<std::string> labels;
  for (const auto& words : run.r.topics) {
    std::string label;
    for (size_t i = 0; i < words.size() && i < 3; ++i) label += (i ? " " : "") + words[i].word;
    labels.push_back(label);
  }
  const HeatMapPictureWriter& draw = GetHeatMapPictureWriter();
  if (!draw) {
    run.Note("No heat-map pictures: this program was built without Qt.");
    return true;
  }
  const HeatMapAxis axis = dated ? HeatMapAxis::Periods : HeatMapAxis::Values;
  const struct {
    HeatMapMeasure measure;
    const char* file;
    const char* what;
  } pictures[] = {{HeatMapMeasure::Share, "crosstab.png", "share of all topics"},
                  {HeatMapMeasure::Polarity, "crosstab_polarity.png", "mean polarity"}};
  for (const auto& p : pictures) {
    const HeatMap map = MakeHeatMap(t, axis, p.measure, 40, labels);
    const fs::path png = run.Out(p.file);
    if (!draw(map, png.string(), 0, 0, error)) return run.Fail(error);
    run.AddFile(png, std::string("heat map: topics x ") +
                         (dated ? TimelinePeriodName(t.period) + std::string("s") : std::string("field values")) +
                         ", colour = " + p.what);
  }
  if (dated && t.field >= 0) {
    const HeatMap map = MakeHeatMap(t, HeatMapAxis::Values, HeatMapMeasure::Share, 40, labels);
    const fs::path png = run.Out("crosstab_field.png");
    if (!draw(map, png.string(), 0, 0, error)) return run.Fail(error);
    run.AddFile(png, "heat map: topics x field values, colour = share of all topics");
  }
  run.Progress(100);
  return true;
}

}  // namespace vardex
