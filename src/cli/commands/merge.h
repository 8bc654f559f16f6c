// vardex-cli merge: corpus files and CSV document files into a new corpus.
#pragma once

#include <string>
#include <vector>

namespace vardex::cli {

struct MergeOptions {
  std::string out;
  std::vector<std::string> in;
};

void RunMerge(const MergeOptions& o);

}  // namespace vardex::cli
