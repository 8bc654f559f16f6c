// vardex-cli: the pipeline steps of Vardex as subcommands, for scripts,
// servers and tests. It runs the same core code as the GUI program.
#include <CLI/CLI.hpp>

#include <cstdlib>
#include <iostream>

#include "cli/cli_status.h"
#include "cli/command_bindings.h"
#include "crc32lib.h"
#include "platform/format_settings.h"

int main(int argc, char** argv) {
  using namespace vardex::cli;
  crc32Initialize();
  // Every command gives the same answer under any locale: numbers and dates
  // in one form (those of the C locale: decimal point, M/d/yyyy) unless
  // VARDEX_LOCALE names the regional formats to use. The programs it runs
  // (the sorter, the chart program) inherit the choice.
  if (const char* fixed = std::getenv("VARDEX_LOCALE"); !fixed || !*fixed) {
    ::setenv("VARDEX_LOCALE", "C", 1);
    vardex::SetSystemFormatSettings(vardex::FormatSettingsForLocale("C"));
  }
  CLI::App app{"vardex-cli: topic modelling and sentiment analysis of text collections, headless"};
  app.set_version_flag("--version", std::string("vardex-cli ") + VARDEX_VERSION_STRING);
  app.require_subcommand(1);
  // The order of --help and of the manual page.
  for (auto bind :
       {BindArtm,        BindArtmDicts,     BindCompare,     BindCorpus,      BindCrosstab,  BindCorpusTools,
        BindExportModel, BindExportResults, BindExportTable, BindHdp,         BindImport,    BindInfer,     BindLda,
        BindLdaEngine,   BindManPage,       BindMapExport,   BindMerge,       BindOverview,  BindPhiShare,
        BindPipeline,    BindProject,       BindRepair,      BindSelectWords, BindSentiment, BindSentimentDict,
        BindSort,        BindStopWords,     BindTable,       BindTimeline,    BindTopics,    BindView,
        BindVocab,       BindWordDistances, BindWordsDocs})
    bind(app);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e);
  } catch (const std::exception& e) {
    std::cerr << "Error: " << e.what() << "\n";
    return 1;
  }
  return ExitCode();
}
