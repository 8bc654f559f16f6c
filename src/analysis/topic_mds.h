// Classical (Torgerson) multidimensional scaling: points in a plane whose
// distances come as close as possible to a given distance matrix. The topic
// map places topics with it.
#pragma once
#include <vector>

namespace vardex {

struct MdsResult {
  int count = 0;                    // number of points
  int dims = 0;                     // coordinates per point
  std::vector<double> coords;       // count x dims, row-major
  std::vector<double> eigenvalues;  // the dims largest eigenvalues of the centred matrix, largest first
};

// Classical MDS of a symmetric count x count distance matrix (row-major; the
// diagonal is taken as 0). B = -1/2 J D^2 J is eigen-decomposed and each
// point gets x_i = v_i * sqrt(lambda_i) along the `dims` largest eigenvalues
// (0 along an eigenvalue that is not positive). The coordinates are centred
// at the origin; the sign of each axis is fixed so that its entry of largest
// magnitude is positive, so the same matrix always gives the same picture.
// Distances that a plane can hold exactly come back exactly (up to rotation
// and reflection).
MdsResult ClassicalMds(const std::vector<double>& distances, int count, int dims = 2);

// Metric MDS: the classical result refined by stress majorization (SMACOF,
// unit weights) until the stress falls by less than a part in 1e9 or after
// maxIterations Guttman transforms. Where classical MDS must squeeze many
// nearly equidistant points (topics that share few words) into two
// dimensions, some land on top of each other; the refinement spreads them
// so that distances on the map follow the given ones more closely. Same
// matrix, same picture (no random start). Eigenvalues are the classical ones.
MdsResult MetricMds(const std::vector<double>& distances, int count, int dims = 2, int maxIterations = 500);

// Normalized stress of a configuration: sqrt(sum (d_ij - D_ij)^2 / sum D_ij^2)
// over the pairs i < j (0: the distances are met exactly).
double MdsStress(const std::vector<double>& distances, const MdsResult& mds);

}  // namespace vardex
