// vardex-cli lda: Gibbs LDA on a corpus, as the tab "Gibbs LDA sampling" runs it.
#pragma once

#include <string>

#include "models/lda_batch.h"

namespace vardex::cli {

struct LdaOptions {
  TLdaBatchOptions batch;
  std::string method = "lda";
  std::string sweepTopics, sweepAlpha, sweepBeta;
  std::string report;
};

void RunLda(LdaOptions& o);

}  // namespace vardex::cli
