// Small kernels the fit and the fold-in share: the dot product of two rows
// of Kp floats (Kp a multiple of 8) in a fixed order of additions, and the
// Theta update of a document.
#pragma once
#include <algorithm>
#include <cmath>

namespace bigartm {

// Two lanes of eight partial sums, so that consecutive multiply-adds do not
// wait for each other; the order of the additions is fixed.
inline float Dot(const float* a, const float* b, int Kp) {
  float s[16] = {};
  int t = 0;
  for (; t + 16 <= Kp; t += 16)
    for (int j = 0; j < 16; ++j) s[j] += a[t + j] * b[t + j];
  for (; t < Kp; t += 8)
    for (int j = 0; j < 8; ++j) s[j] += a[t + j] * b[t + j];
  float r[8];
  for (int j = 0; j < 8; ++j) r[j] = s[j] + s[j + 8];
  return ((r[0] + r[4]) + (r[1] + r[5])) + ((r[2] + r[6]) + (r[3] + r[7]));
}

inline void Axpy(float* acc, float r, const float* x, int Kp) {
  for (int t = 0; t < Kp; ++t) acc[t] += r * x[t];
}

// out ~ max(theta * acc + add, 0), normalised; without the regularizer when
// it removes everything; theta itself when nothing is left at all.
inline void UpdateTheta(const float* th, const float* acc, const float* add, int K, float* out) {
  double s = 0;
  for (int t = 0; t < K; ++t) {
    const float v = std::max(th[t] * acc[t] + add[t], 0.0f);
    out[t] = v;
    s += v;
  }
  if (!(s > 0)) {
    s = 0;
    for (int t = 0; t < K; ++t) s += (out[t] = th[t] * acc[t]);
  }
  if (!(s > 0) || !std::isfinite(s)) {
    std::copy(th, th + K, out);
    return;
  }
  const float inv = static_cast<float>(1.0 / s);
  for (int t = 0; t < K; ++t) out[t] *= inv;
}

}  // namespace bigartm
