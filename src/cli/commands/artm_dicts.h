// vardex-cli artm-dicts: the metadata dictionaries of an ARTM run.
#pragma once

#include <string>
#include <vector>

namespace vardex::cli {

struct ArtmDictsOptions {
  std::string in, out, lang;  // lang: accepted, no effect
  std::vector<int> fields;
  int dateField = 0;
};

void RunArtmDicts(const ArtmDictsOptions& o);

}  // namespace vardex::cli
