// vardex-cli: the pipeline steps of Vardex as subcommands, for scripts,
// servers and tests. It runs the same core code as the GUI program.
#include <iostream>

#include "cli/command_registry.h"
#include "crc32lib.h"
#include "platform/log.h"

namespace vardex::cli {

std::vector<CommandSetup>& Commands() {
  static std::vector<CommandSetup> commands;
  return commands;
}

int& ExitCode() {
  static int code = 0;
  return code;
}

void Fail(const std::string& text, int code) {
  std::cerr << "Error: " << text << "\n";
  ExitCode() = code;
}

}  // namespace vardex::cli

int main(int argc, char** argv) {
  crc32Initialize();
  CLI::App app{"vardex-cli: topic modelling and sentiment analysis of text collections, headless"};
  app.set_version_flag("--version", std::string("vardex-cli ") + VARDEX_VERSION_STRING);
  app.require_subcommand(1);
  for (auto& setup : vardex::cli::Commands()) setup(app);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e);
  } catch (const std::exception& e) {
    std::cerr << "Error: " << e.what() << "\n";
    return 1;
  }
  return vardex::cli::ExitCode();
}
