// A raw Theta file (23 text columns, then one single-float column per
// topic) through the code of the commands that read one: sort (task 1),
// export-results modes 5 and -1 with the corpus, map-export and overview.
#include <cstdint>
#include <string>

#include "analysis/topic_model_files.h"
#include "corpus/column_file_kind.h"
#include "result_fixtures.h"
#include "results/map_export.h"
#include "results/result_export.h"
#include "results/result_grid.h"
#include "results/result_sort.h"
#include "scratch_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static vardex::fuzz::ScratchFile file("_theta.bin");
  static vardex::fuzz::ResultFixtures good;
  const std::string& theta = file.Write(data, size);
  using namespace vardex;

  SortRequest sort;
  sort.task = static_cast<int>(SortTask::Theta);
  sort.fileIn = theta;
  sort.fileOut = good.out + "/sorted.bin";
  sort.threads = 2;
  SortResultFile(sort);

  std::string error;
  for (ExportLayout layout : {ExportLayout::RawThetaTexts, ExportLayout::RawThetaDocuments}) {
    TResultTable table;
    if (!table.Open(theta, ColumnFileKind::Theta, error)) break;
    table.SetHeaderTexts(RawThetaHeaderTexts(table.ColCount()));
    ExportToExcel72(table, good.out + "/theta.csv", good.corpus, table.VisibleRowCount() + 1, layout, 0);
  }
  TFGStreamData fg;
  if (OpenColumnFile(fg, theta, ColumnFileKind::Theta, error)) {
    MapExportParams p;
    p.mapFile = good.FreshMap();
    p.topic = 1;
    p.docCount = 10;
    p.regionCol = RegionFieldColumn("2");
    ExportTopicToMap(fg, p);
  }
  TopicModel model;
  LoadLdaTopicModel(good.phi, theta, good.corpus, model, error);
  return 0;
}
