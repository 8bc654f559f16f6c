#include "cli/cli_status.h"

#include <iostream>

namespace vardex::cli {

int& ExitCode() {
  static int code = 0;
  return code;
}

void Fail(const std::string& text, int code) {
  std::cerr << "Error: " << text << "\n";
  ExitCode() = code;
}

}  // namespace vardex::cli
