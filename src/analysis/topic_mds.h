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

}  // namespace vardex
