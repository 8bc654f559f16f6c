// vardex-cli word-distances: the window "Average distance between words" without the window.
#pragma once

#include <string>

#include "analysis/word_distances.h"

namespace vardex::cli {

struct DistArgs {
  std::string corpus, phi, theta, outDir;
  AvgDistParams params;
};

void RunWordDistances(const DistArgs& a);

}  // namespace vardex::cli
