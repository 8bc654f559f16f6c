// vardex-cli phi-share: the share of a Phi matrix's entries above the uniform level.
#pragma once

#include <string>

namespace vardex::cli {

void RunPhiShare(const std::string& file);

}  // namespace vardex::cli
