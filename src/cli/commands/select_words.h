// vardex-cli select-words: the frequency filter.
#pragma once

#include <string>

namespace vardex::cli {

struct SelectOptions {
  std::string in, low, up, out;
};

void RunSelectWords(const SelectOptions& o);

}  // namespace vardex::cli
