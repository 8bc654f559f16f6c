// vardex-cli export-table KIND IN OUT: the viewer's tabular exports
// (originals, lemmatized, orange-docs, matrix-tab, matrix-csv).
#include <iostream>
#include <memory>

#include "cli/cli_progress.h"
#include "cli/command_registry.h"
#include "cli/list_file.h"
#include "corpus/binary_doc.h"
#include "corpus/word_map_index.h"
#include "corpus_tools/table_export.h"

namespace vardex::cli {
namespace {

Registrar exportTable([](CLI::App& root) {
  struct Options {
    std::string kind, in, out, words, field = "author";
    int threads = 8;
  };
  auto opt = std::make_shared<Options>();
  auto* cmd = root.add_subcommand("export-table", "Write a corpus as a table for spreadsheets or Orange");
  cmd->add_option("kind", opt->kind, "originals | lemmatized | orange-docs | matrix-tab | matrix-csv")
      ->required()
      ->check(CLI::IsMember({"originals", "lemmatized", "orange-docs", "matrix-tab", "matrix-csv"}));
  cmd->add_option("in", opt->in, "Corpus file")->required();
  cmd->add_option("out", opt->out, "Table to write (written as named)")->required();
  cmd->add_option("--words", opt->words, "Word list of the matrix columns, one word per line");
  cmd->add_option("--field", opt->field, "Class column: author or a field number 1..20")->capture_default_str();
  cmd->add_option("--threads", opt->threads, "Threads of the lemmatized export")->check(CLI::Range(1, 64))->capture_default_str();
  cmd->callback([opt] {
    TableExportOptions options;
    ParseTableExportKind(opt->kind, options.kind);
    auto column = ParseMetaColumn(opt->field);
    if (!column) return Fail("--field must be author or a number from 1 to 20, not " + opt->field);
    options.classField = *column;
    options.threads = opt->threads;
    if (!opt->words.empty() && !ReadListFile(opt->words, options.wordLines))
      return Fail("cannot read the word list " + opt->words);
    std::vector<TWordAndFreq> wordMap;
    try {
      TBinaryDoc doc(opt->in, false);
      if (!ReadWordMap(doc, wordMap)) return Fail("cannot read the word map of " + opt->in);
    } catch (const std::exception& e) {
      return Fail(e.what());
    }
    TerminalProgress progress("Saving data to file...");
    auto r = ExportTable(opt->in, wordMap, opt->out, options, progress);
    progress.Finish();
    if (!r.ok) return Fail("Error on export. " + r.error);
    std::cout << "Wrote " << r.lines << " lines from " << r.records << " bag-of-words documents -> " << opt->out
              << "\n";
  });
});

}  // namespace
}  // namespace vardex::cli
