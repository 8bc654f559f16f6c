#include "analysis/topic_mds.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>

namespace vardex {

MdsResult ClassicalMds(const std::vector<double>& distances, int count, int dims) {
  MdsResult r;
  r.count = std::max(0, count);
  r.dims = std::max(0, dims);
  r.coords.assign(static_cast<size_t>(r.count) * r.dims, 0.0);
  r.eigenvalues.assign(static_cast<size_t>(r.dims), 0.0);
  const int n = r.count;
  if (n < 2 || r.dims == 0 || distances.size() < static_cast<size_t>(n) * n) return r;

  // Squared distances, symmetrised (the average of both halves) with a zero diagonal.
  Eigen::MatrixXd d2(n, n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      const double a = distances[static_cast<size_t>(i) * n + j];
      const double b = distances[static_cast<size_t>(j) * n + i];
      const double d = i == j ? 0.0 : 0.5 * (a + b);
      d2(i, j) = d * d;
    }
  // Double centring: B = -1/2 J D2 J with J = I - 11'/n.
  const Eigen::VectorXd rowMean = d2.rowwise().mean();
  const double allMean = d2.mean();
  Eigen::MatrixXd b(n, n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) b(i, j) = -0.5 * (d2(i, j) - rowMean(i) - rowMean(j) + allMean);

  Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> solver(b);
  if (solver.info() != Eigen::Success) return r;
  const Eigen::VectorXd& values = solver.eigenvalues();  // ascending
  const Eigen::MatrixXd& vectors = solver.eigenvectors();
  const int used = std::min(r.dims, n);
  for (int a = 0; a < used; ++a) {
    const int col = n - 1 - a;
    const double lambda = values(col);
    r.eigenvalues[static_cast<size_t>(a)] = lambda;
    if (!(lambda > 1e-12 * std::max(1.0, std::abs(values(n - 1))))) continue;
    Eigen::VectorXd v = vectors.col(col);
    Eigen::Index big = 0;
    v.cwiseAbs().maxCoeff(&big);
    if (v(big) < 0) v = -v;
    const double s = std::sqrt(lambda);
    for (int i = 0; i < n; ++i) r.coords[static_cast<size_t>(i) * r.dims + a] = v(i) * s;
  }
  return r;
}

}  // namespace vardex
