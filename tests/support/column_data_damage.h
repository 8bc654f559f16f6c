// Damaged copies of a column data file, for the readers that must refuse them.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "test_support.h"

namespace vardex::test {

// Two copies beside the file: its header claiming 2^31 - 1 rows (".claims"),
// and the file cut inside its last cell (".cut"). Returns their names.
inline std::vector<std::string> CutShortCopies(const std::string& file) {
  const std::string whole = ReadFile(file);
  std::string claims = whole;
  const int32_t rows = 0x7fffffff;
  std::memcpy(claims.data() + 4, &rows, sizeof rows);
  WriteFile(file + ".claims", claims);
  WriteFile(file + ".cut", whole.substr(0, whole.size() - 2));
  return {file + ".claims", file + ".cut"};
}

}  // namespace vardex::test
