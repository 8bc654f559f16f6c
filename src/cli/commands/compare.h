// vardex-cli compare: two topic solutions exported as word-topic CSV.
#pragma once

#include <string>

namespace vardex::cli {

struct CompareArgs {
  std::string a, b, outDir;
  int depth = 100;
  int threads = 0;
};

void RunCompare(const CompareArgs& args);

}  // namespace vardex::cli
