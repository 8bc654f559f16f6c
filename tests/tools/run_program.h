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

std::string BinPath(const std::string& name);

}  // namespace vardex::test
