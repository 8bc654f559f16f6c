// vardex-cli view: the rows the viewer tab shows.
#pragma once

#include <string>

#include "corpus_tools/corpus_viewer.h"

namespace vardex::cli {

struct ViewOptions {
  std::string file;
  int from = 0;
  int rows = CorpusViewer::kRowsPerPage;
};

void RunView(const ViewOptions& o);

}  // namespace vardex::cli
