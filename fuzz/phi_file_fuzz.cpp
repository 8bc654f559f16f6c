// A raw Phi file (word, then one single-float column per topic) through the
// code of the commands that read one: sort (task 0), export-results mode 0,
// phi-share, topics and overview (the topic model), and the top tokens of an
// ARTM run.
#include <cstdint>
#include <string>

#include "analysis/topic_model_files.h"
#include "analysis/word_distances.h"
#include "models/artm_batch.h"
#include "result_fixtures.h"
#include "results/result_export.h"
#include "results/result_grid.h"
#include "results/result_sort.h"
#include "scratch_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static vardex::fuzz::ScratchFile file("_phi.bin");
  static vardex::fuzz::ResultFixtures good;
  const std::string& phi = file.Write(data, size);
  using namespace vardex;

  SortRequest sort;
  sort.task = static_cast<int>(SortTask::Phi);
  sort.fileIn = phi;
  sort.fileOut = good.out + "/sorted.bin";
  sort.threads = 2;
  SortResultFile(sort);

  TResultTable table;
  std::string error;
  if (table.Open(phi, ColumnFileKind::Phi, error)) {
    table.SetHeaderTexts(RawPhiHeaderTexts(table.ColCount()));
    ExportToExcel72(table, good.out + "/phi.csv", "", table.VisibleRowCount(), ExportLayout::FilteredTable, 0.001);
  }
  PhiShareAboveUniform(phi);
  TopicModel model;
  LoadPhiTopicModel(phi, model, error);
  LoadLdaTopicModel(phi, good.theta, good.corpus, model, error);
  TTopTokens top;
  ReadTopTokens(phi, 10, top, error);
  return 0;
}
