// Runs a program as a child process with the given standard input and collects
// its standard output, standard error, exit code and peak memory. The one way
// the tests start a program: an argument vector, no shell (no popen or
// system), so no quoting and no word splitting.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace vardex::test {

struct ProgramResult {
  int exit_code = -1;  // -1 when it did not exit normally
  std::string out;
  std::string err;
  long max_rss_kb = 0;  // highest peak memory seen while it ran
};

struct RunOptions {
  std::string input;  // written to its standard input
  // Set in the child's environment over the inherited one; a later entry of
  // the same name wins.
  std::vector<std::pair<std::string, std::string>> env;
  std::vector<std::string> unset;  // left out of the inherited environment
  std::string workDir;             // the child's current folder; empty: this process's
};

// A path without a slash is looked up on PATH.
ProgramResult RunProgram(const std::string& path, const std::vector<std::string>& args, const RunOptions& options);
ProgramResult RunProgram(const std::string& path, const std::vector<std::string>& args, const std::string& input);

// Runs the program the way a simple caller does: writes the whole input (then the
// end marker 0x1A) before it reads any output. A program that cannot take its whole
// input while its output is not read would block for ever; a watchdog ends it
// after watchdog_seconds, and exit_code is then -1.
ProgramResult RunProgramWriteFirst(const std::string& path, const std::vector<std::string>& args,
                                   const std::string& input, int watchdog_seconds);

std::string BinPath(const std::string& name);

}  // namespace vardex::test
