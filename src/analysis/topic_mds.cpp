/*
 * Places items on a map of a few dimensions so that the distances between points approximate a
 * given matrix. ClassicalMds solves this directly through an eigendecomposition; MetricMds takes
 * that map as its start and moves the points step by step to lower the squared distance errors.
 * MdsStress rates a finished map against the same matrix. Matrices and coordinates are flat
 * row-by-row arrays, and the two halves of the distance matrix are averaged wherever it is used.
 */
#include "analysis/topic_mds.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>

namespace vardex {

MdsResult ClassicalMds(const std::vector<double>& distances, int count, int dims) {
  MdsResult r;
  r.count = std::max(0, count);
  r.dims = std::max(0, dims);
  // Sized before the checks, so input that cannot be solved still gives a usable result with all
  // points at the origin.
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
  // d2 is symmetric, so its row means serve as column means too.
  const double allMean = d2.mean();
  Eigen::MatrixXd b(n, n);
  // Two points at distance 2: both row means and the total mean are 2, so b is 1 on the diagonal
  // and -1 beside it. Its eigenvalues are 2 and 0, and the coordinates become 1 and -1, again 2
  // apart.
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) b(i, j) = -0.5 * (d2(i, j) - rowMean(i) - rowMean(j) + allMean);

  Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> solver(b);
  if (solver.info() != Eigen::Success) return r;
  const Eigen::VectorXd& values = solver.eigenvalues();  // ascending
  const Eigen::MatrixXd& vectors = solver.eigenvectors();
  // There are only n eigenvectors; axes beyond them keep zero coordinates and eigenvalues.
  const int used = std::min(r.dims, n);
  for (int a = 0; a < used; ++a) {
    // The largest eigenvalue comes last: for n = 5, axis 0 uses column 4.
    const int col = n - 1 - a;
    const double lambda = values(col);
    r.eigenvalues[static_cast<size_t>(a)] = lambda;
    // Distances that fit no flat space give negative eigenvalues, which have no real square root.
    // Such an axis, or one that is only rounding noise, stays at zero, though its eigenvalue is
    // still reported. The negated test also skips NaN.
    if (!(lambda > 1e-12 * std::max(1.0, std::abs(values(n - 1))))) continue;
    Eigen::VectorXd v = vectors.col(col);
    Eigen::Index big = 0;
    v.cwiseAbs().maxCoeff(&big);
    // An eigenvector is as valid with its sign turned. Making its largest entry positive fixes the
    // choice, so the map does not flip at random.
    if (v(big) < 0) v = -v;
    // Eigenvectors have length 1; the square root of the eigenvalue gives the axis its real
    // extent.
    const double s = std::sqrt(lambda);
    for (int i = 0; i < n; ++i) r.coords[static_cast<size_t>(i) * r.dims + a] = v(i) * s;
  }
  return r;
}

namespace {

// The symmetrised distance of a pair (the average of both halves).
double PairDistance(const std::vector<double>& d, int n, int i, int j) {
  return 0.5 * (d[static_cast<size_t>(i) * n + j] + d[static_cast<size_t>(j) * n + i]);
}

Eigen::MatrixXd PairwiseDistances(const Eigen::MatrixXd& x) {
  const Eigen::Index n = x.rows();
  Eigen::MatrixXd d(n, n);
  for (Eigen::Index i = 0; i < n; ++i) {
    d(i, i) = 0;
    // Each pair is computed once and stored in both halves.
    for (Eigen::Index j = i + 1; j < n; ++j) d(i, j) = d(j, i) = (x.row(i) - x.row(j)).norm();
  }
  return d;
}

double RawStress(const Eigen::MatrixXd& target, const Eigen::MatrixXd& d) {
  // Sums over pairs with i < j, so each pair counts once.
  double s = 0;
  for (Eigen::Index i = 0; i < d.rows(); ++i)
    for (Eigen::Index j = i + 1; j < d.rows(); ++j) s += (d(i, j) - target(i, j)) * (d(i, j) - target(i, j));
  return s;
}

}  // namespace

MdsResult MetricMds(const std::vector<double>& distances, int count, int dims, int maxIterations) {
  MdsResult r = ClassicalMds(distances, count, dims);
  const int n = r.count, p = r.dims;
  if (n < 3 || p == 0 || distances.size() < static_cast<size_t>(n) * n) return r;
  Eigen::MatrixXd target(n, n);
  // Negative distances are raised to 0, because the refinement lowers the stress reliably only for
  // targets that are not negative.
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) target(i, j) = i == j ? 0.0 : std::max(0.0, PairDistance(distances, n, i, j));
  Eigen::MatrixXd x(n, p);
  for (int i = 0; i < n; ++i)
    for (int a = 0; a < p; ++a) x(i, a) = r.coords[static_cast<size_t>(i) * p + a];
  // Points that coincide would stay together under every transform (their
  // rows of B are equal): each one after the first moves a little, each in
  // its own direction, before the refinement begins.
  const double nudge = 1e-3 * target.maxCoeff();
  for (int i = 1; i < n; ++i)
    for (int j = 0; j < i; ++j)
      if ((x.row(i) - x.row(j)).norm() <= 1e-9 * nudge) {
        // Point i gets the direction i / n of a full turn: with n = 4, point 1 moves along the
        // second axis.
        const double angle = 2 * M_PI * i / n;
        x(i, 0) += nudge * std::cos(angle);
        if (p > 1) x(i, 1) += nudge * std::sin(angle);
        break;
      }
  Eigen::MatrixXd d = PairwiseDistances(x);
  double stress = RawStress(target, d);
  // A stress of 0 is an exact fit and leaves nothing to improve.
  for (int it = 0; it < maxIterations && stress > 0; ++it) {
    // Guttman transform: X <- B(X) X / n.
    Eigen::MatrixXd b = Eigen::MatrixXd::Zero(n, n);
    for (int i = 0; i < n; ++i) {
      // A pair that is too close pushes apart: target 3 at distance 2 gives -1.5. Coinciding
      // points are left at 0 to avoid a division by zero.
      for (int j = 0; j < n; ++j)
        if (i != j && d(i, j) > 0) b(i, j) = -target(i, j) / d(i, j);
      // The diagonal entry is still 0 when the row is summed, so afterwards the row adds up to 0.
      b(i, i) = -b.row(i).sum();
    }
    Eigen::MatrixXd next = b * x / n;
    const Eigen::MatrixXd nd = PairwiseDistances(next);
    const double ns = RawStress(target, nd);
    // Leaves before x is replaced, so the better map is kept; the negated test also stops on NaN.
    if (!(ns <= stress)) break;  // majorization never raises the stress; rounding may
    x = std::move(next);
    d = nd;
    // Must be computed before stress is overwritten, as it compares the old value with the new
    // one.
    const bool settled = stress - ns <= 1e-9 * stress;
    stress = ns;
    if (settled) break;
  }
  // Centred, each axis signed as in ClassicalMds.
  x.rowwise() -= x.colwise().mean();
  for (int a = 0; a < p; ++a) {
    Eigen::Index big = 0;
    x.col(a).cwiseAbs().maxCoeff(&big);
    if (x(big, a) < 0) x.col(a) = -x.col(a);
  }
  // Only the coordinates are replaced; the eigenvalues remain those of the classical solution.
  for (int i = 0; i < n; ++i)
    for (int a = 0; a < p; ++a) r.coords[static_cast<size_t>(i) * p + a] = x(i, a);
  return r;
}

// The root of the squared errors relative to the squared targets, so the unit of the distances
// cancels out. A single pair with target 4 drawn at distance 3 gives sqrt(1 / 16) = 0.25.
double MdsStress(const std::vector<double>& distances, const MdsResult& mds) {
  const int n = mds.count, p = mds.dims;
  if (n < 2 || distances.size() < static_cast<size_t>(n) * n) return 0;
  double num = 0, den = 0;
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j) {
      double d2 = 0;
      for (int a = 0; a < p; ++a) {
        const double t = mds.coords[static_cast<size_t>(i) * p + a] - mds.coords[static_cast<size_t>(j) * p + a];
        d2 += t * t;
      }
      const double target = PairDistance(distances, n, i, j);
      num += (std::sqrt(d2) - target) * (std::sqrt(d2) - target);
      den += target * target;
    }
  // If all targets are 0 there is nothing to relate the error to, and the result is 0.
  return den > 0 ? std::sqrt(num / den) : 0;
}

}  // namespace vardex
