/*
 * Derives default priors from the topic count and formats a prior for a text field.
 */
#include "models/gibbs_priors.h"

#include <algorithm>

namespace vardex {

TGibbsPriors SuggestedGibbsPriors(int topics) {
  // Counts below 1 are taken as 1, which avoids dividing by zero.
  const double k = std::max(1, topics);
  TGibbsPriors p;
  p.alpha = std::min(20.0 / k, 0.5);
  p.beta = std::min(5.0 / k, 0.1);
  return p;
}

std::string PriorFieldText(double value, const FormatSettings& fs) {
  std::string text = FormatFloatFixed(value, 6, 6, fs);
  // Without a separator, trailing zeros belong to the integer and must stay.
  if (text.find(fs.decimalSeparator) == std::string::npos) return text;
  while (!text.empty() && text.back() == '0') text.pop_back();
  if (!text.empty() && text.back() == fs.decimalSeparator) text.pop_back();
  return text;
}

}  // namespace vardex
