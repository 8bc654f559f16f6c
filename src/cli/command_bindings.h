// The subcommands of vardex-cli on the command line. Each binds one command's
// options struct and run function (cli/commands/) to CLI11; main adds them
// in the order --help lists them.
#pragma once

namespace CLI {
class App;
}

namespace vardex::cli {

void BindArtm(CLI::App& root);
void BindArtmDicts(CLI::App& root);
void BindCompare(CLI::App& root);
void BindCorpus(CLI::App& root);
void BindCorpusTools(CLI::App& root);
void BindCrosstab(CLI::App& root);
void BindExportModel(CLI::App& root);
void BindExportResults(CLI::App& root);
void BindExportTable(CLI::App& root);
void BindHdp(CLI::App& root);
void BindImport(CLI::App& root);
void BindInfer(CLI::App& root);
void BindLda(CLI::App& root);
void BindLdaEngine(CLI::App& root);
void BindManPage(CLI::App& root);
void BindMapExport(CLI::App& root);
void BindMerge(CLI::App& root);
void BindOverview(CLI::App& root);
void BindPhiShare(CLI::App& root);
void BindPipeline(CLI::App& root);
void BindProject(CLI::App& root);
void BindRepair(CLI::App& root);
void BindSelectWords(CLI::App& root);
void BindSentiment(CLI::App& root);
void BindSentimentDict(CLI::App& root);
void BindSort(CLI::App& root);
void BindStopWords(CLI::App& root);
void BindTable(CLI::App& root);
void BindTimeline(CLI::App& root);
void BindTopics(CLI::App& root);
void BindView(CLI::App& root);
void BindVocab(CLI::App& root);
void BindWordDistances(CLI::App& root);
void BindWordsDocs(CLI::App& root);

}  // namespace vardex::cli
