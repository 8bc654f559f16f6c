// vardex-cli sort: the sorter of the result windows.
#pragma once

#include <string>

namespace vardex::cli {

struct SortArgs {
  int task = 0;
  std::string in, out, program;
};

void RunSort(const SortArgs& a);

}  // namespace vardex::cli
