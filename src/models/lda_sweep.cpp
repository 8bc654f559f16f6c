/*
 * Lays out a sweep as a flat list of parameter points and derives a file name for each result
 * copy. Counts are worked out and checked before any memory is reserved, and an unusable range
 * shows only as an empty list.
 */
#include "models/lda_sweep.h"

#include <cfenv>
#include <cmath>

#include "models/model_files.h"

namespace vardex {

namespace {
// Round to nearest, halves to even (the default rounding mode).
long long RoundEven(double v) {
  // The caller's rounding mode is put back afterwards, so the result does not depend on it and
  // nothing else is affected.
  const int mode = std::fegetround();
  std::fesetround(FE_TONEAREST);
  const double r = std::nearbyint(v);
  std::fesetround(mode);
  return static_cast<long long>(r);
}
}  // namespace

std::vector<TSweepPoint> BuildSweepParams(const TSweepRanges& r) {
  // Integer division truncates, so topics 10 to 45 by 10 give nT = 3 and the values 10, 20, 30,
  // 40. Alpha and beta round instead, so the last value may pass the end: 0 to 0.8 by 0.3 gives 3
  // steps and ends near 0.9.
  const long long nT = r.topicsStep > 0 ? (static_cast<long long>(r.topicsTo) - r.topicsFrom) / r.topicsStep : 0;
  const long long nA = r.alphaStep > 0 ? RoundEven((r.alphaTo - r.alphaFrom) / r.alphaStep) : 0;
  const long long nB = r.betaStep > 0 ? RoundEven((r.betaTo - r.betaFrom) / r.betaStep) : 0;
  std::vector<TSweepPoint> list;
  if (nT < 0 || nA < 0 || nB < 0) return list;
  if ((nT + 1) * (nA + 1) * (nB + 1) > 1000000) return list;  // not a grid anyone runs
  list.reserve(static_cast<size_t>((nT + 1) * (nA + 1) * (nB + 1)));
  // Each value is computed from the range start, not by repeated addition, so rounding errors do
  // not build up.
  for (long long j = 0; j <= nT; ++j)
    for (long long k = 0; k <= nA; ++k)
      for (long long l = 0; l <= nB; ++l)
        list.push_back(TSweepPoint{static_cast<int32_t>(r.topicsFrom + r.topicsStep * j),
                                   r.alphaFrom + r.alphaStep * static_cast<double>(k),
                                   r.betaFrom + r.betaStep * static_cast<double>(l)});
  return list;
}

std::string SweepCopyName(const std::string& templ, const std::string& matrix, int K, double alpha, double beta,
                          const FormatSettings& fs) {
  return ReplaceExtension(templ, "_" + matrix + "_" + std::to_string(K) + "_a" + FormatFixed(alpha, 3, fs) + "_b" +
                                     FormatFixed(beta, 3, fs) + ".bin");
}

}  // namespace vardex
