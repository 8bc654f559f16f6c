// The Dirichlet priors the Gibbs LDA runs of vardex-cli (lda, lda-engine and
// the pipeline) use when none are given, and that the Gibbs LDA tab's
// "Suggested" button fills in (the tab's own defaults stay "0,5" and "0,1").
//
// Both scale with 1/K, as in Griffiths and Steyvers (alpha = 50/K) and in
// gensim and scikit-learn (1/K), with caps for small K: alpha = min(20/K, 0.5),
// beta = min(5/K, 0.1). On a corpus of 3.65 M tokens of English manual pages
// (bench/gibbs) they gave the lowest held-out perplexity of the symmetric
// priors tried at K = 40 (the tab's 0.5 and 0.1) and at K = 100 (0.2 and 0.05
// against 0.5 and 0.1: 566 against 580 after 100 sweeps); re-estimating an
// asymmetric alpha made it worse there (622), so it stays off.
#pragma once
#include <string>

#include "platform/format_settings.h"

namespace vardex {

struct TGibbsPriors {
  double alpha = 0.5;
  double beta = 0.1;
};

TGibbsPriors SuggestedGibbsPriors(int topics);

// A prior as the tab's fields write it: at most 6 significant digits, the
// regional decimal separator, no trailing zeros ("0,2", "0,066667").
std::string PriorFieldText(double value, const FormatSettings& fs = SystemFormatSettings());

}  // namespace vardex
