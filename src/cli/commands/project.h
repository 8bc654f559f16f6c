// vardex-cli project show: the files a project file names.
#pragma once

#include <string>

namespace vardex::cli {

void RunProjectShow(const std::string& file);

}  // namespace vardex::cli
