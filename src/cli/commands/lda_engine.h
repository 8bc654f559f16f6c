// vardex-cli lda-engine: the Gibbs LDA engine on the bag-of-words of a corpus.
#pragma once

#include <string>

namespace vardex::cli {

struct LdaEngineOptions {
  std::string in, fixed, engine;
  int K = 40, iters = 100, threads = 0, granulate = 0, savestep = 0, top = 10, optimizeAlpha = 0;
  double alpha = 0, beta = 0;  // 0: SuggestedGibbsPriors(K)
  unsigned long long seed = 1;
};

void RunLdaEngine(const LdaEngineOptions& o);

}  // namespace vardex::cli
