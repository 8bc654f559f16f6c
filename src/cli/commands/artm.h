// vardex-cli artm: the ARTM engine on a corpus, as the tab "BigARTM" runs it.
#pragma once

#include <string>

#include "models/artm_batch.h"

namespace vardex::cli {

struct ArtmOptions {
  TArtmBatchOptions batch;
  std::string commandFile;
};

void RunArtm(ArtmOptions& o);

}  // namespace vardex::cli
