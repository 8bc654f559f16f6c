// vardex-cli table info / table export: the column data files behind the result grids.
#pragma once

#include <string>

namespace vardex::cli {

void RunTableInfo(const std::string& file);
void RunTableExport(const std::string& file, const std::string& out);

}  // namespace vardex::cli
