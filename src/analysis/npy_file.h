// NumPy's .npy file of a matrix of doubles (format version 1.0, little
// endian "<f8", C order), the form numpy.load and gensim read matrices in.
#pragma once
#include <string>
#include <vector>

namespace vardex {

// Writes rows x cols values (row-major) under a temporary name and renames
// it when whole. False with the reason when the file cannot be written.
bool WriteNpyMatrix(const std::string& file, const std::vector<double>& values, int rows, int cols, std::string& error);

}  // namespace vardex
