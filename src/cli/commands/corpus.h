// vardex-cli corpus info: what a corpus file holds.
#pragma once

#include <string>

namespace vardex::cli {

void RunCorpusInfo(const std::string& file);

}  // namespace vardex::cli
