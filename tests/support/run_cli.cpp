/*
 * Runs vardex-cli through RunProgram, turning the CLI options into run options and dropping the
 * memory figure from the result.
 */
#include "run_cli.h"

#include <algorithm>
#include <filesystem>

namespace vardex::test {

std::string CliPath() { return BinPath("vardex-cli"); }

bool CliBuilt() { return std::filesystem::exists(CliPath()); }

CliResult RunCli(const std::vector<std::string>& args, const CliOptions& options) {
  RunOptions run;
  // The default goes in before the caller's entries, because the last entry of a name wins: ru_RU
  // from options.env beats en_US. Listing the name in unset has to be checked here, since unset
  // filters only inherited variables, not those in env.
  if (std::find(options.unset.begin(), options.unset.end(), "VARDEX_LOCALE") == options.unset.end())
    run.env.emplace_back("VARDEX_LOCALE", "en_US");
  run.env.insert(run.env.end(), options.env.begin(), options.env.end());
  run.unset = options.unset;
  run.workDir = options.workDir;
  run.input = options.input;
  const ProgramResult r = RunProgram(CliPath(), args, run);
  return {r.exit_code, r.out, r.err};
}

std::string JoinArgs(const std::vector<std::string>& args) {
  std::string line;
  for (const std::string& a : args) line += (line.empty() ? "" : " ") + a;
  return line;
}

CliResult RunCliIn(const std::string& locale, const std::vector<std::string>& args) {
  CliOptions options;
  options.env.emplace_back("VARDEX_LOCALE", locale);
  return RunCli(args, options);
}

}  // namespace vardex::test
