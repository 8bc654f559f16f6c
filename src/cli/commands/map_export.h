// vardex-cli map-export: a topic on a map (the "QQIS" button).
#pragma once

#include <string>

namespace vardex::cli {

struct MapExportArgs {
  std::string theta, map, topic, docs, field, match, png;
  bool verbose = false;
};

void RunMapExport(const MapExportArgs& a);

}  // namespace vardex::cli
