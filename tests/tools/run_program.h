// Runs a program as a child process with the given standard input and collects
// its standard output, standard error, exit code and peak memory.
#pragma once

#include <string>
#include <vector>

namespace vardex::test {

struct ProgramResult {
  int exit_code = -1;   // -1 when it did not exit normally
  std::string out;
  std::string err;
  long max_rss_kb = 0;  // highest peak memory seen while it ran
};

ProgramResult RunProgram(const std::string& path, const std::vector<std::string>& args,
                         const std::string& input);

// Runs the program the way a simple caller does: writes the whole input (then the
// end marker 0x1A) before it reads any output. A program that cannot take its whole
// input while its output is not read would block for ever; a watchdog ends it
// after watchdog_seconds, and exit_code is then -1.
ProgramResult RunProgramWriteFirst(const std::string& path, const std::vector<std::string>& args,
                                   const std::string& input, int watchdog_seconds);

std::string BinPath(const std::string& name);

}  // namespace vardex::test
