#include "models/gibbs_priors.h"

#include <algorithm>

namespace vardex {

TGibbsPriors SuggestedGibbsPriors(int topics) {
  const double k = std::max(1, topics);
  TGibbsPriors p;
  p.alpha = std::min(20.0 / k, 0.5);
  p.beta = std::min(5.0 / k, 0.1);
  return p;
}

}  // namespace vardex
