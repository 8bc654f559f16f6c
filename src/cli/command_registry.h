// Subcommands of vardex-cli register themselves here, one source file each.
#pragma once
#include <CLI/CLI.hpp>

#include <functional>
#include <string>
#include <vector>

namespace vardex::cli {

// Called once at start with the root app; adds a subcommand and its callback.
// The callback sets the exit code through ExitCode().
using CommandSetup = std::function<void(CLI::App& root)>;

std::vector<CommandSetup>& Commands();
int& ExitCode();

struct Registrar {
  explicit Registrar(CommandSetup setup) { Commands().push_back(std::move(setup)); }
};

// Prints "Error: <text>" to standard error and sets a non-zero exit code.
void Fail(const std::string& text, int code = 1);

}  // namespace vardex::cli
