/*
 * Writes a matrix of doubles as a .npy file: a padded text header, then the raw values, under a
 * temporary name until Commit.
 */
#include "analysis/npy_file.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <fstream>

#include "platform/atomic_output.h"

namespace vardex {

// values must hold exactly rows * cols numbers.
bool WriteNpyMatrix(const std::string& file, const std::vector<double>& values, int rows, int cols,
                    std::string& error) {
  static_assert(std::endian::native == std::endian::little, "the .npy writer writes the machine's doubles");
  std::string header = "{'descr': '<f8', 'fortran_order': False, 'shape': (" + std::to_string(rows) + ", " +
                       std::to_string(cols) + "), }";
  // Magic (6) + version (2) + length (2) + header + "\n", padded with
  // spaces to a multiple of 64 bytes.
  const size_t total = 10 + header.size() + 1;
  // A 2 x 3 matrix has a 59-character header, so total is 70 and 58 spaces bring it to 128; the
  // outer % 64 adds none when total already fits.
  header.append((64 - total % 64) % 64, ' ');
  header += '\n';
  // The explicit length keeps the final zero byte, which would otherwise end the string.
  std::string head("\x93NUMPY\x01\x00", 8);
  head += static_cast<char>(header.size() & 0xFF);
  head += static_cast<char>(header.size() >> 8);
  head += header;
  TAtomicOutput out(file);
  {
    std::ofstream f(out.TempName(), std::ios::binary | std::ios::trunc);
    f.write(head.data(), static_cast<std::streamsize>(head.size()));
    f.write(reinterpret_cast<const char*>(values.data()), static_cast<std::streamsize>(values.size() * sizeof(double)));
    if (!f.flush()) {
      error = "cannot write " + file;
      return false;
    }
  }
  return out.Commit(&error);
}

}  // namespace vardex
