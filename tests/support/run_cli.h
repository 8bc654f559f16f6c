// Runs the build's vardex-cli as a child process: an argument vector (no
// shell, so no quoting), its standard output and standard error apart, its
// exit code. Every run gets the same regional format, VARDEX_LOCALE=en_US,
// unless the options name another.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "run_program.h"

namespace vardex::test {

struct CliOptions {
  // Set in the child's environment over the inherited one (VARDEX_LOCALE among them).
  std::vector<std::pair<std::string, std::string>> env;
  // Left out of the child's environment (naming VARDEX_LOCALE drops its default).
  std::vector<std::string> unset;
  std::string workDir;  // the child's current folder; empty: this process's
  std::string input;    // its standard input
};

struct CliResult {
  int exit_code = -1;  // -1 when it did not exit normally
  std::string out;
  std::string err;
  // Both streams, standard output first: for texts that are looked for in
  // either of them.
  std::string all() const { return out + err; }
};

// The path of the build's vardex-cli.
std::string CliPath();
bool CliBuilt();

CliResult RunCli(const std::vector<std::string>& args, const CliOptions& options = {});

// The arguments as one line, for the message of a failed check.
std::string JoinArgs(const std::vector<std::string>& args);

// The same with VARDEX_LOCALE set to `locale` (for example "ru_RU").
CliResult RunCliIn(const std::string& locale, const std::vector<std::string>& args);

}  // namespace vardex::test
