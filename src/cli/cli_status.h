// The exit code of vardex-cli: a command that fails says why and sets it.
#pragma once
#include <string>

namespace vardex::cli {

int& ExitCode();

// Prints "Error: <text>" to standard error (control bytes and bytes that are
// not UTF-8 escaped, EscapeForMessage) and sets a non-zero exit code.
void Fail(const std::string& text, int code = 1);

}  // namespace vardex::cli
