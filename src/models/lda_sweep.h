// The multiple-topics sweep: the grid of (topics, alpha, beta) combinations
// and the names of the copies each finished run leaves.
#pragma once
#include <string>
#include <vector>

#include "models/model_state.h"
#include "platform/format_settings.h"

namespace vardex {

struct TSweepRanges {
  int topicsFrom = 0, topicsTo = 0, topicsStep = 0;
  double alphaFrom = 0, alphaTo = 0, alphaStep = 0;
  double betaFrom = 0, betaTo = 0, betaStep = 0;
};

// nT := (to - from) div step (step > 0, else 0); nA := round((alphaTo -
// alphaFrom) / alphaStep) (alphaStep > 0, else 0; halves to even); nB alike.
// (nT + 1)(nA + 1)(nB + 1) entries, topics outermost, beta innermost. Empty
// when a range runs backwards (a count below 1).
std::vector<TSweepPoint> BuildSweepParams(const TSweepRanges& r);

// The copy of a finished sweep run: the template with its extension replaced
// by "_" matrix "_" K "_a" alpha "_b" beta ".bin", alpha and beta fixed with 3
// decimals in the regional format (res.vdlda -> res_theta_40_a0,500_b0,100.bin).
std::string SweepCopyName(const std::string& templ, const std::string& matrix, int K, double alpha, double beta,
                          const FormatSettings& fs = SystemFormatSettings());

}  // namespace vardex
