#include "cli/cli_status.h"

#include <iostream>

#include "platform/message_text.h"

namespace vardex::cli {

int& ExitCode() {
  static int code = 0;
  return code;
}

void Fail(const std::string& text, int code) {
  // A message may echo bytes of a damaged or hostile file.
  std::cerr << "Error: " << EscapeForMessage(text) << "\n";
  ExitCode() = code;
}

}  // namespace vardex::cli
